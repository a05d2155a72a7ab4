/*
 * Runs EditSlide on record 2 of a small filed set and checks what it leaves in the slide, history
 * and photo records and in the indexes. Keys are queued first, since the edit reads them as it
 * runs; then Edit(2) is called, and the records and index entries, written as key/record, are read
 * back. The form opens on the command field, so key scripts start there: Home goes to the date, Up
 * steps back through media, title, key words and subject, End returns, and F files. The last group
 * removes one index entry beforehand and expects the edit to end with an exception.
 */
#include "slides/slide_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/key_catalogue.h"
#include "platform/fatal_error.h"
#include "recall/recall_fixture.h"
#include "screen/format.h"
#include "session/session.h"
#include "slide_edit_set.h"
#include "support/index_agreement.h"

namespace varnolix {
namespace {

using testing::EditSet;
using testing::HistorySpec;
using testing::IndexAgreesWithRecords;
using testing::RecallFixture;

TEST(SlideEdit, TheFormShowsTheStoredValuesAndTheSlideNumber) {
  EditSet e;
  e.f.keyboard.Press(keys::kEsc);
  e.Edit(2);
  // Screens are saved as keys are waited for, so the first one is the form before Esc was taken.
  const Screen form = e.f.display.Screens().front();
  const std::string difference = testing::CompareWithSavedScreen(form, "slide_edit_form");
  EXPECT_TRUE(difference.empty()) << difference;
  // substr counts from 0 and At from 1: offset 54 here is column 55 below.
  EXPECT_EQ(form.RowText(2).substr(54, 11), "89-00001-CR");
  EXPECT_EQ(form.At(2, 55).fg, 0);  // reverse video
  EXPECT_EQ(form.RowText(4).substr(23, 5), "05/89");
  EXPECT_EQ(form.RowText(4).substr(48, 4), "8.5 ");
  EXPECT_EQ(form.RowText(4).substr(71, 4), "11  ");
  EXPECT_EQ(form.RowText(6).substr(10, 2), "03");
  EXPECT_EQ(form.RowText(10).substr(25, 10), "BARN, SNOW");
  EXPECT_EQ(form.RowText(11).substr(25, 12), "WINTER LIGHT");
  EXPECT_EQ(form.RowText(13).substr(8, 2), "18");
  EXPECT_EQ(form.At(11, 26).fg, 10);  // accepted values in bright green
  EXPECT_NE(form.RowText(20).find("Editing slide entry: <F> to file changes, <ESC> cancel, "
                                  "don't file"),
            std::string::npos);
  // The form opens on the command field.
  EXPECT_EQ(form.CursorRow(), 23);
  EXPECT_EQ(form.CursorCol(), 45);
}

TEST(SlideEdit, OnlyTheYearChangedMovesIndexes2To4AndRenamesTheSlideEverywhere) {
  EditSet e;
  // The indexes that a change of year has to leave alone, read before and after the edit. The
  // sequence keys of index 1, the titles of 5, the key words of 13 and the photo keys of 14 hold
  // no year.
  const auto unchanged = [&] {
    return std::vector<std::vector<std::string>>{e.f.Entries(1), e.f.Entries(5), e.f.Entries(6),
                                                 e.f.Entries(8), e.f.Entries(9), e.f.Entries(13),
                                                 e.f.Entries(14)};
  };
  const auto before = unchanged();
  e.f.keyboard.Press(keys::kHome);
  e.f.keyboard.Type("0590");  // fills the date
  e.f.keyboard.Press(keys::kEnd);
  e.f.keyboard.Type("F");
  e.Edit(2);

  EXPECT_EQ(e.Exit(), SlideEdited::kBackToMenu);  // renumbered: the recall goes back to its menu
  const SlideRecord slide = e.f.Slide(2);
  EXPECT_EQ(slide.SlideNumber, "90-00001-CR");
  EXPECT_EQ(slide.DateCreated, "05/90");
  EXPECT_EQ(slide.PhotoRecordNumber, 2);
  // Record 2 leaves key 89 and joins record 3 under 90, so equal keys are told apart by record
  // number. Indexes 3 and 4 put subject or media before the year: 0389 becomes 0390 and 1889
  // becomes 1890.
  EXPECT_EQ(e.f.Entries(2), (std::vector<std::string>{"90/2", "90/3"}));
  EXPECT_EQ(e.f.Entries(3), (std::vector<std::string>{"0190/3", "0390/2"}));
  EXPECT_EQ(e.f.Entries(4), (std::vector<std::string>{"0190/3", "1890/2"}));
  EXPECT_EQ(unchanged(), before);
  for (int h : {2, 3}) {
    EXPECT_EQ(e.f.History(h).SlideNumber, "90-00001-CR") << h;
    EXPECT_EQ(e.f.History(h).Subject, 3);
    EXPECT_EQ(e.f.History(h).Media, 18);
  }
  EXPECT_EQ(e.f.History(4).SlideNumber, "90-00002-AA");
  EXPECT_EQ(e.f.Photo(2).SlideNumber, "90-00001-CR");
  EXPECT_EQ(e.f.Photo(2).RecordNumber, 2);
  EXPECT_TRUE(IndexAgreesWithRecords(e.f.session()));
}

// Deleted entries free no node records: an edit that adds keys to a file
// without room for them changes nothing and says what is full and what frees
// room, on the line after the message.
TEST(SlideEdit, AnEditThatNeedsRoomTheIndexFileHasNotChangesNothing) {
  EditSet e;
  // The session is shut down before its index file is patched and reopened after, so that it works
  // from the changed counter.
  e.f.session().ShutDown();
  auto index = e.f.Bytes("VRNXMAIN.IDX");
  PutInt16(index, 18, 32760);  // a few node records left: fewer than new keys may need
  testing::WriteBytes(e.f.dir / "VRNXMAIN.IDX", index);
  e.f.Reopen();
  // Taken after reopening, so the comparison at the end is with the patched index and shows that
  // not even the old keys were deleted.
  const auto slides = e.f.Bytes("VRNXMAIN.DAT");
  const auto indexBefore = e.f.Bytes("VRNXMAIN.IDX");
  const auto histories = e.f.Bytes("VRNXLOG.DAT");
  e.f.keyboard.Press(keys::kHome);
  e.f.keyboard.Type("0590");
  e.f.keyboard.Press(keys::kEnd);
  e.f.keyboard.Type("Fx");
  e.Edit(2);
  EXPECT_EQ(e.Exit(), SlideEdited::kBackToMenu);
  EXPECT_TRUE(e.f.keyboard.Empty());
  const Screen& shown = e.f.screen;
  EXPECT_EQ(shown.RowText(24).substr(0, kIndexFullLine.size()), kIndexFullLine);
  EXPECT_EQ(testing::TrimmedRow(shown, 25),
            "Its node records are used up: varnolix-tool rebuild-index frees room.");
  EXPECT_EQ(e.f.Bytes("VRNXMAIN.DAT"), slides);
  EXPECT_EQ(e.f.Bytes("VRNXMAIN.IDX"), indexBefore);
  EXPECT_EQ(e.f.Bytes("VRNXLOG.DAT"), histories);
}

TEST(SlideEdit, ChangingOnlyTheSubjectChangesItsLetterIndex3AndTheHistories) {
  EditSet e;
  for (int i = 0; i < 4; ++i) e.f.keyboard.Press(keys::kUp);  // media, title, key words, subject
  e.f.keyboard.Type("7");
  // One digit leaves the two-digit field unfilled, so Enter is needed to accept it; the media test
  // types two digits and needs none.
  e.f.keyboard.Press(keys::kEnter);
  e.f.keyboard.Press(keys::kEnd);
  e.f.keyboard.Type("F");
  e.Edit(2);

  EXPECT_EQ(e.Exit(), SlideEdited::kBackToMenu);
  // The first letter of the suffix stands for the subject, counted from A: 3 is C and 7 is G. R
  // stays because the media is still 18.
  EXPECT_EQ(e.f.Slide(2).SlideNumber, "89-00001-GR");
  EXPECT_EQ(e.f.Slide(2).Subject, 7);
  EXPECT_EQ(e.f.Entries(3), (std::vector<std::string>{"0190/3", "0789/2"}));
  EXPECT_EQ(e.f.History(2).SlideNumber, "89-00001-GR");
  EXPECT_EQ(e.f.History(3).Subject, 7);
  EXPECT_EQ(e.f.Photo(2).SlideNumber, "89-00001-GR");
  EXPECT_TRUE(IndexAgreesWithRecords(e.f.session()));
}

// A new medium, photographic or not, deletes the photo facts: flagged, out
// of index 14, and unlinked from the slide.
class SlideEditMedia : public ::testing::TestWithParam<const char*> {};

TEST_P(SlideEditMedia, ChangedMediaDeletesThePhotoFacts) {
  EditSet e;
  e.f.keyboard.Press(keys::kUp);
  e.f.keyboard.Type(GetParam());
  e.f.keyboard.Type("F");
  e.Edit(2);

  const int media = std::stoi(GetParam());
  EXPECT_EQ(e.Exit(), SlideEdited::kBackToMenu);
  const SlideRecord slide = e.f.Slide(2);
  EXPECT_EQ(slide.Media, media);
  EXPECT_EQ(slide.PhotoRecordNumber, 0);
  // '@' comes just before 'A' in ASCII, so media 5 gives E and 89-00001-CE, and 17 gives Q and
  // 89-00001-CQ.
  EXPECT_EQ(slide.SlideNumber, std::string("89-00001-C") + static_cast<char>('@' + media));
  // The photo record can still be read at its old place; a record number of 0 is what marks it as
  // deleted.
  EXPECT_EQ(e.f.Photo(2).RecordNumber, 0);
  EXPECT_TRUE(e.f.Entries(14).empty());
  EXPECT_EQ(e.f.History(2).Media, media);
  EXPECT_EQ(e.f.History(2).SlideNumber, slide.SlideNumber);
  EXPECT_TRUE(IndexAgreesWithRecords(e.f.session()));
}

INSTANTIATE_TEST_SUITE_P(SlideEditNewMedia, SlideEditMedia, ::testing::Values("05", "17"));

TEST(SlideEdit, TitleAndKeyWordChangesRekeyIndexes5And13AndLetTheRecallGoOn) {
  EditSet e;
  const auto years = e.f.Entries(2);
  e.f.keyboard.Press(keys::kUp);  // media
  e.f.keyboard.Press(keys::kUp);  // title
  e.f.keyboard.Press(keys::kUp);  // key words
  e.f.keyboard.Type("snow, fog, fog");
  e.f.keyboard.Press(keys::kEnter);
  e.f.keyboard.Type("first light");
  e.f.keyboard.Press(keys::kEnter);
  e.f.keyboard.Press(keys::kEnter);  // media as it was
  e.f.keyboard.Type("F");
  e.Edit(2);

  // Neither title nor key words are part of the slide number, so the slide keeps it and the recall
  // need not go back to its menu.
  EXPECT_EQ(e.Exit(), SlideEdited::kGoOn);
  const SlideRecord slide = e.f.Slide(2);
  EXPECT_EQ(slide.SlideNumber, "89-00001-CR");
  EXPECT_EQ(slide.Title, PadTo("FIRST LIGHT", 50));
  EXPECT_EQ(slide.KeyWords, PadTo("SNOW, FOG, FOG", 50));
  EXPECT_EQ(e.f.Entries(5), (std::vector<std::string>{"FIRST LIGHT/2", "SUMMER/3"}));
  // The repeated word is stored twice in the record but gets a single index entry. BARN's entry
  // goes, SNOW's remains.
  EXPECT_EQ(e.f.Entries(13), (std::vector<std::string>{"FIELD/3", "FOG/2", "SNOW/2"}));
  EXPECT_EQ(e.f.Entries(2), years);
  EXPECT_EQ(e.f.History(2).SlideNumber, "89-00001-CR");
  EXPECT_TRUE(IndexAgreesWithRecords(e.f.session()));
}

TEST(SlideEdit, ShownForDeletionItOnlyDrawsTheSlideAndReadsNoKey) {
  EditSet e;
  Session& s = e.f.session();
  e.purpose = SlideEditPurpose::kShowForDeletion;
  // Set to another value first, because EditSet starts with kDrawnOnly, the very value expected
  // below.
  e.result = SlideEdited::kGoOn;
  e.Edit(2);
  EXPECT_EQ(e.Exit(), SlideEdited::kDrawnOnly);
  EXPECT_EQ(s.slide.RecordNumber, 2) << "the slide chosen stays in the buffer";
  EXPECT_EQ(s.slide.PhotoRecordNumber, 2);
  EXPECT_NE(e.f.screen.RowText(20).find(
                "    To start deletion of this slide, hit <D>; otherwise hit <ESC> "),
            std::string::npos);
  EXPECT_EQ(e.f.screen.RowText(2).substr(54, 11), "89-00001-CR");
  EXPECT_EQ(e.f.screen.RowText(11).substr(25, 12), "WINTER LIGHT");
  EXPECT_TRUE(e.f.display.Screens().empty());  // no key was waited for
}

// An entry that must be there but is not: the edit ends the program with
// its line, after a key.
struct BrokenCase {
  // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::int16_t ain;
  std::string key;  // removed behind the edit's back (record 2, or the photo record 2)
  std::vector<std::string> keys;  // the edit
  std::string line;
  bool cleared;  // the screen is cleared before the line
};

class SlideEditBrokenIndex : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(SlideEditBrokenIndex, EndsTheProgramWithItsLine) {
  const BrokenCase& c = GetParam();
  EditSet e;
  Session& s = e.f.session();
  s.ir.IndexMode = "D";
  s.ir.AIN = c.ain;
  s.ir.NKEY = c.key;
  s.ir.IndexRecNo = 2;
  s.CallIndex();
  // Without this check a wrong key in a case would leave the index whole, and the edit would not
  // meet the missing entry.
  ASSERT_EQ(s.ir.LOCATE, 1);
  for (const std::string& k : c.keys) e.f.keyboard.Press(k);
  e.f.keyboard.Type("F");
  e.f.keyboard.Type("x");  // the key the message waits for
  EXPECT_THROW(e.Edit(2), BrokenIndexError);
  const std::string screen = testing::ScreenText(e.f.screen);
  // Looked for anywhere on the screen, since only the case that clears the screen fixes the row.
  EXPECT_NE(screen.find(c.line), std::string::npos) << screen;
  if (c.cleared) {
    EXPECT_EQ(e.f.Row(1), c.line);
  }
  EXPECT_TRUE(e.f.keyboard.Empty());
}

const std::vector<std::string> kYearTo90{keys::kHome, "0", "5", "9", "0", keys::kEnd};
const std::vector<std::string> kMediaTo17{keys::kUp, "1", "7"};
const std::vector<std::string> kSubjectTo7{keys::kUp, keys::kUp,    keys::kUp, keys::kUp,
                                           "7",       keys::kEnter, keys::kEnd};
// Enter takes the title and then the unchanged media, ending on the command field; the key words,
// one field further up, need one Enter more.
const std::vector<std::string> kNewTitle{keys::kUp, keys::kUp,    "N",         "E",
                                         "W",       keys::kEnter, keys::kEnter};
const std::vector<std::string> kNewKeyWords{keys::kUp, keys::kUp,    keys::kUp,    "F",         "O",
                                            "G",       keys::kEnter, keys::kEnter, keys::kEnter};

// The keys are those of record 2, dated 05/89 with subject 3 and media 18: 89, 0389 and 1889.
// Media and PhotoFacts make the same edit, so the entry that is missing decides which line
// appears.
INSTANTIATE_TEST_SUITE_P(
    SlideEditLines, SlideEditBrokenIndex,
    ::testing::Values(
        BrokenCase{"Year", 2, "89", kYearTo90, "DELETE OF YR FAILED IN SLIDE EDIT", false},
        BrokenCase{"Subject", 3, "0389", kSubjectTo7, "DELETE OF SUBJECT FAILEDIN SLIDE EDIT",
                   false},
        BrokenCase{"Media", 4, "1889", kMediaTo17, "DELETE OF MEDIA FAILED IN SLIDE EDIT", false},
        BrokenCase{"Title", 5, "WINTER LIGHT", kNewTitle,
                   "Delete failed IN SLIDE EDIT, TITLE; hit key", true},
        BrokenCase{"KeyWord", 13, "SNOW", kNewKeyWords,
                   "DELETE FAIL IN slideFdelBPT keyWord$  hit a key", false},
        BrokenCase{"PhotoFacts", 14, "00001", kMediaTo17,
                   "DELETE FAILED FOR PHOTOREC IN SLIDE EDIT", false}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

}  // namespace
}  // namespace varnolix
