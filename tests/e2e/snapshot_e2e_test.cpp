// The program's snapshot at its start, driven in a terminal: one after a
// change, none when nothing changed, and a folder that takes none is said
// once on the main menu while the program works on.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backup/snapshot.h"
#include "repair/data_set_builder.h"
#include "repair/integrity_check.h"
#include "support/temp_dir.h"
#include "support/tmux_driver.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::TempDir;
using testing::TmuxSession;
namespace fs = std::filesystem;

constexpr const char* kMenuEnd = "A B C D E F G H Q ==>";

// Starts the program on dir (with args after it), waits for the main menu,
// gives it keys and quits; returns the main menu's rows as first drawn.
std::vector<std::string> StartAndQuit(const fs::path& dir, std::vector<std::string> args = {},
                                      const std::string& keys = "") {
  std::vector<std::string> argv = {VARNOLIX_BINARY, "--dir", dir.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  TmuxSession program(argv);
  EXPECT_TRUE(program.WaitForText(kMenuEnd)) << program.ScreenText();
  const std::vector<std::string> rows = program.Capture();
  if (!keys.empty()) program.SendKeys(keys);
  program.SendKeys("Q");
  const std::optional<int> status = program.WaitForExit();
  EXPECT_TRUE(status.has_value() && *status == 0) << program.ScreenText();
  return rows;
}

void BuildSet(const fs::path& dir) {
  DataSetBuilder b(dir);
  b.AddHistory(b.AddSlide({}));
}

TEST(SnapshotEndToEnd, AStartAfterAChangeTakesOneAndAStartWithoutNone) {
  TempDir dir;
  BuildSet(dir.path());
  const fs::path folder = dir / "backups";
  const DataFilesCopy first = ReadDataFiles(dir.path());
  StartAndQuit(dir.path());
  std::vector<SnapshotInfo> list = ListSnapshots(folder);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].counts, (LiveCounts{1, 1, 0}));
  // The files as the start found them (its own open stamp aside).
  EXPECT_EQ(*ReadSnapshotFiles(list[0].path).files[1], *first.files[1]);

  StartAndQuit(dir.path());
  StartAndQuit(dir.path());
  EXPECT_EQ(ListSnapshots(folder).size(), 1u) << "a start that changed nothing took one";

  {
    DataSetBuilder b(dir.path());
    b.AddSlide({.title = "SECOND"});
  }
  StartAndQuit(dir.path());
  list = ListSnapshots(folder);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].counts.slides, 2u);
  EXPECT_TRUE(CheckDataDirectory(dir.path()).Sound());
}

TEST(SnapshotEndToEnd, AFolderThatTakesNoSnapshotIsSaidOnceAndTheProgramWorksOn) {
  TempDir dir;
  BuildSet(dir.path());
  // A file where the folder would be: no one can write there, root neither.
  std::ofstream(dir / "backups") << "not a folder";
  std::vector<std::vector<std::string>> ways = {{}};
  TempDir locked;
  if (::geteuid() != 0) {
    fs::permissions(locked.path(), fs::perms::owner_read | fs::perms::owner_exec);
    ways.push_back({"--backups", locked.path().string()});
  }
  for (const std::vector<std::string>& way : ways) {
    SCOPED_TRACE(way.empty() ? "backups is a file" : "a read-only folder");
    std::vector<std::string> argv = {VARNOLIX_BINARY, "--dir", dir.path().string()};
    argv.insert(argv.end(), way.begin(), way.end());
    TmuxSession run(argv);
    ASSERT_TRUE(run.WaitForText(kMenuEnd)) << run.ScreenText();
    ASSERT_TRUE(run.WaitForText("NO SNAPSHOT OF THE FILES COULD BE WRITTEN IN"))
        << run.ScreenText();
    // The program works on: into the utilities and back, the note said once.
    run.SendKeys("H");
    ASSERT_TRUE(run.WaitForText("RETURN")) << run.ScreenText();
    run.SendKey(TmuxSession::Key::kEscape);
    ASSERT_TRUE(run.WaitForText(kMenuEnd)) << run.ScreenText();
    EXPECT_EQ(run.ScreenText().find("NO SNAPSHOT"), std::string::npos) << run.ScreenText();
    run.SendKeys("Q");
    const std::optional<int> status = run.WaitForExit();
    EXPECT_TRUE(status.has_value() && *status == 0) << run.ScreenText();
  }
  fs::permissions(locked.path(), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_regular_file(dir / "backups"));
}

}  // namespace
}  // namespace varnolix
