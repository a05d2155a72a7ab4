/*
 * Runs the real program in a tmux pane and checks what a user meets around its main menu: the
 * screen, the bell, the exit status, the terminal settings and the files left on disk. The program
 * draws at its own pace, so a test waits for a known text before it sends the first key. The final
 * status and terminal settings are read only after the process has ended. The tests share nothing
 * but the expected menu rows, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "support/temp_dir.h"
#include "support/tmux_driver.h"

namespace varnolix {
namespace {

using testing::TmuxSession;
using Key = TmuxSession::Key;

// The rows from the top of the screen, compared in full with the captured ones, so every space
// counts. An index here is one less than the row number WaitForRow takes: the prompt is
// kMainMenu[14] and row 15.
const char* const kMainMenu[] = {
    "                         * * * V A R N O L I X * * *",
    "             ╔═══════════════════════════════════════════════════╗",
    "             ║                     MAIN MENU                     ║",
    "             ║  ─────────────────────────────────────────────    ║",
    "             ║  A) ENTER NEW SLIDES                              ║",
    "             ║  B) ENTER SUBMISSIONS/SHOWS/SALES/GIFTS/AWARDS    ║",
    "             ║  C) ENTER/EDIT PHOTO INFORMATION                  ║",
    "             ║  D) RECALL SLIDES (OPTIONAL PRINT-OUT)            ║",
    "             ║  E) RECALL HISTORIES (OPTIONAL PRINT-OUT)         ║",
    "             ║  F) PRINT-OUT SLIDES MENU                         ║",
    "             ║  G) PRINT-OUT HISTORIES MENU                      ║",
    "             ║  H) UTILITY PROGRAMS                              ║",
    "             ║  Q) QUIT THIS PROGRAM                             ║",
    "             ║  ─────────────────────────────────────────────    ║",
    "             ║   A B C D E F G H Q ==>                           ║",
    "             ╚═══════════════════════════════════════════════════╝",
};

TEST(MainMenuEndToEnd, DrawnExactlyRefusesIAndQuitsWithQ) {
  TmuxSession tmux({VARNOLIX_BINARY});
  ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();
  std::vector<std::string> rows = tmux.Capture();
  for (std::size_t i = 0; i < std::size(kMainMenu); ++i) {
    EXPECT_EQ(rows[i], kMainMenu[i]) << "row " << i + 1;
  }
  // Everything below the box must be blank, so stray output under the menu fails the test as well.
  for (std::size_t i = std::size(kMainMenu); i < rows.size(); ++i) EXPECT_EQ(rows[i], "");

  // The count is taken before the keys are sent, so a bell rung earlier cannot pass for the one
  // expected.
  const int bellsBefore = tmux.Bells();
  tmux.SendKeys("I");
  tmux.SendKey(Key::kEscape);
  // The menu stays as it was.
  ASSERT_TRUE(tmux.WaitForRow(15, kMainMenu[14]));
  EXPECT_TRUE(tmux.WaitForBells(bellsBefore + 1)) << "no bell for a key that is no option";

  // The menu shows a capital Q, but the small letter has to work too.
  tmux.SendKeys("q");
  std::optional<int> status = tmux.WaitForExit();
  ASSERT_TRUE(status.has_value()) << tmux.ScreenText();
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(tmux.TtyAfter(), tmux.TtyBefore());
  // Starting and quitting is enough to create all four files, though nothing was filed.
  for (const char* name : {"VRNXMAIN.IDX", "VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"}) {
    EXPECT_TRUE(std::filesystem::exists(tmux.WorkingDirectory() / name)) << name;
  }
  EXPECT_EQ(std::filesystem::file_size(tmux.WorkingDirectory() / "VRNXMAIN.DAT"), 136u);
}

// Both sessions get the same working directory, and the first is still at its menu when the second
// starts.
TEST(MainMenuEndToEnd, ASecondCopyInTheSameDirectoryIsRefused) {
  testing::TempDir dir;
  TmuxSession::Options options;
  options.workingDirectory = dir.path();
  TmuxSession first({VARNOLIX_BINARY}, options);
  ASSERT_TRUE(first.WaitForText("==>"));
  const auto before = testing::ReadBytes(dir / "VRNXMAIN.IDX");

  TmuxSession::Options secondOptions = options;
  // Sends the error output to a file, where Stderr() can read it apart from the screen.
  secondOptions.stderrToFile = true;
  TmuxSession second({VARNOLIX_BINARY}, secondOptions);
  std::optional<int> status = second.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  EXPECT_NE(second.Stderr().find("in use by another copy"), std::string::npos) << second.Stderr();
  // The index header records when the file was last opened, so equal bytes show that the second
  // copy gave up before it wrote there.
  EXPECT_EQ(testing::ReadBytes(dir / "VRNXMAIN.IDX"), before);

  // The first copy must still answer its keys after the second was turned away.
  first.SendKeys("q");
  ASSERT_TRUE(first.WaitForExit().has_value());
}

// Each signal gets a fresh session, as it ends the program. The status must not be 0, yet the
// terminal settings must be back as they were.
TEST(MainMenuEndToEnd, TerminalRestoredWhenTerminated) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    TmuxSession tmux({VARNOLIX_BINARY});
    ASSERT_TRUE(tmux.WaitForText("==>"));
    ASSERT_TRUE(tmux.Signal(signal));
    std::optional<int> status = tmux.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "signal " << signal;
    EXPECT_NE(*status, 0) << "signal " << signal;
    EXPECT_EQ(tmux.TtyAfter(), tmux.TtyBefore()) << "signal " << signal;
  }
}

// Covers the command lines that end before the menu. The status is 0 for help and version, 1 for a
// directory that is not there and 2 for a wrong command line.
TEST(MainMenuEndToEnd, ArgumentsTouchNoFile) {
  struct Case {
    std::vector<std::string> argv;
    int status;
    const char* text;
  };
  const Case cases[] = {
      {{VARNOLIX_BINARY, "--help"}, 0, "Usage: varnolix"},
      {{VARNOLIX_BINARY, "--version"}, 0, "varnolix 1."},
      {{VARNOLIX_BINARY, "-h"}, 0, "Usage: varnolix [DIR]"},
      {{VARNOLIX_BINARY, "no-such-dir"}, 1, "no-such-dir is not a directory"},
      {{VARNOLIX_BINARY, "--dir", "no-such-dir"}, 1, "no-such-dir is not a directory"},
      {{VARNOLIX_BINARY, "one", "two"}, 2, "only one directory can be given"},
      {{VARNOLIX_BINARY, "--dir"}, 2, "--dir needs a directory"},
      {{VARNOLIX_BINARY, "--frobnicate"}, 2, "unknown option '--frobnicate'"},
  };
  for (const Case& c : cases) {
    TmuxSession tmux(c.argv);
    std::optional<int> status = tmux.WaitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, c.status) << c.argv[1];
    EXPECT_TRUE(tmux.WaitForText(c.text)) << tmux.ScreenText();
    // A normal start would have made the four data files here, so an empty directory shows that
    // the arguments were dealt with first.
    EXPECT_TRUE(std::filesystem::is_empty(tmux.WorkingDirectory())) << c.argv[1];
  }
}

TEST(MainMenuEndToEnd, ADirectoryArgumentOpensTheFilesThere) {
  // The empty string stands for the directory given as a bare argument, with no option before it.
  for (const char* form : {"", "--dir", "--dir="}) {
    SCOPED_TRACE(form);
    testing::TempDir work;
    // The space in the name shows that the directory is taken as one argument.
    const std::filesystem::path slides = work / "my slides";
    std::filesystem::create_directory(slides);
    std::vector<std::string> argv{VARNOLIX_BINARY};
    if (std::string(form) == "--dir=") {
      argv.push_back("--dir=" + slides.string());
    } else {
      // An empty form must not be pushed, or the program would get an empty argument ahead of the
      // directory.
      if (*form != '\0') argv.push_back(form);
      argv.push_back(slides.string());
    }
    TmuxSession::Options options;
    options.workingDirectory = work.path();
    TmuxSession program(argv, options);
    ASSERT_TRUE(program.WaitForText("MAIN MENU")) << program.ScreenText();
    program.SendKeys("q");
    ASSERT_TRUE(program.WaitForExit().has_value());
    for (const char* name : {"VRNXMAIN.IDX", "VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"}) {
      EXPECT_TRUE(std::filesystem::exists(slides / name)) << name;
      // The working directory must stay free of data files, or the argument would have been
      // ignored in part.
      EXPECT_FALSE(std::filesystem::exists(work / name)) << name;
    }
  }
}

TEST(MainMenuEndToEnd, ASmallTerminalGetsAMessageNotAGarbledMenu) {
  TmuxSession::Options options;
  options.columns = 60;
  options.rows = 20;
  TmuxSession tmux({VARNOLIX_BINARY}, options);
  ASSERT_TRUE(tmux.WaitForText("80 x 25")) << tmux.ScreenText();
  // Enlarging the terminal to the size asked for brings up the menu in the same process, with no
  // restart.
  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitForText("MAIN MENU")) << tmux.ScreenText();
  tmux.SendKeys("q");
  ASSERT_TRUE(tmux.WaitForExit().has_value());
}

}  // namespace
}  // namespace varnolix
