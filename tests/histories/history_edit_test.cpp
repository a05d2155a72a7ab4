/*
 * Edits stored histories through the form and checks what reaches the record file, the index and
 * the screen. A test queues its keys first, then Edit loads the history and its slide into the
 * buffers and runs EditHistory on them. Index entries are compared as key text, slash and record
 * number: index 8 keys hold the year and then the kind, index 9 keys the kind and then the year. A
 * changed date therefore has to keep both in step with the record, while a change to an unindexed
 * field must leave the index as it was.
 */
#include "histories/history_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history_edit_set.h"
#include "index/index_engine.h"
#include "index/index_file.h"
#include "index/key_catalogue.h"
#include "platform/bytes.h"
#include "platform/fatal_error.h"
#include "recall/recall_fixture.h"
#include "screen/format.h"
#include "session/session.h"
#include "support/index_agreement.h"

namespace varnolix {
namespace {

using testing::HistoryEditSet;
using testing::IndexAgreesWithRecords;
using testing::RecallFixture;
using testing::ToEventDate;

// History 2 is a show, kind 2, so moving it from 1989 to 1990 turns 892 into 902 in index 8 and
// 289 into 290 in index 9. The submission, history 3, keeps 891 and 189.
TEST(HistoryEdit, ADateChangeReplacesBothYearEntries) {
  HistoryEditSet e;
  const auto before = e.HistoryBytes(2);
  const auto bySlide = e.f.Entries(6);
  ToEventDate(e.f);
  e.f.keyboard.Type("010290");  // the mask supplies the slashes; the field is full
  // End goes to the command field, where F files the form.
  e.f.keyboard.Press(keys::kEnd);
  e.f.keyboard.Type("F");
  e.Edit(2);

  EXPECT_EQ(e.f.Entries(8), (std::vector<std::string>{"891/3", "902/2"}));
  EXPECT_EQ(e.f.Entries(9), (std::vector<std::string>{"189/3", "290/2"}));
  EXPECT_EQ(e.f.Entries(6), bySlide);
  auto after = e.HistoryBytes(2);
  // The event date takes bytes 126 to 133 of the 188-byte record, counted from 0.
  EXPECT_EQ(std::string(after.begin() + 126, after.begin() + 134), "01/02/90");
  // Nothing else of the record changed.
  std::copy(before.begin() + 126, before.begin() + 134, after.begin() + 126);
  // With the old date put back, a difference in the other 180 bytes means the edit wrote something
  // it should have left alone.
  EXPECT_EQ(after, before);
  EXPECT_TRUE(IndexAgreesWithRecords(e.f.session()));
  EXPECT_TRUE(e.f.keyboard.Empty());
}

TEST(HistoryEdit, ADateInTheSameYearKeepsTheKeyTexts) {
  HistoryEditSet e;
  ToEventDate(e.f);
  e.f.keyboard.Type("063089");
  e.f.keyboard.Press(keys::kEnd);
  e.f.keyboard.Type("F");
  e.Edit(2);
  EXPECT_EQ(e.f.History(2).EventDate, "06/30/89");
  // The keys carry only the year, so April and June of 1989 give the same texts, and record 2 must
  // still be listed exactly once under each.
  EXPECT_EQ(e.f.Entries(8), (std::vector<std::string>{"891/3", "892/2"}));
  EXPECT_EQ(e.f.Entries(9), (std::vector<std::string>{"189/3", "289/2"}));
  EXPECT_TRUE(IndexAgreesWithRecords(e.f.session()));
}

TEST(HistoryEdit, ACityChangeRewritesTheRecordAndTouchesNoKey) {
  HistoryEditSet e;
  // The whole index file is kept, so even an entry removed and inserted again with the same text
  // could show up as a difference.
  const auto index = e.f.Bytes("VRNXMAIN.IDX");
  e.f.keyboard.Press(keys::kHome);   // field 2: the slide number is out of reach
  e.f.keyboard.Press(keys::kRight);  // street
  e.f.keyboard.Press(keys::kRight);  // city
  e.f.keyboard.Type("chicago");
  // CHICAGO fills 7 of the 19 cells, so Enter is needed to finish the field; a full field, such as
  // the date, needs none.
  e.f.keyboard.Press(keys::kEnter);
  e.f.keyboard.Press(keys::kEnd);
  e.f.keyboard.Type("F");
  e.Edit(2);

  EXPECT_EQ(e.f.History(2).City, PadTo("CHICAGO", 19));
  // The cursor started on the place and moved through it with Right, which must not alter its
  // text.
  EXPECT_EQ(e.f.History(2).Place, PadTo("CITY GALLERY", 38));
  EXPECT_EQ(e.f.Bytes("VRNXMAIN.IDX"), index);
  EXPECT_TRUE(e.f.keyboard.Empty());
}

TEST(HistoryEdit, TheSlideNumberCannotBeReached) {
  HistoryEditSet e;
  // Home, PgUp and Up from the place field all aim at field 1.
  e.f.keyboard.Press(keys::kHome);
  e.f.keyboard.Press(keys::kUp);
  e.f.keyboard.Press(keys::kPgUp);
  e.f.keyboard.Type("new place");
  e.f.keyboard.Press(keys::kEnter);
  e.f.keyboard.Press(keys::kEnd);
  e.f.keyboard.Type("F");
  e.Edit(2);

  // Each key left the cursor on the place field, where the typing landed.
  int onPlace = 0;
  // The display keeps a screen for each key read, so every cursor position at which a key was
  // awaited can be examined afterwards.
  for (const Screen& shown : e.f.display.Screens()) {
    EXPECT_FALSE(shown.CursorRow() == 2 && shown.CursorCol() >= 54 && shown.CursorCol() < 65)
        << testing::ScreenText(shown);
    onPlace += shown.CursorRow() == 6 && shown.CursorCol() == 15 ? 1 : 0;
  }
  // Three keys aimed at field 1, and the cursor must be found on row 6, column 15 at least once
  // for each.
  EXPECT_GE(onPlace, 3);
  EXPECT_EQ(e.f.History(2).Place, PadTo("NEW PLACE", 38));
  EXPECT_EQ(e.f.History(2).SlideNumber, "89-00001-CA");
  EXPECT_TRUE(e.f.keyboard.Empty());
}

TEST(HistoryEdit, TheFormShowsTheStoredHistoryStartingOnTheCommandField) {
  HistoryEditSet e;
  // Esc is the only key needed: the screen wanted is the one on which it is read, before anything
  // is changed.
  e.f.keyboard.Press(keys::kEsc);
  e.Edit(2);
  const Screen form = e.f.display.Screens().front();
  EXPECT_EQ(form.CursorRow(), 22);
  EXPECT_EQ(form.CursorCol(), 46);
  EXPECT_TRUE(testing::CompareWithSavedScreen(form, "history_edit_form").empty())
      << testing::CompareWithSavedScreen(form, "history_edit_form");
  EXPECT_EQ(form.RowText(2).substr(54, 11), "89-00001-CA");
  // At counts columns from 1 and substr from 0, so column 55 here is position 54 in the line
  // above.
  EXPECT_EQ(form.At(2, 55).bg, 7);  // reverse video
  EXPECT_EQ(form.RowText(4).substr(3, 53), "Subject: 3) Portrait        Media:  1) Watercolor    ");
  EXPECT_EQ(form.At(4, 4).bg, 7);
  EXPECT_EQ(form.At(6, 15).fg, 10);  // stored values in bright green
}

TEST(HistoryEdit, ShownForDeletionItDrawsTheHistoryAndPreparesTheDeletion) {
  HistoryEditSet e;
  Session& s = e.f.session();
  e.purpose = HistoryEditPurpose::kShowForDeletion;
  e.Edit(2);
  // The history must stay in the buffer, since the deletion that follows works from it.
  EXPECT_EQ(s.history.RecordNumber, 2);
  EXPECT_EQ(e.f.screen.RowText(2).substr(54, 11), "89-00001-CA");
  EXPECT_NE(e.f.screen.RowText(19).find(
                "Deleting a history entry: <D> to delete, <ESC> cancel; don't delete."),
            std::string::npos);
  EXPECT_EQ(e.f.screen.RowText(20).find("Use arrow keys"), std::string::npos);
  EXPECT_EQ(e.f.screen.RowText(6).substr(14, 12), "CITY GALLERY");
  // The call draws and returns, which leaves the D or Esc to its caller. With no screens recorded,
  // the checks above read the live screen instead.
  EXPECT_TRUE(e.f.display.Screens().empty());  // no key was read
}

// One year entry to remove beforehand, given by index number and key text, with the message its
// absence must produce. The name becomes part of the test's name.
struct BrokenCase {
  const char* name;
  std::int16_t ain;
  const char* key;
  const char* line;
};

class HistoryEditBrokenIndex : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(HistoryEditBrokenIndex, AMissingYearEntryEndsTheProgramBeforeTheRecordIsRewritten) {
  const BrokenCase& c = GetParam();
  HistoryEditSet e;
  Session& s = e.f.session();
  // Removes one entry of history 2 directly through the index, leaving its record in place. LOCATE
  // must be 1, or the entry was never found and the test would prove nothing.
  s.ir.IndexMode = "D";
  s.ir.AIN = c.ain;
  s.ir.NKEY = c.key;
  s.ir.IndexRecNo = 2;
  s.CallIndex();
  ASSERT_EQ(s.ir.LOCATE, 1);
  const auto histories = e.f.Bytes("VRNXLOG.DAT");
  ToEventDate(e.f);
  e.f.keyboard.Type("010290");
  e.f.keyboard.Press(keys::kEnd);
  e.f.keyboard.Type("F");
  e.f.keyboard.Type("x");  // the key the message waits for
  EXPECT_THROW(e.Edit(2), BrokenIndexError);
  EXPECT_EQ(e.f.Row(1), c.line);
  EXPECT_EQ(e.f.Row(2), "");  // the screen was cleared first
  // The record file is unchanged, so the old index entries have to be dealt with before the record
  // is written.
  EXPECT_EQ(e.f.Bytes("VRNXLOG.DAT"), histories);
  EXPECT_TRUE(e.f.keyboard.Empty());
}

// The two cases take out the show's entry in index 8 and in index 9, and each has its own message
// wording.
INSTANTIATE_TEST_SUITE_P(
    HistoryEditLines, HistoryEditBrokenIndex,
    ::testing::Values(
        BrokenCase{"YearKind", 8, "892", "Delete failed in hist edit; AIN.% = 8. Hit key"},
        BrokenCase{"KindYear", 9, "289", "Delete failedIN HIST EDIT AIN.% = 9; Hit key"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

// A new event date replaces the two year entries: the edit asks room for two
// insertions before it removes any. With exactly that many node records left
// the date is changed; with one fewer nothing is, and the user is told.
TEST(HistoryEdit, TheRoomCheckOfADateChangeAsksForBothYearEntries) {
  constexpr int kNeeded = 2 * IndexEngine::kMaxLevels;
  // The two values lie on either side of the limit, so a check that is off by one fails in one of
  // the rounds.
  for (const int nodesLeft : {kNeeded - 1, kNeeded}) {
    SCOPED_TRACE(nodesLeft);
    HistoryEditSet e;
    // The session is closed before its index file is altered and opened again afterwards, so that
    // it works from the altered header.
    e.f.session().ShutDown();
    auto index = e.f.Bytes("VRNXMAIN.IDX");
    // The number at byte 18 is the next node record to use. Setting it to the maximum less
    // nodesLeft plus 1 leaves exactly nodesLeft numbers: with one left, it equals the maximum.
    PutInt16(index, 18, static_cast<std::int16_t>(IndexFile::kMaxNodeRecord - nodesLeft + 1));
    testing::WriteBytes(e.f.dir / "VRNXMAIN.IDX", index);
    e.f.Reopen();
    const auto histories = e.f.Bytes("VRNXLOG.DAT");
    const auto indexBefore = e.f.Bytes("VRNXMAIN.IDX");
    ToEventDate(e.f);
    e.f.keyboard.Type("010290");
    e.f.keyboard.Press(keys::kEnd);
    e.f.keyboard.Type("Fx");  // the x: the key the refusal waits for
    e.Edit(2);
    if (nodesLeft < kNeeded) {
      EXPECT_EQ(e.f.screen.RowText(24).substr(0, kIndexFullLine.size()), kIndexFullLine);
      EXPECT_EQ(testing::TrimmedRow(e.f.screen, 25),
                "Its node records are used up: varnolix-tool rebuild-index frees room.");
      EXPECT_EQ(e.f.Bytes("VRNXLOG.DAT"), histories);
      // A refusal must come before the first removal, or the history would have lost year entries
      // without getting new ones.
      EXPECT_EQ(e.f.Bytes("VRNXMAIN.IDX"), indexBefore);
      EXPECT_TRUE(e.f.keyboard.Empty());
    } else {
      EXPECT_EQ(e.f.Entries(8), (std::vector<std::string>{"891/3", "902/2"}));
      EXPECT_EQ(e.f.History(2).EventDate, "01/02/90");
      EXPECT_EQ(e.f.Entries(9), (std::vector<std::string>{"189/3", "290/2"}));
    }
  }
}

}  // namespace
}  // namespace varnolix
