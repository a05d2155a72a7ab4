/*
 * Checks the reading of dates into day numbers, integers whose digits run yyyymmdd, so 01/15/2027
 * is 20270115. One reader takes what a person types and places two-digit years by a century
 * window; the other takes the full mm/dd/yyyy form alone.
 */
#include "records/day_number.h"

#include <gtest/gtest.h>

#include <optional>

#include "records/century_window.h"

namespace varnolix {
namespace {

TEST(DayNumber, ADateTypedForAReport) {
  const CenturyWindow window("12-25-2026");
  struct Case {
    const char* typed;
    int day;  // 0: refused
  };
  // One-digit months and days pass only with a four-digit year: 1/5/2027 is read, 1/5/27 is not.
  // The window puts 27 in 2027 but 37 in 1937.
  const Case cases[] = {
      {"01/15/2027", 20270115},
      {"1/5/2027", 20270105},
      {"1/15/2027", 20270115},
      {"01/5/2027", 20270105},
      {"01/15/27", 20270115},
      {"01/15/37", 19370115},
      {"02/29/2000", 20000229},
      {"02/29/00", 20000229},
      {"1/5/27", 0},
      {"01/5/27", 0},
      {"02/29/2001", 0},
      {"13/01/2000", 0},
      {"0/1/2000", 0},
      {"01/15/027", 0},
      {"001/15/2027", 0},
      {"01/15/2027 ", 0},
      {"01-15-2027", 0},
      {"", 0},
      {"//", 0},
      {"1/x/2027", 0},
      {"01/15/0000", 0},
  };
  for (const Case& c : cases) {
    const std::optional<int> day = DayNumberOfTypedDate(c.typed, window);
    if (c.day == 0) {
      EXPECT_FALSE(day.has_value()) << c.typed;
    } else {
      EXPECT_EQ(day, c.day) << c.typed;
    }
  }
}

TEST(DayNumber, ADayPastTheMonthsEndIsNoCalendarDay) {
  EXPECT_FALSE(IsCalendarDay(19910231));
  EXPECT_TRUE(IsCalendarDay(20000229));
  // 1900 divides by 100 but not by 400, so it was no leap year; 2000 was.
  EXPECT_FALSE(IsCalendarDay(19000229));
  EXPECT_FALSE(IsCalendarDay(19901301));
}

TEST(DayNumber, FullDatesForReports) {
  EXPECT_EQ(DayNumberOfFullDate("02/29/2000"), 20000229);
  EXPECT_EQ(FullDateText(20000229), "02/29/2000");
  EXPECT_EQ(DayNumberOfFullDate("12/31/1999"), 19991231);
  for (const char* bad : {"2/29/2000", "02/29/00", "13/01/2000", "00/10/2000", "01/00/2000",
                          "01/01/0000", "aa/bb/cccc", "02/29/1900", "02/30/2000", "04/31/1990"}) {
    EXPECT_FALSE(DayNumberOfFullDate(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace varnolix
