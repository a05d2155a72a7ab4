/*
 * Checks the text helpers that trim blanks, build sortable number keys, normalise dates and read
 * numbers out of typed text. The tests mainly run a table of inputs and expected outputs through
 * one helper and stream the input into the failure message, which tells which row broke. Input a
 * helper cannot use is answered with a value rather than an exception: an empty string for a date,
 * 0 for a number, -1 for a run of digits.
 */
#include "screen/format.h"

#include <gtest/gtest.h>

namespace varnolix {
namespace {

TEST(Trim, RemovesOnlyOuterBlanks) {
  // Only the space counts as a blank: a leading tab stays, so "\tA " loses just its last
  // character.
  const std::pair<const char*, const char*> cases[] = {
      {"   ", ""}, {"", ""}, {" A B ", "A B"}, {"AB", "AB"}, {"\tA ", "\tA"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(Trim(in), out) << '"' << in << '"';
}

TEST(TrimRight, RemovesOnlyTrailingBlanks) {
  const std::pair<const char*, const char*> cases[] = {
      {"   ", ""}, {"", ""}, {" A B ", " A B"}, {"AB", "AB"}, {"A\t ", "A\t"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(TrimRight(in), out) << '"' << in << '"';
  // A text with a byte 0 inside keeps what follows it.
  EXPECT_EQ(TrimRight(std::string_view("A\0B  ", 5)), std::string("A\0B", 3));
}

TEST(IntKey, HighByteFirstAndOrdersLikeTheNumbers) {
  // The length 2 must be given, because a string built from the bare literal would end at the zero
  // byte.
  EXPECT_EQ(IntKey(1), std::string("\0\x01", 2));
  EXPECT_EQ(IntKey(256), std::string("\x01\0", 2));
  EXPECT_EQ(IntKey(0), std::string("\0\0", 2));
  // Strings compare byte by byte as unsigned values, so the pairs around 127/128 and 255/256
  // matter most: 255 is 00 FF and 256 is 01 00, which still sorts later.
  const std::int16_t ordered[] = {0, 1, 127, 128, 255, 256, 8191, 8192, 32767};
  for (std::size_t i = 1; i < std::size(ordered); ++i) {
    EXPECT_LT(IntKey(ordered[i - 1]), IntKey(ordered[i])) << ordered[i];
  }
}

TEST(FormatDate, NormalisesOrRefuses) {
  // The slashes must stand at offsets 2 and 5, so "1 /5 /1991" passes with its blanks while
  // "1/5/91" is refused. A year made of letters reads as 00, but a missing year is refused.
  const std::pair<const char*, const char*> cases[] = {
      {"12/05/91", "12/05/91"}, {"1 /5 /1991", "01/05/91"}, {"13/01/91", ""},
      {"00/01/91", ""},         {"12/32/91", ""},           {"12/05/", ""},
      {"02/31/91", ""},         {"12/05/ab", "12/05/00"},   {"", ""},
      {"1/5/91", ""},           {"12-05-91", ""},           {"12/0591 ", ""},
  };
  for (auto [in, out] : cases) EXPECT_EQ(FormatDate(in), out) << in;
}

// A day past the end of its month is refused; February has 29 days in the
// years divisible by 4, and a two-digit 00 is 2000.
TEST(FormatDate, KnowsTheLengthOfEachMonth) {
  // "02/29/ab" passes because its year reads as 00, which counts as a leap year.
  const std::pair<const char*, const char*> cases[] = {
      {"02/29/21", ""},           {"02/31/21", ""},         {"04/31/90", ""},
      {"06/31/90", ""},           {"09/31/90", ""},         {"11/31/90", ""},
      {"02/30/92", ""},           {"02/29/00", "02/29/00"}, {"02/29/92", "02/29/92"},
      {"02/29/1992", "02/29/92"}, {"02/28/21", "02/28/21"}, {"04/30/90", "04/30/90"},
      {"01/31/90", "01/31/90"},   {"12/31/21", "12/31/21"}, {"02/29/ab", "02/29/00"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(FormatDate(in), out) << in;
}

TEST(NumericValue, ReadsTheLeadingNumber) {
  // Reading stops at the first character that cannot belong to the number, so "12/05/91" gives 12.
  const std::pair<const char*, double> cases[] = {
      {"12/05/91", 12}, {"  7", 7},        {"-3.5x", -3.5}, {"abc", 0}, {"", 0},
      {".5", 0.5},      {"125.50", 125.5}, {"+4", 4},       {"0", 0},   {"5 /91", 5},
  };
  for (auto [in, out] : cases) EXPECT_DOUBLE_EQ(NumericValue(in), out) << in;
  // Halves go to the even neighbour, so 2.5 falls to 2 and 3.5 rises to 4; a value too large for a
  // 32-bit int is held at its maximum.
  EXPECT_EQ(WholeValue("2.5"), 2);
  EXPECT_EQ(WholeValue("3.5"), 4);
  EXPECT_EQ(WholeValue("99999999999"), 2147483647);
}

TEST(TwoDigit, KeepsTheLastTwoDigits) {
  const std::pair<int, const char*> cases[] = {{5, "05"}, {12, "12"}, {1991, "91"}, {0, "00"}};
  for (auto [in, out] : cases) EXPECT_EQ(TwoDigit(in), out) << in;
}

TEST(DigitsAt, ReadsOnlyWholeRunsOfDigits) {
  struct Case {
    const char* text;
    std::size_t at;
    std::size_t count;
    int value;
  };
  // The text has 10 characters, so 3 digits from offset 8 would run past the end, and offset 11 is
  // already outside even for a count of 0. An empty run inside the bounds is valid and gives 0.
  const Case cases[] = {
      {"12/25/1991", 6, 4, 1991}, {"12/25/1991", 0, 2, 12}, {"12/25/1991", 3, 2, 25},
      {"12/25/1991", 1, 2, -1},   {"12/25/1991", 8, 3, -1}, {"12/25/1991", 11, 0, -1},
      {"0a", 0, 2, -1},           {"07", 0, 2, 7},          {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DigitsAt(c.text, c.at, c.count), c.value) << c.text << " at " << c.at;
  }
}

}  // namespace
}  // namespace varnolix
