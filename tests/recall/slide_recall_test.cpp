#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "recall/recall_fixture.h"
#include "records/century_window.h"
#include "session/session.h"
#include "support/index_agreement.h"

namespace varnolix {
namespace {

using testing::RecallFixture;
using testing::SlideSpec;

// Twelve slides; record r holds sequence r - 1. Record 5 is photographic
// with photo facts, record 12 is deleted.
void FilePreparedSet(RecallFixture& f) {
  const SlideSpec slides[] = {
      {"05/89", 3, 1, "WINTER LIGHT", "BARN, REDS"},  // 2
      {"06/90", 3, 2, "RED BARN", "BARN"},            // 3
      {"07/89", 5, 1, "HARBOUR", "BORED, SEA"},       // 4
      {"08/09", 3, 17, "OLD MILL", "MILL"},           // 5
      {"09/89", 4, 2, "WINTER LIGHT", "SNOW"},        // 6
      {"01/26", 1, 3, "NEW YEAR", "SNOW, REDS"},      // 7
      {"02/85", 2, 4, "DUNES", "SAND"},               // 8
      {"03/99", 3, 5, "LAST LIGHT", "DUSK"},          // 9
      {"04/05", 6, 6, "GARDEN", "FLOWERS"},           // 10
      {"05/90", 7, 7, "STILL LIFE", "FRUIT"},         // 11
      {"06/91", 8, 8, "PORT", "BOATS"},               // 12
      {"07/89", 9, 9, "TWELFTH", "DOZEN"},            // 13
  };
  for (const SlideSpec& s : slides) f.FileSlide(s);
  f.FilePhotoFacts(5);
  f.DeleteSlide(12);
}

struct SearchCase {
  const char* name;
  char menuKey;
  std::string value;  // empty: the item asks for nothing
  std::size_t width;
  std::vector<int> expected;
};

class RecallSlideSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(RecallSlideSearch, FindsExactlyTheseSlidesInThisOrder) {
  const SearchCase& c = GetParam();
  RecallFixture f;
  FilePreparedSet(f);
  f.keyboard.Type(std::string(1, c.menuKey));
  if (!c.value.empty()) Answer(f, c.value, c.width);
  Next(f, static_cast<int>(c.expected.size()));
  f.keyboard.Press(keys::kEsc);  // RETURN TO MAIN MENU

  f.RunMainMenuItem(4);
  EXPECT_EQ(f.SlidesShown(), f.NumbersOf(c.expected));
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_EQ(f.lastEnd, RecallEnd::kLeft);
}

// The clock says 2026: 26 is this year, 99 and 85 the previous century.
INSTANTIATE_TEST_SUITE_P(
    RecallPreparedSet, RecallSlideSearch,
    ::testing::Values(
        SearchCase{"NewestYearFirst", 'A', "", 0, {7, 5, 10, 9, 11, 3, 13, 6, 4, 2, 8}},
        SearchCase{"OldestYearFirst", 'B', "", 0, {8, 2, 4, 6, 13, 3, 11, 9, 10, 5, 7}},
        SearchCase{"Year1989", 'C', "1989", 4, {2, 4, 6, 13}},
        SearchCase{"Year89", 'C', "89", 4, {2, 4, 6, 13}},
        SearchCase{"Year9Is09", 'C', "9", 4, {5}},
        SearchCase{"Subject3AcrossYearsByYearThenRecord", 'D', "3", 2, {2, 3, 9, 5}},
        SearchCase{"Media2", 'E', "2", 2, {6, 3}},
        SearchCase{"WholeKeyWordREDS", 'F', "REDS", 50, {2, 7}},
        SearchCase{"TextREDInKeyWordsOrTitle", 'G', "RED", 50, {2, 3, 4, 7}},
        SearchCase{"SlideNumber12", 'H', "12", 11, {13}},
        SearchCase{"WholeSlideNumber", 'H', "89-00012-II", 11, {13}},
        SearchCase{"TitleOfTwoSlides", 'I', "WINTER LIGHT", 50, {2, 6}},
        SearchCase{"DeletedSlidesUnderStarD", 'F', "*D*", 50, {12}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

// What the prompt line says when nothing is found, and that it asks again.
struct NotFoundCase {
  const char* name;
  char menuKey;
  std::string value;
  std::size_t width;
  std::string message;  // row 21
  std::string again;    // row 22
};

class RecallSlideNotFound : public ::testing::TestWithParam<NotFoundCase> {};

TEST_P(RecallSlideNotFound, SaysSoAndAsksAgainUntilEsc) {
  const NotFoundCase& c = GetParam();
  RecallFixture f;
  FilePreparedSet(f);
  f.keyboard.Type(std::string(1, c.menuKey));
  Answer(f, c.value, c.width);
  f.keyboard.Press(keys::kEsc);  // at the second prompt: back to the menu
  f.keyboard.Press(keys::kEsc);  // RETURN TO MAIN MENU

  f.RunMainMenuItem(4);
  EXPECT_TRUE(f.Showed(21, c.message)) << c.message;
  EXPECT_TRUE(f.Showed(22, c.again)) << c.again;
  EXPECT_TRUE(f.SlidesShown().empty());
  EXPECT_TRUE(f.keyboard.Empty());
}

INSTANTIATE_TEST_SUITE_P(
    RecallPreparedSet, RecallSlideNotFound,
    ::testing::Values(
        NotFoundCase{"NumberNeverFiled", 'H', "99", 11, "No record found for 99",
                     "Enter another slide # and hit <ENTER> or <ESC> for Menu"},
        NotFoundCase{"ShortenedTitle", 'I', "WINTER", 50, "No record found for WINTER",
                     "Enter another title and hit <ENTER> or <ESC> for Menu"},
        NotFoundCase{"YearWithoutSlides", 'C', "1977", 4, "No record found for 1977",
                     "Enter another year and hit <ENTER> or <ESC> for Menu"},
        NotFoundCase{"SubjectWithoutSlides", 'D', "11", 2, "No record found for 11",
                     "Enter another subject number and hit <ENTER> or <ESC> for Menu"},
        NotFoundCase{"PartOfAKeyWordIsNoKeyWord", 'F', "RED", 50, "No match was found for RED",
                     "Enter another key word and hit <ENTER> or <ESC> for Menu"},
        NotFoundCase{"TextInNoSlide", 'G', "ZEBRA", 50, "No match was found for ZEBRA",
                     "Enter another key word and hit <ENTER> or <ESC> for Menu"},
        NotFoundCase{"DeletedSlideHasNoNumber", 'H', "11", 11, "No record found for 11",
                     "Enter another slide # and hit <ENTER> or <ESC> for Menu"}),
    [](const ::testing::TestParamInfo<NotFoundCase>& info) { return info.param.name; });

TEST(RecallSlides, AnotherValueAfterNotFoundSearchesWithIt) {
  RecallFixture f;
  FilePreparedSet(f);
  f.keyboard.Type("H");
  Answer(f, "99", 11);
  Answer(f, "12", 11);  // at the "No record found" prompt
  Next(f, 1);
  f.keyboard.Type("F");
  Answer(f, "RED", 50);
  Answer(f, "REDS", 39);  // the kind-6 prompt takes 39 characters
  Next(f, 2);
  f.keyboard.Press(keys::kEsc);

  f.RunMainMenuItem(4);
  EXPECT_EQ(f.SlidesShown(), f.NumbersOf({13, 2, 7}));
  EXPECT_TRUE(f.keyboard.Empty());
}

TEST(RecallSlides, EmptyTextInTheScanFindsEveryLiveSlideWithProgressOnRow24) {
  RecallFixture f;
  FilePreparedSet(f);
  f.keyboard.Type("G");
  // A cursor key after typing ends the prompt with an empty text.
  f.keyboard.Type("X");
  f.keyboard.Press(keys::kDown);
  Next(f, 11);
  f.keyboard.Press(keys::kEsc);

  f.RunMainMenuItem(4);
  EXPECT_EQ(f.SlidesShown(), f.NumbersOf({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}));
  // Progress is written for live records only: never for the deleted record 12.
  // The progress is seen while the scan runs, at row 24, column 50.
  bool progress = false;
  for (const Screen& shown : f.display.AllScreens())
    progress =
        progress || shown.RowText(24).substr(49) == "SEARCHING RECORD # 13" + std::string(10, ' ');
  EXPECT_TRUE(progress);
  EXPECT_TRUE(f.keyboard.Empty());
}

TEST(RecallSlides, SubjectAndMediaListsAreShownBeforeTheirPrompt) {
  RecallFixture f;
  FilePreparedSet(f);
  f.keyboard.Type("D");
  f.keyboard.Press(keys::kEsc);
  f.keyboard.Type("E");
  f.keyboard.Press(keys::kEsc);
  f.keyboard.Press(keys::kEsc);

  f.RunMainMenuItem(4);
  const std::vector<Screen> screens = f.display.Screens();
  // The first key wait after each choice is the prompt, over the list.
  auto promptScreen = [&](const std::string& row21) {
    for (const Screen& s : screens)
      if (s.RowText(21).rfind(row21, 0) == 0) return s;
    return Screen();
  };
  const Screen subjects = promptScreen("Type in the subject number ");
  EXPECT_EQ(subjects.RowText(1).substr(0, 14), "1) Still Life ");
  EXPECT_EQ(subjects.RowText(12).substr(0, 10), "12) Other ");
  const Screen media = promptScreen("Type in the media number ");
  EXPECT_EQ(media.RowText(1).substr(0, 14), "1) Watercolor ");
  EXPECT_EQ(media.RowText(20).substr(0, 16), "20) Photo,Other ");
}

TEST(RecallSlides, EscAtADisplayGoesBackToTheMenu) {
  RecallFixture f;
  FilePreparedSet(f);
  f.keyboard.Type("A");
  f.keyboard.Press(keys::kEsc);  // at the first slide
  f.keyboard.Type("C");
  Answer(f, "89", 4);
  Next(f, 1);
  f.keyboard.Press(keys::kEsc);  // at the second slide of 89
  f.keyboard.Press(keys::kEsc);  // RETURN TO MAIN MENU

  f.RunMainMenuItem(4);
  EXPECT_EQ(f.SlidesShown(), f.NumbersOf({7, 2, 4}));
  EXPECT_TRUE(f.keyboard.Empty());
}

TEST(RecallSlides, NoSlideEverFiledSaysSoAndReturns) {
  RecallFixture f;
  f.keyboard.Type("X");
  f.RunMainMenuItem(4);
  EXPECT_TRUE(f.Showed(21, "No slide records in the index. Hit any LETTER key to proceed....."));
  EXPECT_EQ(f.lastEnd, RecallEnd::kLeft);
  EXPECT_TRUE(f.keyboard.Empty());
}

TEST(RecallSlides, EveryDeletedSlideGivesAnEmptyYearIndexAndNoMessage) {
  RecallFixture f;
  f.FileSlide({"05/89", 3, 1, "WINTER LIGHT", "BARN"});
  f.DeleteSlide(2);
  f.keyboard.Type("A");
  f.keyboard.Type("B");
  f.keyboard.Press(keys::kEsc);
  f.RunMainMenuItem(4);
  EXPECT_TRUE(f.SlidesShown().empty());
  EXPECT_TRUE(f.keyboard.Empty());
}

// The century window: the hundred years up to ten years after this one.
struct WindowCase {
  const char* name;
  const char* date;  // the system date, mm-dd-yyyy
  std::vector<int> newestFirst;
};

class RecallCenturyWindow : public ::testing::TestWithParam<WindowCase> {};

// The slides shown by A and then B (by year, newest and oldest first), each
// paged through all count slides, the recall then left for the main menu.
std::vector<std::string> BothYearOrders(RecallFixture& f, int count) {
  f.keyboard.Type("A");
  Next(f, count);
  f.keyboard.Type("B");
  Next(f, count);
  f.keyboard.Press(keys::kEsc);
  f.RunMainMenuItem(4);
  return f.SlidesShown();
}

TEST_P(RecallCenturyWindow, AllYearsComeInCalendarOrderBothWays) {
  const WindowCase& c = GetParam();
  RecallFixture f;
  f.clock.Set(c.date, "09:00:00");
  f.FileSlide({"01/99", 1, 1, "A", "K"});  // 2
  f.FileSlide({"01/26", 1, 1, "B", "K"});  // 3
  f.FileSlide({"01/85", 1, 1, "C", "K"});  // 4
  f.FileSlide({"01/05", 1, 1, "D", "K"});  // 5
  f.FileSlide({"06/26", 1, 1, "E", "K"});  // 6: the same year as record 3
  const std::vector<std::string> shown = BothYearOrders(f, 5);
  ASSERT_EQ(shown.size(), 10u);
  const std::vector<std::string> newest = f.NumbersOf(c.newestFirst);
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 5), newest);
  // Oldest first is exactly the other way round.
  EXPECT_EQ(std::vector<std::string>(shown.begin() + 5, shown.end()),
            std::vector<std::string>(newest.rbegin(), newest.rend()));
}

INSTANTIATE_TEST_SUITE_P(RecallYears, RecallCenturyWindow,
                         ::testing::Values(
                             // 2026, 2026, 2005, 1999, 1985; within a year the index is walked
                             // backwards too, the later record first.
                             WindowCase{"In2026", "12-22-2026", {6, 3, 5, 2, 4}},
                             // 2005, 1999, 1985, 1926, 1926
                             WindowCase{"In2005", "06-01-2005", {5, 2, 4, 6, 3}},
                             // In 2089 the window is 2000 to 2099: the plain order.
                             WindowCase{"In2089", "01-01-2089", {2, 4, 6, 3, 5}},
                             // In 2099 it is 2010 to 2109: 05 is 2105, the newest.
                             WindowCase{"In2099", "01-01-2099", {5, 2, 4, 6, 3}},
                             // A date that cannot be read keeps the plain order of the index.
                             WindowCase{"UnreadableDate", "not a date", {2, 4, 6, 3, 5}}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                           return info.param.name;
                         });

// On Christmas 2026, 36 is 2036 and 37 is 1937: the window's two ends.
TEST(RecallCenturyWindow, BothEndsOfTheWindowOnChristmas2026) {
  RecallFixture f;
  f.clock.Set("12-25-2026", "09:00:00");
  f.FileSlide({"01/26", 1, 1, "A", "K"});  // 2
  f.FileSlide({"01/36", 1, 1, "B", "K"});  // 3
  f.FileSlide({"01/99", 1, 1, "C", "K"});  // 4
  f.FileSlide({"01/37", 1, 1, "D", "K"});  // 5
  // 2036, 2026, 1999, 1937, then the other way.
  EXPECT_EQ(BothYearOrders(f, 4), f.NumbersOf({3, 2, 4, 5, 5, 4, 2, 3}));
}

TEST(RecallSlidesPrintOut, PrintsEverySlideInYearOrderWithoutWaitingAndFeedsAfter60Lines) {
  RecallFixture f;
  // Fourteen slides of five printed lines: the count passes 60 only after
  // the thirteenth, so the one form feed comes before the fourteenth.
  for (int i = 0; i < 14; ++i) {
    const std::string year = i % 2 == 0 ? "90" : "88";
    f.FileSlide({"01/" + year, 1 + i % 12, 1, "T" + std::to_string(i), "K"});
  }
  f.keyboard.Type("B");
  f.keyboard.Press(keys::kEsc);

  f.RunMainMenuItem(6);
  // 1988 first (records 3, 5, ... 15), then 1990 (records 2, 4, ... 14).
  const std::vector<int> expected{3, 5, 7, 9, 11, 13, 15, 2, 4, 6, 8, 10, 12, 14};
  EXPECT_EQ(f.SlidesPrinted(), expected);
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_TRUE(f.SlidesShown().empty());
  const auto& lines = f.printer.Lines();
  ASSERT_EQ(lines.size(), 14u * 5 + 1);
  EXPECT_EQ(f.printer.FormFeeds(), 1);
  EXPECT_EQ(lines[13 * 5], "\f");
  EXPECT_EQ(lines[0].substr(14), "SLIDE # 88-00002-BA   VRNXMAIN.DAT record # 3");
  // The printer notices are seen while the print-out runs.
  EXPECT_TRUE(f.Displayed(1, "Printer has Slide # 88-00002-BA"));
}

TEST(RecallSlidesPrintOut, EachSearchStartsAFreshPageCount) {
  RecallFixture f;
  for (int i = 0; i < 13; ++i) f.FileSlide({"01/90", 1, 1, "T", "K"});
  // Thirteen slides leave 65 lines counted; without a new count the next
  // search would begin with a form feed.
  f.keyboard.Type("B");
  f.keyboard.Type("H");
  Answer(f, "1", 11);
  f.keyboard.Press(keys::kEsc);

  f.RunMainMenuItem(6);
  EXPECT_EQ(f.SlidesPrinted().size(), 14u);
  EXPECT_EQ(f.printer.FormFeeds(), 0);
}

TEST(RecallSlides, SlideWithPhotoFactsIsShownWithThem) {
  RecallFixture f;
  FilePreparedSet(f);
  f.keyboard.Type("H");
  Answer(f, "4", 11);
  Next(f, 1);
  f.keyboard.Press(keys::kEsc);
  f.RunMainMenuItem(4);
  ASSERT_EQ(f.SlidesShown(), f.NumbersOf({5}));
  EXPECT_TRUE(f.Showed(8, "PHOTOFACTS - VRNXCAMR.DAT record #:  2"));
  EXPECT_TRUE(f.Showed(10, "Camera: NIKON F"));
}

}  // namespace
}  // namespace varnolix

namespace varnolix {
namespace {

using testing::IndexAgreesWithRecords;

// At a slide display: E, then from the command field up to the key words,
// which get the new list; title and media are left as they are.
void EditKeyWords(RecallFixture& f, const std::string& keyWords) {
  f.keyboard.Type("E");
  for (int i = 0; i < 3; ++i) f.keyboard.Press(keys::kUp);
  f.keyboard.Type(keyWords);
  f.keyboard.Press(keys::kEnter);
  f.keyboard.Press(keys::kEnter);
  f.keyboard.Press(keys::kEnter);
  f.keyboard.Type("F");
}

// The shown slide's key words are edited during a key word search: the
// search goes on with the next slide that has the word, whether the shown one
// lost the word or had its entry removed and added again.
TEST(RecallSlidesEdit, AKeyWordSearchGoesOnAfterTheShownSlidesWordsChanged) {
  struct Case {
    const char* what;
    const char* word;
    const char* keyWords;  // the shown slide's new list
    std::vector<int> shown;
    int edited;               // the slide edited, whose key words begin with
    const char* storedWords;  // these (nullptr: not asked)
  };
  const Case cases[] = {
      {"slide 2 no longer has REDS", "REDS", "barn, hay", {2, 7}, 2, "BARN, HAY "},
      {"slide 6's entry SNOW is removed and added again", "SNOW", "snow, ice", {6, 7}, 6, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecallFixture f;
    FilePreparedSet(f);
    f.keyboard.Type("F");
    Answer(f, c.word, 50);
    EditKeyWords(f, c.keyWords);
    Next(f, 1);  // slide 7
    f.keyboard.Press(keys::kEsc);

    f.RunMainMenuItem(4);
    EXPECT_EQ(f.SlidesShown(), f.NumbersOf(c.shown));
    if (c.storedWords != nullptr) {
      EXPECT_EQ(f.Slide(c.edited).KeyWords.substr(0, 10), c.storedWords);
    }
    EXPECT_TRUE(f.keyboard.Empty());
    EXPECT_TRUE(IndexAgreesWithRecords(f.session()));
  }
}

TEST(RecallSlidesEdit, ATitleEditDuringTheWalkOfAllYearsSkipsAndRepeatsNothing) {
  RecallFixture f;
  FilePreparedSet(f);
  f.keyboard.Type("B");
  Next(f, 2);  // slides 8 and 2
  // Slide 4: a new title; the walk of index 2 goes on with slide 6.
  f.keyboard.Type("E");
  f.keyboard.Press(keys::kUp);
  f.keyboard.Press(keys::kUp);
  f.keyboard.Type("harbour at dusk");
  f.keyboard.Press(keys::kEnter);
  f.keyboard.Press(keys::kEnter);
  f.keyboard.Type("F");
  Next(f, 8);
  f.keyboard.Press(keys::kEsc);

  f.RunMainMenuItem(4);
  EXPECT_EQ(f.SlidesShown(), f.NumbersOf({8, 2, 4, 6, 13, 3, 11, 9, 10, 5, 7}));
  const std::vector<std::string> titles = f.Entries(5);
  EXPECT_NE(std::find(titles.begin(), titles.end(), "HARBOUR AT DUSK/4"), titles.end());
  EXPECT_EQ(std::find(titles.begin(), titles.end(), "HARBOUR/4"), titles.end());
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_TRUE(IndexAgreesWithRecords(f.session()));
}

TEST(RecallSlidesEdit, AYearEditGoesBackToTheMenuAndTheSlideIsFoundUnderItsNewNumber) {
  RecallFixture f;
  FilePreparedSet(f);
  f.keyboard.Type("C");
  Answer(f, "89", 4);
  f.keyboard.Type("E");  // slide 2, 89-00001-CA
  f.keyboard.Press(keys::kHome);
  f.keyboard.Type("0590");
  f.keyboard.Press(keys::kEnd);
  f.keyboard.Type("F");
  f.keyboard.Type("C");  // the menu again: the year 1990 now holds it
  Answer(f, "90", 4);
  Next(f, 3);
  f.keyboard.Press(keys::kEsc);

  f.RunMainMenuItem(4);
  EXPECT_EQ(f.Slide(2).SlideNumber, "90-00001-CA");
  EXPECT_EQ(f.SlidesShown(),
            (std::vector<std::string>{"89-00001-CA", "90-00001-CA", "90-00002-CB", "90-00010-GG"}));
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_TRUE(IndexAgreesWithRecords(f.session()));
}

TEST(RecallSlidesEdit, EOnADeletedSlideIsRefusedAndTheSearchGoesOn) {
  RecallFixture f;
  FilePreparedSet(f);
  const auto slides = f.Bytes("VRNXMAIN.DAT");
  f.keyboard.Type("F");
  Answer(f, "*D*", 50);
  f.keyboard.Type("E");
  f.keyboard.Press(keys::kEsc);
  f.RunMainMenuItem(4);
  EXPECT_TRUE(f.Showed(23, "You cannot edit a slide that has been deleted!!!!!!"));
  EXPECT_EQ(f.Bytes("VRNXMAIN.DAT"), slides);
  EXPECT_TRUE(f.keyboard.Empty());
}

}  // namespace
}  // namespace varnolix
