/*
 * Keeps printed lines and form feeds in one list, in the order they came; while the printer is set
 * to fail, both calls return false and record nothing.
 */
#include "support/recording_printer.h"

#include <algorithm>

namespace varnolix {

bool RecordingPrinter::PrintLine(std::string_view line) {
  if (failing_) return false;
  lines_.emplace_back(line);
  return true;
}

bool RecordingPrinter::FormFeed() {
  if (failing_) return false;
  lines_.emplace_back("\f");
  return true;
}

int RecordingPrinter::FormFeeds() const {
  return static_cast<int>(std::count(lines_.begin(), lines_.end(), std::string("\f")));
}

}  // namespace varnolix
