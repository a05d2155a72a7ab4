/*
 * Turns record text and dates into the pieces the reports print: padded table cells, CSV fields
 * and ISO dates. The functions keep no state between calls.
 */
#include "reports/report_text.h"

#include <cstdio>
#include <optional>

#include "platform/cp437.h"
#include "records/day_number.h"

namespace varnolix {

std::string Column(std::string_view text, std::size_t width) {
  // Cut while each character is still one byte, so no UTF-8 sequence is split: width 10 keeps 9
  // characters plus the mark. width must be at least 1.
  if (text.size() > width) return Cp437ToUtf8(text.substr(0, width - 1)) + "\u2026";
  std::string cell(text);
  cell.resize(width, ' ');
  return Cp437ToUtf8(cell);
}

std::string CsvField(const std::string& utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
  std::string quoted = "\"";
  for (char c : utf8) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string IsoDay(std::string_view mmddyy, const CenturyWindow& window) {
  const std::optional<int> day = window.DayNumber(mmddyy);
  if (!day || !IsCalendarDay(*day)) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", *day / 10000, *day / 100 % 100, *day % 100);
  return text;
}

}  // namespace varnolix
