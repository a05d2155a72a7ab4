// varnolix-tool import through the real binaries: spreadsheet rows filed into
// an empty directory are what the program then finds, recalls and goes on
// numbering from.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/e2e_helpers.h"
#include "support/temp_dir.h"
#include "support/tmux_driver.h"

namespace varnolix {
namespace {

using testing::TempDir;
constexpr auto Step = testing::KeysThenScreen;
using testing::TmuxSession;
using testing::TypeField;
using Key = TmuxSession::Key;
namespace fs = std::filesystem;

using Output = testing::CommandOutput;
constexpr auto Tool = testing::RunToolBinary;

TEST(ImportEndToEnd, ImportedSlidesAreRecalledAndNumberedOnByTheProgram) {
  TempDir csv;
  TempDir data;
  std::ofstream(csv / "slides.csv")
      << "slide_number,date,subject,media,key_words,title,height,width\r\n"
         "91-00007-CR,03/1991,Portrait,18,\"barn, snow\",winter light,8,10\r\n";
  std::ofstream(csv / "histories.csv")
      << "slide,kind,place,street,city,state,zip,event_date,follow_up_date,amount,occasion\r\n"
         "7,show,city gallery,1 main st,springfield,il,62701,04/15/1991,,,spring show\r\n";
  const std::string args = "--dir '" + data.path().string() + "' '" +
                           (csv / "slides.csv").string() + "' --histories '" +
                           (csv / "histories.csv").string() + "'";

  const Output dryRun = Tool("import " + args);
  EXPECT_EQ(dryRun.status, 0) << dryRun.text;
  EXPECT_TRUE(fs::is_empty(data.path())) << dryRun.text;
  const Output applied = Tool("import " + args + " --apply --verbose");
  ASSERT_EQ(applied.status, 0) << applied.text;
  EXPECT_NE(applied.text.find("slides.csv line 2: filed slide 91-00007-CR \"WINTER LIGHT\""),
            std::string::npos)
      << applied.text;

  TmuxSession::Options options;
  options.workingDirectory = data.path();
  TmuxSession tmux({VARNOLIX_BINARY}, options);
  // No repair report comes first: the files are as the program files them.
  ASSERT_TRUE(tmux.WaitForText("A B C D E F G H Q ==>")) << tmux.ScreenText();

  ASSERT_TRUE(Step(tmux, "d", "SLIDE RECALL/PRINT MENU"));
  ASSERT_TRUE(Step(tmux, "h", "Type in the slide #"));
  TypeField(tmux, "7", 11);
  ASSERT_TRUE(tmux.WaitForText("91-00007-CR")) << tmux.ScreenText();
  EXPECT_TRUE(tmux.WaitForText("WINTER LIGHT")) << tmux.ScreenText();
  EXPECT_TRUE(tmux.WaitForText("BARN, SNOW")) << tmux.ScreenText();
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("SLIDE RECALL/PRINT MENU")) << tmux.ScreenText();
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("A B C D E F G H Q ==>")) << tmux.ScreenText();

  // The next slide typed in gets the sequence after the imported one.
  ASSERT_TRUE(Step(tmux, "a", "Select Option ==>"));
  tmux.SendKeys("0592");
  TypeField(tmux, "", 4);
  TypeField(tmux, "", 4);
  TypeField(tmux, "2", 2);
  TypeField(tmux, "tree", 50);
  TypeField(tmux, "oak", 50);
  TypeField(tmux, "1", 2);
  ASSERT_TRUE(tmux.WaitForText("92-00008-BA")) << tmux.ScreenText();
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("A B C D E F G H Q ==>")) << tmux.ScreenText();
  tmux.SendKeys("q");
  ASSERT_EQ(tmux.WaitForExit(), 0);

  const Output check = Tool("check --dir '" + data.path().string() + "'");
  EXPECT_EQ(check.status, 0) << check.text;
  EXPECT_NE(check.text.find("1 live slide and 0 deleted, 1 history"), std::string::npos)
      << check.text;
}

}  // namespace
}  // namespace varnolix
