#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnolix {

// The text helpers every part of the program shares.

// The text without leading and trailing blanks (code 32 only).
std::string Trim(std::string_view text);

// A record number as a 2-character sort key, high byte first, so that keys
// compare in record-number order for 0..32767.
std::string IntKey(std::int16_t n);

// Any form of a slide number reduced to its 5-digit sequence: characters 4-8
// of an 11-character slide number; "0000" + text cut to five characters for a
// text shorter than 6; any other text unchanged.
std::string SlideSerial(std::string_view text);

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

// n written in decimal, preceded by "0", cut to its last two characters.
std::string TwoDigit(std::int64_t n);

// Upper case for a-z only; every other byte unchanged.
std::string UpperCase(std::string_view text);

// The text filled out with blanks or cut to exactly width characters.
std::string PadTo(std::string_view text, std::size_t width);

}  // namespace varnolix
