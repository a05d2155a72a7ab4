// The real program on an index damaged while it runs: slide recall meets a
// key whose bytes name another record than the one it carries (which used to
// bring the walk back to the same slide for ever). The program must end with
// the message naming VRNXMAIN.IDX and leave the repair mark, and the next
// start must rebuild the index.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "repair/data_set_builder.h"
#include "support/temp_dir.h"
#include "support/tmux_driver.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::TempDir;
using testing::TmuxSession;
namespace fs = std::filesystem;

std::int16_t Int16(const std::vector<char>& file, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(file[at]) |
                                   static_cast<std::uint8_t>(file[at + 1]) << 8);
}

TEST(DamagedIndexEndToEnd, RecallMeetingADamagedKeyEndsTheProgramInsteadOfLooping) {
  TempDir dir;
  {
    DataSetBuilder b(dir.path());
    // Enough slides of one year for the year index to have leaves below its
    // root: the running program holds the roots in memory, and the damage
    // must be one it reads from the file.
    for (int i = 1; i <= 40; ++i) {
      DataSetBuilder::Slide typed;
      typed.title = "STUDY " + std::to_string(i);
      b.AddSlide(typed);
    }
  }
  TmuxSession::Options options;
  options.workingDirectory = dir.path();
  options.stderrToFile = true;
  {
    TmuxSession program({VARNOLIX_BINARY}, options);
    ASSERT_TRUE(program.WaitForText("Q) QUIT THIS PROGRAM")) << program.ScreenText();

    // The first key of the year index's first leaf now carries record 0 in
    // its bytes; its pointer still names slide 1.
    const fs::path index = dir / "VRNXMAIN.IDX";
    std::vector<char> file;
    {
      std::ifstream in(index, std::ios::binary);
      file.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t root = static_cast<std::size_t>(Int16(file, 30) - 1) * 256;
    const std::size_t leaf = static_cast<std::size_t>(Int16(file, root + file[root] + 2) - 1) * 256;
    ASSERT_LE(Int16(file, leaf + static_cast<std::size_t>(file[leaf]) + 2), 0) << "not a leaf";
    const std::size_t suffix = leaf + static_cast<std::size_t>(file[leaf + 2]) - 5;
    ASSERT_EQ(Int16(file, suffix + 2), 2) << "key 1 carries slide 1's record";
    file[suffix] = 0;
    file[suffix + 1] = 0;
    {
      std::ofstream out(index, std::ios::binary | std::ios::trunc);
      out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }

    program.SendKeys("d");
    ASSERT_TRUE(program.WaitForText("SLIDE RECALL/PRINT MENU")) << program.ScreenText();
    program.SendKeys("a");
    // Wherever the walk meets the key, one key per slide shown and a few
    // more than there are slides bring it there.
    for (int i = 0; i < 45 && !program.Exited(); ++i) {
      program.SendKeys(" ");
      program.WaitForText("SLIDE # 91-000", std::chrono::milliseconds(500));
    }
    ASSERT_EQ(program.WaitForExit(), 1) << program.ScreenText();
    const std::string error = program.Stderr();
    EXPECT_NE(error.find("The index file VRNXMAIN.IDX is damaged"), std::string::npos) << error;
    EXPECT_NE(error.find("does not end with the record number 2 it carries"), std::string::npos)
        << error;
  }
  EXPECT_TRUE(fs::exists(dir / "VRNXMAIN.IDX.REPAIR"));

  // The next start rebuilds the index, and the recall walks all 40 slides.
  TmuxSession program({VARNOLIX_BINARY}, options);
  ASSERT_TRUE(program.WaitForText("Hit any key to go on to the main menu")) << program.ScreenText();
  EXPECT_NE(program.ScreenText().find("THE INDEX FILE VRNXMAIN.IDX WAS REPAIRED"),
            std::string::npos)
      << program.ScreenText();
  program.SendKeys(" ");
  ASSERT_TRUE(program.WaitForText("Q) QUIT THIS PROGRAM")) << program.ScreenText();
  program.SendKeys("d");
  ASSERT_TRUE(program.WaitForText("SLIDE RECALL/PRINT MENU")) << program.ScreenText();
  program.SendKeys("a");
  for (int i = 40; i > 1; --i) {
    ASSERT_TRUE(program.WaitForText("SLIDE # 91-" + std::string(i < 10 ? "0000" : "000") +
                                    std::to_string(i) + "-CR"))
        << program.ScreenText();
    program.SendKeys(" ");
  }
  ASSERT_TRUE(program.WaitForText("SLIDE # 91-00001-CR")) << program.ScreenText();
  program.SendKeys(" ");
  ASSERT_TRUE(program.WaitForText("SLIDE RECALL/PRINT MENU")) << program.ScreenText();
  program.SendKey(TmuxSession::Key::kEscape);
  ASSERT_TRUE(program.WaitForText("Q) QUIT THIS PROGRAM")) << program.ScreenText();
  program.SendKeys("q");
  EXPECT_EQ(program.WaitForExit(), 0);
  EXPECT_FALSE(fs::exists(dir / "VRNXMAIN.IDX.REPAIR"));
}

}  // namespace
}  // namespace varnolix
