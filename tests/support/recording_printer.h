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
  void EndPrintOut() override { ++ends_; }
  // Every line printed; a form feed is recorded as a line holding "\f".
  const std::vector<std::string>& Lines() const { return lines_; }
  int FormFeeds() const;
  // How many print-out runs were ended.
  int PrintOutsEnded() const { return ends_; }
  void SetFailing(bool failing) { failing_ = failing; }
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  bool failing_ = false;
  int ends_ = 0;
};

}  // namespace varnolix
