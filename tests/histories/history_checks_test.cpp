#include "histories/history_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "histories/history_form.h"
#include "history_test_support.h"
#include "screen/form_editor.h"
#include "support/check_outcome.h"

namespace varnolix {
namespace {

using testing::OutcomeCode;
namespace outcome = testing::outcome;

namespace hf = history_field;
using testing::HistoryFixture;

struct CheckFixture : HistoryFixture {
  CheckFixture() {
    AddSlide("89-00007-AB", 1, 2, "RED BARN");      // record 2
    AddSlide("89-00012-CA", 3, 1, "WINTER LIGHT");  // record 3
    ClearFormTable(ui());
    DrawHistoryForm(session(), 1, HistoryFormUse::kEntry);
    session().slide = SlideRecord{};
  }

  // Runs the check of field f as the form editor does after an edit that
  // ended with `key`; returns what the check made of it.
  // How the form is used: entry, or the edit of the history in the buffer.
  HistoryFormUse use = HistoryFormUse::kEntry;

  // The slide number the checks handed back, kept from check to check as
  // the form's entry keeps it.
  std::string chosenSlideNumber;

  int Check(int f, const std::string& value, int key) {
    ui().form.CurField = f;
    ui().form.FieldValue[f] = value;
    const FieldVerdict verdict =
        CheckHistoryField(session(), use, f, static_cast<FieldEnd>(key), chosenSlideNumber);
    return OutcomeCode(verdict, static_cast<FieldEnd>(key));
  }
};

struct Case {
  int field;
  const char* value;
  int key;
  // Fields 2 to 7 that hold a value before the check, as digits ("2345").
  const char* filled;
  int code;
  const char* valueAfter;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << "field " << c.field << " value [" << c.value << "] key " << c.key << " filled ["
             << c.filled << "]";
}

constexpr int kNext = exit_code::kNext;
constexpr int kDown = exit_code::kDown;
constexpr int kPgDn = exit_code::kPgDn;
constexpr int kHome = exit_code::kHome;
constexpr int kUp = exit_code::kUp;
constexpr int kRefused = outcome::kRefused;
constexpr int kNoSlide = outcome::kNoSlideForHistory;

class HistoryCheckCases : public ::testing::TestWithParam<Case> {};

TEST_P(HistoryCheckCases, ResultAndValue) {
  const Case& c = GetParam();
  CheckFixture f;
  for (char d : std::string(c.filled)) f.ui().form.FieldValue[d - '0'] = "X";
  EXPECT_EQ(f.Check(c.field, c.value, c.key), c.code);
  if (c.field >= 1 && c.field <= hf::kCount) {
    EXPECT_EQ(f.ui().form.FieldValue[c.field], c.valueAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(HistorySlideNumber, HistoryCheckCases,
                         ::testing::Values(
                             // A sequence of up to five digits, or a whole slide number, names the
                             // slide by its sequence; the field then holds the slide's own number.
                             Case{1, "12", kNext, "", kNext, "89-00012-CA"},
                             Case{1, "00012", kNext, "", kNext, "89-00012-CA"},
                             Case{1, "89-00012-CA", kNext, "", kNext, "89-00012-CA"},
                             Case{1, "91-00012-XY", kNext, "", kNext, "89-00012-CA"},
                             Case{1, "7", kNext, "", kNext, "89-00007-AB"},
                             // Nothing, a zero or a word is no number at all.
                             Case{1, "", kNext, "", kRefused, ""},
                             Case{1, "0", kNext, "", kRefused, "0"},
                             Case{1, "WORD", kNext, "", kRefused, "WORD"},
                             // It must be confirmed with Enter: a cursor or page key is refused.
                             Case{1, "12", kDown, "", kRefused, "12"},
                             Case{1, "12", kPgDn, "", kRefused, "12"},
                             Case{1, "", kUp, "", kRefused, ""},
                             // Numbers of no filed slide end the form.
                             Case{1, "99", kNext, "", kNoSlide, "99"},
                             Case{1, "123456", kNext, "", kNoSlide, "123456"}));

INSTANTIATE_TEST_SUITE_P(
    HistoryAddressBlock, HistoryCheckCases,
    ::testing::Values(Case{2, "", kNext, "", kRefused, ""}, Case{5, "", kDown, "234", kRefused, ""},
                      Case{2, "GALLERY", kNext, "", kNext, "GALLERY"},
                      // While the block is incomplete a cursor or page key moves on like Enter.
                      Case{2, "GALLERY", kDown, "", kNext, "GALLERY"},
                      Case{2, "GALLERY", kPgDn, "345", kPgDn, "GALLERY"},
                      Case{3, "MAIN ST", kDown, "2", kNext, "MAIN ST"},
                      Case{4, "DAYTON", kPgDn, "23", kNext, "DAYTON"},
                      Case{4, "DAYTON", kHome, "235", kHome, "DAYTON"},
                      // The state waits for the event date instead.
                      Case{5, "OHIO", kDown, "234", kNext, "OHIO"},
                      Case{5, "OHIO", kHome, "234", kNext, "OHIO"},
                      Case{5, "OHIO", kDown, "2347", kDown, "OHIO"}));

INSTANTIATE_TEST_SUITE_P(
    HistoryZipDatesAmount, HistoryCheckCases,
    ::testing::Values(
        Case{6, "", kNext, "", kNext, ""}, Case{6, "45501", kNext, "", kNext, "45501"},
        // Short zips are cleared and refused; a zip of value 0 is no zip.
        Case{6, "123", kNext, "", kRefused, ""}, Case{6, "1234", kNext, "", kRefused, ""},
        Case{6, "00000", kNext, "", kNext, ""}, Case{6, "000", kNext, "", kNext, ""},
        Case{7, "", kNext, "", kRefused, ""}, Case{7, "04/15/89", kNext, "", kNext, "04/15/89"},
        Case{7, "4 /5 /89", kNext, "", kNext, "04/05/89"},
        Case{7, "13/01/89", kNext, "", kRefused, ""}, Case{7, "12/32/89", kNext, "", kRefused, ""},
        Case{8, "", kNext, "", kNext, ""}, Case{8, "12/31/90", kNext, "", kNext, "12/31/90"},
        Case{8, "00/01/90", kNext, "", kRefused, ""},
        // A day past the end of its month is refused in both dates.
        Case{7, "02/29/21", kNext, "", kRefused, ""}, Case{7, "02/31/21", kNext, "", kRefused, ""},
        Case{8, "04/31/90", kNext, "", kRefused, ""},
        Case{7, "02/29/00", kNext, "", kNext, "02/29/00"},
        Case{8, "2/29/92", kNext, "", kNext, "02/29/92"}, Case{9, "0", kNext, "", kNext, ""},
        Case{9, "0.00", kNext, "", kNext, ""}, Case{9, ".", kNext, "", kNext, ""},
        Case{9, "125.50", kNext, "", kNext, "125.50"}, Case{10, "", kNext, "", kNext, ""},
        Case{10, "SPRING SHOW", kNext, "", kNext, "SPRING SHOW"},
        // The command field needs a letter before Enter; a cursor key leaves it.
        Case{11, "", kNext, "", kRefused, ""}, Case{11, "", kUp, "", kUp, ""},
        Case{11, "F", kNext, "", kNext, "F"},
        // There is no such field in the history form.
        Case{12, "X", kNext, "", kRefused, "X"}, Case{0, "X", kNext, "", kRefused, ""}));

TEST(HistoryChecks, AFoundSlideIsLoadedAndShownWithItsTitleReplacingAnEarlierOne) {
  CheckFixture f;
  ASSERT_EQ(f.Check(1, "12", kNext), kNext);
  EXPECT_EQ(f.chosenSlideNumber, "89-00012-CA");
  EXPECT_EQ(f.session().slide.RecordNumber, 3);
  EXPECT_EQ(f.session().slide.Subject, 3);
  EXPECT_EQ(HistoryFixture::Cells(f.screen, 2, 54, 11), "89-00012-CA");
  EXPECT_TRUE(testing::CellsColoured(f.screen, 2, 54, 11, 0, 7));
  EXPECT_EQ(HistoryFixture::Cells(f.screen, 4, 4, 21), "TITLE:  WINTER LIGHT ");
  EXPECT_TRUE(testing::CellsColoured(f.screen, 4, 4, 20, 0, 7));

  // The user went back to the number and chose a slide with a shorter title.
  ASSERT_EQ(f.Check(1, "7", kNext), kNext);
  EXPECT_EQ(f.chosenSlideNumber, "89-00007-AB");
  EXPECT_EQ(f.session().slide.RecordNumber, 2);
  EXPECT_EQ(HistoryFixture::Cells(f.screen, 4, 4, 58), "TITLE:  RED BARN" + std::string(42, ' '));
}

TEST(HistoryChecks, ASlideMarkedDeletedIsNoSlideEvenWhileTheIndexStillNamesIt) {
  CheckFixture f;
  SlideRecord deleted = f.session().slides.Read(3);
  deleted.RecordNumber = 0;
  f.session().store.SlideFileForTest().Write(3, deleted);
  // A slide chosen before on the same form is no longer the chosen one.
  ASSERT_EQ(f.Check(1, "7", kNext), kNext);
  EXPECT_EQ(f.Check(1, "12", kNext), kNoSlide);
  EXPECT_EQ(f.chosenSlideNumber, "");
}

TEST(HistoryChecks, AcceptedValuesAreShownGreenAndAClearedZipLeavesBlanks) {
  CheckFixture f;
  f.ui().form.FieldValue[6] = "";
  f.screen.Locate(10, 33);
  f.screen.Print("00000");
  ASSERT_EQ(f.Check(6, "00000", kNext), kNext);
  EXPECT_EQ(HistoryFixture::Cells(f.screen, 10, 33, 5), "     ");
  ASSERT_EQ(f.Check(7, "4 /5 /89", kNext), kNext);
  EXPECT_EQ(HistoryFixture::Cells(f.screen, 12, 30, 8), "04/05/89");
  EXPECT_TRUE(testing::CellsColoured(f.screen, 12, 30, 8, 10, 0));
}

// A history filed with a day past its month's end keeps that date through an
// edit that leaves it as it was; a new entry or another such date is refused.
TEST(HistoryChecks, AStoredImpossibleDateStaysThroughAnEdit) {
  struct Case {
    bool editing;
    int field;
    const char* value;
    int code;
    const char* valueAfter;
  };
  const Case cases[] = {
      {true, hf::kEventDate, "02/31/21", kNext, "02/31/21"},
      {true, hf::kFollowUpDate, "04/31/21", kNext, "04/31/21"},
      {true, hf::kEventDate, "02/30/21", kRefused, ""},
      {false, hf::kEventDate, "02/31/21", kRefused, ""},
  };
  for (const Case& c : cases) {
    CheckFixture f;
    f.session().history.EventDate = "02/31/21";
    f.session().history.FollowUpDate = "04/31/21";
    f.use = c.editing ? HistoryFormUse::kEdit : HistoryFormUse::kEntry;
    EXPECT_EQ(f.Check(c.field, c.value, kNext), c.code) << c.value;
    EXPECT_EQ(f.ui().form.FieldValue[c.field], c.valueAfter) << c.value;
  }
}

}  // namespace
}  // namespace varnolix
