/*
 * Fills the session buffers with one slide and one history, calls ShowHistory or PrintHistory, and
 * checks the screen rows, the printer's lines, the page's line count and the returned
 * HistoryShown. Keys are queued on the scripted keyboard before the call, because the display
 * reads its key while it runs; in print-out mode the script stays empty. The display path leaves
 * the page count alone, while the print-out path counts ten lines a history and starts a new page
 * after six. Each case builds a SessionFixture of its own, so no screen, printer or count carries
 * over.
 */
#include "histories/history_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history_test_support.h"
#include "records/lists.h"
#include "support/session_fixture.h"

namespace varnolix {
namespace {

using testing::SessionFixture;

// A submission of slide 89-00012-CA filed as record 7, with its slide, in the
// buffers as history recall loads them.
void LoadSubmission(Session& s, int kind = 1) {
  SlideRecord slide;
  slide.RecordNumber = 3;
  slide.SlideNumber = "89-00012-CA";
  slide.Subject = 3;
  slide.Media = 1;
  slide.Title = "WINTER LIGHT";
  slide.KeyWords = "BARN, SNOW";
  // Encoding and decoding pads the text fields with blanks to their stored widths, as a read from
  // the file would. The printing test depends on it: WINTER LIGHT comes back 50 characters long.
  s.slide = SlideRecord::DecodeFrom(slide.Encode());
  HistoryRecord h;
  h.RecordNumber = 7;
  h.SlideRecordNumber = 3;
  // The cast lets the tests store kinds outside 1 to 5, up to the 16-bit limit of 32767.
  h.Kind = static_cast<std::int16_t>(kind);
  h.SlideNumber = "89-00012-CA";
  h.Subject = 3;
  h.Media = 1;
  h.Place = "GALLERY ONE";
  h.Street = "12 MAIN ST";
  h.City = "DAYTON";
  h.State = "OHIO";
  h.Zip = "45501";
  h.EventDate = "04/15/89";
  h.FollowUpDate = "05/01/89";
  h.Amount = "25";
  h.Occasion = "SPRING SHOW";
  s.history = HistoryRecord::DecodeFrom(h.Encode());
}

// Cells keeps the blanks on both sides, so centred headings and fixed columns can be compared
// exactly; Row drops the trailing ones.
std::string Cells(const Screen& s, int row, int col, int count) {
  return testing::HistoryFixture::Cells(s, row, col, count);
}

TEST(HistoryDisplay, ASubmissionShowsEachFactAtItsRowAndColumn) {
  SessionFixture f;
  Session& s = f.session();
  LoadSubmission(s);
  // Any key without a meaning of its own lets the display return, so q stands for "any other key".
  f.keyboard.Type("q");
  const HistoryShown shown = ShowHistory(s, HistoryView{.recallItem = 2});

  EXPECT_EQ(f.Row(1), "");
  EXPECT_EQ(Cells(f.screen, 2, 1, 19), "SLIDE # 89-00012-CA");
  EXPECT_EQ(Cells(f.screen, 2, 20, 19), "      SUBMISSIONS  ");
  // substr counts from 0, so the file name starts in column 46.
  EXPECT_EQ(f.Row(2).substr(45), "VRNXLOG.DAT record # 7");
  EXPECT_EQ(f.Row(3), "");
  EXPECT_EQ(f.Row(4), "Title: WINTER LIGHT");
  EXPECT_EQ(f.Row(5), "Key Words: BARN, SNOW");
  // The 25 cells are the 9 of the label and 16 of subject text; the media text likewise fills 22
  // less 6. A text of another length would fail here.
  EXPECT_EQ(Cells(f.screen, 6, 1, 25), "Subject: " + SubjectText(3));
  EXPECT_EQ(Cells(f.screen, 6, 40, 22), "Media:" + MediaText(1));
  EXPECT_EQ(f.Row(7), "");
  EXPECT_EQ(f.Row(8), "Sent to: GALLERY ONE");
  EXPECT_EQ(f.Row(9), "Street : 12 MAIN ST");
  EXPECT_EQ(f.Row(10), "City: DAYTON                 State: OHIO                   Zip: 45501");
  EXPECT_EQ(f.Row(11), "Date Submitted: 04/15/89  Date Returned: 05/01/89    Entry Fee: $ 25");
  EXPECT_EQ(f.Row(12), "Competition/Comment: SPRING SHOW");
  EXPECT_EQ(f.Row(22),
            "<P> to print, <E> to edit, <ESC) for Menu, or any other key for next history");
  EXPECT_EQ(shown, HistoryShown::kGoOn);
  EXPECT_TRUE(f.printer.Lines().empty());
  // The comparison returns an empty text on a match and the differences otherwise, so a second
  // call supplies the failure message.
  EXPECT_TRUE(testing::CompareWithSavedScreen(f.screen, "history_display_submission").empty())
      << testing::CompareWithSavedScreen(f.screen, "history_display_submission");
}

TEST(HistoryDisplay, EachKindHasItsWordsAndAnUnknownKindErrorLabels) {
  struct Case {
    int kind;
    const char* title;
    const char* place;
    const char* dates;  // row 11 up to the amount
    const char* occasion;
  };
  // Kind 1 is covered by the test above. The blanks after each date keep the second label in
  // column 27 and the third in column 54 whatever the label lengths: "Date Sold: " and its date
  // take 19 cells and 7 blanks, "Date Opened: " and its date 21 and 5. An award's amount has no
  // dollar sign.
  const Case cases[] = {
      {2, "           SHOWS   ",
       "Shown at: ", "Date Opened: 04/15/89     Date Closed: 05/01/89      Entry Fee: $ 25",
       "Show Name/Comment: "},
      {3, "           SALES   ", "Sold to: ",
       "Date Sold: 04/15/89       Date Delivered: 05/01/89   Sale Price: $ 25", "Comment: "},
      {4, "           GIFTS   ", "Given to: ",
       "Date Given: 04/15/89      Date Delivered: 05/01/89   Valuation: $ 25", "Comment: "},
      {5, "          AWARDS   ",
       "Awarded by: ", "Date Awarded: 04/15/89    Date Received: 05/01/89    Award: 25",
       "Competition/Award Type: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SessionFixture f;
    LoadSubmission(f.session(), c.kind);
    f.keyboard.Type("q");
    ShowHistory(f.session(), {});
    EXPECT_EQ(Cells(f.screen, 2, 20, 19), c.title);
    EXPECT_EQ(f.Row(8), std::string(c.place) + "GALLERY ONE");
    EXPECT_EQ(f.Row(11), c.dates);
    EXPECT_EQ(f.Row(12), std::string(c.occasion) + "SPRING SHOW");
  }

  // A damaged record: ERROR labels, and the amount on a line of its own.
  for (int kind : {0, 6, -1, 32767}) {
    // The values lie just outside both ends of 1 to 5, below zero and at the 16-bit maximum, so a
    // lookup by kind must check both bounds.
    SCOPED_TRACE(kind);
    SessionFixture f;
    LoadSubmission(f.session(), kind);
    f.keyboard.Type("q");
    ShowHistory(f.session(), {});
    EXPECT_EQ(Cells(f.screen, 2, 20, 19), "           ERROR   ");
    EXPECT_EQ(f.Row(8), "ERROR ! GALLERY ONE");
    EXPECT_EQ(f.Row(11), "ERROR !04/15/89           ERROR !05/01/89            ERROR !");
    EXPECT_EQ(f.Row(12), "25");
    // The amount has taken row 12, which pushes the occasion down to row 13.
    EXPECT_EQ(f.Row(13), "ERROR !SPRING SHOW");
  }
}

TEST(HistoryDisplay, DamagedSubjectMediaAndControlBytesStayInsideTheirRows) {
  SessionFixture f;
  Session& s = f.session();
  LoadSubmission(s);
  // These values go straight into the decoded buffer, so the display meets them exactly as written
  // here.
  s.history.Subject = 99;
  s.history.Media = -4;
  s.history.Place = "GALLERY\rONE\f";
  f.keyboard.Type("q");
  ShowHistory(s, {});
  EXPECT_EQ(Cells(f.screen, 6, 1, 25), "Subject: " + SubjectText(99));
  // The carriage return takes one cell as a blank. Had it moved the cursor, ONE would have
  // overwritten the label, and the street below could have shifted.
  EXPECT_EQ(f.Row(8), "Sent to: GALLERY ONE");
  EXPECT_EQ(f.Row(9), "Street : 12 MAIN ST");
}

TEST(HistoryDisplay, TheClosingLineEndsWithTheWordOfTheRecallMenuItem) {
  const std::pair<int, const char*> words[] = {
      {1, "history of this slide"},
      {2, "history"},
      {3, "history"},
      {4, "submissions"},
      {5, "submissions"},
      {6, "shows"},
      {7, "shows"},
      {8, "sales"},
      {9, "gifts"},
      {10, "awards"},
  };
  for (auto [choice, word] : words) EXPECT_EQ(RecallWord(choice), word) << choice;

  SessionFixture f;
  LoadSubmission(f.session());
  f.keyboard.Type("q");
  ShowHistory(f.session(), HistoryView{.recallItem = 1});
  // Too long for one row: it runs on into the next.
  EXPECT_EQ(f.Row(22),
            "<P> to print, <E> to edit, <ESC) for Menu, or any other key for next history of");
  // The first row holds 79 characters and the blank after "of", which makes 80, so the text
  // continues in column 1 of the next row.
  EXPECT_EQ(f.Row(23), "this slide");
}

TEST(HistoryDisplay, KeysDecideWhatComesNext) {
  struct Case {
    bool deleteMode;
    std::string key;
    HistoryShown shown;
    bool prints;
  };
  // E hands over to history editing, which is left here with Esc.
  constexpr HistoryShown kGoOn = HistoryShown::kGoOn;
  constexpr HistoryShown kEsc = HistoryShown::kEsc;
  constexpr HistoryShown kChosen = HistoryShown::kChosenForDeletion;
  // In deletion mode D chooses the history, and P and E count as any other key. Outside it, D is
  // the key without a meaning.
  const Case cases[] = {
      {false, keys::kEsc, kEsc, false},   {false, "q", kGoOn, false},
      {false, keys::kDown, kGoOn, false}, {false, "P", kGoOn, true},
      {false, "p", kGoOn, true},          {false, "e", kGoOn, false},
      {false, "D", kGoOn, false},         {true, "D", kChosen, false},
      {true, "d", kChosen, false},        {true, keys::kEsc, kEsc, false},
      {true, "P", kGoOn, false},          {true, "E", kGoOn, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + (c.deleteMode ? " deleting" : ""));
    SessionFixture f;
    Session& s = f.session();
    LoadSubmission(s);
    s.page.StartAfresh();
    // A count other than 0 makes a change visible: printing one history from the display must
    // neither add its ten lines nor eject the page.
    s.page.Count(40);
    f.keyboard.Press(c.key);
    const bool edits = c.key == "e" && !c.deleteMode;
    // This Esc belongs to the editor. The expected result is still kGoOn, so leaving the editor by
    // Esc must not end the recall as Esc at the display does.
    if (edits) f.keyboard.Press(keys::kEsc);
    EXPECT_EQ(ShowHistory(s, HistoryView{.deletion = c.deleteMode}), c.shown);
    EXPECT_EQ(f.printer.Lines().size(), c.prints ? 10u : 0u);
    EXPECT_EQ(f.printer.FormFeeds(), 0);
    EXPECT_EQ(s.page.Lines(), 40);
    if (!edits) {
      EXPECT_TRUE(f.keyboard.Empty());
    }
    if (c.deleteMode) {
      EXPECT_EQ(f.Row(22),
                "<D> to delete history, <ESC> for Menu, or any other key for next history");
    }
  }
}

TEST(HistoryDisplay, PrintedAsTenLinesWithoutEmptyLines) {
  SessionFixture f;
  LoadSubmission(f.session());
  PrintHistory(f.session(), false);
  // The blank rows of the screen are left out here. Trailing blanks are kept and show the stored
  // widths: 12 characters of title and 38 blanks make 50, 11 of place and 27 make 38. The media
  // label stays in column 40, since 25 and 14 come before it.
  const std::vector<std::string> expected = {
      "SLIDE # 89-00012-CA      SUBMISSIONS         VRNXLOG.DAT record # 7",
      "Title: WINTER LIGHT" + std::string(38, ' '),
      "Key Words: BARN, SNOW" + std::string(40, ' '),
      "Subject: " + SubjectText(3) + std::string(14, ' ') + "Media:" + MediaText(1),
      "Sent to: GALLERY ONE" + std::string(27, ' '),
      "Street : 12 MAIN ST" + std::string(16, ' '),
      "City: DAYTON                 State: OHIO                   Zip: 45501",
      "Date Submitted: 04/15/89  Date Returned: 05/01/89    Entry Fee: $ 25      ",
      "Competition/Comment: SPRING SHOW" + std::string(27, ' '),
      std::string(78, '-'),
  };
  EXPECT_EQ(f.printer.Lines(), expected);
  // Ten lines went out, yet with false as the second argument they are not counted on the page.
  EXPECT_EQ(f.session().page.Lines(), 0);
}

TEST(HistoryDisplay, ThePrintOutPutsSixHistoriesOnAPage) {
  SessionFixture f;
  Session& s = f.session();
  LoadSubmission(s);
  s.page.StartAfresh();
  const HistoryView printOut{.printOut = true};
  for (int i = 0; i < 13; ++i) {
    // Reads no key (the script is empty) and lets the print-out go on.
    EXPECT_EQ(ShowHistory(s, printOut), HistoryShown::kGoOn);
  }

  // The printer records a form feed as an entry of its own, so each one opens a new counter, and
  // each heading line adds one history to the current page.
  std::vector<int> pages{0};
  for (const std::string& line : f.printer.Lines()) {
    if (line == "\f") {
      pages.push_back(0);
    } else if (line.rfind("SLIDE # ", 0) == 0) {
      ++pages.back();
    }
  }
  EXPECT_EQ(pages, (std::vector<int>{6, 6, 1}));
  EXPECT_EQ(f.printer.Lines().size(), 13u * 10 + 2);
  EXPECT_EQ(f.printer.Lines()[60], "\f");
  EXPECT_EQ(s.page.Lines(), 10);
  EXPECT_EQ(f.Row(1), "Printer has history for Slide # 89-00012-CA");
}

TEST(HistoryDisplay, AFailingPrinterIsReportedAndNothingStops) {
  {
    SessionFixture f;
    Session& s = f.session();
    LoadSubmission(s);
    f.printer.SetFailing(true);
    // At the display the failure is shown on row 24 and paused on once, so the user can read it
    // before the next history.
    f.keyboard.Type("p");
    EXPECT_EQ(ShowHistory(s, {}), HistoryShown::kGoOn);
    EXPECT_EQ(f.Row(24), "The printer failed: this history was not printed.");
    EXPECT_EQ(f.keyboard.Pauses(), 1);
  }
  {
    SessionFixture f;
    Session& s = f.session();
    LoadSubmission(s);
    s.page.StartAfresh();
    // Ten more lines after 56 would pass the 60 of a page, so the first history has to start a new
    // one. The count then runs 0, 10, 20; without the page change it would end at 76.
    s.page.Count(56);
    f.printer.SetFailing(true);
    ShowHistory(s, HistoryView{.printOut = true});
    ShowHistory(s, HistoryView{.printOut = true});
    EXPECT_EQ(f.Row(1), "Printer has history for Slide # 89-00012-CA");
    EXPECT_EQ(f.Row(2), "The printer failed: this history was not printed.");
    EXPECT_EQ(f.Row(3), "Printer has history for Slide # 89-00012-CA");
    // The page is counted as if printed, so the print-out goes on in step.
    EXPECT_EQ(s.page.Lines(), 20);
    // A print-out runs unattended, so the failure message must not wait for anyone.
    EXPECT_EQ(f.keyboard.Pauses(), 0);
  }
}

}  // namespace
}  // namespace varnolix
