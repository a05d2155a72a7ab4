// Main-menu item 8 through the real program in a terminal: a slide deleted
// with its histories and photo facts, then one history of another slide,
// then both looked for again through the recall; the files checked
// afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/index_agreement.h"
#include "support/session_fixture.h"
#include "support/tmux_driver.h"
#include "utilities/deletion_test_data.h"

namespace varnolix {
namespace {

using testing::TmuxSession;
using Key = TmuxSession::Key;

void Enter(TmuxSession& tmux, const std::string& text) {
  tmux.SendKeys(text);
  tmux.SendKey(Key::kEnter);
}

// Seeds the files through the session, does both deletions and the searches by keystrokes in the
// program, then reopens the files and checks the records themselves. The steps within the program
// depend on each other: each one starts from the menu that the step before it returned to.
TEST(UtilitiesEndToEnd, DeleteASlideAndAHistoryThenRecallThem) {
  testing::SessionFixture f;
  Session& s = f.session();
  const std::int16_t x = testing::PutSlide(s, "91-00001-CR", 3, 18, "WINTER LIGHT", "BARN, SNOW");
  const std::int16_t twelve = testing::PutSlide(s, "89-00012-CA", 3, 1, "HARBOUR", "BOATS");
  // Keeps the record numbers of the histories that must vanish with slide x. The histories of the
  // two slides are filed alternately, so those of x lie in records 2, 4 and 6 with the other
  // slide's between them.
  std::vector<std::int16_t> xHistories;
  xHistories.push_back(testing::PutHistory(s, x, 1, "04/15/91", "CITY GALLERY"));
  testing::PutHistory(s, twelve, 2, "06/01/90", "PLACE 3");
  xHistories.push_back(testing::PutHistory(s, x, 2, "06/01/92", "TOWN HALL"));
  testing::PutHistory(s, twelve, 5, "12/31/90", "PLACE 5");
  xHistories.push_back(testing::PutHistory(s, x, 3, "01/02/93", "MR SMITH"));
  const std::int16_t seven = testing::PutHistory(s, twelve, 1, "04/15/89", "PLACE 7");
  // Same slide, same date and same third argument as the history before it; only the place and the
  // record differ. Deleting record 7 must therefore not take record 8 with it.
  testing::PutHistory(s, twelve, 1, "04/15/89", "PLACE 8");
  // The places are named after the record numbers they are expected to get, and the steps below
  // rely on that. If numbering started elsewhere, PLACE 7 would not be record 7.
  ASSERT_EQ(seven, 7);
  const std::int16_t xPhoto = testing::PutPhotoFacts(s, x);
  s.ShutDown();

  TmuxSession::Options options;
  options.workingDirectory = f.dir.path();
  {
    TmuxSession tmux({VARNOLIX_BINARY}, options);
    ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();
    tmux.SendKeys("h");
    ASSERT_TRUE(tmux.WaitForText("UTILITY MENU")) << tmux.ScreenText();

    // The slide with its three histories and its photo facts.
    tmux.SendKeys("a");
    ASSERT_TRUE(tmux.WaitForText("Type in the slide # and hit <ENTER> or <ESC> for Menu"))
        << tmux.ScreenText();
    EXPECT_EQ(tmux.Capture()[0], "                         EXPLANATION OF DELETE PROCEDURE");
    Enter(tmux, "1");
    ASSERT_TRUE(tmux.WaitForText("To start deletion of this slide, hit <D>; otherwise hit <ESC>"))
        << tmux.ScreenText();
    // Only 1 was typed; the full slide number on the screen shows which slide it was resolved to.
    EXPECT_NE(tmux.Capture()[1].find("91-00001-CR"), std::string::npos) << tmux.ScreenText();
    tmux.SendKeys("d");
    ASSERT_TRUE(tmux.WaitForText("LAST CHANCE!!! HIT <ESC> TO AVOID DELETION OR <Y> TO DELETE"))
        << tmux.ScreenText();
    // Rows count from 0, so this is the 24th line of the screen. It is captured after the
    // last-chance prompt has appeared.
    const std::string counts = tmux.Capture()[23];
    // The blank after the 3 rules out a longer number such as 30.
    EXPECT_TRUE(counts.starts_with("HISTORIES FOR THIS SLIDE = 3 ")) << counts;
    EXPECT_TRUE(counts.ends_with("PHOTOFACTS DO EXIST")) << counts;
    // tmux counts rows and columns from 0 too, so the cursor waits on the row just above the
    // counts.
    EXPECT_EQ(tmux.Format("#{cursor_y},#{cursor_x}"), "22,44") << "at the answer field";
    tmux.SendKeys("y");
    ASSERT_TRUE(tmux.WaitForText("UTILITY MENU")) << tmux.ScreenText();

    // The same number is no longer found.
    tmux.SendKeys("a");
    ASSERT_TRUE(tmux.WaitForText("Type in the slide #")) << tmux.ScreenText();
    // The full number is typed this time, and the message repeats the text as entered; the bare 1
    // is tried later in the recall.
    Enter(tmux, "91-00001-CR");
    ASSERT_TRUE(tmux.WaitForText("No record found for 91-00001-CR")) << tmux.ScreenText();
    tmux.SendKey(Key::kEscape);
    ASSERT_TRUE(tmux.WaitForText("UTILITY MENU")) << tmux.ScreenText();

    // History 7, the third history of slide 12 in filing order.
    tmux.SendKeys("b");
    ASSERT_TRUE(tmux.WaitForText("Hit <D> to recall histories, <ESC> for Utility Menu"))
        << tmux.ScreenText();
    tmux.SendKeys("d");
    ASSERT_TRUE(tmux.WaitForText("HISTORIES of a specific SLIDE NUMBER")) << tmux.ScreenText();
    tmux.SendKeys("a");
    ASSERT_TRUE(tmux.WaitForText("Type in the slide #")) << tmux.ScreenText();
    Enter(tmux, "12");
    // The x key passes over a history without deleting it. Each place is awaited first, so that a
    // key is not sent while the previous history is still showing.
    for (const char* place : {"PLACE 3", "PLACE 5"}) {
      ASSERT_TRUE(tmux.WaitForText(place)) << tmux.ScreenText();
      tmux.SendKeys("x");
    }
    ASSERT_TRUE(tmux.WaitForText("PLACE 7")) << tmux.ScreenText();
    tmux.SendKeys("d");
    ASSERT_TRUE(tmux.WaitForText("Delete permanently removes this history from the database"))
        << tmux.ScreenText();
    EXPECT_TRUE(tmux.WaitForText("PLACE 7")) << "shown in its form";
    tmux.SendKeys("y");
    // A deletion begun from the utility menu returns there, although the history was chosen
    // through the recall menu.
    ASSERT_TRUE(tmux.WaitForText("UTILITY MENU")) << tmux.ScreenText();
    tmux.SendKey(Key::kEscape);
    ASSERT_TRUE(tmux.WaitForText("MAIN MENU")) << tmux.ScreenText();

    // The recall of slide 12 goes from 5 straight to 8.
    tmux.SendKeys("e");
    ASSERT_TRUE(tmux.WaitForText("HISTORIES of a specific SLIDE NUMBER")) << tmux.ScreenText();
    tmux.SendKeys("a");
    ASSERT_TRUE(tmux.WaitForText("Type in the slide #")) << tmux.ScreenText();
    Enter(tmux, "12");
    for (const char* place : {"PLACE 3", "PLACE 5"}) {
      ASSERT_TRUE(tmux.WaitForText(place)) << tmux.ScreenText();
      tmux.SendKeys("x");
    }
    ASSERT_TRUE(tmux.WaitForText("PLACE 8")) << tmux.ScreenText();
    // PLACE 8 is already on the screen, so a short limit is enough for a text that is expected not
    // to come.
    EXPECT_FALSE(tmux.WaitForText("PLACE 7", std::chrono::milliseconds(200)));
    tmux.SendKey(Key::kEscape);
    ASSERT_TRUE(tmux.WaitForText("HISTORIES of a specific SLIDE NUMBER")) << tmux.ScreenText();
    tmux.SendKey(Key::kEscape);
    ASSERT_TRUE(tmux.WaitForText("MAIN MENU")) << tmux.ScreenText();

    // The deleted slide is gone from the slide-number recall.
    tmux.SendKeys("d");
    ASSERT_TRUE(tmux.WaitForText("SINGLE SLIDE, requested by SLIDE NUMBER")) << tmux.ScreenText();
    tmux.SendKeys("h");
    ASSERT_TRUE(tmux.WaitForText("Type in the slide #")) << tmux.ScreenText();
    Enter(tmux, "1");
    ASSERT_TRUE(tmux.WaitForText("No record found for 1")) << tmux.ScreenText();
    tmux.SendKey(Key::kEscape);
    ASSERT_TRUE(tmux.WaitForText("SINGLE SLIDE, requested by SLIDE NUMBER")) << tmux.ScreenText();
    tmux.SendKey(Key::kEscape);
    ASSERT_TRUE(tmux.WaitForText("MAIN MENU")) << tmux.ScreenText();

    tmux.SendKeys("q");
    const std::optional<int> status = tmux.WaitForExit();
    ASSERT_TRUE(status.has_value()) << tmux.ScreenText();
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(tmux.TtyAfter(), tmux.TtyBefore());
  }

  // The program has exited by now, so the test can open the files itself. The session is fetched
  // from the fixture again, since s was shut down before the program started.
  f.Reopen();
  Session& after = f.session();
  // A live record holds its own record number and a deleted one holds 0. Record x can thus still
  // be read after the deletion, while slide twelve must keep its number.
  EXPECT_EQ(after.slides.Read(x).RecordNumber, 0);
  EXPECT_EQ(after.slides.Read(twelve).RecordNumber, twelve);
  for (std::int16_t h : xHistories) EXPECT_EQ(after.histories.Read(h).RecordNumber, 0) << h;
  EXPECT_EQ(after.histories.Read(seven).RecordNumber, 0);
  // The near twin of the deleted history is untouched.
  EXPECT_EQ(after.histories.Read(8).RecordNumber, 8);
  EXPECT_EQ(after.photos.Read(xPhoto).RecordNumber, 0);
  // The deleted slide's record stays reachable through an index entry under the key *D*.
  EXPECT_TRUE(testing::HasEntry(after, 13, "*D*", x));
  // The checks above look at chosen records; this one compares the indexes with the records as a
  // whole, so an entry left behind by either deletion would show up here.
  EXPECT_TRUE(testing::IndexAgreesWithRecords(after));
}

}  // namespace
}  // namespace varnolix
