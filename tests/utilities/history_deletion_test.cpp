/*
 * Runs the deletion of a single history from the utility menu to the end, with scripted keys and
 * real session files. Each test files the histories of two slides, walks through the recall to one
 * of them and compares files, index entries and screen with what should be there. A deletion marks
 * the record by zeroing its record number, then removes its entries from indexes 6, 8 and 9 in
 * that order. The tests pin that order, because it decides what is left behind when an entry is
 * missing.
 */
#include "utilities/history_deletion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deletion_test_data.h"
#include "platform/fatal_error.h"
#include "recall/recall.h"
#include "support/index_agreement.h"
#include "support/scripted_keyboard.h"
#include "support/session_fixture.h"
#include "utilities/utility_menu.h"
#include "utility_test_support.h"

namespace varnolix {
namespace {

using namespace testing;

TEST(HistoryDeletion, EscapeAtEachQuestionChangesNoFileAndComesBackToTheUtilityMenu) {
  struct Case {
    const char* where;
    std::vector<std::string> keys;  // after B; Esc at that point
  };
  const Case cases[] = {
      {"explanation", {"x", "Y", keys::kEnter, keys::kUp, keys::kEsc}},
      {"recall menu", {"d", keys::kEsc}},
      {"history shown", {"D", "A", "1", "2", keys::kEnter, keys::kEsc}},
      {"LAST CHANCE",
       {"D", "A", "1", "2", keys::kEnter, "x", "x", "D", "D", "x", "n", keys::kEnter, keys::kEsc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    SessionFixture f;
    PutSlideTwelve(f.session());
    const FileBytes before = Snapshot(f);
    f.keyboard.Type("B");
    Press(f.keyboard, c.keys);
    f.keyboard.Press(keys::kEsc);  // leaves the utility menu shown again
    RunUtilities(f.session(), RecallHistoryForDeletion);

    // An empty script shows that one Esc left the question and the next one left the menu. Had the
    // first Esc led anywhere else, keys would be left over or the run would have thrown.
    EXPECT_TRUE(f.keyboard.Empty());
    EXPECT_TRUE(OnScreen(f, "UTILITY MENU"));
    ExpectFilesAre(f, before);
  }
}

TEST(HistoryDeletion, TheLastChanceLinesInBrightGreenOverTheChosenHistory) {
  SessionFixture f;
  PutSlideTwelve(f.session());
  Press(f.keyboard, kToRecordSeven);
  f.keyboard.Type("D");
  EXPECT_THROW(RunUtilities(f.session(), RecallHistoryForDeletion), ScriptExhausted);
  // The green band is checked in three pieces that join up: five blanks from column 5, the 59
  // characters of text from column 10, and six blanks from column 69.
  EXPECT_TRUE(ShownInColour(f.screen, 19, 5, std::string(5, ' '), 10));
  EXPECT_TRUE(ShownInColour(f.screen, 19, 10,
                            "LAST CHANCE!!! HIT <ESC> TO AVOID DELETION OR <Y> TO DELETE", 10));
  EXPECT_TRUE(ShownInColour(f.screen, 19, 69, std::string(6, ' '), 10));
  EXPECT_TRUE(ShownInColour(f.screen, 20, 11,
                            "Delete permanently removes this history from the database", 10));
  EXPECT_TRUE(OnScreen(f, "PLACE 7")) << ScreenText(f.screen);
  EXPECT_TRUE(OnScreen(f, "89-00012-CA"));
  // The green must not leak into later output, so the foreground is back at 7 while the question
  // waits.
  EXPECT_EQ(f.screen.Foreground(), 7);
  EXPECT_EQ(f.screen.CursorRow(), 22);
  EXPECT_EQ(f.screen.CursorCol(), 46);
  EXPECT_EQ(f.session().history.RecordNumber, 7);
}

TEST(HistoryDeletion, ASubmissionOfSlideTwelveIsMarkedAndItsThreeEntriesGo) {
  SessionFixture f;
  Session& s = f.session();
  PutSlideTwelve(s);
  const FileBytes before = Snapshot(f);
  // Index 6 goes by the slide's sequence, index 8 by event year and kind, index 9 by kind and
  // event year. A history of kind 1 dated 04/15/89 thus has the keys 891 and 189.
  ASSERT_TRUE(HasEntry(s, 6, "00012", 7));
  ASSERT_TRUE(HasEntry(s, 8, "891", 7));
  ASSERT_TRUE(HasEntry(s, 9, "189", 7));

  Press(f.keyboard, kToRecordSeven);
  f.keyboard.Type("dy");
  f.keyboard.Press(keys::kEsc);
  RunUtilities(s, RecallHistoryForDeletion);
  EXPECT_TRUE(f.keyboard.Empty());

  FileBytes expected = before;
  ZeroRecordNumber(expected["VRNXLOG.DAT"], HistoryRecord::kLength, 7);
  for (const char* name : {"VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"}) {
    EXPECT_TRUE(f.Bytes(name) == expected[name]) << name;
  }
  EXPECT_EQ(EntriesFor(s, {6, 8, 9}, {7}), std::vector<Entry>{});
  // Record 8 has the same date, kind and slide as record 7, so its keys are identical. Removal
  // must therefore match the record number as well as the key.
  EXPECT_TRUE(HasEntry(s, 8, "891", 8));
  EXPECT_TRUE(HasEntry(s, 9, "189", 8));
  EXPECT_TRUE(IndexAgreesWithRecords(s));

  // The recall of slide 12 now shows 3, 5 and then 8.
  const RecallMode historyRecall{RecallHalf::kHistories, false, false};
  f.keyboard.Type("A12\rxx");
  EXPECT_THROW(Recall(s, historyRecall), ScriptExhausted);
  EXPECT_TRUE(OnScreen(f, "PLACE 8")) << ScreenText(f.screen);
  // The recall above was cut off in the middle, so a new session is opened over the same files.
  // From here on s no longer refers to the current session.
  f.Reopen();
  f.keyboard.Type("A12\rxxx");
  f.keyboard.Press(keys::kEsc);
  EXPECT_EQ(Recall(f.session(), historyRecall), RecallEnd::kLeft);
  EXPECT_TRUE(f.keyboard.Empty()) << "three histories shown, then the menu";
}

TEST(HistoryDeletion, AMissingEntryEndsTheProgramWithItsLine) {
  struct Case {
    const char* what;
    std::int16_t ain;
    const char* key;
    std::vector<std::string> toRecordSeven;
    const char* line;
    int lineRow;
    int lineCol;
  };
  const Case cases[] = {
      // Without its index 6 entry the history is found by its year.
      {"by slide",
       6,
       "00012",
       {"B", "D", "C", "8", "9", keys::kEnter},
       "Delete of history failed AIN.% = 6",
       22,
       46},
      {"by year", 8, "891", kToRecordSeven, "Delete failed in hist delete; AIN.% = 8. Hit key", 1,
       1},
      {"by kind", 9, "189", kToRecordSeven, "Delete failed in hist delete AIN.% = 9; Hit key", 1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionFixture f;
    Session& s = f.session();
    PutSlideTwelve(s);
    // Takes one entry away beforehand, so that the deletion meets a gap at a known index. LOCATE 1
    // confirms that the entry was there to remove.
    Send(s, "D", c.ain, c.key, 7);
    ASSERT_EQ(s.ir.LOCATE, 1);
    Press(f.keyboard, c.toRecordSeven);
    // D picks the history, Y confirms, and x is the key awaited once the failure line is shown.
    f.keyboard.Type("DYx");
    try {
      RunUtilities(s, RecallHistoryForDeletion);
      ADD_FAILURE() << "the deletion went on";
    } catch (const BrokenIndexError& e) {
      EXPECT_EQ(std::string(e.what()), c.line);
    }
    EXPECT_TRUE(f.keyboard.Empty()) << "a key is waited for";
    EXPECT_EQ(f.Text(c.lineRow, c.lineCol, std::string(c.line).size()), c.line)
        << ScreenText(f.screen);
    if (c.lineRow == 1) {
      for (int row = 2; row <= 25; ++row) EXPECT_EQ(f.Row(row), "") << "cleared first";
    }
    // The record is marked first; entries before the missing one are gone.
    EXPECT_EQ(s.histories.Read(7).RecordNumber, 0);
    // Gone in all three cases: taken out beforehand for index 6, removed by the deletion itself
    // before it fails at index 8 or 9.
    EXPECT_EQ(HasEntry(s, 6, "00012", 7), false);
    EXPECT_EQ(HasEntry(s, 8, "891", 7), c.ain == 6);
    EXPECT_EQ(HasEntry(s, 9, "189", 7), c.ain == 6 || c.ain == 8);
  }
}

}  // namespace
}  // namespace varnolix
