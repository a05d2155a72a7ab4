// A slide with two histories and photo facts deleted in the real program,
// brought back with varnolix-tool undelete, and recalled in the program
// again: the slide with its photo facts and each history show as they did
// before the deletion, and the check calls the files sound.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e_helpers.h"
#include "support/session_fixture.h"
#include "support/tmux_driver.h"
#include "utilities/deletion_test_data.h"

namespace varnolix {
namespace {

using testing::TmuxSession;
using Key = TmuxSession::Key;

// What the recall shows of slide 1: its display (with its photo facts), then
// each of its histories; from the main menu back to it.
std::vector<std::vector<std::string>> RecallSlideOne(TmuxSession& tmux) {
  // The function returns a value, so it checks with EXPECT throughout: gtest's ASSERT macros
  // return without a value and compile only in void functions. A missed text is therefore
  // reported, but the key sequence runs on to the end.
  std::vector<std::vector<std::string>> screens;
  tmux.SendKeys("d");
  EXPECT_TRUE(tmux.WaitForText("SLIDE RECALL/PRINT MENU")) << tmux.ScreenText();
  tmux.SendKeys("h");
  EXPECT_TRUE(tmux.WaitForText("Type in the slide # and hit <ENTER> or <ESC> for Menu"))
      << tmux.ScreenText();
  testing::TypeField(tmux, "1", 11);
  // The photo facts are part of this display, so waiting for one of them keeps the capture from
  // being taken before they are drawn.
  EXPECT_TRUE(tmux.WaitForText("Camera: FACT 0")) << tmux.ScreenText();
  screens.push_back(tmux.Capture());
  tmux.SendKeys(" ");
  EXPECT_TRUE(tmux.WaitForText("SLIDE RECALL/PRINT MENU")) << tmux.ScreenText();
  tmux.SendKey(Key::kEscape);
  EXPECT_TRUE(tmux.WaitForText("MAIN MENU")) << tmux.ScreenText();

  tmux.SendKeys("e");
  EXPECT_TRUE(tmux.WaitForText("HISTORIES of a specific SLIDE NUMBER")) << tmux.ScreenText();
  tmux.SendKeys("a");
  EXPECT_TRUE(tmux.WaitForText("Type in the slide #")) << tmux.ScreenText();
  tmux.SendKeys("1");
  tmux.SendKey(Key::kEnter);
  // These are the places of the slide's own histories in filing order. TOWN HALL was filed between
  // them for the other slide and is not expected here. Each place is awaited before its capture,
  // and the x after the second one leads back to the histories menu.
  for (const char* place : {"CITY GALLERY", "MR SMITH"}) {
    EXPECT_TRUE(tmux.WaitForText(place)) << tmux.ScreenText();
    screens.push_back(tmux.Capture());
    tmux.SendKeys("x");
  }
  EXPECT_TRUE(tmux.WaitForText("HISTORIES of a specific SLIDE NUMBER")) << tmux.ScreenText();
  tmux.SendKey(Key::kEscape);
  EXPECT_TRUE(tmux.WaitForText("MAIN MENU")) << tmux.ScreenText();
  return screens;
}

// Leaves the program from the main menu and expects exit status 0. A fatal failure in here ends
// only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
void Quit(TmuxSession& tmux) {
  tmux.SendKeys("q");
  const std::optional<int> status = tmux.WaitForExit();
  ASSERT_TRUE(status.has_value()) << tmux.ScreenText();
  EXPECT_EQ(*status, 0);
}

// Data is filed through the session, then the program records the screens and deletes the slide,
// the tool brings it back, and a second run of the program must show the same screens. All of them
// work on the one directory of the fixture, so each has to let go of the files before the next
// begins.
TEST(UndeleteEndToEnd, ASlideDeletedInTheProgramComesBackWithItsHistoriesAndPhotoFacts) {
  testing::SessionFixture f;
  Session& s = f.session();
  const std::int16_t x = testing::PutSlide(s, "91-00001-CR", 3, 18, "WINTER LIGHT", "BARN, SNOW");
  const std::int16_t other = testing::PutSlide(s, "89-00002-CA", 3, 1, "HARBOUR", "BOATS");
  testing::PutHistory(s, x, 1, "04/15/91", "CITY GALLERY");
  // Filed between the two histories of x, this one takes record 3, so x owns records 2 and 4 and
  // the undelete has to find histories that are not adjacent.
  testing::PutHistory(s, other, 2, "06/01/90", "TOWN HALL");
  testing::PutHistory(s, x, 3, "01/02/93", "MR SMITH");
  testing::PutPhotoFacts(s, x);
  s.ShutDown();

  TmuxSession::Options options;
  options.workingDirectory = f.dir.path();
  // Declared outside the block so that the screens outlive the first program run and can be
  // compared with those of the second.
  std::vector<std::vector<std::string>> before;
  {
    TmuxSession tmux({VARNOLIX_BINARY}, options);
    ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();
    before = RecallSlideOne(tmux);
    ASSERT_EQ(before.size(), 3u);

    tmux.SendKeys("h");
    ASSERT_TRUE(tmux.WaitForText("UTILITY MENU")) << tmux.ScreenText();
    tmux.SendKeys("a");
    ASSERT_TRUE(tmux.WaitForText("Type in the slide #")) << tmux.ScreenText();
    tmux.SendKeys("1");
    tmux.SendKey(Key::kEnter);
    ASSERT_TRUE(tmux.WaitForText("To start deletion of this slide, hit <D>; otherwise hit <ESC>"))
        << tmux.ScreenText();
    tmux.SendKeys("d");
    // The blank after the 2 makes the count exact: 20 or more would not match.
    ASSERT_TRUE(tmux.WaitForText("HISTORIES FOR THIS SLIDE = 2 ")) << tmux.ScreenText();
    tmux.SendKeys("y");
    ASSERT_TRUE(tmux.WaitForText("UTILITY MENU")) << tmux.ScreenText();
    tmux.SendKey(Key::kEscape);
    ASSERT_TRUE(tmux.WaitForText("MAIN MENU")) << tmux.ScreenText();

    // While the program holds the files, the tool leaves them alone.
    const testing::CommandOutput busy =
        testing::RunToolBinary("--dir '" + f.dir.path().string() + "' undelete 1");
    // The slide is already deleted at this point, so there is something to bring back and the
    // refusal comes from the running program.
    EXPECT_EQ(busy.status, 3) << busy.text;
    ASSERT_NO_FATAL_FAILURE(Quit(tmux));
  }

  const std::string dir = "--dir '" + f.dir.path().string() + "' ";
  const testing::CommandOutput listed = testing::RunToolBinary(dir + "deleted");
  EXPECT_EQ(listed.status, 0) << listed.text;
  // The slide is still listed as deleted with everything it had, which also shows that the refused
  // undelete above changed nothing.
  EXPECT_NE(listed.text.find("91-00001-CR  \"WINTER LIGHT\"  record 2: 2 histories, photo facts"),
            std::string::npos)
      << listed.text;
  const testing::CommandOutput undelete = testing::RunToolBinary(dir + "undelete 91-00001-CR");
  ASSERT_EQ(undelete.status, 0) << undelete.text;
  EXPECT_NE(undelete.text.find("brought back slide 91-00001-CR \"WINTER LIGHT\" (record 2), 2 "
                               "histories (records 2, 4) and its photo facts"),
            std::string::npos)
      << undelete.text;
  const testing::CommandOutput check = testing::RunToolBinary(dir + "check");
  EXPECT_EQ(check.status, 0) << check.text;
  // Both slides are live again, and the 3 histories are the two brought back plus the one of the
  // other slide.
  EXPECT_NE(check.text.find("check: no problems: 2 live slides and 0 deleted, 3 histories"),
            std::string::npos)
      << check.text;

  {
    TmuxSession tmux({VARNOLIX_BINARY}, options);
    ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();
    const std::vector<std::vector<std::string>> after = RecallSlideOne(tmux);
    // Equal sizes are required first because the loop uses the same index for both vectors.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      // Screen 0 is the slide display, 1 is CITY GALLERY and 2 is MR SMITH.
      SCOPED_TRACE("screen " + std::to_string(i));
      EXPECT_EQ(after[i], before[i]);
    }
    ASSERT_NO_FATAL_FAILURE(Quit(tmux));
  }
}

}  // namespace
}  // namespace varnolix
