// New slides through the whole flow: scripted keys on the slide form, then
// the bytes of the slide file, the index entries and the printer's lines.

#include "slides/slide_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/index_engine.h"
#include "index/index_file.h"
#include "platform/bytes.h"
#include "screen/format.h"
#include "shell/main_loop.h"
#include "slide_test_support.h"

namespace varnolix {
namespace {

using testing::RecordBytes;
using testing::SlideInput;
using testing::SlideSessionFixture;
using testing::TypeSlide;
using Entries = std::vector<std::pair<std::string, int>>;

constexpr std::size_t kSlideLength = 136;

std::vector<std::uint8_t> SlideRecordAt(const SlideSessionFixture& f, std::size_t n) {
  return RecordBytes(f.dir / "VRNXMAIN.DAT", kSlideLength, n);
}

// The text at offset; a record the file does not hold (fewer bytes) reads as
// "(no such record)", so that a slide not filed fails the check, not the run.
std::string TextAt(const std::vector<std::uint8_t>& r, std::size_t offset, std::size_t width) {
  if (r.size() < offset + width) return "(no such record)";
  return std::string(reinterpret_cast<const char*>(r.data() + offset), width);
}

// The header counters of the slide file as stored.
std::pair<std::int32_t, std::int32_t> Header(const SlideSessionFixture& f) {
  const auto r = SlideRecordAt(f, 1);
  return {GetInt32(r, 0), GetInt32(r, 4)};
}

// Starts the session on a slide file whose header holds the given counters.
void StartWithHeader(SlideSessionFixture& f, std::int32_t nextRecord, std::int32_t nextSequence) {
  f.session().ShutDown();
  auto header = SlideRecordAt(f, 1);
  PutInt32(header, 0, nextRecord);
  PutInt32(header, 4, nextSequence);
  testing::WriteBytes(f.dir / "VRNXMAIN.DAT", header);
  f.Reopen();
}

TEST(SlideEntry, FirstSlideOfAnEmptyFileIsRecordTwoWithItsKeysAndTheHeaderRaised) {
  SlideSessionFixture f;
  TypeSlide(f.keyboard, SlideInput{});
  f.keyboard.Press(keys::kEsc);  // the empty form of the next slide
  EnterNewSlides(f.session(), ProgramSlideCompanions());
  EXPECT_TRUE(f.keyboard.Empty());

  // Written out by hand from the record layout, not through the codec.
  std::vector<std::uint8_t> expected(kSlideLength, ' ');
  auto put = [&](std::size_t offset, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      expected[offset + i] = static_cast<std::uint8_t>(text[i]);
  };
  PutInt32(expected, 0, 2);
  put(4, "91-00001-CA");
  PutInt32(expected, 15, 0);
  put(19, "03/91");
  put(24, "8.5 ");
  put(28, "    ");
  PutInt16(expected, 32, 3);
  put(34, "BARN, SNOW");
  put(84, "WINTER LIGHT");
  PutInt16(expected, 134, 1);
  ASSERT_EQ(f.Bytes("VRNXMAIN.DAT").size(), 2 * kSlideLength);
  EXPECT_EQ(SlideRecordAt(f, 2), expected);
  EXPECT_EQ(Header(f), std::make_pair(3, 2));

  EXPECT_EQ(f.Entries(1), (Entries{{"00001", 2}}));
  EXPECT_EQ(f.Entries(2), (Entries{{"91", 2}}));
  EXPECT_EQ(f.Entries(3), (Entries{{"0391", 2}}));
  EXPECT_EQ(f.Entries(4), (Entries{{"0191", 2}}));
  EXPECT_EQ(f.Entries(5), (Entries{{"WINTER LIGHT", 2}}));
  EXPECT_EQ(f.Entries(13), (Entries{{"BARN", 2}, {"SNOW", 2}}));
  // Exact lookups, as the slide-number checks of the other forms make them.
  Session& s = f.session();
  s.ir.AIN = 1;
  s.ir.IKEY = "00001";
  s.ir.IndexMode = "G";
  s.CallIndex();
  EXPECT_EQ(s.ir.KEY, "00001");
  EXPECT_EQ(s.ir.IndexRecNo, 2);
  s.ir.IndexMode = "N";
  s.CallIndex();
  EXPECT_EQ(s.ir.LOCATE, 0) << "one entry only";

  EXPECT_EQ(s.store.NextSlideRecord(), 3);
  EXPECT_EQ(s.store.NextSlideRecord(), 3);
  EXPECT_EQ(s.store.NextSlideSequence(), 2);
}

TEST(SlideEntry, SlidesOfOneRunGetTheNextSequencesAndTheCountersSurviveARestart) {
  SlideSessionFixture f;
  TypeSlide(f.keyboard, SlideInput{});
  SlideInput second;
  second.date = "1190";
  second.subject = "12";
  second.media = "20";
  second.title = "harbour";
  second.keyWords = "boats";
  TypeSlide(f.keyboard, second);
  f.keyboard.Press(keys::kEsc);  // the photo form of the photographic second slide
  f.keyboard.Press(keys::kEsc);
  EnterNewSlides(f.session(), ProgramSlideCompanions());
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_EQ(TextAt(SlideRecordAt(f, 3), 4, 11), "90-00002-LT");
  EXPECT_EQ(GetInt32(SlideRecordAt(f, 3), 0), 3);
  EXPECT_EQ(Header(f), std::make_pair(4, 3));

  // The next run goes on from the header.
  f.Reopen();
  SlideInput third;
  third.title = "night";
  TypeSlide(f.keyboard, third);
  f.keyboard.Press(keys::kEsc);
  EnterNewSlides(f.session(), ProgramSlideCompanions());
  EXPECT_EQ(TextAt(SlideRecordAt(f, 4), 4, 11), "91-00003-CA");
  EXPECT_EQ(Header(f), std::make_pair(5, 4));
  EXPECT_EQ(f.Entries(1), (Entries{{"00001", 2}, {"00002", 3}, {"00003", 4}}));
  EXPECT_EQ(f.Entries(5), (Entries{{"HARBOUR", 3}, {"NIGHT", 4}, {"WINTER LIGHT", 2}}));
}

TEST(SlideEntry, DittoRepeatsTheSlideFiledLastAndIsRefusedOnTheFirstSlideOfARun) {
  SlideSessionFixture f;
  // First slide of the run: the ditto gives an empty date, which is refused
  // in place; the date is then typed.
  f.keyboard.Type("\"");
  SlideInput first;
  first.date = "5 89";
  TypeSlide(f.keyboard, first);
  SlideInput second;
  second.date = "\"";
  second.height = "\"";
  second.keyWords = "\"";
  second.title = "other title";
  TypeSlide(f.keyboard, second);
  f.keyboard.Press(keys::kEsc);
  EnterNewSlides(f.session(), ProgramSlideCompanions());
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_EQ(f.display.Bells(), 1);

  const auto r2 = SlideRecordAt(f, 2);
  const auto r3 = SlideRecordAt(f, 3);
  EXPECT_EQ(TextAt(r2, 19, 5), "05/89");
  EXPECT_EQ(TextAt(r3, 19, 5), "05/89");
  EXPECT_EQ(TextAt(r3, 4, 11), "89-00002-CA");
  EXPECT_EQ(TextAt(r3, 24, 4), "8.5 ");
  EXPECT_EQ(TextAt(r3, 34, 50), PadTo("BARN, SNOW", 50));
  EXPECT_EQ(TextAt(r3, 84, 50), PadTo("OTHER TITLE", 50));
}

TEST(SlideEntry, PrintGivesTheFiveLinesAndOnlyNOrAEndTheWait) {
  SlideSessionFixture f;
  SlideInput in;
  in.command = "p";
  TypeSlide(f.keyboard, in);
  // Keys that must not end the wait, then n, then Esc on the next form.
  f.keyboard.Type("x1");
  f.keyboard.Press(keys::kEsc);
  f.keyboard.Press(keys::kUp);
  f.keyboard.Press(keys::kEnter);
  f.keyboard.Type("n");
  f.keyboard.Press(keys::kEsc);
  EnterNewSlides(f.session(), ProgramSlideCompanions());
  EXPECT_TRUE(f.keyboard.Empty()) << "a key other than N or A ended the wait";

  const std::vector<std::string> expected = {
      std::string(14, ' ') + "SLIDE # 91-00001-CA   VRNXMAIN.DAT record # 2",
      "Subject: 3) Portrait" + std::string(7, ' ') + "Media: 1) Watercolor" + std::string(6, ' ') +
          "Height: 8.5" + std::string(3, ' ') + "Width:" + std::string(5, ' '),
      "Key Words: " + PadTo("BARN, SNOW", 50),
      "Title: " + PadTo("WINTER LIGHT", 50),
      std::string(78, '-'),
  };
  EXPECT_EQ(f.printer.Lines(), expected);
  EXPECT_EQ(f.printer.FormFeeds(), 0);
  EXPECT_TRUE(f.display.Showed(20, 7, std::string(13, ' ') + "(N)ext slide or (A)dd history? "));
  EXPECT_EQ(f.Bytes("VRNXMAIN.DAT").size(), 2 * kSlideLength) << "filed once";
}

TEST(SlideEntry, APrinterThatFailsIsReportedAndTheSlideStaysFiled) {
  SlideSessionFixture f;
  f.printer.SetFailing(true);
  SlideInput in;
  in.command = "P";
  TypeSlide(f.keyboard, in);
  f.keyboard.Type("N");
  f.keyboard.Press(keys::kEsc);
  EnterNewSlides(f.session(), ProgramSlideCompanions());
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_TRUE(
      f.display.Showed(21, 7, "Not printed: the printer file VRNXPRN.TXT could not be written."));
  EXPECT_EQ(TextAt(SlideRecordAt(f, 2), 4, 11), "91-00001-CA");
  EXPECT_EQ(Header(f), std::make_pair(3, 2));
}

// The photo form, when it runs, takes the first Esc; without it that Esc
// ends the run and the second is left over.
TEST(SlideEntry, PhotographicMediaAlwaysLeadToThePhotoFormAndThenToTheNextSlide) {
  struct Case {
    std::string media;
    std::string command;
    bool photographic;
  };
  const Case cases[] = {
      {"16", "F", false}, {"17", "F", true}, {"18", "F", true},
      {"19", "F", true},  {"20", "F", true}, {"18", "P", true},
  };
  for (const Case& c : cases) {
    SlideSessionFixture f;
    SlideInput in;
    in.media = c.media;
    in.command = c.command;
    TypeSlide(f.keyboard, in);
    if (c.command == "P") f.keyboard.Type("N");
    f.keyboard.Press(keys::kEsc);
    f.keyboard.Press(keys::kEsc);
    EnterNewSlides(f.session(), ProgramSlideCompanions());
    EXPECT_EQ(f.keyboard.Remaining(), c.photographic ? 0u : 1u) << "media " << c.media;
    EXPECT_EQ(f.display.Showed(2, 21, "PHOTO FACTS -- "), c.photographic) << "media " << c.media;
    EXPECT_EQ(Header(f), std::make_pair(3, 2)) << "media " << c.media;
  }
}

TEST(SlideEntry, PhotoFactsTypedAfterFilingAreLinkedToTheNewSlide) {
  SlideSessionFixture f;
  SlideInput in;
  in.media = "18";
  TypeSlide(f.keyboard, in);
  // The photo form opens on its camera field for the slide just filed.
  f.keyboard.Type("nikon");
  f.keyboard.Press(keys::kEnter);
  f.keyboard.Press(keys::kEnd);
  f.keyboard.Type("F");
  f.keyboard.Press(keys::kEsc);  // the next slide's form
  EnterNewSlides(f.session(), ProgramSlideCompanions());
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_TRUE(f.display.Showed(2, 44, "91-00001-CR"));
  EXPECT_EQ(GetInt32(SlideRecordAt(f, 2), 15), 2) << "the slide's photo link";
  const auto photo = RecordBytes(f.dir / "VRNXCAMR.DAT", 372, 2);
  ASSERT_FALSE(photo.empty());
  EXPECT_EQ(GetInt32(photo, 0), 2);
}

TEST(SlideEntry, AddHistoryGoesToHistoryEntryAndItsLastItemLeavesToTheMainMenu) {
  SlideSessionFixture f;
  SlideInput in;
  in.command = "A";
  TypeSlide(f.keyboard, in);
  f.keyboard.Press(keys::kEsc);  // RETURN TO MAIN MENU, the last item of the history entry menu
  SlideCompanions companions = ProgramSlideCompanions();
  bool leftToMainMenu = false;
  companions.enterHistories = [&leftToMainMenu, enter = companions.enterHistories](
                                  Session& session, bool fromSlideEntry,
                                  const std::string& slideNumber) {
    leftToMainMenu = enter(session, fromSlideEntry, slideNumber);
    return leftToMainMenu;
  };
  EnterNewSlides(f.session(), companions);
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_TRUE(leftToMainMenu) << "history entry was left by its menu's last item";
  EXPECT_EQ(Header(f), std::make_pair(3, 2));
}

// Chooses SALES on the history entry menu of the slide just filed, types a
// sale (the form opens past the slide number; the date fills its mask) and
// files it with N.
void TypeSaleFiledWithNext(ScriptedKeyboard& keyboard) {
  keyboard.Type("C");
  for (const char* value : {"GALLERY", "1 MAIN ST", "TOWN", "NY", ""}) {
    keyboard.Type(value);
    keyboard.Press(keys::kEnter);
  }
  keyboard.Type("010291");
  for (const char* value : {"", "100", ""}) {
    keyboard.Type(value);
    keyboard.Press(keys::kEnter);
  }
  keyboard.Type("N");
}

TEST(SlideEntry, AHistoryFiledWithNextGoesOnToTheNextSlide) {
  SlideSessionFixture f;
  SlideInput in;
  in.command = "A";
  TypeSlide(f.keyboard, in);
  TypeSaleFiledWithNext(f.keyboard);
  f.keyboard.Press(keys::kEsc);  // the next slide's form
  EnterNewSlides(f.session(), ProgramSlideCompanions());
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_TRUE(f.display.Showed(2, 54, "91-00001-CA"));
  const auto history = RecordBytes(f.dir / "VRNXLOG.DAT", 188, 2);
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(GetInt32(history, 0), 2);
  EXPECT_EQ(TextAt(history, 10, 11), "91-00001-CA");
}

// The photo-facts and history forms refuse the ditto key, yet the next slide
// form still repeats the slide filed before them.
TEST(SlideEntry, DittoStillRepeatsTheSlideFiledLastAfterItsPhotoFactsAndAHistory) {
  SlideSessionFixture f;
  SlideInput first;
  first.date = "5 89";
  first.media = "18";
  first.command = "A";
  TypeSlide(f.keyboard, first);
  f.keyboard.Type("nikon");  // the photo form, for the slide just filed
  f.keyboard.Press(keys::kEnter);
  f.keyboard.Press(keys::kEnd);
  f.keyboard.Type("F");
  TypeSaleFiledWithNext(f.keyboard);
  SlideInput second;
  second.date = "\"";
  second.height = "\"";
  second.title = "other title";
  TypeSlide(f.keyboard, second);
  f.keyboard.Press(keys::kEsc);
  EnterNewSlides(f.session(), ProgramSlideCompanions());
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_EQ(f.display.Bells(), 0);

  const auto r3 = SlideRecordAt(f, 3);
  EXPECT_EQ(TextAt(r3, 4, 11), "89-00002-CA");
  EXPECT_EQ(TextAt(r3, 19, 5), "05/89");
  EXPECT_EQ(TextAt(r3, 24, 4), "8.5 ");
  const auto history = RecordBytes(f.dir / "VRNXLOG.DAT", 188, 2);
  EXPECT_EQ(GetInt32(history, 0), 2);
  // Both forms were for the slide just filed: the number is handed past the
  // photo facts to the history.
  EXPECT_EQ(TextAt(history, 10, 11), "89-00001-CR");
  EXPECT_EQ(GetInt32(history, 4), 2) << "the history's slide record";
  EXPECT_EQ(TextAt(RecordBytes(f.dir / "VRNXCAMR.DAT", 372, 2), 8, 11), "89-00001-CR");
  EXPECT_EQ(GetInt32(SlideRecordAt(f, 2), 15), 2) << "the first slide's photo link";
}

TEST(SlideEntry, EscOnALaterSlideKeepsTheSlidesFiledBefore) {
  SlideSessionFixture f;
  TypeSlide(f.keyboard, SlideInput{});
  SlideInput second;
  second.title = "second";
  TypeSlide(f.keyboard, second);
  // The third slide is begun and abandoned.
  f.keyboard.Type("4 92");
  f.keyboard.Type("10");
  f.keyboard.Press(keys::kEnter);
  f.keyboard.Press(keys::kEsc);
  EnterNewSlides(f.session(), ProgramSlideCompanions());
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_EQ(f.Bytes("VRNXMAIN.DAT").size(), 3 * kSlideLength);
  EXPECT_EQ(Header(f), std::make_pair(4, 3));
  EXPECT_EQ(f.Entries(1), (Entries{{"00001", 2}, {"00002", 3}}));
  EXPECT_EQ(f.Entries(2), (Entries{{"91", 2}, {"91", 3}}));
}

// A slide that the file cannot number or place is refused before its form is
// shown, and nothing is written.
TEST(SlideEntry, ASlideTheFileCannotTakeIsRefusedOnThePromptLine) {
  struct Case {
    std::int32_t nextRecord;
    std::int32_t nextSequence;
    int extraRecords;  // records already behind the header
    std::string message;
  };
  const Case cases[] = {
      {32768, 500, 0, "The slide file is full: slide records stop at number 32767."},
      {600, 100000, 0, "The slide file is full: slide numbers stop at sequence 99999."},
      {0, 1, 0, "VRNXMAIN.DAT header damaged: next record 0, next sequence 1."},
      {2, 1, 1, "VRNXMAIN.DAT already holds record 2 that its header gives the next slide."},
  };
  for (const Case& c : cases) {
    SlideSessionFixture f;
    StartWithHeader(f, c.nextRecord, c.nextSequence);
    if (c.extraRecords > 0) {
      f.session().ShutDown();
      auto bytes = f.Bytes("VRNXMAIN.DAT");
      bytes.resize(bytes.size() + kSlideLength * static_cast<std::size_t>(c.extraRecords), 0x41);
      testing::WriteBytes(f.dir / "VRNXMAIN.DAT", bytes);
      f.Reopen();
    }
    const auto slidesBefore = f.Bytes("VRNXMAIN.DAT");
    const auto indexBefore = f.Bytes("VRNXMAIN.IDX");
    f.keyboard.Type("x");  // the key that dismisses the message
    EnterNewSlides(f.session(), ProgramSlideCompanions());
    EXPECT_TRUE(f.keyboard.Empty()) << c.message;
    EXPECT_EQ(f.Row(21), c.message);
    EXPECT_EQ(f.screen.At(21, 1).bg, 7) << "reverse video";
    EXPECT_EQ(f.Row(22), "No slide was filed. Hit any key for the menu");
    EXPECT_EQ(f.Bytes("VRNXMAIN.DAT"), slidesBefore) << c.message;
    EXPECT_EQ(f.Bytes("VRNXMAIN.IDX"), indexBefore) << c.message;
  }
}

TEST(SlideEntry, TheLastRecordNumberAndTheLastSequenceCanStillBeFiled) {
  {
    SlideSessionFixture f;
    StartWithHeader(f, 32767, 500);
    TypeSlide(f.keyboard, SlideInput{});
    f.keyboard.Type("x");  // dismisses the message that the file is now full
    EnterNewSlides(f.session(), ProgramSlideCompanions());
    EXPECT_TRUE(f.keyboard.Empty());
    EXPECT_EQ(GetInt32(SlideRecordAt(f, 32767), 0), 32767);
    EXPECT_EQ(TextAt(SlideRecordAt(f, 32767), 4, 11), "91-00500-CA");
    EXPECT_EQ(f.Entries(1), (Entries{{"00500", 32767}}));
    EXPECT_EQ(Header(f), std::make_pair(32768, 501));
    EXPECT_EQ(f.Row(21), "The slide file is full: slide records stop at number 32767.");
  }
  {
    SlideSessionFixture f;
    StartWithHeader(f, 2, 99999);
    TypeSlide(f.keyboard, SlideInput{});
    f.keyboard.Type("x");
    EnterNewSlides(f.session(), ProgramSlideCompanions());
    EXPECT_TRUE(f.keyboard.Empty());
    EXPECT_EQ(TextAt(SlideRecordAt(f, 2), 4, 11), "91-99999-CA");
    EXPECT_EQ(Header(f), std::make_pair(3, 100000));
    EXPECT_EQ(f.Row(21), "The slide file is full: slide numbers stop at sequence 99999.");
  }
}

TEST(SlideEntry, AFullIndexFileRefusesTheSlideBeforeAnythingIsWritten) {
  SlideSessionFixture f;
  f.session().ShutDown();
  // Room for two more keys only; a slide needs five and one per key word.
  auto index = f.Bytes("VRNXMAIN.IDX");
  PutInt16(index, 18, static_cast<std::int16_t>(32766 - 22 + 1));
  testing::WriteBytes(f.dir / "VRNXMAIN.IDX", index);
  f.Reopen();
  const auto slidesBefore = f.Bytes("VRNXMAIN.DAT");
  const auto indexBefore = f.Bytes("VRNXMAIN.IDX");
  TypeSlide(f.keyboard, SlideInput{});
  f.keyboard.Type("x");
  EnterNewSlides(f.session(), ProgramSlideCompanions());
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_EQ(f.Row(21), "The index file VRNXMAIN.IDX is full: this slide's keys do not fit.");
  EXPECT_EQ(f.Row(22), "Its node records are used up: varnolix-tool rebuild-index frees room.");
  EXPECT_EQ(f.Row(23), "No slide was filed. Hit any key for the menu");
  EXPECT_EQ(f.Bytes("VRNXMAIN.DAT"), slidesBefore);
  EXPECT_EQ(f.Bytes("VRNXMAIN.IDX"), indexBefore);
  EXPECT_EQ(f.session().store.NextSlideSequence(), 1);
}

// A slide of five keys and two key words needs room for seven insertions:
// with exactly that many node records left it is filed, with one fewer it is
// refused.
TEST(SlideEntry, TheRoomCheckAsksForEveryKeyOfTheSlide) {
  constexpr int kNeeded = 7 * IndexEngine::kMaxLevels;
  for (const int nodesLeft : {kNeeded - 1, kNeeded}) {
    SCOPED_TRACE(nodesLeft);
    SlideSessionFixture f;
    f.session().ShutDown();
    auto index = f.Bytes("VRNXMAIN.IDX");
    PutInt16(index, 18, static_cast<std::int16_t>(IndexFile::kMaxNodeRecord - nodesLeft + 1));
    testing::WriteBytes(f.dir / "VRNXMAIN.IDX", index);
    f.Reopen();
    const auto slidesBefore = f.Bytes("VRNXMAIN.DAT");
    TypeSlide(f.keyboard, SlideInput{});  // key words "barn, snow"
    f.keyboard.Type("x");
    f.keyboard.Press(keys::kEsc);
    EnterNewSlides(f.session(), ProgramSlideCompanions());
    if (nodesLeft < kNeeded) {
      EXPECT_EQ(f.Row(21), "The index file VRNXMAIN.IDX is full: this slide's keys do not fit.");
      EXPECT_EQ(f.Bytes("VRNXMAIN.DAT"), slidesBefore);
      EXPECT_EQ(f.session().store.NextSlideSequence(), 1);
    } else {
      EXPECT_NE(f.Row(21), "The index file VRNXMAIN.IDX is full: this slide's keys do not fit.");
      EXPECT_EQ(TextAt(SlideRecordAt(f, 2), 4, 11), "91-00001-CA");
      EXPECT_EQ(f.session().store.NextSlideSequence(), 2);
    }
  }
}

}  // namespace
}  // namespace varnolix
