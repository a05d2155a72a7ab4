#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recall/recall.h"
#include "recall/recall_fixture.h"
#include "session/session.h"
#include "support/index_agreement.h"
#include "support/scripted_keyboard.h"

namespace varnolix {
namespace {

using testing::HistorySpec;
using testing::RecallFixture;

// Slides 89-00001-CA (record 2), 90-00002-AB (3), 90-00003-BC (4), and
// their histories in filing order. History 9 was marked deleted by a
// deletion that did not get to remove its entries.
void FilePreparedSet(RecallFixture& f) {
  f.FileSlide({"05/89", 3, 1, "WINTER LIGHT", "BARN"});
  f.FileSlide({"06/90", 1, 2, "SUMMER", "FIELD"});
  f.FileSlide({"07/90", 2, 3, "AUTUMN", "LEAVES"});
  const HistorySpec histories[] = {
      {2, 1, "04/15/89", "CITY GALLERY", "SPRING SHOW"},  // 2
      {3, 2, "05/01/90", "ART CLUB", "GALLERY NIGHT"},    // 3
      {3, 1, "06/01/90", "TOWN HALL", "GALLERY AWARDS"},  // 4
      {2, 3, "07/04/90", "J SMITH", "SOLD AT THE FAIR"},  // 5
      {4, 5, "08/01/90", "ART SOCIETY", "BEST IN SHOW"},  // 6
      {2, 2, "09/01/89", "MUSEUM", "FALL SHOW"},          // 7
      {3, 1, "10/01/90", "LIBRARY", "READING ROOM"},      // 8
      {4, 3, "11/11/91", "A BUYER", "SOLD"},              // 9
  };
  for (const HistorySpec& h : histories) f.FileHistory(h);
  HistoryRecord deleted = f.History(9);
  deleted.RecordNumber = 0;
  f.session().store.HistoryFileForTest().Write(9, deleted);
}

struct SearchCase {
  const char* name;
  char menuKey;
  std::vector<std::string> answers;  // typed at the prompts, each with its field width
  std::vector<std::size_t> widths;
  std::vector<int> expected;
};

class RecallHistorySearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(RecallHistorySearch, FindsExactlyTheseHistoriesInThisOrder) {
  const SearchCase& c = GetParam();
  RecallFixture f;
  FilePreparedSet(f);
  f.keyboard.Type(std::string(1, c.menuKey));
  for (std::size_t i = 0; i < c.answers.size(); ++i) Answer(f, c.answers[i], c.widths[i]);
  Next(f, static_cast<int>(c.expected.size()));
  f.keyboard.Press(keys::kEsc);  // RETURN TO MAIN MENU

  f.RunMainMenuItem(5);
  EXPECT_EQ(f.HistoriesShown(), c.expected);
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_EQ(f.lastEnd, RecallEnd::kLeft);
}

INSTANTIATE_TEST_SUITE_P(
    RecallPreparedSet, RecallHistorySearch,
    ::testing::Values(SearchCase{"OneSlideInFilingOrder", 'A', {"1"}, {11}, {2, 5, 7}},
                      SearchCase{"OneSlideByItsWholeNumber", 'A', {"90-00002-AB"}, {11}, {3, 4, 8}},
                      SearchCase{"AllByKindThenYear", 'B', {}, {}, {2, 4, 8, 7, 3, 5, 6}},
                      SearchCase{"Year1990SubmissionsFirst", 'C', {"1990"}, {4}, {4, 8, 3, 5, 6}},
                      SearchCase{"Year90", 'C', {"90"}, {4}, {4, 8, 3, 5, 6}},
                      SearchCase{"SubmissionsAllYears", 'D', {"A"}, {4}, {2, 4, 8}},
                      SearchCase{"SubmissionsOf89", 'D', {"89"}, {4}, {2}},
                      SearchCase{"SubmissionsOf1990", 'D', {"1990"}, {4}, {4, 8}},
                      SearchCase{"ShowsAllYears", 'F', {"a"}, {4}, {7, 3}},
                      SearchCase{"SalesAllYearsWithoutTheDeletedOne", 'H', {"A"}, {4}, {5}},
                      SearchCase{
                          "AwardsAfterTheYearMessageZeroMeansAll", 'J', {"89", "0"}, {4, 4}, {6}},
                      SearchCase{"GalleryInPlaceOrCompetition", 'E', {"GALLERY"}, {50}, {2, 4}},
                      SearchCase{"GalleryInPlaceOrShowName", 'G', {"gallery"}, {50}, {3}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

struct MessageCase {
  const char* name;
  char menuKey;
  std::string answer;
  std::size_t width;
  std::string row21;
  std::string row22;
};

class RecallHistoryMessage : public ::testing::TestWithParam<MessageCase> {};

// The message shows, and after it the menu comes back: at once after the
// kind-4 message, through Esc at the prompt after the others.
TEST_P(RecallHistoryMessage, SaysSo) {
  const MessageCase& c = GetParam();
  RecallFixture f;
  FilePreparedSet(f);
  f.keyboard.Type(std::string(1, c.menuKey));
  Answer(f, c.answer, c.width);
  f.keyboard.Press(keys::kEsc);  // at the next prompt, or at the kind-4 message
  f.keyboard.Press(keys::kEsc);  // RETURN TO MAIN MENU

  f.RunMainMenuItem(5);
  EXPECT_TRUE(f.Showed(21, c.row21)) << c.row21;
  if (!c.row22.empty()) {
    EXPECT_TRUE(f.Showed(22, c.row22)) << c.row22;
  }
  EXPECT_TRUE(f.HistoriesShown().empty());
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_EQ(f.lastEnd, RecallEnd::kLeft);
}

INSTANTIATE_TEST_SUITE_P(
    RecallPreparedSet, RecallHistoryMessage,
    ::testing::Values(
        MessageCase{"SlideWithoutHistory", 'A', "7", 11, "No record found for 7",
                    "Enter another slide # and hit <ENTER> or <ESC> for Menu"},
        MessageCase{"YearWithoutHistory", 'C', "1977", 4, "No record found for 1977",
                    "Enter another year and hit <ENTER> or <ESC> for Menu"},
        MessageCase{"KindNeverFiled", 'I', "A", 4,
                    "No gifts records in the index. Hit any LETTER key to proceed.....", ""},
        MessageCase{"KindNotInThatYear", 'J', "89", 4, "No awards records for the year 89",
                    "Enter another year and hit <ENTER> or <ESC> for Menu "},
        MessageCase{"WordInNoSubmission", 'E', "ZEBRA", 50, "No match was found for ZEBRA",
                    "Enter another key word and hit <ENTER> or <ESC> for Menu"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

TEST(RecallHistories, AnEmptyTextMeansAllYearsOrEveryLiveSubmission) {
  RecallFixture f;
  FilePreparedSet(f);
  // A cursor key after typing ends the prompt with an empty text.
  f.keyboard.Type("D");
  f.keyboard.Type("9");
  f.keyboard.Press(keys::kDown);
  Next(f, 3);
  f.keyboard.Type("E");
  f.keyboard.Type("X");
  f.keyboard.Press(keys::kDown);
  Next(f, 3);
  f.keyboard.Press(keys::kEsc);

  f.RunMainMenuItem(5);
  EXPECT_EQ(f.HistoriesShown(), (std::vector<int>{2, 4, 8, 2, 4, 8}));
  EXPECT_TRUE(f.keyboard.Empty());
}

TEST(RecallHistories, AWordSearchWithoutAnyHistoryOfItsKindSaysSo) {
  RecallFixture f;
  f.FileSlide({"05/89", 3, 1, "WINTER LIGHT", "BARN"});
  f.FileHistory({2, 3, "07/04/90", "J SMITH", "SOLD"});
  f.keyboard.Type("G");
  Answer(f, "GALLERY", 50);
  f.keyboard.Type("x");  // the kind-4 message waits for a letter
  f.keyboard.Press(keys::kEsc);
  f.RunMainMenuItem(5);
  EXPECT_TRUE(f.Showed(21, "No shows/exhibits records in the index. Hit any LETTER key"));
  EXPECT_TRUE(f.keyboard.Empty());
}

TEST(RecallHistories, NoHistoryEverFiledSaysSoAndReturns) {
  RecallFixture f;
  f.FileSlide({"05/89", 3, 1, "WINTER LIGHT", "BARN"});
  f.keyboard.Type("x");
  f.RunMainMenuItem(5);
  EXPECT_TRUE(f.Showed(21, "No history records in the index. Hit any LETTER key to proceed....."));
  EXPECT_EQ(f.lastEnd, RecallEnd::kLeft);
  EXPECT_TRUE(f.keyboard.Empty());
}

TEST(RecallHistories, EscAtADisplayGoesBackToTheMenu) {
  RecallFixture f;
  FilePreparedSet(f);
  f.keyboard.Type("B");
  Next(f, 1);
  f.keyboard.Press(keys::kEsc);
  f.keyboard.Press(keys::kEsc);
  f.RunMainMenuItem(5);
  EXPECT_EQ(f.HistoriesShown(), (std::vector<int>{2, 4}));
  EXPECT_TRUE(f.keyboard.Empty());
}

TEST(RecallHistoriesPrintOut, PrintsEveryHistorySixToAPageWithoutWaiting) {
  RecallFixture f;
  f.FileSlide({"05/89", 3, 1, "WINTER LIGHT", "BARN"});
  for (int i = 0; i < 13; ++i) f.FileHistory({2, 1 + i % 5, "04/15/89"});
  f.keyboard.Type("B");
  f.keyboard.Press(keys::kEsc);

  f.RunMainMenuItem(7);
  // Kind by kind, each in filing order.
  const std::vector<int> expected{2, 7, 12, 3, 8, 13, 4, 9, 14, 5, 10, 6, 11};
  EXPECT_EQ(f.HistoriesPrinted(), expected);
  EXPECT_TRUE(f.HistoriesShown().empty());
  EXPECT_TRUE(f.keyboard.Empty());
  const auto& lines = f.printer.Lines();
  ASSERT_EQ(lines.size(), 13u * 10 + 2);
  EXPECT_EQ(f.printer.FormFeeds(), 2);
  EXPECT_EQ(lines[60], "\f");   // before the seventh
  EXPECT_EQ(lines[121], "\f");  // before the thirteenth
  EXPECT_TRUE(f.Displayed(1, "Printer has history for Slide # 89-00001-CA"));
}

// History deletion runs the recall to let the user choose a history.
constexpr RecallMode RecallForDeletionMode() {
  return {RecallHalf::kHistories, false, true};
}

class RecallForDeletion : public ::testing::Test {
 protected:
  void SetUp() override { FilePreparedSet(f); }
  RecallEnd Run() { return Recall(f.session(), RecallForDeletionMode()); }
  RecallFixture f;
};

// A D, at a shown history or as the answer left from a question, ends the
// recall at once with that history (and its slide) in the buffers.
TEST(RecallForDeletionChoice, DReturnsAtOnceWithTheHistoryInTheBuffers) {
  struct Case {
    const char* what;
    const char* item;
    const char* answer;
    int next;                // displays passed with a key other than D
    const char* d;           // the D as typed
    int history;             // chosen
    int slide;               // its slide's record, 0: not asked
    std::vector<int> shown;  // empty: not asked
    bool prompt;             // the deletion's own prompt line was shown
  };
  const Case cases[] = {
      {"D on a shown history", "A", "1", 1, "d", 5, 2, {2, 5}, true},
      {"a result left from before", "A", "1", 0, "D", 2, 0, {}, false},
      {"D in a word search", "E", "GALLERY", 1, "D", 4, 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecallFixture f;
    FilePreparedSet(f);
    f.keyboard.Type(c.item);
    Answer(f, c.answer, 11);
    if (c.next > 0) Next(f, c.next);
    f.keyboard.Type(c.d);
    EXPECT_EQ(Recall(f.session(), RecallForDeletionMode()), RecallEnd::kHistoryChosen);
    Session& s = f.session();
    EXPECT_EQ(s.history.RecordNumber, c.history);
    if (c.slide != 0) {
      EXPECT_EQ(s.slide.RecordNumber, c.slide);
    }
    if (!c.shown.empty()) {
      EXPECT_EQ(f.HistoriesShown(), c.shown);
    }
    if (c.prompt) {
      EXPECT_TRUE(
          f.Showed(22, "<D> to delete history, <ESC> for Menu, or any other key for next "));
    }
    EXPECT_TRUE(f.keyboard.Empty());
  }
}

TEST_F(RecallForDeletion, EscAtADisplayOrAPromptOrTheMenuReturnsWithoutAChoice) {
  for (const std::vector<std::string>& keys :
       {std::vector<std::string>{"B", " ", keys::kEsc}, std::vector<std::string>{"C", keys::kEsc},
        std::vector<std::string>{keys::kEsc}}) {
    for (const std::string& k : keys) f.keyboard.Press(k);
    EXPECT_EQ(Run(), RecallEnd::kLeft);
    EXPECT_TRUE(f.keyboard.Empty()) << keys.front();
  }
}

// No gift was ever filed: Esc at the one-key "No gifts records" message ends
// the deletion's recall at once, where the plain recall shows its menu again.
TEST_F(RecallForDeletion, EscAtTheNoRecordsMessageEndsItButNotThePlainRecall) {
  const std::vector<std::string> toTheMessage = {"I", "A", keys::kEnter};
  for (const std::string& k : toTheMessage) f.keyboard.Press(k);
  f.keyboard.Press(keys::kEsc);
  EXPECT_EQ(Run(), RecallEnd::kLeft);
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_TRUE(f.Showed(21, "No gifts records in the index. Hit any LETTER key to proceed....."));

  for (const std::string& k : toTheMessage) f.keyboard.Press(k);
  f.keyboard.Press(keys::kEsc);
  EXPECT_THROW(Recall(f.session(), RecallMode{RecallHalf::kHistories, false, false}),
               ScriptExhausted)
      << "the menu waits again";
  // A letter at the message goes back to the menu in the deletion dialogue too.
  for (const std::string& k : toTheMessage) f.keyboard.Press(k);
  f.keyboard.Type("X");
  f.keyboard.Press(keys::kEsc);
  EXPECT_EQ(Run(), RecallEnd::kLeft);
  EXPECT_TRUE(f.keyboard.Empty());
}

TEST(RecallHistories, AnEditDuringTheSearchNeitherRepeatsNorSkipsAHistory) {
  RecallFixture f;
  FilePreparedSet(f);
  f.keyboard.Type("B");
  // At history 2 (submission of 1989): edit its date to 1991, which moves its
  // entry in the kind index past the other submissions.
  f.keyboard.Type("E");
  for (int i = 0; i < 3; ++i) f.keyboard.Press(keys::kUp);
  f.keyboard.Type("010291");
  f.keyboard.Press(keys::kEnd);
  f.keyboard.Type("F");
  Next(f, 6);
  f.keyboard.Press(keys::kEsc);

  f.RunMainMenuItem(5);
  EXPECT_EQ(f.HistoriesShown(), (std::vector<int>{2, 4, 8, 7, 3, 5, 6}));
  EXPECT_EQ(f.History(2).EventDate, "01/02/91");
  EXPECT_TRUE(f.keyboard.Empty());
  // History 9 is marked but still keyed, as an interrupted deletion leaves it.
  const std::vector<std::string> problems = testing::IndexDisagreements(f.session());
  ASSERT_EQ(problems.size(), 3u) << ::testing::PrintToString(problems);
}

}  // namespace
}  // namespace varnolix
