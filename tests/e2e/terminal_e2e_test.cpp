// The program against what a terminal and its surroundings can do to it: a
// terminal closed while SIGHUP is ignored, keys pressed with Alt and stray
// escape sequences, keys typed while the terminal is too small; links and
// hard links in the data directory, paths longer than the system takes at
// once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dir_lock.h"
#include "records/file_names.h"
#include "repair/data_set_builder.h"
#include "support/e2e_helpers.h"
#include "support/temp_dir.h"
#include "support/tmux_driver.h"

namespace varnolix {
namespace {

namespace fs = std::filesystem;
using testing::FileText;
using testing::TmuxSession;
using testing::TypeField;

// The program started in dir, in a terminal of its own.
TmuxSession StartIn(const fs::path& dir) {
  TmuxSession::Options options;
  options.workingDirectory = dir;
  return TmuxSession({VARNOLIX_BINARY}, options);
}

// Polls for the process to end; true when it did within the bound (a
// generous one: the program should end within a second).
bool EndsWithin(int pid, std::chrono::seconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (testing::ProcessRunning(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// With SIGHUP ignored, a closed terminal used to leave the program polling
// it for ever, busy, holding the lock. Now it ends as on SIGHUP, wherever it
// waits for a key.
TEST(TerminalEndToEnd, AHungUpTerminalEndsTheProgramThatIgnoresSighup) {
  for (const bool inAForm : {false, true}) {
    testing::TempDir dir;
    TmuxSession::Options options;
    options.workingDirectory = dir.path();
    TmuxSession tmux({"bash", "-c", "trap '' HUP; exec \"$0\"", VARNOLIX_BINARY}, options);
    ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();
    if (inAForm) {
      tmux.SendKeys("a");
      ASSERT_TRUE(tmux.WaitForText("Select Option ==>")) << tmux.ScreenText();
      tmux.SendKeys("3 91");
    }
    const int pid = tmux.ProgramPid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(testing::ProcessRunning(pid));
    tmux.HangUp();
    EXPECT_TRUE(EndsWithin(pid, std::chrono::seconds(5)))
        << (inAForm ? "in a form" : "at the menu");
    DirLock lock;
    EXPECT_TRUE(lock.TryLock(dir.path(), kDataFileNames)) << "the lock is free again";
    EXPECT_EQ(fs::file_size(dir / kSlideFileName), 136u) << "nothing filed";
  }
}

// Alt+letter arrives as ESC and the letter at once: it used to abandon the
// form (the Esc) and then act on the letter at the menu (Q quit, F opened the
// print-out menu). A sequence the program does not know rings the bell and
// does nothing else.
TEST(TerminalEndToEnd, AltKeysAndUnknownSequencesRingTheBellAndDoNothingElse) {
  testing::TempDir dir;
  TmuxSession tmux = StartIn(dir.path());
  ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();

  tmux.SendKeys("a");
  ASSERT_TRUE(tmux.WaitForText("Select Option ==>")) << tmux.ScreenText();
  tmux.SendKeys("03");
  int bells = tmux.Bells();
  for (const char* key : {"M-q", "M-f", "M-Q", "M-Escape", "C-Up"}) {
    tmux.SendKeyName(key);
    EXPECT_TRUE(tmux.WaitForBells(bells + 1)) << key;
    bells = tmux.Bells();
  }
  tmux.SendKeys("\x1b[999;999H");
  EXPECT_TRUE(tmux.WaitForBells(bells + 1)) << "no bell for a cursor report";
  EXPECT_FALSE(tmux.Exited()) << tmux.ScreenText();
  // Still in the form, in the month-year field, with what was typed: the
  // rest of the date goes on from there and the slide gets its number.
  testing::TypeSlideFields(tmux, {"91", "8", "", "3", "barn", "winter", "1"});
  ASSERT_TRUE(tmux.WaitForText("91-00001-CA")) << tmux.ScreenText();
  EXPECT_EQ(tmux.ScreenText().find("SLIDE PRINT-OUT MENU"), std::string::npos) << tmux.ScreenText();

  // A lone Esc still leaves the form at once.
  tmux.SendKey(TmuxSession::Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("MAIN MENU")) << tmux.ScreenText();
  // At the menu neither opens what its letter would.
  bells = tmux.Bells();
  tmux.SendKeyName("M-h");
  EXPECT_TRUE(tmux.WaitForBells(bells + 1));
  bells = tmux.Bells();
  tmux.SendKeys("\x1b[999;999H");
  EXPECT_TRUE(tmux.WaitForBells(bells + 1));
  EXPECT_TRUE(tmux.WaitForText("MAIN MENU")) << tmux.ScreenText();
  EXPECT_EQ(tmux.ScreenText().find("UTILITY MENU"), std::string::npos) << tmux.ScreenText();
  tmux.SendKeys("q");
  const std::optional<int> status = tmux.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(fs::file_size(dir / kSlideFileName), 136u) << "nothing filed";
}

// The user cannot see the form while the terminal is too small: what is
// typed then must not file a slide once the terminal fits again.
TEST(TerminalEndToEnd, KeysTypedWhileTheTerminalIsTooSmallAreDropped) {
  testing::TempDir dir;
  TmuxSession tmux = StartIn(dir.path());
  ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();
  ASSERT_NO_FATAL_FAILURE(testing::FillFirstSlideForm(tmux));
  tmux.Resize(79, 24);
  ASSERT_TRUE(tmux.WaitForText("Please enlarge it")) << tmux.ScreenText();
  tmux.SendKeys("f");
  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitForText("91-00001-CA")) << tmux.ScreenText();
  tmux.Resize(60, 20);
  ASSERT_TRUE(tmux.WaitForText("Please enlarge it")) << tmux.ScreenText();
  tmux.SendKeys("f");
  tmux.SendKey(TmuxSession::Key::kEscape);
  tmux.SendKeys("q");
  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitForText("91-00001-CA")) << tmux.ScreenText();
  EXPECT_FALSE(tmux.Exited());
  EXPECT_EQ(fs::file_size(dir / kSlideFileName), 136u) << "the slide was filed unseen";

  // The same key with the form in sight files it.
  tmux.SendKeys("f");
  for (int i = 0; i < 500 && fs::file_size(dir / kSlideFileName) == 136u; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(fs::file_size(dir / kSlideFileName), 2u * 136u);
}

// A print-out used to be appended to whatever VRNXPRN.TXT linked to (as
// root: any file of the system).
TEST(TerminalEndToEnd, APrintOutThroughASymbolicLinkIsRefusedAndItsTargetKept) {
  testing::TempDir dir;
  {
    testing::DataSetBuilder b(dir.path());
    testing::DataSetBuilder::Slide typed;
    typed.title = "STUDY";
    b.AddSlide(typed);
  }
  const fs::path target = dir / "elsewhere.txt";
  std::ofstream(target) << "root:x:0:0:root:/root:/bin/bash\n";
  fs::create_symlink(target, dir / kPrinterFileName);
  TmuxSession tmux = StartIn(dir.path());
  ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();
  tmux.SendKeys("d");
  ASSERT_TRUE(tmux.WaitForText("SLIDE RECALL/PRINT MENU")) << tmux.ScreenText();
  tmux.SendKeys("h");
  ASSERT_TRUE(tmux.WaitForText("Type in the slide #")) << tmux.ScreenText();
  TypeField(tmux, "1", 11);
  ASSERT_TRUE(tmux.WaitForText("<P> to print")) << tmux.ScreenText();
  tmux.SendKeys("p");
  EXPECT_TRUE(
      tmux.WaitForText("The printer did not take the slide: VRNXPRN.TXT could not be written."))
      << tmux.ScreenText();
  EXPECT_EQ(FileText(target), "root:x:0:0:root:/root:/bin/bash\n");
  EXPECT_TRUE(fs::is_symlink(dir / kPrinterFileName));
}

// Two directories whose files are hard links of each other are one set of
// files: the second program and the tool there are refused.
TEST(TerminalEndToEnd, ADirectoryOfHardLinksToTheFilesInUseIsRefused) {
  testing::TempDir root;
  const fs::path first = root / "first";
  const fs::path second = root / "second";
  fs::create_directory(first);
  fs::create_directory(second);
  { testing::DataSetBuilder b(first); }
  for (const char* name : kDataFileNames) fs::create_hard_link(first / name, second / name);

  TmuxSession program = StartIn(first);
  ASSERT_TRUE(program.WaitForText("==>")) << program.ScreenText();
  const std::string index = FileText(first / kIndexFileName);

  TmuxSession::Options secondOptions;
  secondOptions.workingDirectory = second;
  secondOptions.stderrToFile = true;
  TmuxSession refused({VARNOLIX_BINARY}, secondOptions);
  const std::optional<int> status = refused.WaitForExit();
  ASSERT_TRUE(status.has_value()) << refused.ScreenText();
  EXPECT_EQ(*status, 1);
  EXPECT_NE(refused.Stderr().find("in use by another copy of VARNOLIX"), std::string::npos)
      << refused.Stderr();
  EXPECT_EQ(refused.TtyAfter(), refused.TtyBefore());

  const testing::CommandOutput tool =
      testing::RunToolBinary("--dir '" + second.string() + "' rebuild-index");
  EXPECT_EQ(tool.status, 3) << tool.text;
  EXPECT_NE(tool.text.find("in use by VARNOLIX"), std::string::npos) << tool.text;
  EXPECT_EQ(FileText(first / kIndexFileName), index);

  program.SendKeys("q");
  ASSERT_TRUE(program.WaitForExit().has_value());
  EXPECT_EQ(testing::RunToolBinary("--dir '" + second.string() + "' check").status, 0);
}

// Makes the directories below base one by one (each name short enough, the
// whole too long to be named at once) and returns a descriptor of the last.
int MakeDeepDirectory(const fs::path& base, const std::vector<std::string>& names) {
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
  for (const std::string& name : names) {
    if (fd < 0) return -1;
    ::mkdirat(fd, name.c_str(), 0755);
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  return fd;
}

// A relative path of almost 4,000 characters from a current directory deep
// enough that the two together pass PATH_MAX: the tool always took it, the
// program, which made it absolute, could not open its files.
TEST(TerminalEndToEnd, ALongRelativePathWorksInTheProgramAsInTheTool) {
  testing::TempDir root;
  const fs::path work = root / std::string(250, 'w');
  fs::create_directory(work);
  std::vector<std::string> names(19, std::string(200, 'd'));
  names.push_back(std::string(130, 'e'));
  std::string relative;
  for (const std::string& name : names) relative += (relative.empty() ? "" : "/") + name;
  ASSERT_EQ(relative.size(), 19u * 201u + 130u);
  ASSERT_GT(work.string().size() + 1 + relative.size(), static_cast<std::size_t>(PATH_MAX));
  const int deep = MakeDeepDirectory(work, names);
  ASSERT_GE(deep, 0);

  TmuxSession::Options options;
  options.workingDirectory = work;
  options.stderrToFile = true;
  TmuxSession tmux({VARNOLIX_BINARY, relative}, options);
  ASSERT_TRUE(tmux.WaitForText("MAIN MENU")) << tmux.ScreenText() << tmux.Stderr();
  tmux.SendKeys("q");
  const std::optional<int> status = tmux.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << tmux.Stderr();
  for (const char* name : kDataFileNames) {
    struct stat st {};
    EXPECT_EQ(::fstatat(deep, name, &st, 0), 0) << name;
  }
  ::close(deep);
  const testing::CommandOutput tool =
      testing::RunShell("cd '" + work.string() + "' && '" + VARNOLIX_TOOL_BINARY + "' --dir '" +
                        relative + "' check");
  EXPECT_EQ(tool.status, 0) << tool.text;
  // What the test made there goes with the temporary directory only when
  // the names are short enough to remove: taken apart from the bottom up.
  const int top = ::open(work.c_str(), O_RDONLY | O_DIRECTORY);
  std::vector<int> fds{top};
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    fds.push_back(::openat(fds.back(), names[i].c_str(), O_RDONLY | O_DIRECTORY));
  }
  for (std::size_t i = names.size(); i-- > 0;) {
    const int parent = fds[i];
    if (i + 1 == names.size()) {
      const int last = ::openat(parent, names[i].c_str(), O_RDONLY | O_DIRECTORY);
      for (const char* name : kDataFileNames) ::unlinkat(last, name, 0);
      ::close(last);
    }
    ::unlinkat(parent, names[i].c_str(), AT_REMOVEDIR);
    ::close(parent);
  }
}

}  // namespace
}  // namespace varnolix
