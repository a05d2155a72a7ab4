/*
 * Checks when history entry asks before filing a history that conflicts with what is already filed
 * for the slide. The fixture's constructor only queues the keys for an earlier show and sale; they
 * are played when Run is called, ahead of the keys the test adds. Keys returns a position, and
 * ScreenAt gives the screen at that position once Run has finished, so a further key has to be
 * queued for that screen to be seen. A question is recognised by its text on the prompt rows, by
 * one bell and by the number of histories filed.
 */
#include <gtest/gtest.h>

#include <string>

#include "histories/history_entry.h"
#include "history_test_support.h"
#include "screen/format.h"

namespace varnolix {
namespace {

using testing::HistoryFacts;
using testing::HistoryFixture;
using testing::HistoryForm;

const std::string kEsc = keys::kEsc;

HistoryFacts Facts(const std::string& place, const std::string& eventDate,
                   const std::string& followUp = "") {
  // Facts not set here keep the defaults of HistoryFacts. An empty follow-up date means the show
  // has no closing date.
  HistoryFacts facts;
  facts.place = place;
  facts.eventDate = eventDate;
  facts.followUpDate = followUp;
  return facts;
}

// Slide 89-00012-CA shown at CITY GALLERY from 04/15/89 with no closing
// date, and sold to JANE DOE on 03/12/90: filed through the form first.
struct ClashFixture : HistoryFixture {
  ClashFixture() {
    AddSlide("89-00007-AB", 1, 2, "RED BARN");
    AddSlide("89-00012-CA", 3, 1, "WINTER LIGHT");
    // Empties the slide buffer, so that the form must look the slide up by the number typed.
    session().slide = SlideRecord{};
    Keys({"B"});
    Keys(HistoryForm("12", Facts("CITY GALLERY", "041589"), "F"));
    Keys({"C"});
    Keys(HistoryForm("12", Facts("JANE DOE", "031290"), "F"));
  }
  void Run() { EnterHistories(session(), false, {}); }
  // The file is made of 188-byte records and the first is a header: four records, 752 bytes, hold
  // three histories.
  std::size_t HistoriesInFile() const { return Bytes("VRNXLOG.DAT").size() / 188 - 1; }
  HistoryRecord History(std::size_t record) const {
    return HistoryRecord::DecodeFrom(HistoryBytes(record));
  }
};

TEST(HistoryEntryClash, ASubmissionOfASoldSlideIsQuestionedNKeepsTheFormYFiles) {
  ClashFixture f;
  f.Keys({"A"});
  const std::size_t asked = f.Keys(HistoryForm("12", Facts("ART FAIR JURY", "040190"), "F"));
  const std::size_t back = f.Keys({"N"});
  const std::size_t askedAgain = f.Keys({"F"});
  const std::size_t escaped = f.Keys({kEsc});
  const std::size_t askedThird = f.Keys({"F"});
  // Y files the history and returns to the menu, which the Esc then leaves.
  f.Keys({"Y", kEsc});
  f.Run();

  const Screen& question = f.ScreenAt(asked);
  EXPECT_EQ(testing::TrimmedRow(question, 21),
            "Slide 89-00012-CA was sold 03/12/90 to JANE DOE. File anyway? (Y/N)");
  // Back on the form: every value still there, the cursor on the command
  // field, the form's own rows given back, nothing written.
  const Screen& form = f.ScreenAt(back);
  EXPECT_EQ(HistoryFixture::Cells(form, 6, 15, 13), "ART FAIR JURY");
  EXPECT_EQ(HistoryFixture::Cells(form, 12, 30, 8), "04/01/90");
  EXPECT_EQ(HistoryFixture::Cells(form, 2, 54, 11), "89-00012-CA");
  EXPECT_NE(testing::TrimmedRow(form, 22).find("Select Option ==>"), std::string::npos);
  EXPECT_EQ(testing::TrimmedRow(form, 21).find("File anyway"), std::string::npos);
  EXPECT_EQ(std::make_pair(form.CursorRow(), form.CursorCol()), std::make_pair(22, 46));
  EXPECT_EQ(testing::TrimmedRow(f.ScreenAt(askedAgain), 21), testing::TrimmedRow(question, 21));
  // Esc at the question acts as N does: back to the form, nothing filed.
  EXPECT_EQ(testing::TrimmedRow(f.ScreenAt(escaped), 21), testing::TrimmedRow(form, 21));
  EXPECT_EQ(testing::TrimmedRow(f.ScreenAt(askedThird), 21), testing::TrimmedRow(question, 21));

  ASSERT_EQ(f.HistoriesInFile(), 3u);
  // Record 1 is the header, 2 the show and 3 the sale, so the new submission is record 4.
  const HistoryRecord filed = f.History(4);
  EXPECT_EQ(filed.Kind, 1);
  EXPECT_EQ(filed.Place, PadTo("ART FAIR JURY", 38));
  EXPECT_EQ(filed.EventDate, "04/01/90");
  // One bell for each time the question was asked.
  EXPECT_EQ(f.display.Bells(), 3);
}
TEST(HistoryEntryClash, OnlyWhatTheWorkCannotDoIsQuestioned) {
  struct Case {
    const char* menuKey;
    const char* place;
    const char* eventDate;
    const char* question;  // row 21, or "" when the history files at once
  };
  // The show is open from 04/15/89 without an end and the sale dates from 03/12/90. A second show
  // or a submission on 05/01/89 meets the open show, while a sale or gift that day does not. A
  // submission or gift after the sale is questioned, and so is a second sale on the very same day;
  // an award is not.
  const Case cases[] = {
      {"B", "OTHER HALL", "050189",
       "Slide 89-00012-CA is out at CITY GALLERY since 04/15/89 (no return date). File anyway? "
       "(Y/N)"},
      {"A", "ART FAIR JURY", "050189",
       "Slide 89-00012-CA is out at CITY GALLERY since 04/15/89 (no return date). File anyway? "
       "(Y/N)"},
      {"D", "MUSEUM", "040190",
       "Slide 89-00012-CA was sold 03/12/90 to JANE DOE. File anyway? (Y/N)"},
      {"C", "JOHN ROE", "031290",
       "Slide 89-00012-CA was sold 03/12/90 to JANE DOE. File anyway? (Y/N)"},
      {"C", "JOHN ROE", "050189", ""},       // a sale at the show
      {"D", "MUSEUM", "050189", ""},         // a gift at the show
      {"B", "CITY GALLERY", "050189", ""},   // the same place again
      {"E", "STATE COUNCIL", "040190", ""},  // an award, after the sale
      {"A", "ART FAIR JURY", "041489", ""},  // before the show opened
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.menuKey) + " " + c.place + " " + c.eventDate);
    ClashFixture f;
    f.Keys({c.menuKey});
    const std::size_t after = f.Keys(HistoryForm("12", Facts(c.place, c.eventDate), "F"));
    const bool questioned = *c.question != '\0';
    // N returns to the form and Esc leaves it for the menu. Without a question, F has already led
    // back to the menu, so only the Esc below is needed.
    if (questioned) f.Keys({"N", kEsc});
    f.Keys({kEsc});
    f.display.ResetBells();
    f.Run();
    const Screen& seen = f.ScreenAt(after);
    // The longer question runs on into row 22, so both rows are joined before comparing.
    const std::string asked =
        Trim(testing::TrimmedRow(seen, 21) + " " + testing::TrimmedRow(seen, 22));
    if (questioned) {
      EXPECT_EQ(asked, c.question);
    } else {
      EXPECT_EQ(asked.find("File anyway"), std::string::npos) << asked;
    }
    EXPECT_EQ(f.HistoriesInFile(), questioned ? 2u : 3u);
    EXPECT_EQ(f.display.Bells(), questioned ? 1 : 0);
  }
}

TEST(HistoryEntryClash, ALongPlaceIsBrokenAtBlanksOnThePromptRows) {
  ClashFixture f;
  const std::string place = "MUSEUM OF CONTEMPORARY ART OF THE EAST";  // the full 38
  ASSERT_EQ(place.size(), 38u);
  f.Keys({"B"});
  f.Keys(HistoryForm("7", Facts(place, "010190", "123190"), "F"));
  f.Keys({"A"});
  // 06/01/90 falls between the show's two dates, so the question gives the closing date too.
  const std::size_t asked = f.Keys(HistoryForm("7", Facts("ART FAIR JURY", "060190"), "F"));
  f.Keys({"N", kEsc, kEsc});
  f.Run();
  const Screen& seen = f.ScreenAt(asked);
  // This row has 72 characters; a blank and the 8 of the date would make 81, one more than the row
  // holds, so the date moves down whole.
  EXPECT_EQ(testing::TrimmedRow(seen, 21),
            "Slide 89-00007-AB is out at MUSEUM OF CONTEMPORARY ART OF THE EAST since");
  EXPECT_EQ(testing::TrimmedRow(seen, 22), "01/01/90 until 12/31/90. File anyway? (Y/N)");
  // The fixture's two histories and the museum show; the submission answered with N is not there.
  EXPECT_EQ(f.HistoriesInFile(), 3u);
}

}  // namespace
}  // namespace varnolix
