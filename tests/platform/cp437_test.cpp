/*
 * Checks the conversion between code page 437 and Unicode, the code page's upper-casing, and the
 * UTF-8 encoding built on them. A short list of known pairs pins single entries of the table, and
 * loops over the codes then look for repeats, gaps and failed reverse lookups. Upper-casing is
 * checked the same two ways, first against listed pairs and then against the C library's own case
 * mapping.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <wctype.h>

#include <set>
#include <string>

namespace varnolix {
namespace {

// The code is an int so that a failure prints it as a number; a std::uint8_t would be printed as a
// character.
struct Mapping {
  int code;
  char32_t unicode;
  const char* name;
};

// The double-line frame and its junctions that boxes and menus are drawn
// with, the single lines, shading, and letters that appear in names.
constexpr Mapping kKnown[] = {
    {185, 0x2563, "double vertical and left"},
    {186, 0x2551, "double vertical"},
    {187, 0x2557, "double down and left"},
    {188, 0x255D, "double up and left"},
    {200, 0x255A, "double up and right"},
    {201, 0x2554, "double down and right"},
    {202, 0x2569, "double up and horizontal"},
    {203, 0x2566, "double down and horizontal"},
    {204, 0x2560, "double vertical and right"},
    {205, 0x2550, "double horizontal"},
    {206, 0x256C, "double vertical and horizontal"},
    {179, 0x2502, "light vertical"},
    {196, 0x2500, "light horizontal"},
    {218, 0x250C, "light down and right"},
    {217, 0x2518, "light up and left"},
    {197, 0x253C, "light vertical and horizontal"},
    {176, 0x2591, "light shade"},
    {219, 0x2588, "full block"},
    {128, 0x00C7, "C cedilla"},
    {130, 0x00E9, "e acute"},
    {148, 0x00F6, "o diaeresis"},
    {154, 0x00DC, "capital U diaeresis"},
    {164, 0x00F1, "n tilde"},
    {225, 0x00DF, "sharp s"},
    {227, 0x03C0, "pi"},
    {248, 0x00B0, "degree"},
    {255, 0x00A0, "no-break space"},
    {1, 0x263A, "smiling face"},
    {3, 0x2665, "heart"},
    {24, 0x2191, "up arrow"},
    {127, 0x2302, "house"},
};

TEST(Cp437, KnownCharactersMapToTheirUnicodeEquivalents) {
  for (const Mapping& m : kKnown) {
    EXPECT_EQ(static_cast<std::uint32_t>(Cp437ToUnicode(static_cast<std::uint8_t>(m.code))),
              static_cast<std::uint32_t>(m.unicode))
        << m.code << " " << m.name;
  }
}

// The loop stops before 127, which is no plain ASCII here: the list above maps it to the house,
// U+2302.
TEST(Cp437, PrintableAsciiIsUnchangedAndCodeZeroIsBlank) {
  for (int code = 32; code < 127; ++code) {
    EXPECT_EQ(static_cast<std::uint32_t>(Cp437ToUnicode(static_cast<std::uint8_t>(code))),
              static_cast<std::uint32_t>(code));
  }
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
}

// Apart from code 0 sharing the blank with code 32, every code shows a
// different character and the reverse lookup finds it again; a slip in the
// table (a repeated or missing entry) breaks this.
TEST(Cp437, EveryCodeRoundTripsThroughUnicode) {
  // insert reports false in second when the character is already there, which is how a repeated
  // table entry is found.
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    char32_t ch = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(seen.insert(ch).second) << "code " << code << " repeats a character";
    // Codes 1 to 31 must give their symbols, not the control characters of the same number.
    EXPECT_GE(static_cast<std::uint32_t>(ch), 0x20u) << "code " << code << " is a control";
    std::optional<std::uint8_t> back = UnicodeToCp437(ch);
    // This must be an ASSERT, since the next line reads the optional and that is undefined when it
    // is empty.
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code);
  }
  EXPECT_FALSE(UnicodeToCp437(U'\u20AC').has_value());  // the euro sign is not in the code page
  // Code 0 shows as a blank, so no code stands for U+0000, and the blank itself leads back to 32.
  EXPECT_FALSE(UnicodeToCp437(0).has_value());
}

TEST(Cp437, TextConvertsToUtf8) {
  struct Case {
    std::string cp437;
    ControlBytes controls;
    std::string utf8;
  };
  // With kAsSymbols the byte 0x0C becomes a visible character, while kKeep passes control bytes
  // and 0x7F through; bytes from 0x80 up are converted either way. Some literals are split because
  // a hex escape swallows every hex digit after it, so \xE1 followed by e would read as one
  // escape. The text with a zero byte needs its length of 3, or it would end after the a.
  const Case cases[] = {
      {"SLIDES", ControlBytes::kAsSymbols, "SLIDES"},
      {"\xC9\xCD\xBB", ControlBytes::kAsSymbols, "╔═╗"},
      {"\xBA x \xBA", ControlBytes::kAsSymbols, "║ x ║"},
      {"caf\x82 Stra\xE1"
       "e",
       ControlBytes::kAsSymbols, "café Straße"},
      {"\xF8", ControlBytes::kAsSymbols, "°"},
      {"\x01\x0C", ControlBytes::kAsSymbols, "☺♀"},
      {"a\x0C"
       "b\r\n\t",
       ControlBytes::kKeep,
       "a\x0C"
       "b\r\n\t"},
      {"\x7F", ControlBytes::kKeep, "\x7F"},
      {"\xC4\x0C", ControlBytes::kKeep, "─\x0C"},
      {std::string("a\0b", 3), ControlBytes::kAsSymbols, "a b"},
      {"", ControlBytes::kAsSymbols, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUtf8(c.cp437, c.controls), c.utf8) << c.utf8;
  }
}

TEST(Cp437, UpperCaseUsesTheCodePagesOwnCapitals) {
  struct Case {
    int code;
    int upper;
    const char* name;
  };
  // A letter whose capital is not in the code page keeps its code, such as 133, a grave. Capitals,
  // signs and line characters stay as they are too.
  const Case cases[] = {
      {'a', 'A', "a"},           {'z', 'Z', "z"},           {'A', 'A', "A"},
      {'`', '`', "grave"},       {'{', '{', "brace"},       {130, 144, "e acute"},
      {133, 133, "a grave"},     {135, 128, "c cedilla"},   {129, 154, "u diaeresis"},
      {164, 165, "n tilde"},     {148, 153, "o diaeresis"}, {132, 142, "a diaeresis"},
      {134, 143, "a ring"},      {145, 146, "ae"},          {225, 225, "sharp s"},
      {152, 152, "y diaeresis"}, {227, 227, "pi"},          {229, 228, "sigma"},
      {144, 144, "E acute"},     {205, 205, "double line"}, {0, 0, "zero"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUpper(static_cast<std::uint8_t>(c.code)), c.upper) << c.name;
  }
}

// Every code whose character has a capital in the code page gets it, and
// no other code changes; Unicode's own case mapping is the reference.
TEST(Cp437, UpperCaseAgreesWithUnicodeForEveryCode) {
  // The locale is passed to towupper_l directly, so the locale of the process is left alone.
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (utf8 == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "no C.UTF-8 locale here";
  // Code 0 is left out: its character is the blank, whose reverse lookup gives 32, while
  // upper-casing must keep 0 as 0.
  for (int code = 1; code < 256; ++code) {
    const char32_t ch = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    const auto capital = static_cast<char32_t>(towupper_l(static_cast<wint_t>(ch), utf8));
    const std::optional<std::uint8_t> capitalCode = UnicodeToCp437(capital);
    // For code 130 the capital is U+00C9, found at 144. For 133 it is U+00C0, which has no code,
    // so 133 itself is expected.
    const int expected = capitalCode ? *capitalCode : code;
    EXPECT_EQ(Cp437ToUpper(static_cast<std::uint8_t>(code)), expected) << "code " << code;
  }
  freelocale(utf8);
}

TEST(Cp437, Utf8EncodingCoversEveryLength) {
  struct Case {
    char32_t ch;
    std::string utf8;
  };
  // The values sit on both sides of each change in length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF
  // and 0x10000. A surrogate and a value above 0x10FFFF both become U+FFFD, EF BF BD.
  const Case cases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xEF\xBF\xBD"},
      {0xD800, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    // AppendUtf8 adds to what is there, so each case starts with an empty string.
    std::string out;
    AppendUtf8(out, c.ch);
    EXPECT_EQ(out, c.utf8) << static_cast<std::uint32_t>(c.ch);
  }
}

}  // namespace
}  // namespace varnolix
