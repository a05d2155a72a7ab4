// Main-menu item 3 and the pass from new-slide entry, driven headless with
// scripted keys; the outcome is read from the screen and from the bytes of
// the files.

#include "photofacts/photo_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "photo_edit_set.h"
#include "photo_fixture.h"
#include "platform/bytes.h"
#include "store/record_store.h"
#include "support/screen_compare.h"

namespace varnolix {
namespace {

using testing::CellsColoured;
using testing::CellsText;
using testing::CompareWithSavedScreen;
using testing::Feed;
using testing::FilePhotoEditingSet;
using testing::PhotoFixture;
using testing::SampleFacts;
using testing::TrimmedRow;

const std::string kEnter = keys::kEnter;
const std::string kEsc = keys::kEsc;
const std::string kEnd = keys::kEnd;
const std::string kUp = keys::kUp;
const std::string kCtrlD = keys::kCtrlD;

constexpr int kGrey = 7;
constexpr int kBlack = 0;

// A photo-facts record as it must lie on the disk, built from the offsets of
// the file format: little-endian integers, texts blank-padded to width.
struct ExpectedPhoto {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(372, ' ');
  ExpectedPhoto(std::int32_t record, std::int32_t slideRecord, const std::string& slideNumber) {
    PutInt32(bytes, 0, record);
    PutInt32(bytes, 4, slideRecord);
    Text(8, slideNumber);
  }
  ExpectedPhoto& Text(std::size_t offset, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      bytes[offset + i] = static_cast<std::uint8_t>(text[i]);
    return *this;
  }
};

std::int32_t Int32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return GetInt32(bytes, offset);
}

TEST(PhotoEntry, WithoutSlidesTheKindFourPromptIsAnsweredAndNothingIsWritten) {
  PhotoFixture f;
  const auto before = f.AllFiles();
  f.Run({"x"});
  EXPECT_EQ(TrimmedRow(f.Before(0), 21),
            "No slide records in the index. Hit any LETTER key to proceed.....");
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_EQ(f.AllFiles(), before);
}

// A slide that cannot take photo facts: its message waits for Enter, then a
// fresh empty form asks again.
TEST(PhotoEntry, RefusedSlideShowsItsMessageUntilEnterThenAnEmptyForm) {
  struct Case {
    const char* what;
    int media;
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"medium 5", 5, "1", "This slide not for a photographic media:   HIT <ENTER> "},
      {"medium 16", 16, "89-00001-CP", "This slide not for a photographic media:   HIT <ENTER> "},
      {"no such slide", 18, "7", "There is no slide filed with that number:  HIT <ENTER> "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhotoFixture f;
    f.AddSlide(c.media);
    const auto before = f.AllFiles();
    // A whole slide number fills the field and so ends its edit; a shorter
    // one is confirmed with Enter. "x" while the message waits is not Enter:
    // the message stays.
    std::vector<std::string> keys{c.typed};
    if (keys[0].size() < 11) keys.push_back(kEnter);
    const std::size_t typed = keys[0].size() + keys.size() - 2;
    keys.insert(keys.end(), {"x", kEnter, kEsc});
    f.Run(keys);
    const Screen& message = f.Before(typed + 1);
    EXPECT_EQ(CellsText(message, 21, 12, 55), c.message);
    EXPECT_TRUE(CellsColoured(message, 21, 12, 55, kBlack, kGrey));
    EXPECT_EQ(CellsText(message, 21, 67, 2), "  ") << "57 cells are blanked";
    EXPECT_EQ(CellsText(f.Before(typed + 2), 21, 12, 55), c.message);
    EXPECT_EQ(f.display.Bells(), 1);

    const Screen& fresh = f.Before(typed + 3);
    EXPECT_EQ(TrimmedRow(fresh, 21), TrimmedRow(f.Before(0), 21));
    EXPECT_EQ(CellsText(fresh, 2, 44, 11), std::string(11, ' '));
    EXPECT_EQ(CellsText(fresh, 4, 3, 20), std::string(20, ' '));
    EXPECT_EQ(fresh.CursorRow(), f.Before(0).CursorRow()) << "the fresh form is on field 1";
    EXPECT_EQ(fresh.CursorCol(), f.Before(0).CursorCol());
    EXPECT_TRUE(f.keyboard.Empty());
    EXPECT_EQ(f.AllFiles(), before);
  }
}

// What typing facts into a new form writes: the record, the slide's link,
// the index 14 entry and the header; "P" files exactly like "F".
TEST(PhotoEntry, NewPhotoFactsAreFiledAndLinkedBothWays) {
  std::vector<std::vector<std::uint8_t>> filed;
  for (const char* letter : {"F", "P"}) {
    SCOPED_TRACE(letter);
    PhotoFixture f;
    f.AddSlide(5, "RIVER");
    const std::int32_t slideRecord = f.AddSlide(18);
    const auto slideBefore = f.SlideBytes(static_cast<std::size_t>(slideRecord));
    // Camera, Lens (free text keeps its case), Filter left empty, Film, and
    // the comment reached with Up from the command field.
    f.Run({"2", kEnter, "nikon f", kEnter, "50mm f1.4", kEnter, kEnter, "tri-x", kEnter, kEnd, kUp,
           "cold day", kEnter, letter, kEsc});

    ExpectedPhoto expected(2, slideRecord, "89-00002-CR");
    expected.Text(19, "NIKON F").Text(40, "50mm f1.4").Text(71, "TRI-X").Text(319, "COLD DAY");
    const auto record = f.PhotoRecord(2);
    EXPECT_EQ(record, expected.bytes);
    filed.push_back(record);

    const auto header = f.PhotoRecord(1);
    EXPECT_EQ(Int32(header, 0), 3);
    EXPECT_EQ(f.Bytes("VRNXCAMR.DAT").size(), 2u * 372u);

    auto slideAfter = f.SlideBytes(static_cast<std::size_t>(slideRecord));
    EXPECT_EQ(Int32(slideAfter, 15), 2);
    PutInt32(slideAfter, 15, 0);
    EXPECT_EQ(slideAfter, slideBefore) << "only the link changes";
    EXPECT_EQ(Int32(f.SlideBytes(2), 15), 0) << "the other slide is left alone";

    // The next form is empty and waits for a slide; Esc leaves.
    const Screen& next = f.seen.back();
    EXPECT_EQ(CellsText(next, 2, 44, 11), std::string(11, ' '));
    EXPECT_EQ(CellsText(next, 6, 10, 21), std::string(21, ' '));
    EXPECT_TRUE(f.keyboard.Empty());

    // What the next run finds on the disk.
    f.Reopen();
    EXPECT_EQ(f.session().store.NextPhotoRecord(), 3);
    EXPECT_EQ(f.PhotoIndexEntry("00002"), 2);
    EXPECT_EQ(f.PhotoIndexEntry("00001"), 0);
  }
  ASSERT_EQ(filed.size(), 2u);
  EXPECT_EQ(filed[0], filed[1]);
}

// The ditto key copies nothing on this form (it would bring back a slide's
// values); the field it was typed into is then shown like any field left,
// not in the reverse video of the edit.
TEST(PhotoEntry, ADittoLeavesTheFieldEmptyInTheNormalColour) {
  PhotoFixture f;
  f.AddSlide(18, "HARBOUR");
  f.Run({"1", kEnter, "\"", kEsc});

  const Screen& afterDitto = f.Before(3);
  EXPECT_EQ(CellsText(afterDitto, 6, 10, 21), std::string(21, ' '));
  EXPECT_TRUE(CellsColoured(afterDitto, 6, 10, 21, kGrey, kBlack));
  // The cursor went on to the lens, which is being edited.
  EXPECT_TRUE(CellsColoured(afterDitto, 6, 38, 17, kBlack, kGrey));
}

TEST(PhotoEntry, AnEmptyRecordIsFiledOnlyAfterY) {
  struct Case {
    const char* answer;
    bool filed;
  };
  const Case cases[] = {
      {"y", true}, {"Y", true}, {"n", false}, {" ", false}, {kEsc.c_str(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer ") + c.answer);
    PhotoFixture f;
    f.AddSlide(20);
    const auto before = f.AllFiles();
    f.Run({"1", kEnter, kEnd, "F", c.answer, kEsc});
    const Screen& question = f.Before(4);
    EXPECT_EQ(CellsText(question, 21, 14, 50),
              "DO YOU REALLY WANT TO FILE AN EMPTY RECORD? (Y/N) ");
    EXPECT_TRUE(CellsColoured(question, 21, 14, 50, kBlack, kGrey));
    EXPECT_EQ(CellsText(question, 21, 64, 5), "     ") << "55 cells are blanked";
    EXPECT_EQ(question.Foreground(), kGrey) << "normal colour while waiting";
    EXPECT_EQ(f.display.Bells(), 1);
    EXPECT_TRUE(f.keyboard.Empty()) << "one form more, left with Esc";
    if (c.filed) {
      EXPECT_EQ(f.PhotoRecord(2), ExpectedPhoto(2, 2, "89-00001-CT").bytes);
      EXPECT_EQ(Int32(f.SlideBytes(2), 15), 2);
      EXPECT_EQ(f.PhotoIndexEntry("00001"), 2);
      EXPECT_EQ(Int32(f.PhotoRecord(1), 0), 3);
    } else {
      EXPECT_EQ(f.AllFiles(), before);
    }
  }
}

// A slide with photo facts opens them for editing on the command field.
class PhotoEditing : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(FilePhotoEditingSet(f)); }
  PhotoFixture f;
};

TEST_F(PhotoEditing, OpensTheRecordWithItsFactsAndTheSlidesTitle) {
  f.Run({"1", kEnter, "F", kEsc});
  const Screen& edit = f.Before(2);
  EXPECT_EQ(CellsText(edit, 4, 3, 22), "Title: HARBOUR AT DUSK");
  EXPECT_TRUE(CellsColoured(edit, 4, 3, 22, kBlack, kGrey));
  EXPECT_EQ(CellsText(edit, 2, 44, 11), "89-00001-CR");
  EXPECT_TRUE(CellsColoured(edit, 2, 44, 11, kGrey, kBlack));
  EXPECT_EQ(CellsText(edit, 6, 10, 21), "NIKON F              ");
  EXPECT_EQ(CellsText(edit, 6, 38, 4), "50mm");
  EXPECT_EQ(CellsText(edit, 18, 25, 11), "FIRST PRINT");
  EXPECT_EQ(edit.CursorRow(), 23);
  EXPECT_EQ(edit.CursorCol(), 47);
  EXPECT_EQ(f.display.Bells(), 0);
  EXPECT_TRUE(f.keyboard.Empty());
}

TEST_F(PhotoEditing, ChangedFactsAreRewrittenInPlace) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    const char* comment;  // the comment as filed
  };
  const Case cases[] = {
      {"retyped", {"1", kEnter, kUp, "second print", kEnter, "P", kEsc}, "SECOND PRINT"},
      // Emptied with Ctrl+D: nothing non-blank is left in the field, yet the
      // user filed the change.
      {"emptied", {"1", kEnter, kUp, kCtrlD, "F", kEsc}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhotoFixture g;
    g.AddSlide(18, "HARBOUR AT DUSK");
    PhotoFacts facts;
    facts[0] = "NIKON F";
    facts[1] = "50mm";
    facts[16] = "FIRST PRINT";
    ASSERT_EQ(g.session().store.FileNewPhotoFacts(2, "89-00001-CR", facts, g.session().photo),
              PhotoFiling::kFiled);
    const auto slides = g.Bytes("VRNXMAIN.DAT");
    const auto header = g.PhotoRecord(1);

    g.Run(c.keys);
    ExpectedPhoto expected(2, 2, "89-00001-CR");
    expected.Text(19, "NIKON F").Text(40, "50mm").Text(319, c.comment);
    EXPECT_EQ(g.PhotoRecord(2), expected.bytes);
    EXPECT_EQ(g.Bytes("VRNXCAMR.DAT").size(), 2u * 372u) << "no new record";
    EXPECT_EQ(g.PhotoRecord(1), header);
    EXPECT_EQ(g.Bytes("VRNXMAIN.DAT"), slides);
    EXPECT_TRUE(g.keyboard.Empty());
  }
}

TEST(PhotoEntry, FromNewSlideEntryTheFormOpensOnTheCarriedSlideForOnePass) {
  PhotoFixture f;
  Session& s = f.session();
  f.AddSlide(17, "BARN IN SNOW");
  // The slide form's ditto would give this form the height of the slide
  // filed before.
  s.ui.form.FieldPrevious[2] = "8";
  Feed(f.keyboard, {"\"", "leica", kEnter, kEnd, "F"});
  EnterPhotoFacts(s, true, "89-00001-CQ");

  const Screen& first = f.Before(0);
  EXPECT_EQ(CellsText(first, 2, 44, 11), "89-00001-CQ");
  EXPECT_TRUE(CellsColoured(first, 2, 44, 11, kBlack, kGrey));
  EXPECT_EQ(CellsText(first, 4, 3, 20), "TITLE:  BARN IN SNOW");
  EXPECT_EQ(CellsText(first, 20, 12, 40), std::string(15, ' ') + "(F)ile, (ESC) don't file" + " ");
  EXPECT_EQ(first.CursorRow(), 6);
  EXPECT_EQ(first.CursorCol(), 10);

  EXPECT_TRUE(f.keyboard.Empty()) << "one pass, no further form";
  ExpectedPhoto expected(2, 2, "89-00001-CQ");
  expected.Text(40, "leica");
  EXPECT_EQ(f.PhotoRecord(2), expected.bytes) << "the ditto key gave an empty camera";
  EXPECT_EQ(f.PhotoIndexEntry("00001"), 2);
  EXPECT_EQ(s.slide.PhotoRecordNumber, 2) << "the slide buffer knows its link";
}

TEST(PhotoEntry, FromNewSlideEntryEscFilesNothing) {
  PhotoFixture f;
  Session& s = f.session();
  f.AddSlide(19);
  const auto before = f.AllFiles();
  Feed(f.keyboard, {"contax", kEsc});
  EnterPhotoFacts(s, true, "89-00001-CS");
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_EQ(f.AllFiles(), before);
}

// Record numbers an index entry cannot carry, and an index file without
// room, are refused on the prompt line before anything is written.
TEST(PhotoEntry, PhotoFactsThatCannotBeIndexedAreRefusedWithNothingFiled) {
  struct Case {
    const char* what;
    void (*prepare)(PhotoFixture&);
    const char* message;
    const char* hint;  // the line under it
  };
  const Case cases[] = {
      {"record past 32767",
       [](PhotoFixture& f) {
         DataFileHeader header;
         header.NextRecordNumber = 32768;
         f.session().store.WritePhotoHeader(header);
       },
       "VRNXCAMR.DAT is full (32767 records): photo facts not filed.  Hit any key", ""},
      {"index file full",
       [](PhotoFixture& f) {
         f.Close();
         auto idx = testing::ReadBytes(f.dir / "VRNXMAIN.IDX");
         PutInt16(idx, 18, 32767);  // NextFreeNode past the last node record
         testing::WriteBytes(f.dir / "VRNXMAIN.IDX", idx);
         f.Reopen();
       },
       "The index file VRNXMAIN.IDX is full: photo facts not filed.  Hit any key",
       "Its node records are used up: varnolix-tool rebuild-index frees room."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhotoFixture f;
    f.AddSlide(18);
    c.prepare(f);
    const auto before = f.AllFiles();
    f.Run({"1", kEnter, "nikon", kEnter, kEnd, "F", "x", kEsc});
    const Screen& refused = f.Before(f.seen.size() - 2);
    EXPECT_EQ(TrimmedRow(refused, 21), c.message);
    EXPECT_EQ(TrimmedRow(refused, 22), c.hint);
    EXPECT_TRUE(CellsColoured(refused, 21, 1, 10, kBlack, kGrey));
    EXPECT_TRUE(f.keyboard.Empty());
    EXPECT_EQ(f.AllFiles(), before);
  }
}

// A header behind the file's end (a run ended between writing a record and
// its header) must not let a new record overwrite the one that is there.
TEST(PhotoEntry, ALaggingHeaderNeverMakesANewRecordOverwriteAnOldOne) {
  PhotoFixture f;
  f.AddSlide(18);
  f.AddSlide(18);
  PhotoFacts facts;
  facts[0] = "FIRST";
  ASSERT_EQ(f.session().store.FileNewPhotoFacts(2, "89-00001-CR", facts, f.session().photo),
            PhotoFiling::kFiled);
  DataFileHeader header;
  header.NextRecordNumber = 2;
  f.session().store.WritePhotoHeader(header);
  const auto first = f.PhotoRecord(2);

  f.Run({"2", kEnter, "second", kEnter, kEnd, "F", kEsc});
  EXPECT_EQ(f.PhotoRecord(2), first);
  EXPECT_EQ(Int32(f.PhotoRecord(3), 0), 3);
  EXPECT_EQ(Int32(f.SlideBytes(3), 15), 3);
  EXPECT_EQ(Int32(f.PhotoRecord(1), 0), 4);
}

TEST(PhotoEntry, FormScreens) {
  {
    PhotoFixture f;
    f.AddSlide(18);
    f.Run({kEsc});
    EXPECT_EQ(CompareWithSavedScreen(f.Before(0), "photo_form_new"), "");
  }
  {
    PhotoFixture f;
    f.AddSlide(18, "HARBOUR AT DUSK");
    PhotoFacts facts = SampleFacts();
    ASSERT_EQ(f.session().store.FileNewPhotoFacts(2, "89-00001-CR", facts, f.session().photo),
              PhotoFiling::kFiled);
    f.Run({"1", kEnter, kEsc});
    EXPECT_EQ(CompareWithSavedScreen(f.Before(2), "photo_form_edit"), "");
  }
}

}  // namespace
}  // namespace varnolix
