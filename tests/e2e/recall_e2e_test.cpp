// Recall through the real program in a terminal: slides typed in, found by
// their number and by their year, one of them given another year on the
// display, and found again under its new number.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "session/session.h"
#include "support/e2e_helpers.h"
#include "support/fixed_clock.h"
#include "support/headless_display.h"
#include "support/index_agreement.h"
#include "support/recording_printer.h"
#include "support/scripted_keyboard.h"
#include "support/tmux_driver.h"

namespace varnolix {
namespace {

using testing::TmuxSession;
using testing::TypeField;
using Key = TmuxSession::Key;

// One slide on the slide form, filed with F; the date as typed into its mask.
// Key words "barn".
void TypeSlide(TmuxSession& tmux, const std::string& date, const std::string& title) {
  testing::TypeAndFileSlide(tmux, date, "barn", title);
}

constexpr auto DisplayRow = testing::SlideDisplayRow;

TEST(RecallEndToEnd, FindsSlidesByNumberAndYearAndARenamedSlideUnderItsNewNumber) {
  TmuxSession tmux({VARNOLIX_BINARY});
  ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();

  tmux.SendKeys("a");
  ASSERT_TRUE(tmux.WaitForText("Select Option ==>")) << tmux.ScreenText();
  TypeSlide(tmux, "5 89", "winter light");
  ASSERT_TRUE(tmux.WaitForText("Slide #            ")) << tmux.ScreenText();
  TypeSlide(tmux, "6 89", "spring rain");
  TypeSlide(tmux, "7 90", "summer heat");
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("A B C D E F G H Q ==>")) << tmux.ScreenText();

  // By slide number: 2 is the second slide filed.
  tmux.SendKeys("d");
  ASSERT_TRUE(tmux.WaitForText("SLIDE RECALL/PRINT MENU")) << tmux.ScreenText();
  tmux.SendKeys("h");
  ASSERT_TRUE(tmux.WaitForText("Type in the slide # and hit <ENTER> or <ESC> for Menu"))
      << tmux.ScreenText();
  TypeField(tmux, "2", 11);
  ASSERT_TRUE(tmux.WaitForRow(1, DisplayRow("89-00002-CA", 3))) << tmux.ScreenText();
  std::vector<std::string> rows = tmux.Capture();
  EXPECT_EQ(rows[2], "Title: SPRING RAIN");
  EXPECT_EQ(rows[21], "<P> to print, <E> to edit, <ESC> for Menu, or any other key to continue");
  tmux.SendKeys(" ");
  ASSERT_TRUE(tmux.WaitForText("SLIDE RECALL/PRINT MENU")) << tmux.ScreenText();

  // By year: the first slide of 1989, given the year 1990 on its display.
  tmux.SendKeys("c");
  ASSERT_TRUE(tmux.WaitForText("Type in the year and hit <ENTER> or <ESC> for Menu"))
      << tmux.ScreenText();
  tmux.SendKeys("1989");
  tmux.SendKey(Key::kEnter);
  ASSERT_TRUE(tmux.WaitForRow(1, DisplayRow("89-00001-CA", 2))) << tmux.ScreenText();
  EXPECT_EQ(tmux.Capture()[21],
            "<P> to print, <E> to edit, <ESC) for Menu, or any other key for next slide");
  tmux.SendKeys("e");
  ASSERT_TRUE(tmux.WaitForText("Editing slide entry: <F> to file changes")) << tmux.ScreenText();
  tmux.SendKey(Key::kHome);
  tmux.SendKeys("0590");
  ASSERT_TRUE(tmux.WaitForText("90-00001-CA")) << tmux.ScreenText();
  tmux.SendKey(Key::kEnd);
  tmux.SendKeys("f");
  // A new slide number sends the recall back to its menu.
  ASSERT_TRUE(tmux.WaitForText("SLIDE RECALL/PRINT MENU")) << tmux.ScreenText();

  // 1990 now holds the renamed slide, before the one filed later.
  tmux.SendKeys("c");
  ASSERT_TRUE(tmux.WaitForText("Type in the year")) << tmux.ScreenText();
  TypeField(tmux, "90", 4);
  ASSERT_TRUE(tmux.WaitForRow(1, DisplayRow("90-00001-CA", 2))) << tmux.ScreenText();
  tmux.SendKeys(" ");
  ASSERT_TRUE(tmux.WaitForRow(1, DisplayRow("90-00003-CA", 4))) << tmux.ScreenText();
  tmux.SendKeys(" ");
  ASSERT_TRUE(tmux.WaitForText("SLIDE RECALL/PRINT MENU")) << tmux.ScreenText();

  // And by its number, whole or as the sequence.
  tmux.SendKeys("h");
  ASSERT_TRUE(tmux.WaitForText("Type in the slide #")) << tmux.ScreenText();
  TypeField(tmux, "1", 11);
  ASSERT_TRUE(tmux.WaitForRow(1, DisplayRow("90-00001-CA", 2))) << tmux.ScreenText();
  EXPECT_EQ(tmux.Capture()[4].substr(0, 19), "Date created: 05/90");
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("SLIDE RECALL/PRINT MENU")) << tmux.ScreenText();
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("A B C D E F G H Q ==>")) << tmux.ScreenText();
  tmux.SendKeys("q");
  ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.ScreenText();

  // What the program left on the disk agrees with itself.
  Screen screen;
  HeadlessDisplay display;
  ScriptedKeyboard keyboard;
  RecordingPrinter printer;
  FixedClock clock("12-22-2026", "10:30:00");
  Session session(screen, display, keyboard, printer, clock, tmux.WorkingDirectory());
  session.StartUp();
  EXPECT_EQ(session.slides.Read(2).SlideNumber, "90-00001-CA");
  EXPECT_EQ(session.slides.Read(2).DateCreated, "05/90");
  EXPECT_TRUE(testing::IndexAgreesWithRecords(session));
  session.ShutDown();
}

TEST(RecallEndToEnd, ThePrintOutMenuWritesEverySlideToTheFileWithoutAKey) {
  TmuxSession tmux({VARNOLIX_BINARY});
  ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();
  tmux.SendKeys("a");
  ASSERT_TRUE(tmux.WaitForText("Select Option ==>")) << tmux.ScreenText();
  TypeSlide(tmux, "5 99", "old");
  TypeSlide(tmux, "6 26", "new");
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("A B C D E F G H Q ==>")) << tmux.ScreenText();

  tmux.SendKeys("f");
  ASSERT_TRUE(tmux.WaitForText("SLIDE PRINT-OUT MENU")) << tmux.ScreenText();
  tmux.SendKeys("a");  // newest first: 2026 before 1999
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("A B C D E F G H Q ==>")) << tmux.ScreenText();
  tmux.SendKeys("q");
  ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.ScreenText();

  std::ifstream in(tmux.WorkingDirectory() / "VRNXPRN.TXT");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "              SLIDE # 26-00002-CA   VRNXMAIN.DAT record # 3");
  EXPECT_EQ(lines[5], "              SLIDE # 99-00001-CA   VRNXMAIN.DAT record # 2");
}

}  // namespace
}  // namespace varnolix
