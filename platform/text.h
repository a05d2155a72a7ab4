#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnolix {

// The plain text helpers every part of the program shares.

// The text without leading and trailing blanks (code 32 only).
std::string Trim(std::string_view text);
// The text without trailing blanks (code 32 only).
std::string TrimRight(std::string_view text);
// The same, as a view into the text, for loops that must not allocate.
std::string_view TrimRightView(std::string_view text);

// A record number as a 2-character sort key, high byte first, so that keys
// compare in record-number order for 0..32767.
std::string IntKey(std::int16_t n);

// n written in decimal, preceded by "0", cut to its last two characters.
std::string TwoDigit(std::int64_t n);

// The count decimal digits (0-9 only) at text[at..] read as a number, or -1
// where the text is too short or one of them is not a digit.
int DigitsAt(std::string_view text, std::size_t at, std::size_t count);

// Upper case for a-z only; every other byte unchanged.
std::string UpperCase(std::string_view text);

// The text filled out with blanks or cut to exactly width characters.
std::string PadTo(std::string_view text, std::size_t width);

}  // namespace varnolix
