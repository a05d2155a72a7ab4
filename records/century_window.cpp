#include "records/century_window.h"

namespace varnolix {

std::string CenturyPivot(std::string_view date) {
  if (date.size() != 10) return "99";
  const std::string_view yy = date.substr(8, 2);
  for (char c : yy) {
    if (c < '0' || c > '9') return "99";
  }
  return std::string(yy);
}

std::string PreviousCenturyStart(std::string_view pivot) {
  std::string start(pivot);
  // The pivot is two digits, so its last character can always be raised.
  start.back() = static_cast<char>(start.back() + 1);
  return start;
}

}  // namespace varnolix
