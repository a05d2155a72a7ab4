// The slide display and print-out, on a slide put straight into the buffer.

#include "slides/slide_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recall/recall.h"
#include "screen/format.h"
#include "shell/main_loop.h"
#include "support/session_fixture.h"

namespace varnolix {
namespace {

using testing::SessionFixture;

// Puts one example slide in the session's buffer, scripts the key that answers the display, and
// checks ShowSlide and PrintSlide by the screen rows, printer lines, pauses and returned value.
// The fixture's Show helper queues the key before the call, because the call reads it. The
// expected rows and print-out lines further down spell out this slide's values, so a change here
// has to be made there too.
SlideRecord ExampleSlide() {
  SlideRecord s;
  s.RecordNumber = 7;
  s.SlideNumber = "89-00006-CR";
  s.DateCreated = "05/89";
  s.Height = "8.5";
  s.Width = "11";
  s.Subject = 3;
  s.KeyWords = "BARN, SNOW";
  s.Title = "WINTER LIGHT";
  s.Media = 18;
  return s;
}

PhotoFactsRecord ExamplePhoto() {
  PhotoFactsRecord p;
  p.RecordNumber = 4;
  p.SlideRecordNumber = 7;
  p.SlideNumber = "89-00006-CR";
  p.Camera() = "NIKON F3";
  p.Lens() = "50MM";
  return p;
}

class SlideDisplay : public ::testing::Test {
 protected:
  SlideDisplay() { s.slide = ExampleSlide(); }
  // Links the two buffers as filed records would be: the slide points to photo record 4, and that
  // photo points back to slide record 7.
  void WithPhotoFacts() {
    s.slide.PhotoRecordNumber = 4;
    s.photo = ExamplePhoto();
  }
  SlideShown Show(const std::string& key) {
    f.keyboard.Press(key);
    return ShowSlide(s, ProgramSlideCompanions(), view);
  }

  SessionFixture f;
  // A reference into f, so f has to be declared first: members are initialised in order of
  // declaration, and the constructor body already writes through s.
  Session& s = f.session();
  SlideView view{false, SlideClosing::kNextSlide};
};

const std::vector<std::string> kSlideRows = {
    "         SLIDE # 89-00006-CR" + std::string(14, ' ') + "VRNXMAIN.DAT Record # 7",
    "",
    "Title: WINTER LIGHT",
    "Key Words: BARN, SNOW",
    "Date created: 05/89" + std::string(10, ' ') + "Height: 8.5" + std::string(9, ' ') +
        "Width: 11",
    "Subject: 3) Portrait" + std::string(9, ' ') + "Media:  18) Photo,Color",
};

const std::string kManyPrompt =
    "<P> to print, <E> to edit, <ESC) for Menu, or any other key for next slide";
const std::string kSinglePrompt =
    "<P> to print, <E> to edit, <ESC> for Menu, or any other key to continue";

TEST_F(SlideDisplay, SixLinesThenTheClosingPromptChosenByTheRecallItem) {
  struct Case {
    int choice;
    std::string prompt;
  };
  // Choices 0, 1 and 7 give the next-slide prompt, 8 and 9 the prompt to continue, and 10 leaves
  // row 22 empty.
  const Case cases[] = {{1, kManyPrompt},   {7, kManyPrompt}, {8, kSinglePrompt},
                        {9, kSinglePrompt}, {10, ""},         {0, kManyPrompt}};
  for (const Case& c : cases) {
    view.closing = SlideClosingFor(c.choice);
    EXPECT_EQ(Show("x"), SlideShown::kGoOn);
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(f.Row(row), kSlideRows[row - 1]) << row;
    for (int row = 7; row <= 21; ++row) EXPECT_EQ(f.Row(row), "") << row;
    EXPECT_EQ(f.Row(22), c.prompt) << c.choice;
  }
  // Text fields are shown at their full width.
  EXPECT_EQ(f.Text(3, 1, 57), "Title: " + PadTo("WINTER LIGHT", 50));
}

TEST_F(SlideDisplay, PhotoFactsComeBetweenTheSlideLinesAndThePrompt) {
  WithPhotoFacts();
  Show("x");
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(f.Row(row), kSlideRows[row - 1]) << row;
  // Row 7 stays blank, so the photo heading falls on row 8; its number 4 is the photo record, not
  // slide record 7.
  EXPECT_EQ(f.Row(7), "");
  EXPECT_EQ(f.Row(8), std::string(20, ' ') + "PHOTOFACTS - VRNXCAMR.DAT record #:  4");
  EXPECT_EQ(f.Text(10, 1, 16), "Camera: NIKON F3");
  EXPECT_EQ(f.Row(22), kManyPrompt);
}

TEST_F(SlideDisplay, EscGoesBackToTheMenuAndOtherKeysGoOn) {
  for (const std::string& key : {std::string("x"), keys::kEnter, keys::kDown, std::string("q")}) {
    EXPECT_EQ(Show(key), SlideShown::kGoOn);
  }
  EXPECT_EQ(Show(keys::kEsc), SlideShown::kBackToMenu);
  EXPECT_TRUE(f.printer.Lines().empty());
}

TEST_F(SlideDisplay, EditingADeletedSlideIsRefusedWithAPause) {
  s.slide.RecordNumber = 0;
  for (const char* key : {"e", "E"}) {
    // The pause count runs on across both passes, so each pass checks for one more than before.
    const int pausesBefore = f.keyboard.Pauses();
    const SlideShown shown = Show(key);
    EXPECT_EQ(f.Row(1),
              "         SLIDE # 89-00006-CR" + std::string(14, ' ') + "VRNXMAIN.DAT Record # 0");
    EXPECT_EQ(f.Row(23), "You cannot edit a slide that has been deleted!!!!!!");
    EXPECT_EQ(f.screen.At(23, 1).bg, 7);
    EXPECT_EQ(f.screen.At(23, 1).fg, 0);
    EXPECT_EQ(f.screen.Foreground(), 7) << "normal colour again";
    EXPECT_EQ(f.screen.Background(), 0);
    EXPECT_EQ(f.keyboard.Pauses(), pausesBefore + 1);
    EXPECT_EQ(f.keyboard.LastPauseSeconds(), 5);
    EXPECT_EQ(shown, SlideShown::kGoOn) << "as if another key had been pressed";
  }
}

// Printed lines are compared whole, so the blanks count: key words and title are padded to 50, and
// the four-wide height and width keep their trailing blanks.
const std::vector<std::string> kPrintedSlide = {
    std::string(14, ' ') + "SLIDE # 89-00006-CR   VRNXMAIN.DAT record # 7",
    "Subject: 3) Portrait" + std::string(7, ' ') + "Media: 18) Photo,Color" + std::string(4, ' ') +
        "Height: 8.5" + std::string(3, ' ') + "Width: 11" + std::string(2, ' '),
    "Key Words: " + PadTo("BARN, SNOW", 50),
    "Title: " + PadTo("WINTER LIGHT", 50),
    std::string(78, '-'),
};

TEST_F(SlideDisplay, PPrintsTheFiveLinesAndThePhotoFactsWhenThereAreAny) {
  EXPECT_EQ(Show("p"), SlideShown::kGoOn);
  EXPECT_EQ(f.printer.Lines(), kPrintedSlide);

  // The printer keeps adding to its lines; without clearing, lines[5] below would be the second
  // slide heading instead of the photo heading.
  f.printer.Clear();
  WithPhotoFacts();
  Show("P");
  const std::vector<std::string>& lines = f.printer.Lines();
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), kPrintedSlide);
  EXPECT_EQ(lines[5], std::string(20, ' ') + "PHOTOFACTS - VRNXCAMR.DAT record #:  4");
  EXPECT_EQ(f.printer.FormFeeds(), 0);
  EXPECT_EQ(s.page.Lines(), 0) << "no page count outside the print-out menu";
}

TEST_F(SlideDisplay, APrinterFailureIsShownAndTheDisplayGoesOn) {
  f.printer.SetFailing(true);
  EXPECT_EQ(Show("P"), SlideShown::kGoOn);
  EXPECT_EQ(f.Row(23), "The printer did not take the slide: VRNXPRN.TXT could not be written.");
  EXPECT_EQ(f.keyboard.Pauses(), 1);
}

TEST_F(SlideDisplay, PrintOutModePrintsWithoutShowingAndStartsAPageAfterSixtyLines) {
  struct Case {
    int linesOnPage;
    int formFeeds;
    int linesAfter;
  };
  // The page count is tested before the slide is printed, and only a count above 60 starts a new
  // page: 60 goes on to 60 + 5 = 65, while 61 gives one form feed and a count of 5.
  const Case cases[] = {{0, 0, 5}, {60, 0, 65}, {61, 1, 5}, {100, 1, 5}};
  for (const Case& c : cases) {
    f.printer.Clear();
    f.screen.Clear();
    // Sets the count exactly; without the fresh start the lines of the pass before would be added
    // in.
    s.page.StartAfresh();
    s.page.Count(c.linesOnPage);
    const SlideShown shown =
        ShowSlide(s, ProgramSlideCompanions(), SlideView{true, SlideClosing::kNextSlide});
    EXPECT_TRUE(f.keyboard.Empty()) << "no key is waited for";
    EXPECT_EQ(shown, SlideShown::kGoOn) << "the print-out goes on";
    EXPECT_EQ(f.printer.FormFeeds(), c.formFeeds) << c.linesOnPage;
    EXPECT_EQ(s.page.Lines(), c.linesAfter) << c.linesOnPage;
    std::vector<std::string> lines = f.printer.Lines();
    // The form feed is held as a line of its own, so it is taken off this copy before the five
    // slide lines are compared.
    if (c.formFeeds == 1) {
      ASSERT_EQ(lines.front(), "\f") << "the form feed comes first";
      lines.erase(lines.begin());
    }
    EXPECT_EQ(lines, kPrintedSlide) << c.linesOnPage;
    EXPECT_EQ(f.Row(1), "Printer has Slide # 89-00006-CR");
  }
}

TEST_F(SlideDisplay, PrintOutModeCountsThePhotoFactsAfterTheSlide) {
  WithPhotoFacts();
  s.page.StartAfresh();
  // Calls the printing directly with page counting on: 5 slide lines and 10 photo lines make 15,
  // so index 14 is the closing rule of the photo facts.
  EXPECT_TRUE(PrintSlide(s, ProgramSlideCompanions(), true));
  EXPECT_EQ(s.page.Lines(), 15) << "five slide lines and the ten of the photo facts";
  ASSERT_EQ(f.printer.Lines().size(), 15u);
  EXPECT_EQ(f.printer.Lines()[14], std::string(78, '='));
}

}  // namespace
}  // namespace varnolix
