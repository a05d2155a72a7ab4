// The walks over all years of a subject, a medium or a history kind go by
// year in calendar order around this year, whatever the order of the
// two-digit years in the index.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "recall/recall_fixture.h"
#include "session/session.h"

namespace varnolix {
namespace {

using testing::HistorySpec;
using testing::RecallFixture;

// Slides of 2005, 1937, 1999, 2026 and 2036 (records 2 to 6) on Christmas
// 2026, all of subject 3 and medium 2; for each kind 1 to 5 one history of
// each slide, dated in its year (kind k, slide record 2 + i is history
// 2 + 5 (k - 1) + i).
constexpr const char* kYears[] = {"05", "37", "99", "26", "36"};
constexpr int kYearCount = 5;

void FileYears(RecallFixture& f) {
  for (const char* yy : kYears) f.FileSlide({std::string("06/") + yy, 3, 2, "YEARS", "TIME"});
  for (int kind = 1; kind <= 5; ++kind) {
    for (int i = 0; i < kYearCount; ++i) {
      f.FileHistory({2 + i, kind, std::string("03/10/") + kYears[i], "HALL", "SHOW"});
    }
  }
}

// The histories of one kind, the slides given by their index into kYears.
std::vector<int> HistoriesOf(int kind, const std::vector<int>& yearOrder) {
  std::vector<int> out;
  for (int i : yearOrder) out.push_back(2 + kYearCount * (kind - 1) + i);
  return out;
}

std::vector<int> SlidesOf(const std::vector<int>& yearOrder) {
  std::vector<int> out;
  for (int i : yearOrder) out.push_back(2 + i);
  return out;
}

std::vector<int> AllKinds(const std::vector<int>& yearOrder) {
  std::vector<int> out;
  for (int kind = 1; kind <= 5; ++kind) {
    for (int r : HistoriesOf(kind, yearOrder)) out.push_back(r);
  }
  return out;
}

// In 2026 the window is 1937 to 2036: 1937, 1999, 2005, 2026, 2036.
// In 2010 it is 1921 to 2020: 1926, 1936, 1937, 1999, 2005.
const std::vector<int> kOrderIn2026 = {1, 2, 0, 3, 4};
const std::vector<int> kOrderIn2010 = {3, 4, 1, 2, 0};

struct CenturyCase {
  const char* name;
  std::string today;  // mm-dd-yyyy
  int mainMenuItem;   // 4 slides, 5 histories
  char menuKey;
  std::string answer;  // "" when the item asks for nothing
  std::size_t width;
  std::vector<int> expected;
};

void PrintTo(const CenturyCase& c, std::ostream* os) {
  *os << c.name;
}

class CenturyOrder : public ::testing::TestWithParam<CenturyCase> {};

TEST_P(CenturyOrder, PresentsTheYearsInCalendarOrder) {
  const CenturyCase& c = GetParam();
  RecallFixture f;
  f.clock.Set(c.today, "10:30:00");
  FileYears(f);
  f.keyboard.Type(std::string(1, c.menuKey));
  if (c.width > 0) testing::Answer(f, c.answer, c.width);
  testing::Next(f, static_cast<int>(c.expected.size()));
  f.keyboard.Press(keys::kEsc);  // RETURN TO MAIN MENU

  f.RunMainMenuItem(c.mainMenuItem);
  if (c.mainMenuItem == 4) {
    EXPECT_EQ(f.SlidesShown(), f.NumbersOf(c.expected));
  } else {
    EXPECT_EQ(f.HistoriesShown(), c.expected);
  }
  EXPECT_TRUE(f.keyboard.Empty());
}

INSTANTIATE_TEST_SUITE_P(
    FourYears, CenturyOrder,
    ::testing::Values(
        CenturyCase{"Subject", "12-25-2026", 4, 'D', "3", 2, SlidesOf(kOrderIn2026)},
        CenturyCase{"Media", "12-25-2026", 4, 'E', "2", 2, SlidesOf(kOrderIn2026)},
        CenturyCase{"SubjectIn2010", "01-05-2010", 4, 'D', "3", 2, SlidesOf(kOrderIn2010)},
        CenturyCase{"MediaIn2010", "01-05-2010", 4, 'E', "2", 2, SlidesOf(kOrderIn2010)},
        CenturyCase{"AllHistories", "12-25-2026", 5, 'B', "", 0, AllKinds(kOrderIn2026)},
        CenturyCase{"AllHistoriesIn2010", "01-05-2010", 5, 'B', "", 0, AllKinds(kOrderIn2010)},
        CenturyCase{"Submissions", "12-25-2026", 5, 'D', "A", 4, HistoriesOf(1, kOrderIn2026)},
        CenturyCase{"Shows", "12-25-2026", 5, 'F', "A", 4, HistoriesOf(2, kOrderIn2026)},
        CenturyCase{"Sales", "12-25-2026", 5, 'H', "A", 4, HistoriesOf(3, kOrderIn2026)},
        CenturyCase{"Gifts", "12-25-2026", 5, 'I', "X", 4, HistoriesOf(4, kOrderIn2026)},
        CenturyCase{"Awards", "12-25-2026", 5, 'J', "0", 4, HistoriesOf(5, kOrderIn2026)},
        CenturyCase{"AwardsIn2010", "01-05-2010", 5, 'J', "A", 4, HistoriesOf(5, kOrderIn2010)},
        // One year keeps its own order: the year's entries by record number.
        CenturyCase{"SubjectOneYear", "12-25-2026", 4, 'C', "1999", 4, {4}},
        CenturyCase{"SalesOfOneYear", "12-25-2026", 5, 'H', "2026", 4, {15}}),
    [](const ::testing::TestParamInfo<CenturyCase>& info) { return info.param.name; });

// At the year prompt of a kind, 00 is the year 2000; a single 0 and letters
// still mean all years (an empty answer too: history_recall_test).
struct YearAnswerCase {
  const char* name;
  std::string answer;
  std::vector<int> expected;
};

void PrintTo(const YearAnswerCase& c, std::ostream* os) {
  *os << c.name;
}

class KindYearAnswer : public ::testing::TestWithParam<YearAnswerCase> {};

TEST_P(KindYearAnswer, ChoosesTheseSales) {
  const YearAnswerCase& c = GetParam();
  RecallFixture f;
  f.FileSlide({"06/00", 3, 2, "MILLENNIUM", "TIME"});
  f.FileHistory({2, 3, "01/01/00", "HALL", "SALE"});  // 2
  f.FileHistory({2, 3, "05/05/85", "HALL", "SALE"});  // 3
  f.keyboard.Type("H");
  testing::Answer(f, c.answer, 4);
  testing::Next(f, static_cast<int>(c.expected.size()));
  f.keyboard.Press(keys::kEsc);

  f.RunMainMenuItem(5);
  EXPECT_EQ(f.HistoriesShown(), c.expected);
  EXPECT_TRUE(f.keyboard.Empty());
}

INSTANTIATE_TEST_SUITE_P(SalesOf2000And1985, KindYearAnswer,
                         ::testing::Values(YearAnswerCase{"TwoZeros", "00", {2}},
                                           YearAnswerCase{"Year2000", "2000", {2}},
                                           YearAnswerCase{"OneZero", "0", {3, 2}},
                                           YearAnswerCase{"A", "A", {3, 2}},
                                           YearAnswerCase{"OtherLetters", "XY", {3, 2}}),
                         [](const ::testing::TestParamInfo<YearAnswerCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace varnolix
