/*
 * Runs FileHistory on a started session in a temporary directory and checks what it leaves on
 * disk. Tests fill the form's fields directly, call FileHistory with the slide number and kind,
 * then read back the bytes of VRNXLOG.DAT, the history indexes and the next record number. A
 * result of nullopt means filed; a string is the message of a refusal. Where a file is patched by
 * hand, the session is shut down before and reopened after.
 */
#include "histories/history_file_ops.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "histories/history_form.h"
#include "history_test_support.h"
#include "index/index_engine.h"
#include "index/index_file.h"
#include "platform/bytes.h"

namespace varnolix {
namespace {

namespace hf = history_field;
using testing::HistoryFixture;

// AddSlide leaves its slide in the session's buffer, so a test starts with 89-00012-CA, record 3,
// as the current slide.
struct FilingFixture : HistoryFixture {
  FilingFixture() {
    AddSlide("89-00007-AB", 1, 2, "RED BARN");      // record 2
    AddSlide("89-00012-CA", 3, 1, "WINTER LIGHT");  // record 3
  }

  // The form as the checks leave it for the slide in the slide buffer.
  void FillForm(int kind, const std::string& eventDate, const std::string& place = "GALLERY ONE") {
    Session& s = session();
    formKind = kind;
    // Reopen builds a new Session, so a test that fills the form after it must first read the
    // slide into the buffer again.
    slideNumber = s.slide.SlideNumber;
    auto& v = ui().form.FieldValue;
    v[hf::kSlideNumber] = s.slide.SlideNumber;
    v[hf::kPlace] = place;
    v[hf::kStreet] = "12 MAIN ST";
    v[hf::kCity] = "DAYTON";
    v[hf::kState] = "OHIO";
    v[hf::kZip] = "";
    v[hf::kEventDate] = eventDate;
    v[hf::kFollowUpDate] = "05/01/89";
    v[hf::kAmount] = "125.50";
    v[hf::kOccasion] = "SPRING SHOW";
    v[hf::kCommand] = "F";
  }

  std::int32_t Header() const { return GetInt32(Bytes("VRNXLOG.DAT"), 0); }

  // The kind of history the form was filled for, and the slide number chosen
  // on it.
  int formKind = 0;
  std::string slideNumber;
};

void PutText(std::vector<std::uint8_t>& r, std::size_t at, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) r[at + i] = static_cast<std::uint8_t>(text[i]);
}

TEST(HistoryFiling, ARecordHoldsTheSlideLinkKindCopiesAndTheFieldsPaddedOrCut) {
  FilingFixture f;
  // Slide 12 is in the slide buffer, as its lookup on the form leaves it.
  f.FillForm(1, "04/15/89", std::string(40, 'P'));
  ASSERT_EQ(FileHistory(f.session(), f.slideNumber, f.formKind), std::nullopt);

  // Starting from 188 blanks means any byte not set below must be a space in the file, which
  // checks the padding of the text fields.
  std::vector<std::uint8_t> expected(188, ' ');
  // Integers are stored low byte first: two of four bytes and one of two fill bytes 0 to 9, so the
  // slide number starts at 10 and, being 11 long, ends before the subject at 21.
  const std::uint8_t ints[] = {2, 0, 0, 0, 3, 0, 0, 0, 1, 0};  // record 2, slide record 3, kind 1
  std::copy(std::begin(ints), std::end(ints), expected.begin());
  PutText(expected, 10, "89-00012-CA");
  expected[21] = 3;  // subject
  expected[22] = 0;
  expected[23] = 1;  // media
  expected[24] = 0;
  // The place has bytes 25 to 62; uncut, the last two of the 40 letters would land in the street,
  // which starts at 63.
  PutText(expected, 25, std::string(38, 'P'));  // 40 typed, cut to 38
  PutText(expected, 63, "12 MAIN ST");
  PutText(expected, 89, "DAYTON");  // then 13 blanks
  PutText(expected, 108, "OHIO");
  // zip 121..125 stays blank
  PutText(expected, 126, "04/15/89");
  PutText(expected, 134, "05/01/89");
  PutText(expected, 142, "125.50");
  PutText(expected, 150, "SPRING SHOW");
  EXPECT_EQ(f.HistoryBytes(2), expected);
  EXPECT_EQ(f.session().history.RecordNumber, 2);
}

TEST(HistoryFiling, ThreeHistoriesInANewFileUseRecordsTwoToFourAndLeaveFiveInTheHeader) {
  FilingFixture f;
  Session& s = f.session();
  for (const char* date : {"04/15/89", "06/01/89", "12/31/90"}) {
    f.FillForm(1, date);
    ASSERT_EQ(FileHistory(s, f.slideNumber, f.formKind), std::nullopt);
  }
  // Records count from 1 and the header takes the first, so three histories make four records, 752
  // bytes.
  EXPECT_EQ(f.Bytes("VRNXLOG.DAT").size(), 4u * 188);
  for (std::size_t r = 2; r <= 4; ++r)
    EXPECT_EQ(GetInt32(f.HistoryBytes(r), 0), static_cast<int>(r));
  EXPECT_EQ(f.Header(), 5);
  EXPECT_EQ(s.store.NextHistoryRecord(), 5);
  EXPECT_EQ(s.store.NextHistoryRecord(), 5);
  // The index entries survive a new run.
  f.Reopen();
  EXPECT_EQ(f.IndexEntries(kHistorySlideIndex, "00012"), (std::vector<int>{2, 3, 4}));
  // The key 891 is year 89 then kind 1, and 190 is kind 1 then year 90, so the two 1989 histories
  // and the 1990 one are told apart.
  EXPECT_EQ(f.IndexEntries(kHistoryYearKindIndex, "891"), (std::vector<int>{2, 3}));
  EXPECT_EQ(f.IndexEntries(kHistoryKindYearIndex, "190"), (std::vector<int>{4}));
}

TEST(HistoryFiling, EachHistoryGetsItsSlideYearKindAndKindYearEntries) {
  struct Case {
    int kind;
    const char* date;
    const char* yearKind;
    const char* kindYear;
  };
  // The last case checks that a year of 00 keeps both digits: kind 5 gives 005 and 500, not a
  // shorter key.
  for (const Case& c : {Case{1, "04/15/89", "891", "189"}, Case{4, "12/31/90", "904", "490"},
                        Case{5, "01/02/00", "005", "500"}}) {
    SCOPED_TRACE(c.yearKind);
    FilingFixture f;
    f.FillForm(c.kind, c.date);
    ASSERT_EQ(FileHistory(f.session(), f.slideNumber, f.formKind), std::nullopt);
    EXPECT_EQ(f.IndexEntries(kHistorySlideIndex, "00012"), std::vector<int>{2});
    EXPECT_EQ(f.IndexEntries(kHistoryYearKindIndex, c.yearKind), std::vector<int>{2});
    EXPECT_EQ(f.IndexEntries(kHistoryKindYearIndex, c.kindYear), std::vector<int>{2});
    // The slide's own entry is untouched and no other slide gained one.
    EXPECT_EQ(f.IndexEntries(kSlideSequenceIndex, "00012"), std::vector<int>{3});
    EXPECT_EQ(f.IndexEntries(kHistorySlideIndex, "00007"), std::vector<int>{});
  }
}

TEST(HistoryFiling, RecordThirtyTwoSevenSixtySevenIsTheLastOneFiled) {
  FilingFixture f;
  Session& s = f.session();
  // Only the header is moved, so the last record is reached without filing the 32,765 histories
  // before it. The header's 32-bit number can then go on to 32768, at which the next filing is
  // refused.
  s.store.WriteHistoryHeader({32767, 0});
  f.FillForm(2, "04/15/89");
  ASSERT_EQ(FileHistory(s, f.slideNumber, f.formKind), std::nullopt);
  EXPECT_EQ(f.IndexEntries(kHistorySlideIndex, "00012"), std::vector<int>{32767});
  EXPECT_EQ(f.Header(), 32768);

  const auto before = f.Bytes("VRNXLOG.DAT");
  const auto indexBefore = f.Bytes("VRNXMAIN.IDX");
  f.FillForm(2, "04/16/89");
  std::optional<std::string> problem = FileHistory(s, f.slideNumber, f.formKind);
  ASSERT_TRUE(problem.has_value());
  EXPECT_NE(problem->find("32767"), std::string::npos) << *problem;
  EXPECT_EQ(f.Bytes("VRNXLOG.DAT"), before);
  EXPECT_EQ(f.Bytes("VRNXMAIN.IDX"), indexBefore);
  EXPECT_EQ(s.store.NextHistoryRecord(), 32768);
}

TEST(HistoryFiling, AFullIndexFileRefusesTheHistoryBeforeAnythingIsWritten) {
  FilingFixture f;
  f.session().ShutDown();
  // Leave the index only a few node records: fewer than three insertions may need.
  auto index = f.Bytes("VRNXMAIN.IDX");
  // Offset 18 of the index file holds the next node record to be used, so a value near the limit
  // makes the file nearly full.
  PutInt16(index, 18, 32760);
  testing::WriteBytes(f.dir / "VRNXMAIN.IDX", index);
  f.Reopen();

  const auto before = f.Bytes("VRNXLOG.DAT");
  f.session().slide = f.session().slides.Read(3);
  f.FillForm(1, "04/15/89");
  std::optional<std::string> problem = FileHistory(f.session(), f.slideNumber, f.formKind);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(*problem,
            "The index file VRNXMAIN.IDX is full: no history can be filed.\n"
            "Its node records are used up: varnolix-tool rebuild-index frees room.");
  EXPECT_EQ(f.Bytes("VRNXLOG.DAT"), before);
  EXPECT_EQ(f.session().store.NextHistoryRecord(), 2);
}

// A history's three keys may each need a node per level: the filing needs
// room for three times the deepest tree, and no more.
TEST(HistoryFiling, TheRoomCheckAsksForExactlyThreeKeys) {
  constexpr int kNeeded = 3 * IndexEngine::kMaxLevels;
  // One node short must refuse and the exact number must file, so a limit off by one in either
  // direction fails the test.
  for (const int nodesLeft : {kNeeded - 1, kNeeded}) {
    SCOPED_TRACE(nodesLeft);
    FilingFixture f;
    f.session().ShutDown();
    auto index = f.Bytes("VRNXMAIN.IDX");
    // The nodes left run from the next one to kMaxNodeRecord inclusive, hence the + 1: with one
    // left, the next is kMaxNodeRecord itself.
    PutInt16(index, 18, static_cast<std::int16_t>(IndexFile::kMaxNodeRecord - nodesLeft + 1));
    testing::WriteBytes(f.dir / "VRNXMAIN.IDX", index);
    f.Reopen();

    f.session().slide = f.session().slides.Read(3);
    f.FillForm(1, "04/15/89");
    const std::optional<std::string> problem = FileHistory(f.session(), f.slideNumber, f.formKind);
    if (nodesLeft < kNeeded) {
      ASSERT_TRUE(problem.has_value());
      EXPECT_EQ(problem->rfind("The index file VRNXMAIN.IDX is full", 0), 0u) << *problem;
      EXPECT_EQ(f.session().store.NextHistoryRecord(), 2);
    } else {
      EXPECT_EQ(problem, std::nullopt);
      EXPECT_EQ(f.session().store.NextHistoryRecord(), 3);
    }
  }
}

TEST(HistoryFiling, AHeaderLeftBehindTheFileNeverMakesAHistoryOverwriteAFiledOne) {
  FilingFixture f;
  for (const char* date : {"04/15/89", "06/01/89", "07/01/89"}) {
    f.FillForm(1, date);
    ASSERT_EQ(FileHistory(f.session(), f.slideNumber, f.formKind), std::nullopt);
  }
  // As if a run had stopped before rewriting the header after record 3.
  f.session().ShutDown();
  auto file = f.Bytes("VRNXLOG.DAT");
  PutInt32(file, 0, 3);
  testing::WriteBytes(f.dir / "VRNXLOG.DAT", file);
  f.Reopen();
  const auto record3 = f.HistoryBytes(3);
  const auto record4 = f.HistoryBytes(4);

  f.session().slide = f.session().slides.Read(2);
  // Written again after start-up, so that FileHistory itself meets the stale number, which names a
  // record already filed.
  f.session().store.WriteHistoryHeader({3, 0});
  f.FillForm(3, "08/01/89");
  ASSERT_EQ(FileHistory(f.session(), f.slideNumber, f.formKind), std::nullopt);
  EXPECT_EQ(f.HistoryBytes(3), record3);
  EXPECT_EQ(f.HistoryBytes(4), record4);
  // The new history goes after the last record in the file, at 5, instead of at the header's 3,
  // and the header moves on to 6.
  EXPECT_EQ(GetInt32(f.HistoryBytes(5), 0), 5);
  EXPECT_EQ(f.Header(), 6);
  EXPECT_EQ(f.IndexEntries(kHistorySlideIndex, "00007"), std::vector<int>{5});
}

}  // namespace
}  // namespace varnolix
