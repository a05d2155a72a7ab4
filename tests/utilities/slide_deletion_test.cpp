/*
 * Runs the deletion of a slide through the utility menu, from the entry of its number over the D
 * and Y questions to the changed files. Deleting a slide also marks its histories and photo facts
 * and removes their index entries, while the slide itself gains the key word *D* in index 13. The
 * tests file slides directly, play scripted keys and compare the data files with a snapshot taken
 * before the run. They also cover the paths where nothing may change, a full index, missing
 * entries and a history that was left half deleted.
 */
#include "utilities/slide_deletion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deletion_test_data.h"
#include "index/index_header.h"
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

TEST(SlideDeletion, EscapeAtEachQuestionChangesNoFileAndComesBackToTheUtilityMenu) {
  struct Case {
    const char* question;
    std::vector<std::string> keys;  // after A; each ends in Esc at that question
  };
  // At the D question a Y is ignored, and at the Y question a second D is, so the Esc that ends
  // the keys is what leaves the question.
  const Case cases[] = {
      {"slide number", {keys::kEsc}},
      {"D", {"1", keys::kEnter, "x", "Y", keys::kEnter, keys::kDown, keys::kEsc}},
      {"Y", {"1", keys::kEnter, "d", "D", "x", "n", keys::kEnter, keys::kUp, keys::kEsc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    SessionFixture f;
    PutTwoSlides(f.session());
    const FileBytes before = Snapshot(f);
    f.keyboard.Type("A");
    for (const std::string& key : c.keys) f.keyboard.Press(key);
    f.keyboard.Press(keys::kEsc);  // leaves the utility menu shown again
    RunUtilities(f.session(), RecallHistoryForDeletion);

    EXPECT_TRUE(f.keyboard.Empty());
    EXPECT_NE(f.Row(3).find("UTILITY MENU"), std::string::npos) << f.Row(3);
    ExpectFilesAre(f, before);
  }
}

// Where no history (or no slide) was ever filed its index has no root yet;
// the lookups before the Y must not create one.
TEST(SlideDeletion, EscapeWhereNoHistoryOrNoSlideWasFiledChangesNoByte) {
  struct Case {
    const char* question;
    bool slideFiled;
    std::vector<std::string> keys;  // after A; each ends in Esc
  };
  // With no slide filed, the number 1 finds nothing and the program asks for another number; the
  // Esc then answers that second request.
  const Case cases[] = {
      {"D", true, {"1", keys::kEnter, keys::kEsc}},
      {"Y", true, {"1", keys::kEnter, "D", keys::kEsc}},
      {"slide number again", false, {"1", keys::kEnter, keys::kEsc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    SessionFixture f;
    if (c.slideFiled) PutSlide(f.session(), "91-00001-CR", 3, 18, "WINTER LIGHT", "BARN");
    // PutSlide does not sync the files itself as PutTwoSlides does, so it is done here, before the
    // snapshot is taken.
    f.session().store.SyncAll();
    const FileBytes before = Snapshot(f);
    f.keyboard.Type("A");
    for (const std::string& key : c.keys) f.keyboard.Press(key);
    f.keyboard.Press(keys::kEsc);  // leaves the utility menu shown again
    RunUtilities(f.session(), RecallHistoryForDeletion);

    EXPECT_TRUE(f.keyboard.Empty());
    ExpectFilesAre(f, before);
  }
}

TEST(SlideDeletion, TheSlideIsFoundByItsSequenceInAnyForm) {
  // All four entries mean sequence 1: leading zeros, the full slide number and blanks around the
  // digit make no difference.
  for (const char* entry : {"1", "00001", "91-00001-CR", " 1 "}) {
    SCOPED_TRACE(entry);
    SessionFixture f;
    PutTwoSlides(f.session());
    ChooseSlide(f.keyboard, entry);
    f.keyboard.Type("D");
    EXPECT_THROW(RunUtilities(f.session(), RecallHistoryForDeletion), ScriptExhausted);
    EXPECT_EQ(f.Text(24, 1, 29), "HISTORIES FOR THIS SLIDE = 3 ");
    // The first slide filed is in record 2, so the sequence typed and the record number found
    // differ.
    EXPECT_EQ(f.session().slide.RecordNumber, 2);
  }
}

TEST(SlideDeletion, TheCountsAndTheLastChanceLinesInBrightGreen) {
  struct Case {
    int histories;
    bool photoFacts;
    const char* historyText;
    const char* photoText;
  };
  // The case with 12 histories checks a count of two digits, which makes the text one character
  // longer.
  const Case cases[] = {
      {0, false, "NO HISTORY FOR THIS SLIDE", "NO PHOTOFACTS EXIST"},
      {1, true, "HISTORIES FOR THIS SLIDE = 1 ", "PHOTOFACTS DO EXIST"},
      {3, false, "HISTORIES FOR THIS SLIDE = 3 ", "NO PHOTOFACTS EXIST"},
      {12, true, "HISTORIES FOR THIS SLIDE = 12 ", "PHOTOFACTS DO EXIST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.historyText);
    SessionFixture f;
    Session& s = f.session();
    // This slide takes record 2, so the slide under test has sequence 2 but record 3. A lookup
    // that took the typed 2 for a record number would show the wrong slide.
    PutSlide(s, "90-00001-AA", 1, 1, "OTHER", "OTHER");
    const std::int16_t slide = PutSlide(s, "91-00002-CR", 3, 18, "WINTER LIGHT", "BARN");
    // Kinds run from 1 to 5 and start again, so with 12 histories the first, sixth and eleventh
    // share kind 1 and date. Histories with equal keys must still be counted one by one.
    for (int i = 0; i < c.histories; ++i) PutHistory(s, slide, 1 + i % 5, "04/15/91", "PLACE");
    PutHistory(s, 2, 1, "04/15/91", "PLACE");  // another slide's
    if (c.photoFacts) PutPhotoFacts(s, slide);
    const FileBytes before = Snapshot(f);
    ChooseSlide(f.keyboard, "2");
    f.keyboard.Type("D");
    EXPECT_THROW(RunUtilities(s, RecallHistoryForDeletion), ScriptExhausted);

    EXPECT_TRUE(ShownInColour(f.screen, 24, 1, c.historyText, 10));
    EXPECT_TRUE(ShownInColour(f.screen, 24, 61, c.photoText, 10));
    EXPECT_TRUE(ShownInColour(f.screen, 20, 10,
                              "LAST CHANCE!!! HIT <ESC> TO AVOID DELETION OR <Y> TO DELETE  ", 10));
    EXPECT_TRUE(ShownInColour(
        f.screen, 21, 8, "Delete removes slide and all associated histories and photofacts", 10));
    EXPECT_EQ(f.screen.Foreground(), 7);
    EXPECT_EQ(f.screen.CursorRow(), 23);
    EXPECT_EQ(f.screen.CursorCol(), 45);
    // The counts are gathered before the Y, and looking them up must not write to any file.
    ExpectFilesAre(f, before);
  }
}

TEST(SlideDeletion, ASlideWithThreeHistoriesAndPhotoFactsIsMarkedAndUnkeyedEverywhere) {
  SessionFixture f;
  const TwoSlides t = PutTwoSlides(f.session());
  const FileBytes before = Snapshot(f);

  ChooseSlide(f.keyboard, "1");
  f.keyboard.Type("DY");
  f.keyboard.Press(keys::kEsc);
  RunUtilities(f.session(), RecallHistoryForDeletion);
  Session& s = f.session();

  // Only the first four bytes of the five records change.
  FileBytes expected = before;
  // Builds the expected files from the snapshot by zeroing the record number in one slide, three
  // histories and one photo facts record. Comparing whole files then also shows that the other
  // slide's records, which lie in between, were left alone.
  ZeroRecordNumber(expected["VRNXMAIN.DAT"], SlideRecord::kLength, t.x);
  for (std::int16_t h : t.xHistories) ZeroRecordNumber(expected["VRNXLOG.DAT"], 188, h);
  ZeroRecordNumber(expected["VRNXCAMR.DAT"], PhotoFactsRecord::kLength, t.xPhoto);
  for (const char* name : {"VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"}) {
    EXPECT_TRUE(f.Bytes(name) == expected[name]) << name;
  }
  EXPECT_EQ(s.slides.Read(t.x).PhotoRecordNumber, t.xPhoto) << "the slide keeps its link";

  // Record numbers repeat from file to file: slide x and its first history are both record 2. The
  // entries must therefore be looked up by index as well as by record. Of the slide's own indexes,
  // just the mark in 13 may remain.
  EXPECT_EQ(EntriesFor(s, {1, 2, 3, 4, 5, 13}, {t.x}), (std::vector<Entry>{{13, "*D*", t.x}}));
  EXPECT_EQ(EntriesFor(s, {6, 8, 9}, {t.xHistories.begin(), t.xHistories.end()}),
            std::vector<Entry>{});
  EXPECT_EQ(EntriesFor(s, {14}, {t.xPhoto}), std::vector<Entry>{});
  EXPECT_TRUE(IndexAgreesWithRecords(s));

  // The sequence is not handed out again, and the number is no longer found.
  EXPECT_EQ(s.slides.ReadHeader().NextSlideSequence, 3);
  for (const char* entry : {"1", "91-00001-CR"}) {
    SCOPED_TRACE(entry);
    ChooseSlide(f.keyboard, entry);
    // Reopen below replaces the session: always take the current one.
    EXPECT_THROW(RunUtilities(f.session(), RecallHistoryForDeletion), ScriptExhausted);
    EXPECT_EQ(f.Row(21), std::string("No record found for ") + entry);
    EXPECT_EQ(f.Row(22), "Enter another slide # and hit <ENTER> or <ESC> for Menu");
    f.Reopen();
  }

  // The other slide is deleted just as well afterwards.
  ChooseSlide(f.keyboard, "2");
  f.keyboard.Type("dy");
  f.keyboard.Press(keys::kEsc);
  RunUtilities(f.session(), RecallHistoryForDeletion);
  EXPECT_EQ(EntriesFor(f.session(), {13}, {t.x, t.y}),
            (std::vector<Entry>{{13, "*D*", t.x}, {13, "*D*", t.y}}));
  EXPECT_TRUE(IndexAgreesWithRecords(f.session()));
}

TEST(SlideDeletion, ASlideWhoseKeyWordsIncludeTheDeletionMarkKeepsIt) {
  SessionFixture f;
  Session& s = f.session();
  // The slide already has *D* among its key words, named twice but filed as one entry. Deletion
  // removes the slide's key words and adds the same mark, so the order or a duplicate could leave
  // none or two.
  const std::int16_t slide = PutSlide(s, "91-00001-CR", 3, 18, "STARS", "*D*, BARN, *D*");
  PutSlide(s, "91-00002-CR", 3, 18, "MOON", "*D*");
  ASSERT_TRUE(HasEntry(s, 13, "*D*", slide));
  ChooseSlide(f.keyboard, "1");
  f.keyboard.Type("DY");
  f.keyboard.Press(keys::kEsc);
  RunUtilities(s, RecallHistoryForDeletion);
  // Exactly one entry must be left for this slide. The other slide has the same key under its own
  // record number and is filtered out here; the agreement check below covers it.
  EXPECT_EQ(EntriesFor(s, {13}, {slide}), (std::vector<Entry>{{13, "*D*", slide}}));
  EXPECT_TRUE(IndexAgreesWithRecords(s));
}

TEST(SlideDeletion, RefusedWithAMessageWhenTheIndexFileIsFull) {
  SessionFixture f;
  PutTwoSlides(f.session());
  // The header is changed in the file itself, so the session is shut down first and reopened
  // afterwards to read the new value.
  f.session().ShutDown();
  // Ten node records left: not enough for one more insertion at any depth.
  auto idx = f.Bytes("VRNXMAIN.IDX");
  IndexHeader header = IndexHeader::DecodeFrom(std::span(idx.data(), 256));
  header.NextFreeNode = 32757;
  header.EncodeTo(std::span(idx.data(), 256));
  WriteBytes(f.dir / "VRNXMAIN.IDX", idx);
  f.Reopen();
  // Makes sure the changed header really leaves no room for one insertion; otherwise the refusal
  // below would be tested on the wrong state.
  ASSERT_FALSE(f.session().index.HasRoomFor(1));
  const FileBytes before = Snapshot(f);

  // A alone brings up the refusal, so the room is checked before a slide number is asked for and
  // before anything is marked.
  f.keyboard.Type("A");
  EXPECT_THROW(RunUtilities(f.session(), RecallHistoryForDeletion), ScriptExhausted);
  EXPECT_EQ(f.Row(21), "The index file VRNXMAIN.IDX is full: no slide can be deleted now.");
  EXPECT_EQ(f.Row(22), "Its node records are used up: varnolix-tool rebuild-index frees room.");
  EXPECT_EQ(f.Row(23), "Nothing was deleted. Hit any key for the Utility Menu");
  f.Reopen();
  // The first run stopped while the message waited. This one goes through to the end: x answers
  // the message and Esc leaves the utility menu.
  f.keyboard.Type("Ax");
  f.keyboard.Press(keys::kEsc);
  RunUtilities(f.session(), RecallHistoryForDeletion);
  EXPECT_TRUE(f.keyboard.Empty());
  ExpectFilesAre(f, before);
}

TEST(SlideDeletion, AMissingEntryEndsTheProgramAsABrokenIndex) {
  struct Case {
    const char* what;
    std::int16_t ain;
    std::string key;
    int record;  // 0: the deleted slide's, -1 its first history's, -2 its photo facts'
    const char* line;
    bool slideMarked;
  };
  // The cases follow the order of the work. A gap in the slide's own entries stops the deletion
  // before the slide is marked; gaps under its histories or photo facts are met after that. The
  // first history has kind 1 and date 04/15/91, hence the keys 911 and 191.
  const Case cases[] = {
      {"year", 2, "91", 0, "DELETE FAIL IN slideFdelBPT AIN=2 hit a key", false},
      {"key word", 13, "SNOW", 0, "DELETE FAIL IN slideFdelBPT keyWord$  hit a key", false},
      {"history by year", 8, "911", -1,
       "Delete of history failed in slide delete AIN.% = 8; Hit key", true},
      {"history by kind", 9, "191", -1,
       "Delete of history failed in slide delete AIN.% = 9; Hit key", true},
      {"photo facts", 14, "00001", -2,
       "Delete of photofacts failed in slide delete AIN.% = 14; Hit key", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionFixture f;
    Session& s = f.session();
    const TwoSlides t = PutTwoSlides(s);
    const int record = c.record == 0 ? t.x : c.record == -1 ? t.xHistories[0] : t.xPhoto;
    // The entry is removed before the run, so the deletion fails at this index and at no earlier
    // one.
    Send(s, "D", c.ain, c.key, static_cast<std::int16_t>(record));
    ASSERT_EQ(s.ir.LOCATE, 1);

    ChooseSlide(f.keyboard, "1");
    f.keyboard.Type("DYx");
    try {
      RunUtilities(s, RecallHistoryForDeletion);
      ADD_FAILURE() << "the deletion went on";
    } catch (const BrokenIndexError& e) {
      EXPECT_EQ(std::string(e.what()), c.line);
    }
    EXPECT_TRUE(f.keyboard.Empty()) << "a key is waited for";
    EXPECT_EQ(f.Text(23, 1, std::string(c.line).size()), c.line) << ScreenText(f.screen);
    EXPECT_EQ(s.slides.Read(t.x).RecordNumber == 0, c.slideMarked);
    // The *D* entry and the zeroed record number must go together: both are present when the
    // failure comes after the slide's own part, and neither when it comes within it.
    EXPECT_EQ(HasEntry(s, 13, "*D*", t.x), c.slideMarked);
    // Photo facts come last, so a failure in any earlier index must leave their record unmarked.
    if (c.ain != 14) {
      EXPECT_EQ(s.photos.Read(t.xPhoto).RecordNumber, t.xPhoto) << "photo facts not reached";
    }
  }
}

TEST(SlideDeletion, LeftoversOfAnInterruptedHistoryDeletionAreClearedToo) {
  // History deletion marks the record before it removes its entries; an
  // interruption in between leaves a marked history still under the slide.
  SessionFixture f;
  Session& s = f.session();
  const TwoSlides t = PutTwoSlides(s);
  // The second history has kind 2 and date 06/01/92, which gives it the key 922 in index 8.
  const std::int16_t h = t.xHistories[1];
  HistoryRecord marked = s.histories.Read(h);
  marked.RecordNumber = 0;
  // The record is addressed by h, so it goes back to its own place although the number inside it
  // is now 0.
  s.store.HistoryFileForTest().Write(h, marked);
  Send(s, "D", 8, "922", h);
  ASSERT_EQ(s.ir.LOCATE, 1);

  ChooseSlide(f.keyboard, "1");
  f.keyboard.Type("DY");
  f.keyboard.Press(keys::kEsc);
  // With an unmarked history, a missing index 8 entry ends the program with BrokenIndexError. Here
  // the history is already marked, so the gap has to be accepted and the run must return normally.
  RunUtilities(s, RecallHistoryForDeletion);
  for (std::int16_t x : t.xHistories) EXPECT_EQ(s.histories.Read(x).RecordNumber, 0) << x;
  EXPECT_EQ(s.photos.Read(t.xPhoto).RecordNumber, 0);
  // The marked history still had its entries in indexes 6 and 9. This check fails if the slide
  // deletion skips such a history and leaves them behind.
  EXPECT_TRUE(IndexAgreesWithRecords(s));
}

}  // namespace
}  // namespace varnolix
