#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnolix {

// The Unicode character that code page 437 shows for a code. Codes 1 to 31
// and 127 are the symbols the PC text screen draws for them (smileys, card
// suits, arrows, the house), not control characters; code 0 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t code);

// The code page 437 code of a Unicode character, if the code page has it.
// Ordinary ASCII maps to itself; U+0000 has no code (code 0 shows as a blank).
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);

// The capital of a code page 437 character where the code page has one:
// a to z, the accented small letters with a capital of their own (é 130
// becomes É 144, ñ 164 becomes Ñ 165) and the Greek σ and φ. Everything else
// (à, ß, digits, capitals) comes back unchanged.
std::uint8_t Cp437ToUpper(std::uint8_t code);

// What Cp437ToUtf8 does with bytes 0 to 31 and 127.
enum class ControlBytes {
  kAsSymbols,  // as the screen shows them (code 1 becomes U+263A)
  kKeep,       // copied unchanged, so line ends, tabs and form feeds survive
};

// Code page 437 text (screen rows, record fields) as UTF-8 for files a user
// reads with today's tools: the printer file and exports.
std::string Cp437ToUtf8(std::string_view text, ControlBytes controls = ControlBytes::kAsSymbols);

// Appends one character as UTF-8. Characters past U+10FFFF and surrogates
// become U+FFFD.
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace varnolix
