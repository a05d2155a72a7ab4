#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"

namespace varnolix {

// Keeps what was printed.
class RecordingPrinter : public Printer {
 public:
  bool PrintLine(std::string_view line) override;
  bool FormFeed() override;
  // Every line printed; a form feed is recorded as a line holding "\f".
  const std::vector<std::string>& Lines() const { return lines_; }
  int FormFeeds() const;
  void SetFailing(bool failing) { failing_ = failing; }
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  bool failing_ = false;
};

}  // namespace varnolix
