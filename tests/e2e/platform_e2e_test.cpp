// The program against hostile surroundings, in a real terminal: terminals it
// cannot draw on, a file-size limit reached while filing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "repair/data_set_builder.h"
#include "support/e2e_helpers.h"
#include "support/temp_dir.h"
#include "support/tmux_driver.h"

namespace varnolix {
namespace {

using testing::TmuxSession;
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
  ASSERT_NO_FATAL_FAILURE(testing::FillFirstSlideForm(tmux));
  tmux.SendKeys("f");
  std::optional<int> status = tmux.WaitForExit();
  ASSERT_TRUE(status.has_value()) << tmux.ScreenText();
  EXPECT_EQ(*status, 1) << "ended by the fatal-error path, not by a signal";
  EXPECT_EQ(tmux.TtyAfter(), tmux.TtyBefore());
  EXPECT_NE(tmux.Stderr().find("File too large"), std::string::npos) << tmux.Stderr();
  EXPECT_NE(tmux.Stderr().find("VRNXMAIN."), std::string::npos) << tmux.Stderr();
}

// The tool's output and status.
std::pair<int, std::string> RunToolCommand(const std::filesystem::path& dir, const char* command) {
  const std::string line = std::string("'") + VARNOLIX_TOOL_BINARY + "' --dir '" + dir.string() +
                           "' " + command + " 2>&1";
  FILE* pipe = ::popen(line.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string out;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    out.append(buffer, got);
  }
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// A FIFO in place of a data file used to block the program and the tool for
// ever; a dangling link in its place made the file wherever the link
// pointed.
TEST(PlatformEndToEnd, AFifoOrADanglingLinkInPlaceOfADataFileIsRefusedByName) {
  struct Case {
    const char* what;
    const char* reason;
  };
  for (const Case c : {Case{"fifo", "it is a FIFO (named pipe), not a regular file"},
                       Case{"dangling link", "which does not exist"}}) {
    testing::TempDir dir;
    { testing::DataSetBuilder b(dir.path()); }
    const std::filesystem::path slides = dir / "VRNXLOG.DAT";
    std::filesystem::remove(slides);
    const std::filesystem::path target = dir / "gone" / "LOG.DAT";
    if (std::string(c.what) == "fifo") {
      ASSERT_EQ(::mkfifo(slides.c_str(), 0644), 0);
    } else {
      std::filesystem::create_symlink(target, slides);
    }

    TmuxSession::Options options;
    options.workingDirectory = dir.path();
    options.stderrToFile = true;
    TmuxSession tmux({VARNOLIX_BINARY}, options);
    std::optional<int> status = tmux.WaitForExit();
    ASSERT_TRUE(status.has_value()) << c.what << "\n" << tmux.ScreenText();
    EXPECT_EQ(*status, 1) << c.what;
    EXPECT_EQ(tmux.TtyAfter(), tmux.TtyBefore()) << c.what;
    EXPECT_NE(tmux.Stderr().find(slides.string()), std::string::npos) << tmux.Stderr();
    EXPECT_NE(tmux.Stderr().find(c.reason), std::string::npos) << tmux.Stderr();

    for (const char* command : {"check", "rebuild-index"}) {
      const auto [toolStatus, out] = RunToolCommand(dir.path(), command);
      EXPECT_NE(toolStatus, 0) << command << ": " << out;
      EXPECT_NE(out.find("VRNXLOG.DAT"), std::string::npos) << command << ": " << out;
    }
    EXPECT_FALSE(std::filesystem::exists(target)) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir / "gone")) << c.what;
  }
}

// A print-out of many slides killed half-way: the printer file holds the
// slides printed so far, in whole lines.
TEST(PlatformEndToEnd, APrintOutKilledHalfWayLeavesWholeLinesOfThePrintedSlides) {
  testing::TempDir dir;
  // Enough slides that the print-out outlasts the poll below even on a
  // loaded machine, where the printing can run ahead of this thread.
  constexpr int kSlides = 20000;
  {
    testing::DataSetBuilder b(dir.path());
    for (int i = 0; i < kSlides; ++i) {
      testing::DataSetBuilder::Slide typed;
      typed.title = "STUDY " + std::to_string(i);
      b.AddSlide(typed);
    }
  }
  TmuxSession::Options options;
  options.workingDirectory = dir.path();
  TmuxSession tmux({VARNOLIX_BINARY}, options);
  ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();
  tmux.SendKeys("f");
  ASSERT_TRUE(tmux.WaitForText("SLIDE PRINT-OUT MENU")) << tmux.ScreenText();
  const std::filesystem::path printed = dir / "VRNXPRN.TXT";
  tmux.SendKeys("b");
  // Killed as soon as the first lines are there.
  auto printedYet = [&] {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(printed, error);
    return !error && size > 0;
  };
  for (int i = 0; i < 200000 && !printedYet(); ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  ASSERT_TRUE(tmux.Signal(SIGKILL));
  ASSERT_TRUE(tmux.WaitForExit().has_value());

  std::ifstream in(printed, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  ASSERT_FALSE(text.empty());
  // A page's form feed is written on its own: the kill may land just after one.
  EXPECT_TRUE(text.back() == '\n' || text.back() == '\f') << "whole lines only";
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  // The oldest-first print-out goes in filing order here (one year): the
  // blocks are those of records 2, 3, 4, ..., each of five whole lines.
  const std::size_t blocks = lines.size() / 5;
  ASSERT_GT(blocks, 0u);
  EXPECT_LT(blocks, static_cast<std::size_t>(kSlides)) << "the kill came after the end";
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::string& heading = lines[b * 5];
    EXPECT_NE(heading.find("VRNXMAIN.DAT record # " + std::to_string(b + 2)), std::string::npos)
        << "block " << b << ": " << heading;
    const std::string& title = lines[b * 5 + 3];
    EXPECT_EQ(title.substr(0, title.find_last_not_of(' ') + 1), "Title: STUDY " + std::to_string(b))
        << "block " << b;
    EXPECT_EQ(lines[b * 5 + 4], std::string(78, '-')) << "block " << b;
  }
  // A block cut short by the kill holds whole lines of its start.
  if (lines.size() % 5 != 0) {
    EXPECT_NE(lines[blocks * 5].find("record # " + std::to_string(blocks + 2)), std::string::npos);
  }
}

}  // namespace
}  // namespace varnolix
