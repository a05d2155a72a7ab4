#pragma once

#include <stdexcept>
#include <string>

namespace varnolix {

// The one exception of the program: something that makes going on unsafe
// (a file operation that failed, a damaged index). It unwinds to main(), which
// restores the terminal, prints what() and exits non-zero.
class FatalError : public std::runtime_error {
 public:
  explicit FatalError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace varnolix
