// The program against hostile surroundings, in a real terminal: terminals it
// cannot draw on, a file-size limit reached while filing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/e2e_helpers.h"
#include "support/temp_dir.h"
#include "support/tmux_driver.h"

namespace varnolix {
namespace {

using testing::TmuxSession;
using testing::TypeField;
using Key = TmuxSession::Key;

TEST(PlatformEndToEnd, TerminalsWithoutCursorAddressingAreRefusedBeforeAnyFileIsMade) {
  // A terminal without cursor addressing would run the menu blind.
  for (const char* term : {"dumb", "no-such-terminal-type"}) {
    TmuxSession::Options options;
    options.stderrToFile = true;
    // tmux sets TERM in the pane itself.
    TmuxSession tmux({"env", std::string("TERM=") + term, VARNOLIX_BINARY}, options);
    std::optional<int> status = tmux.WaitForExit();
    ASSERT_TRUE(status.has_value()) << term << "\n" << tmux.ScreenText();
    EXPECT_EQ(*status, 1) << term;
    EXPECT_NE(
        tmux.Stderr().find(std::string("the terminal type \"") + term + "\" cannot be used here"),
        std::string::npos)
        << tmux.Stderr();
    EXPECT_EQ(tmux.TtyAfter(), tmux.TtyBefore()) << term;
    EXPECT_TRUE(std::filesystem::is_empty(tmux.WorkingDirectory())) << term;
  }
}

TEST(PlatformEndToEnd, AFileSizeLimitReachedWhileFilingEndsCleanlyWithAMessage) {
  // The empty files take 372 bytes at most; the first filing has to grow the
  // index past 400 bytes. Without SIGXFSZ ignored the program would die of
  // the signal with the terminal raw.
  TmuxSession::Options options;
  options.stderrToFile = true;
  TmuxSession tmux({"prlimit", "--fsize=400", VARNOLIX_BINARY}, options);
  ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();
  tmux.SendKeys("a");
  ASSERT_TRUE(tmux.WaitForText("Select Option ==>")) << tmux.ScreenText();
  tmux.SendKeys("3 91");
  TypeField(tmux, "8", 4);
  TypeField(tmux, "", 4);
  TypeField(tmux, "3", 2);
  TypeField(tmux, "barn", 50);
  TypeField(tmux, "winter", 50);
  TypeField(tmux, "1", 2);
  ASSERT_TRUE(tmux.WaitForText("91-00001-CA")) << tmux.ScreenText();
  tmux.SendKeys("f");
  std::optional<int> status = tmux.WaitForExit();
  ASSERT_TRUE(status.has_value()) << tmux.ScreenText();
  EXPECT_EQ(*status, 1) << "ended by the fatal-error path, not by a signal";
  EXPECT_EQ(tmux.TtyAfter(), tmux.TtyBefore());
  EXPECT_NE(tmux.Stderr().find("File too large"), std::string::npos) << tmux.Stderr();
  EXPECT_NE(tmux.Stderr().find("VRNXMAIN."), std::string::npos) << tmux.Stderr();
}

}  // namespace
}  // namespace varnolix
