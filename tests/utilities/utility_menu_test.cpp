/*
 * Drives the utility menu with scripted key presses and checks which keys it refuses, how it comes
 * back after a deletion, and how the main menu reaches it. Each test queues its keys before the
 * menu runs, so an empty keyboard afterwards shows that every key was consumed. The outcome is
 * then read from the screen row and the slide file.
 */
#include "utilities/utility_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "deletion_test_data.h"
#include "recall/recall.h"
#include "shell/main_loop.h"
#include "support/scripted_keyboard.h"
#include "support/session_fixture.h"
#include "utility_test_support.h"

namespace varnolix {
namespace {

using namespace testing;

// Code page 437: 186 is the double vertical line.
const std::string kUtilityMenuTitleRow =
    std::string(25, ' ') + "\xBA       UTILITY MENU        \xBA";

TEST(UtilityMenu, EscapeReturnsAndOtherKeysAreRefused) {
  SessionFixture f;
  // Q, C and 9 ring once each, which gives the 3 bells below; Esc adds none.
  f.keyboard.Type("QC9");
  f.keyboard.Press(keys::kEsc);
  RunUtilities(f.session(), RecallHistoryForDeletion);
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_EQ(f.display.Bells(), 3);
  EXPECT_EQ(f.Row(3), kUtilityMenuTitleRow);
}

TEST(UtilityMenu, ShownAgainAfterEveryDeletionAbandonedOrDone) {
  SessionFixture f;
  Session& s = f.session();
  const std::int16_t slide = PutSlide(s, "91-00001-CR", 3, 18, "WINTER LIGHT", "BARN");
  PutHistory(s, slide, 1, "04/15/91", "CITY GALLERY");
  f.keyboard.Type("A");
  f.keyboard.Press(keys::kEsc);  // at the slide number
  f.keyboard.Type("B");
  f.keyboard.Press(keys::kEsc);  // at the explanation
  f.keyboard.Type("bD");
  f.keyboard.Press(keys::kEsc);  // in the history recall menu
  f.keyboard.Type("a1\rDY");     // a whole slide deletion
  f.keyboard.Press(keys::kEsc);
  RunUtilities(s, RecallHistoryForDeletion);
  EXPECT_TRUE(f.keyboard.Empty());
  // A deleted slide reads back with RecordNumber 0.
  EXPECT_EQ(s.slides.Read(slide).RecordNumber, 0);
}

TEST(UtilityMenu, MainMenuItemHLeadsToItAndBack) {
  SessionFixture f;
  f.keyboard.Type("H");
  // The script ends while the utility menu waits for a key, and the exception leaves that menu on
  // the screen for the check.
  EXPECT_THROW(RunMainLoop(f.session()), ScriptExhausted);
  EXPECT_EQ(f.Row(3), kUtilityMenuTitleRow);

  f.Reopen();
  f.keyboard.Type("h");
  f.keyboard.Press(keys::kEsc);
  f.keyboard.Type("Q");
  RunMainLoop(f.session());
  EXPECT_TRUE(f.keyboard.Empty());
  EXPECT_NE(f.Row(3).find("MAIN MENU"), std::string::npos) << f.Row(3);
}

}  // namespace
}  // namespace varnolix
