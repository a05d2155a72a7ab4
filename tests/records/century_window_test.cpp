#include "records/century_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace varnolix {
namespace {

// The window is the hundred years that end ten years after the clock's year.
struct WindowCase {
  const char* name;
  const char* today;  // mm-dd-yyyy
  int first;
  int last;
  const char* firstYearKey;
  // Two-digit years and the full year each reads as.
  std::vector<std::pair<int, int>> reads;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << c.name;
}

class CenturyWindowRule : public ::testing::TestWithParam<WindowCase> {};

TEST_P(CenturyWindowRule, ReadsEachTwoDigitYearAsTheOneYearOfTheWindow) {
  const WindowCase& c = GetParam();
  const CenturyWindow window(c.today);
  EXPECT_EQ(window.FirstYear(), c.first);
  EXPECT_EQ(window.LastYear(), c.last);
  EXPECT_EQ(window.FirstYearKey(), c.firstYearKey);
  for (const auto& [yy, full] : c.reads) {
    SCOPED_TRACE(yy);
    EXPECT_EQ(window.FullYear(yy), full);
  }
  // Every two-digit year has exactly one year of the window, and that year is
  // kept; the years just outside are not.
  std::vector<bool> seen(100, false);
  for (int yy = 0; yy < 100; ++yy) {
    const int full = window.FullYear(yy);
    EXPECT_GE(full, c.first) << yy;
    EXPECT_LE(full, c.last) << yy;
    EXPECT_EQ(full % 100, yy);
    EXPECT_TRUE(window.Keeps(full)) << full;
    seen[static_cast<std::size_t>(full - c.first)] = true;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 100);
  EXPECT_FALSE(window.Keeps(c.first - 1));
  EXPECT_FALSE(window.Keeps(c.last + 1));
  EXPECT_FALSE(window.Keeps(c.first - 100));
  EXPECT_FALSE(window.Keeps(c.last + 100));
}

INSTANTIATE_TEST_SUITE_P(
    Years, CenturyWindowRule,
    ::testing::Values(
        // Christmas 2026: 00 to 36 are 2000 to 2036, 37 to 99 1937 to 1999.
        WindowCase{"In2026",
                   "12-25-2026",
                   1937,
                   2036,
                   "37",
                   {{0, 2000}, {26, 2026}, {27, 2027}, {36, 2036}, {37, 1937}, {99, 1999}}},
        WindowCase{"In2005", "06-01-2005", 1916, 2015, "16", {{15, 2015}, {16, 1916}, {5, 2005}}},
        // The window is one calendar century: its first year is 00.
        WindowCase{"In2089", "01-01-2089", 2000, 2099, "00", {{0, 2000}, {99, 2099}}},
        // From 2090 on it reaches into the next century.
        WindowCase{"In2090", "01-01-2090", 2001, 2100, "01", {{0, 2100}, {1, 2001}, {90, 2090}}},
        WindowCase{"In2095",
                   "07-04-2095",
                   2006,
                   2105,
                   "06",
                   {{5, 2105}, {6, 2006}, {95, 2095}, {99, 2099}}},
        WindowCase{"In2099", "12-31-2099", 2010, 2109, "10", {{9, 2109}, {10, 2010}}},
        // A clock that cannot be read leaves every year in the 1900s.
        WindowCase{"UnreadableDate", "not a date", 1900, 1999, "00", {{5, 1905}, {99, 1999}}},
        WindowCase{"DamagedYear", "12-25-20x6", 1900, 1999, "00", {{26, 1926}}},
        WindowCase{"TrailingCharacter", "12-25-20261", 1900, 1999, "00", {{26, 1926}}}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

TEST(CenturyWindow, KeepsTheFourDigitYearsItReadsBack) {
  const CenturyWindow window("12-25-2026");
  for (int year : {1937, 1999, 2000, 2026, 2027, 2036}) EXPECT_TRUE(window.Keeps(year)) << year;
  for (int year : {1925, 1936, 2037, 2040, 1899, 2126}) EXPECT_FALSE(window.Keeps(year)) << year;
}

TEST(CenturyWindow, DayNumberReadsTheHistoryFormsDates) {
  const CenturyWindow window("12-25-2026");
  EXPECT_EQ(window.DayNumber("12/01/26"), 20261201);
  EXPECT_EQ(window.DayNumber("01/15/27"), 20270115);
  EXPECT_EQ(window.DayNumber("02/29/37"), 19370229);  // read, not checked against the calendar
  for (const char* bad : {"", "1/15/27", "01/15/2027", "13/01/27", "00/10/27", "01/32/27",
                          "01/00/27", "01-15-27", "01/15/2x", "        "}) {
    EXPECT_FALSE(window.DayNumber(bad).has_value()) << bad;
  }
}

TEST(CenturyWindow, FourDigitDatesOfTheStoredForms) {
  const CenturyWindow christmas("12-25-2026");
  EXPECT_EQ(christmas.FourDigitDate("01/15/27"), "01/15/2027");
  EXPECT_EQ(christmas.FourDigitDate("12/31/37"), "12/31/1937");
  EXPECT_EQ(christmas.FourDigitDate("06/36"), "06/2036");
  EXPECT_EQ(christmas.FourDigitDate("06/99"), "06/1999");
  // In 2095 the window reaches 2105.
  EXPECT_EQ(CenturyWindow("07-04-2095").FourDigitDate("01/01/05"), "01/01/2105");
  // Anything else stays as it is.
  for (const char* other : {"", "        ", "01/15/2x", "1/15/27", "01-15-27", "0615"}) {
    EXPECT_EQ(christmas.FourDigitDate(other), other);
  }
}

}  // namespace
}  // namespace varnolix
