/*
 * Runs small shell scripts in real tmux sessions to check the TmuxSession helper itself. A typical
 * test starts a script, waits until its text is on the screen, sends keys, a signal or a new size,
 * and then reads the captured rows, the exit status or the terminal settings. The wait comes first
 * because the script runs on its own and may not be ready for input yet. The sleeps at the end of
 * many scripts keep the program alive while its screen is read.
 */
#include "support/tmux_driver.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace varnolix::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::vector<std::string> Shell(const std::string& script) {
  return {"sh", "-c", script};
}

// The -L option picks the server by its socket name, so other tmux servers do not count, and TMUX
// is unset in case the tests themselves run inside tmux. "tmux ls" fails when no server answers on
// that socket, which makes the result false.
bool ServerRunning(const std::string& socket) {
  std::string command = "env -u TMUX tmux -L " + socket + " ls >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(TmuxDriver, ShowsTheProgramsOutputAndEndsItsServer) {
  // Both are copied out of the session, because they are checked after the block has destroyed it.
  std::string socket;
  fs::path workDir;
  {
    TmuxSession tmux(Shell("printf hello; sleep 60"));
    socket = tmux.SocketName();
    workDir = tmux.WorkingDirectory();
    ASSERT_TRUE(tmux.WaitForText("hello")) << tmux.ScreenText();
    // Blank rows are captured too, so there are 25 although only the first holds text.
    EXPECT_EQ(tmux.Capture().size(), 25u);
    EXPECT_EQ(tmux.Capture()[0], "hello");
    EXPECT_TRUE(ServerRunning(socket));
    EXPECT_FALSE(tmux.Exited());
  }
  EXPECT_FALSE(ServerRunning(socket));
  EXPECT_FALSE(fs::exists(workDir));
}

TEST(TmuxDriver, ProgramSeesAn80By25TerminalItKnowsInAnEmptyDirectory) {
  // Each line comes from a command of its own: the last one shown means all
  // of them have been.
  TmuxSession tmux(Shell(
      "stty size; infocmp \"$TERM\" >/dev/null && echo known; pwd; ls -A | wc -l; echo '[end]'; "
      "sleep 60"));
  // WaitForRow counts rows from 1 and Capture's vector from 0: "[end]" is the fifth line, which is
  // rows[4].
  ASSERT_TRUE(tmux.WaitForRow(5, "[end]")) << tmux.ScreenText();
  std::vector<std::string> rows = tmux.Capture();
  // stty prints the rows before the columns, while the tmux format below puts the width first.
  EXPECT_EQ(rows[0], "25 80");
  EXPECT_EQ(fs::path(rows[2]), fs::canonical(tmux.WorkingDirectory()));
  EXPECT_EQ(rows[3], "0");  // the driver's own files are kept elsewhere
  EXPECT_EQ(tmux.Format("#{window_width}x#{window_height}"), "80x25");
}

TEST(TmuxDriver, TypedTextReachesTheProgram) {
  TmuxSession tmux(Shell("read line; echo \"got:$line.\"; sleep 5"));
  // The leading dash, the quotes and the final semicolon would mean something to tmux or a shell
  // if they were not passed on literally.
  tmux.SendKeys("-x 'a' \"b\" ;");
  tmux.SendKey(TmuxSession::Key::kEnter);
  EXPECT_TRUE(tmux.WaitForText("got:-x 'a' \"b\" ;.")) << tmux.ScreenText();
}

// The bytes of every named key as the program reads them from a raw
// terminal, in the standard sequences of the terminal tmux emulates.
TEST(TmuxDriver, NamedKeysArriveAsTheirTerminalSequences) {
  using Key = TmuxSession::Key;
  struct Case {
    Key key;
    const char* bytes;
  };
  const Case cases[] = {
      {Key::kEnter, "0d"},      {Key::kEscape, "1b"},     {Key::kTab, "09"},
      {Key::kBackspace, "7f"},  {Key::kUp, "1b5b41"},     {Key::kDown, "1b5b42"},
      {Key::kRight, "1b5b43"},  {Key::kLeft, "1b5b44"},   {Key::kHome, "1b5b317e"},
      {Key::kEnd, "1b5b347e"},  {Key::kIns, "1b5b327e"},  {Key::kDel, "1b5b337e"},
      {Key::kPgUp, "1b5b357e"}, {Key::kPgDn, "1b5b367e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string expected = c.bytes;
    // Reads until the marker "." so the count of bytes need not be known.
    TmuxSession tmux(
        Shell("stty raw -echo; printf ready; "
              "bytes=$(dd bs=1 count=16 2>/dev/null | od -An -tx1 | tr -d ' \\n'); "
              "stty sane; echo; echo \"[$bytes]\"; sleep 5"));
    // "ready" is printed after stty, so from here on input is no longer held for a whole line, nor
    // Enter turned from 0d into 0a.
    ASSERT_TRUE(tmux.WaitForText("ready")) << tmux.ScreenText();
    tmux.SendKey(c.key);
    // Pads the read up to 16 bytes with dots (2e).
    std::string dots(16 - expected.size() / 2, '.');
    // dd ends only after 16 bytes. Up is "1b5b41", 6 hex digits or 3 bytes, so 13 dots follow and
    // the padding is "2e" 13 times.
    tmux.SendKeys(dots);
    std::string padding;
    for (std::size_t i = 0; i < dots.size(); ++i) padding += "2e";
    EXPECT_TRUE(tmux.WaitForText("[" + expected + padding + "]")) << tmux.ScreenText();
  }
}

TEST(TmuxDriver, RecordsHowTheProgramEnded) {
  struct Case {
    const char* name;
    std::string script;
    int signal;           // sent to the program once it runs; 0 for none
    const char* ctrlKey;  // typed once it runs; nullptr for none
    int status;
    bool ttyChanged;
  };
  // A program ended by a signal is reported as 128 plus its number, so SIGINT (2) gives 130 and
  // SIGTERM (15) gives 143. The exec puts sleep in the shell's place, so that the signal ends the
  // sleep itself and no shell is left waiting for it.
  const Case cases[] = {
      {"exit status", "printf go; exit 3", 0, nullptr, 3, false},
      {"terminal left raw", "printf go; stty raw -echo; exit 0", 0, nullptr, 0, true},
      {"Ctrl+C", "printf go; exec sleep 30", 0, "C-c", 128 + SIGINT, false},
      {"SIGTERM", "printf go; exec sleep 30", SIGTERM, nullptr, 128 + SIGTERM, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession tmux(Shell(c.script));
    ASSERT_TRUE(tmux.WaitForText("go")) << tmux.ScreenText();
    if (c.signal != 0) {
      EXPECT_GT(tmux.ProgramPid(), 0);
      EXPECT_TRUE(tmux.Signal(c.signal));
    }
    if (c.ctrlKey != nullptr) tmux.SendKeyName(c.ctrlKey);
    std::optional<int> status = tmux.WaitForExit();
    ASSERT_TRUE(status.has_value()) << tmux.ScreenText();
    EXPECT_EQ(*status, c.status);
    EXPECT_TRUE(tmux.Exited());
    EXPECT_FALSE(tmux.TtyBefore().empty());
    EXPECT_FALSE(tmux.TtyAfter().empty());
    EXPECT_EQ(tmux.TtyBefore() != tmux.TtyAfter(), c.ttyChanged)
        << tmux.TtyBefore() << " / " << tmux.TtyAfter();
  }
}

TEST(TmuxDriver, WaitsNoLongerThanAskedForAProgramThatRuns) {
  TmuxSession tmux(Shell("printf running; sleep 30"));
  ASSERT_TRUE(tmux.WaitForText("running"));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(tmux.WaitForExit(300ms).has_value());
  EXPECT_FALSE(tmux.WaitForText("never shown", 300ms));
  // The two waits take about 600 ms together; 3 s leaves room for a slow machine and is still far
  // below the script's 30 s sleep.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_FALSE(tmux.Exited());
}

TEST(TmuxDriver, StandardErrorGoesToTheScreenOrToAFile) {
  for (bool toFile : {false, true}) {
    SCOPED_TRACE(toFile);
    TmuxSession::Options options;
    options.stderrToFile = toFile;
    TmuxSession tmux(Shell("echo out; echo oops >&2; exit 1"), options);
    // The script exits after both echoes, so waiting for its end replaces a wait for text. The
    // screen must still be readable afterwards.
    ASSERT_EQ(tmux.WaitForExit(), 1);
    EXPECT_NE(tmux.ScreenText().find("out"), std::string::npos);
    EXPECT_EQ(tmux.ScreenText().find("oops") != std::string::npos, !toFile) << tmux.ScreenText();
    EXPECT_EQ(tmux.Stderr(), toFile ? "oops\n" : "");
  }
}

TEST(TmuxDriver, CountsBells) {
  // Each bell rings after an Enter, once the one before has been counted,
  // so bells in quick succession cannot merge; "z" comes after the last.
  for (int bells : {0, 1, 3}) {
    SCOPED_TRACE(bells);
    TmuxSession tmux(Shell("printf a; i=0; while [ $i -lt " + std::to_string(bells) +
                           " ]; do read x; printf '\\a'; i=$((i+1)); done; printf z; sleep 60"));
    ASSERT_TRUE(tmux.WaitForText("a"));
    // The script is waiting in its first read, or has no bell to ring, so the count must still be
    // 0.
    EXPECT_EQ(tmux.Bells(), 0);
    for (int i = 1; i <= bells; ++i) {
      tmux.SendKey(TmuxSession::Key::kEnter);
      ASSERT_TRUE(tmux.WaitForBells(i)) << tmux.Bells();
    }
    ASSERT_TRUE(tmux.WaitForText("z")) << tmux.ScreenText();
    EXPECT_EQ(tmux.Bells(), bells);
  }
}

TEST(TmuxDriver, CaptureWithEscapesShowsColours) {
  TmuxSession tmux(Shell("printf 'plain \\033[32mgreen\\033[0m'; sleep 5"));
  ASSERT_TRUE(tmux.WaitForText("green"));
  EXPECT_EQ(tmux.Capture()[0], "plain green");
  std::string row = tmux.CaptureWithEscapes()[0];
  std::size_t colour = row.find("\033[32m");
  ASSERT_NE(colour, std::string::npos) << row;
  // Only the order is compared, "plain", then the colour code, then "green", so other escapes in
  // the row do no harm.
  EXPECT_LT(row.find("plain"), colour);
  EXPECT_GT(row.find("green"), colour);
}

TEST(TmuxDriver, ResizedWindowIsWhatTheProgramSees) {
  TmuxSession tmux(Shell("printf ready; read x; stty size; sleep 5"));
  ASSERT_TRUE(tmux.WaitForText("ready"));
  tmux.Resize(60, 20);
  // The script waits in read until this Enter, so stty runs after the resize and prints 60 columns
  // by 20 rows as "20 60".
  tmux.SendKey(TmuxSession::Key::kEnter);
  EXPECT_TRUE(tmux.WaitForText("20 60")) << tmux.ScreenText();
  EXPECT_EQ(tmux.Capture().size(), 20u);
}

TEST(TmuxDriver, RunsInAGivenDirectoryWithExtraEnvironmentAndLeavesTheDirectory) {
  // The process id in the name keeps test runs at the same time apart.
  fs::path dir = fs::temp_directory_path() / ("varnolix-driver-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "marker.txt") << "x";
  {
    TmuxSession::Options options;
    options.workingDirectory = dir;
    options.environment = {{"GREETING", "hi there"}};
    TmuxSession tmux(Shell("ls; echo \"[$GREETING]\"; sleep 5"), options);
    EXPECT_TRUE(tmux.WaitForText("[hi there]")) << tmux.ScreenText();
    EXPECT_EQ(tmux.Capture()[0], "marker.txt");
    EXPECT_EQ(tmux.WorkingDirectory(), dir);
  }
  // A directory the caller gives outlives the session, unlike the session's own one in the first
  // test, so it is removed here.
  EXPECT_TRUE(fs::exists(dir / "marker.txt"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace varnolix::testing
