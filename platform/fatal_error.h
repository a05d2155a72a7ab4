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

// The index and a data record disagree (an entry that must exist is
// missing). The program ends, and the next start repairs the index.
class BrokenIndexError : public FatalError {
 public:
  explicit BrokenIndexError(const std::string& message) : FatalError(message) {}
};

// What the program and the tool say when an allocation fails (they catch
// std::bad_alloc at the top, restore the terminal and exit non-zero).
inline constexpr const char* kOutOfMemory =
    "out of memory: the work was stopped before it finished. What was filed before is kept; "
    "free some memory (or raise the limit on this process) and start again";

}  // namespace varnolix
