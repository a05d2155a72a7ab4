// What the two deletions of the utility menu have in common: their
// explanation screens, and questions that take only their own keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deletion_test_data.h"
#include "recall/recall.h"
#include "support/scripted_keyboard.h"
#include "support/session_fixture.h"
#include "utilities/utility_menu.h"
#include "utility_test_support.h"

namespace varnolix {
namespace {

using namespace testing;

// PutTwoSlides returns the record numbers it filed, so its signature does not fit the void
// (*)(Session&) of the case tables. This wrapper and the next one drop the result.
void FileTwoSlides(Session& s) {
  PutTwoSlides(s);
}
void FileSlideTwelve(Session& s) {
  PutSlideTwelve(s);
}

// Keys other than the question's own are ignored: the question still stands
// and no file changes.
TEST(DeletionQuestions, OtherKeysAreIgnored) {
  struct Case {
    const char* question;
    void (*file)(Session&);
    std::vector<std::string> keys;  // from the utility menu
    int row;
    int col;
    const char* shown;       // still there at (row, col)
    bool wholeRow;           // and is all of the row
    const char* notOnRow24;  // nullptr: not asked
  };
  // The first keys lead to the question, the rest try to get past it. At the slide's D question a
  // Y must do nothing. In the second case the first d answers that question, so the D and d after
  // it land on the Y question, where they must not count.
  const Case cases[] = {
      {"slide deletion, D",
       FileTwoSlides,
       {"A", "1", keys::kEnter, "x", "Y", "y", " ", "\r", "\x1a", keys::kPgDn},
       20,
       7,
       "    To start deletion of this slide, hit <D>; otherwise hit <ESC> ",
       false,
       "HISTORIES"},
      {"slide deletion, Y",
       FileTwoSlides,
       {"A", "1", keys::kEnter, "d", "D", "d", "n", "N", "\r", "1", keys::kHome},
       20,
       10,
       "LAST CHANCE!!!",
       false,
       nullptr},
      {"history deletion, D to recall",
       FileSlideTwelve,
       {"B", "x", "y", "1", " ", "\r", keys::kDown},
       21,
       1,
       "Hit <D> to recall histories, <ESC> for Utility Menu",
       true,
       nullptr},
      {"history deletion, Y",
       FileSlideTwelve,
       {"B", "D", "A", "1", "2", keys::kEnter, "x", "x", "D", "D", "d", "n", "N", "\r", " ",
        keys::kHome},
       19,
       10,
       "LAST CHANCE!!!",
       false,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    SessionFixture f;
    c.file(f.session());
    const FileBytes before = Snapshot(f);
    Press(f.keyboard, c.keys);
    // None of the keys left at the question answers it, so the run has to end by running out of
    // script while the question still waits. The checks below read the screen as it stood at that
    // moment.
    EXPECT_THROW(RunUtilities(f.session(), RecallHistoryForDeletion), ScriptExhausted);
    EXPECT_EQ(f.Text(c.row, c.col, std::string(c.shown).size()), c.shown) << ScreenText(f.screen);
    if (c.wholeRow) {
      EXPECT_EQ(f.Row(c.row), c.shown);
    }
    // The history count comes up on row 24 once D is taken, so its absence shows that the first
    // question was not passed.
    if (c.notOnRow24 != nullptr) {
      EXPECT_EQ(f.Row(24).find(c.notOnRow24), std::string::npos);
    }
    ExpectFilesAre(f, before);
  }
}

TEST(DeletionQuestions, ExplanationScreens) {
  struct Shown {
    int row;
    int col;
    std::string text;
    int fg;
  };
  struct Case {
    const char* item;
    void (*file)(Session&);
    const char* savedScreen;
    std::vector<Shown> shown;
  };
  // Item A needs no slide on file, because its explanation stands before a number is entered. The
  // 25 blanks in colour 7 check that the heading's colour 10 begins at column 26 and not at the
  // edge of the row.
  const Case cases[] = {
      {"A",
       nullptr,
       "utility_slide_explanation",
       {{1, 26, "EXPLANATION OF DELETE PROCEDURE", 10},
        {1, 1, std::string(25, ' '), 7},
        {4, 10, "Deleting a slide from the data base results in elimination of", 7},
        {13, 1, "given an opportunity to change your mind or to proceed....", 7}}},
      {"B",
       FileSlideTwelve,
       "utility_history_explanation",
       {{1, 26, "EXPLANATION OF DELETE PROCEDURE", 10},
        {5, 10, "Deleting a history from the data base does not result in deleting", 7},
        {21, 1, "Hit <D> to recall histories, <ESC> for Utility Menu", 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    SessionFixture f;
    if (c.file != nullptr) c.file(f.session());
    f.keyboard.Type(c.item);
    // One key picks the item and the script ends there, which leaves the explanation on the screen
    // as it waits for its first answer.
    EXPECT_THROW(RunUtilities(f.session(), RecallHistoryForDeletion), ScriptExhausted);
    EXPECT_EQ(CompareWithSavedScreen(f.screen, c.savedScreen), "");
    for (const Shown& s : c.shown) {
      EXPECT_TRUE(ShownInColour(f.screen, s.row, s.col, s.text, s.fg));
    }
  }
}

}  // namespace
}  // namespace varnolix
