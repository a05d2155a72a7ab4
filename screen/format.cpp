/*
 * Reads numbers and dates out of typed text. NumericValue takes the number at the start of a text
 * and stops at the first character that does not fit; WholeValue rounds and clamps that result.
 * FormatDate relies on this stopping to read month, day and year in turn from one string.
 */
#include "screen/format.h"

#include <cmath>
#include <limits>

namespace varnolix {

double NumericValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  double value = 0;
  bool anyDigit = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    anyDigit = true;
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value += (text[i] - '0') * scale;
      scale /= 10;
      anyDigit = true;
      ++i;
    }
  }
  // A lone sign or point has no digit and counts as 0, while "-.5" gives -0.5.
  if (!anyDigit) return 0;
  return negative ? -value : value;
}

std::int32_t WholeValue(std::string_view text) {
  double rounded = std::nearbyint(NumericValue(text));  // default mode: halves to even
  // Clamped before the cast, because converting a double outside the 32-bit range is undefined.
  if (rounded > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (rounded < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

namespace {

// February has 29 days in every year divisible by 4; a two-digit year 00 is
// 2000, which is one.
std::int32_t DaysInMonth(std::int32_t month, std::int32_t year) {
  static constexpr std::int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && year % 4 == 0) return 29;
  // The month indexes the table directly, so it must already be 1 to 12; FormatDate checks that
  // first.
  return kDays[month - 1];
}

}  // namespace

std::string FormatDate(std::string_view s) {
  if (s.size() < 7) return {};
  // Reading stops at the slash: "03/15/98" gives 3 here, then 15 from "15/98" and 98 from "98".
  std::int32_t m = WholeValue(s);
  if (m < 1 || m > 12) return {};
  std::size_t slash = s.find('/');
  if (slash == std::string_view::npos) return {};
  std::string_view r = s.substr(slash + 1);
  std::int32_t d = WholeValue(r);
  if (d < 1 || d > 31) return {};
  std::size_t slash2 = r.find('/');
  // Text ending at the second slash is refused, since an empty year would read as 0.
  if (slash2 == std::string_view::npos || slash2 + 1 == r.size()) return {};
  std::int32_t y = WholeValue(r.substr(slash2 + 1));
  if (d > DaysInMonth(m, y)) return {};
  return TwoDigit(m) + "/" + TwoDigit(d) + "/" + TwoDigit(y);
}
}  // namespace varnolix
