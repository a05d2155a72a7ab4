// Damaged data files met by the real program in a terminal: the start-up
// report names what the repair set aside or cleared, the program then works
// on the mended set (a slide whose photo link pointed nowhere is deleted), and
// an empty slide file that others still refer to stops the program before it
// changes anything.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "repair/data_set_builder.h"
#include "support/e2e_helpers.h"
#include "support/temp_dir.h"
#include "support/tmux_driver.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::ReadBytes;
using testing::TempDir;
using testing::TmuxSession;
using testing::WriteBytes;
using Key = TmuxSession::Key;
namespace fs = std::filesystem;

int ToolCheck(const fs::path& dir, std::string& text) {
  const testing::CommandOutput out = testing::RunToolBinary("check --dir '" + dir.string() + "'");
  text += out.text;
  return out.status;
}

// Six slides (records 2 to 7), the second and fourth with a history; slide
// 3 (record 4) photographic with photo facts.
void BuildSet(const fs::path& dir) {
  DataSetBuilder b(dir);
  for (int i = 1; i <= 6; ++i) {
    DataSetBuilder::Slide typed;
    typed.title = "STUDY " + std::to_string(i);
    typed.media = i == 3 ? 18 : 5;
    const std::int32_t n = b.AddSlide(typed);
    if (i == 2 || i == 4) b.AddHistory(n);
  }
  b.AddPhoto(4);
}

void SetPhotoLink(const fs::path& dir, std::int64_t record, std::int32_t link) {
  std::vector<std::uint8_t> all = ReadBytes(dir / "VRNXMAIN.DAT");
  const std::size_t at = static_cast<std::size_t>(record - 1) * 136 + 15;
  for (int i = 0; i < 4; ++i) all[at + i] = static_cast<std::uint8_t>(link >> (8 * i));
  WriteBytes(dir / "VRNXMAIN.DAT", all);
}

struct Case {
  const char* name;
  std::function<void(const fs::path&)> damage;
  const char* reported;  // a line of the start-up report
  // What the user does on the mended set before quitting from the main menu.
  std::function<void(TmuxSession&)> then;
};

TEST(DamageEndToEnd, TheStartUpNamesWhatItMendedAndTheProgramWorksOnTheMendedFiles) {
  const Case cases[] = {
      {"slide file cut inside its last record",
       [](const fs::path& dir) { fs::resize_file(dir / "VRNXMAIN.DAT", 7 * 136 - 37); },
       "VRNXMAIN.DAT record 7: a partial record of 99 of 136 bytes", nullptr},
      {"photo-facts file cut inside its record",
       [](const fs::path& dir) { fs::resize_file(dir / "VRNXCAMR.DAT", 372 + 100); },
       "VRNXCAMR.DAT record 2: a partial record of 100 of 372 bytes", nullptr},
      {"a photo link past the end of VRNXCAMR.DAT, then the slide deleted",
       [](const fs::path& dir) { SetPhotoLink(dir, 5, 9); },
       "VRNXMAIN.DAT record 5: slide 91-00004-CE: its PhotoRecordNumber 9 names no record",
       [](TmuxSession& program) {
         program.SendKeys("h");
         ASSERT_TRUE(program.WaitForText("UTILITY MENU")) << program.ScreenText();
         program.SendKeys("a");
         ASSERT_TRUE(program.WaitForText("Type in the slide #")) << program.ScreenText();
         program.SendKeys("4");
         program.SendKey(Key::kEnter);
         ASSERT_TRUE(program.WaitForText("To start deletion of this slide, hit <D>"))
             << program.ScreenText();
         program.SendKeys("d");
         ASSERT_TRUE(program.WaitForText("NO PHOTOFACTS EXIST")) << program.ScreenText();
         program.SendKeys("y");
         ASSERT_TRUE(program.WaitForText("UTILITY MENU")) << program.ScreenText();
         program.SendKey(Key::kEscape);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    BuildSet(dir.path());
    c.damage(dir.path());
    TmuxSession::Options options;
    options.workingDirectory = dir.path();
    {
      TmuxSession program({VARNOLIX_BINARY}, options);
      ASSERT_TRUE(program.WaitForText("Hit any key to go on to the main menu"))
          << program.ScreenText();
      // The line may be wrapped on the screen; the log keeps it whole.
      EXPECT_NE(program.ScreenText().find("THE INDEX FILE VRNXMAIN.IDX WAS REPAIRED"),
                std::string::npos);
      program.SendKeys(" ");
      ASSERT_TRUE(program.WaitForText("Q) QUIT THIS PROGRAM")) << program.ScreenText();
      if (c.then) c.then(program);
      ASSERT_TRUE(program.WaitForText("Q) QUIT THIS PROGRAM")) << program.ScreenText();
      program.SendKeys("q");
      EXPECT_EQ(program.WaitForExit(), 0) << program.ScreenText();
    }
    const std::vector<std::uint8_t> log = ReadBytes(dir / "VRNXREPR.TXT");
    EXPECT_NE(std::string(log.begin(), log.end()).find(c.reported), std::string::npos)
        << std::string(log.begin(), log.end());
    std::string check;
    EXPECT_EQ(ToolCheck(dir.path(), check), 0) << check;
  }
}

TEST(DamageEndToEnd, AnEmptiedSlideFileStopsTheProgramAndTheToolAndNothingChanges) {
  TempDir dir;
  BuildSet(dir.path());
  fs::resize_file(dir / "VRNXMAIN.DAT", 0);
  const char* files[] = {"VRNXMAIN.IDX", "VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"};
  std::vector<std::vector<std::uint8_t>> before;
  for (const char* f : files) before.push_back(ReadBytes(dir / f));

  TmuxSession::Options options;
  options.workingDirectory = dir.path();
  options.stderrToFile = true;
  {
    TmuxSession program({VARNOLIX_BINARY}, options);
    EXPECT_EQ(program.WaitForExit(), 1) << program.ScreenText();
    EXPECT_NE(program.Stderr().find("varnolix: VRNXMAIN.DAT is empty (length 0), but 2 histories "
                                    "of VRNXLOG.DAT, 1 photo facts record of VRNXCAMR.DAT and"),
              std::string::npos)
        << program.Stderr();
  }
  std::string check;
  EXPECT_EQ(ToolCheck(dir.path(), check), 1);
  EXPECT_NE(check.find("VRNXMAIN.DAT: file: VRNXMAIN.DAT is empty (length 0)"), std::string::npos)
      << check;
  std::size_t i = 0;
  for (const char* f : files) EXPECT_EQ(ReadBytes(dir / f), before[i++]) << f;
  EXPECT_FALSE(fs::exists(dir / "VRNXREPR.TXT"));
}

}  // namespace
}  // namespace varnolix
