// The keys of prompt-line answers and displays through the real program in a
// terminal: an answer that fills its field waits for Enter, and that Enter
// is not taken by the slide found; F1 to F12 and Shift-Tab go on from a
// display; letters of code page 437 typed on the UTF-8 terminal are filed,
// found, printed and exported, and a character the code page lacks is refused
// with the bell.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "screen/format.h"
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
using namespace std::chrono_literals;

constexpr auto TypeSlide = testing::TypeAndFileSlide;
constexpr auto DisplayRow = testing::SlideDisplayRow;

constexpr const char* kSinglePrompt =
    "<P> to print, <E> to edit, <ESC> for Menu, or any other key to continue";
constexpr const char* kManyPrompt =
    "<P> to print, <E> to edit, <ESC) for Menu, or any other key for next slide";

// The screen stays as it is for a while: no key left over acts on it.
void ExpectScreenStays(const TmuxSession& tmux) {
  const std::vector<std::string> before = tmux.Capture();
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(tmux.Capture(), before) << tmux.ScreenText();
}

void StartWithSlides(TmuxSession& tmux, const std::vector<std::vector<std::string>>& slides) {
  ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();
  tmux.SendKeys("a");
  ASSERT_TRUE(tmux.WaitForText("Select Option ==>")) << tmux.ScreenText();
  for (const auto& s : slides) TypeSlide(tmux, s[0], s[1], s[2]);
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("A B C D E F G H Q ==>")) << tmux.ScreenText();
}

TEST(PromptKeysEndToEnd, AFullAnswerWaitsForEnterAndTheSlideFoundWaitsForItsKey) {
  TmuxSession tmux({VARNOLIX_BINARY});
  StartWithSlides(tmux, {{"5 20", "barn", "autumn"},
                         {"5 21", "barn", "first of the year"},
                         {"6 21", "barn", "second of the year"}});

  tmux.SendKeys("d");
  ASSERT_TRUE(tmux.WaitForText("SLIDE RECALL/PRINT MENU")) << tmux.ScreenText();
  tmux.SendKeys("h");
  ASSERT_TRUE(tmux.WaitForText("Type in the slide # and hit <ENTER> or <ESC> for Menu"))
      << tmux.ScreenText();
  // The whole number fills the field, which keeps waiting for Enter.
  tmux.SendKeys("21-00003-CA");
  ASSERT_TRUE(tmux.WaitForRow(23, "21-00003-CA")) << tmux.ScreenText();
  ExpectScreenStays(tmux);
  tmux.SendKey(Key::kEnter);
  ASSERT_TRUE(tmux.WaitForRow(1, DisplayRow("21-00003-CA", 4))) << tmux.ScreenText();
  EXPECT_EQ(tmux.Capture()[21], kSinglePrompt);
  ExpectScreenStays(tmux);
  // A function key is "any other key".
  tmux.SendKeyName("F1");
  ASSERT_TRUE(tmux.WaitForText("SLIDE RECALL/PRINT MENU")) << tmux.ScreenText();

  // The four digits of the year fill its field; Enter then shows the first
  // slide of 2021, which waits.
  tmux.SendKeys("c");
  ASSERT_TRUE(tmux.WaitForText("Type in the year and hit <ENTER> or <ESC> for Menu"))
      << tmux.ScreenText();
  tmux.SendKeys("2021");
  ASSERT_TRUE(tmux.WaitForRow(23, "2021")) << tmux.ScreenText();
  tmux.SendKey(Key::kEnter);
  ASSERT_TRUE(tmux.WaitForRow(1, DisplayRow("21-00002-CA", 3))) << tmux.ScreenText();
  EXPECT_EQ(tmux.Capture()[21], kManyPrompt);
  ExpectScreenStays(tmux);
  tmux.SendKeyName("BTab");
  ASSERT_TRUE(tmux.WaitForRow(1, DisplayRow("21-00003-CA", 4))) << tmux.ScreenText();
  tmux.SendKeyName("F12");
  ASSERT_TRUE(tmux.WaitForText("SLIDE RECALL/PRINT MENU")) << tmux.ScreenText();

  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("A B C D E F G H Q ==>")) << tmux.ScreenText();
  tmux.SendKeys("q");
  ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.ScreenText();
}

using testing::FileText;

int RunTool(const std::string& arguments) {
  return testing::RunToolBinary(arguments).status;
}

TEST(PromptKeysEndToEnd, CodePageLettersAreFiledFoundPrintedAndExported) {
  TmuxSession tmux({VARNOLIX_BINARY});
  ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();
  tmux.SendKeys("a");
  ASSERT_TRUE(tmux.WaitForText("Select Option ==>")) << tmux.ScreenText();
  tmux.SendKeys("5 21");
  TypeField(tmux, "", 4);
  TypeField(tmux, "", 4);
  TypeField(tmux, "3", 2);
  // The euro sign is not in the code page: the bell, and nothing typed.
  const int bellsBefore = tmux.Bells();
  tmux.SendKeys("snow\u20ac");
  ASSERT_TRUE(tmux.WaitForText("SNOW")) << tmux.ScreenText();
  EXPECT_TRUE(tmux.WaitForBells(bellsBefore + 1)) << "no bell for the euro sign";
  tmux.SendKey(Key::kEnter);
  TypeField(tmux, "Hommage à Cézanne", 50);
  ASSERT_TRUE(tmux.WaitForText("HOMMAGE à CÉZANNE")) << tmux.ScreenText();
  TypeField(tmux, "1", 2);
  tmux.SendKeys("f");
  ASSERT_TRUE(tmux.WaitForText("Slide #            ")) << tmux.ScreenText();
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("A B C D E F G H Q ==>")) << tmux.ScreenText();

  // Found by its title typed the same way, and printed.
  tmux.SendKeys("d");
  ASSERT_TRUE(tmux.WaitForText("SLIDE RECALL/PRINT MENU")) << tmux.ScreenText();
  tmux.SendKeys("i");
  ASSERT_TRUE(tmux.WaitForText("Type in the title")) << tmux.ScreenText();
  tmux.SendKeys("Hommage à Cézanne");
  tmux.SendKey(Key::kEnter);
  ASSERT_TRUE(tmux.WaitForRow(1, DisplayRow("21-00001-CA", 2))) << tmux.ScreenText();
  EXPECT_EQ(tmux.Capture()[2], "Title: HOMMAGE à CÉZANNE");
  tmux.SendKeys("p");
  ASSERT_TRUE(tmux.WaitForText("SLIDE RECALL/PRINT MENU")) << tmux.ScreenText();
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("A B C D E F G H Q ==>")) << tmux.ScreenText();
  tmux.SendKeys("q");
  ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.ScreenText();

  const std::filesystem::path dir = tmux.WorkingDirectory();
  EXPECT_NE(FileText(dir / "VRNXPRN.TXT").find("HOMMAGE à CÉZANNE"), std::string::npos)
      << FileText(dir / "VRNXPRN.TXT");

  {
    Screen screen;
    HeadlessDisplay display;
    ScriptedKeyboard keyboard;
    RecordingPrinter printer;
    FixedClock clock("12-22-2026", "10:30:00");
    Session session(screen, display, keyboard, printer, clock, dir);
    session.StartUp();
    // Code page 437 has É (144) but no capital À, so à (133) stays.
    EXPECT_EQ(session.slides.Read(2).Title, PadTo("HOMMAGE \x85 C\x90ZANNE", 50));
    EXPECT_EQ(session.slides.Read(2).KeyWords, PadTo("SNOW", 50));
    EXPECT_TRUE(testing::IndexAgreesWithRecords(session));
    session.ShutDown();
  }

  const std::string quoted = "'" + dir.string() + "'";
  ASSERT_EQ(RunTool("export --dir " + quoted + " --out " + quoted), 0);
  EXPECT_NE(FileText(dir / "slides.csv").find("HOMMAGE à CÉZANNE"), std::string::npos)
      << FileText(dir / "slides.csv");
}

}  // namespace
}  // namespace varnolix
