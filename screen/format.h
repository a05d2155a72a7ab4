#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace varnolix {

// Value formatting: dates and numbers as the forms read them.

// A full date normalised to mm/dd/yy, or "" when it is refused: among others
// a month outside 1 to 12 or a day past the month's end (February 29 in years
// divisible by 4 only, 00 counting as 2000).
std::string FormatDate(std::string_view text);

// The value of the decimal number at the start of the text (leading blanks
// skipped, optional sign, digits, optional point and decimals); 0 when the
// text does not start with a number.
double NumericValue(std::string_view text);

// NumericValue taken to the nearest whole number, halves to even; out-of-range
// values are clamped to the 32-bit range.
std::int32_t WholeValue(std::string_view text);

}  // namespace varnolix
