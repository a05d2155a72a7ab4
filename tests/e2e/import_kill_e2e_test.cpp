// The real varnolix-tool killed at each rename of `import --apply` after
// the snapshot it takes first (its own first rename names the snapshot): the
// next start of the program, or the next command of the tool, completes the
// import, so that the directory holds the whole new set of files, with no
// scratch copy left, and the check finds them sound.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "repair/data_set_builder.h"
#include "support/e2e_helpers.h"
#include "support/rename_killer.h"
#include "support/temp_dir.h"
#include "support/tmux_driver.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::ReadBytes;
using testing::TempDir;
using testing::TmuxSession;
namespace fs = std::filesystem;

// The files of dir; the index without the date and time of its last open
// and of its creation, which the tool takes from the real clock.
std::map<std::string, std::vector<std::uint8_t>> Snapshot(const fs::path& dir) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    std::vector<std::uint8_t> bytes =
        entry.is_directory() ? std::vector<std::uint8_t>{'/'} : ReadBytes(entry.path());
    if (name == "VRNXMAIN.IDX" && bytes.size() >= 256) {
      std::fill(bytes.begin(), bytes.begin() + 18, 0);
      std::fill(bytes.begin() + 114, bytes.begin() + 124, 0);
    }
    files[name] = std::move(bytes);
  }
  return files;
}

TEST(ImportKilledEndToEnd, AtEachRenameTheNextStartOrCommandCompletesTheImport) {
  TempDir base, csv, reference;
  {
    DataSetBuilder b(base.path());
    for (int i = 1; i <= 5; ++i) {
      DataSetBuilder::Slide typed;
      typed.title = "STUDY " + std::to_string(i);
      b.AddHistory(b.AddSlide(typed), 2);
    }
  }
  std::ofstream(csv / "slides.csv") << "date,subject,media,key_words,title\n"
                                       "05/91,3,18,BARN,FIRST NEW\n"
                                       "06/92,1,2,TREE,SECOND NEW\n";
  std::ofstream(csv / "histories.csv")
      << "slide,kind,place,street,city,state,zip,event_date,follow_up_date,amount,occasion\n"
         "6,show,gallery,1 main,town,il,62701,4/15/1991,,25,spring\n";
  std::ofstream(csv / "photo_facts.csv") << "slide,camera,lens\n6,nikon f3,50mm\n";
  // A folder of snapshots for each run, outside the directory compared.
  auto importInto = [&](const fs::path& dir, const fs::path& backups) {
    return std::vector<std::string>{VARNOLIX_TOOL_BINARY,
                                    "import",
                                    (csv / "slides.csv").string(),
                                    "--histories",
                                    (csv / "histories.csv").string(),
                                    "--photo-facts",
                                    (csv / "photo_facts.csv").string(),
                                    "--apply",
                                    "--dir",
                                    dir.string(),
                                    "--backups",
                                    backups.string()};
  };
  fs::copy(base.path(), reference.path(), fs::copy_options::recursive);
  TempDir referenceBackups;
  const testing::KilledRun whole =
      testing::RunKilledAtRename(importInto(reference.path(), referenceBackups.path()), 0);
  ASSERT_TRUE(whole.traced);
  ASSERT_EQ(whole.status, 0);
  // The snapshot's, then one rename for each of the four files.
  ASSERT_EQ(whole.renames, 5);
  const auto after = Snapshot(reference.path());
  ASSERT_EQ(after.size(), 4u);
  ASSERT_NE(after, Snapshot(base.path()));

  for (int killAt = 2; killAt <= 5; ++killAt) {
    SCOPED_TRACE("killed at rename " + std::to_string(killAt));
    TempDir work, backups;
    fs::copy(base.path(), work.path(), fs::copy_options::recursive);
    const testing::KilledRun run =
        testing::RunKilledAtRename(importInto(work.path(), backups.path()), killAt);
    ASSERT_TRUE(run.killed);
    ASSERT_TRUE(fs::exists(work / "VRNXMAIN.JNL"));
    if (killAt == 2) {
      // The program's own start finishes it before its main menu.
      TmuxSession::Options options;
      options.workingDirectory = work.path();
      TmuxSession program({VARNOLIX_BINARY, "--backups", backups.path().string()}, options);
      ASSERT_TRUE(program.WaitForText("Q) QUIT THIS PROGRAM")) << program.ScreenText();
      program.SendKeys("Q");
      ASSERT_TRUE(program.WaitForExit().has_value());
    }
    const testing::CommandOutput check =
        testing::RunToolBinary("check --dir '" + work.path().string() + "'");
    EXPECT_EQ(check.status, 0) << check.text;
    auto now = Snapshot(work.path());
    now.erase("VRNXREPR.TXT");
    EXPECT_EQ(now, after);
  }
}

}  // namespace
}  // namespace varnolix
