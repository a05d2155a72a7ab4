#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include "support/session_fixture.h"

namespace varnolix {
namespace {

using testing::SessionFixture;

TEST(MainLoop, TheQuitItemEndsTheLoopAfterOneMenuAndLeavesTheFilesOpen) {
  SessionFixture f;
  f.keyboard.Type("q");
  // The loop ends only on the quit item: any other choice would show the menu
  // again and run out of keys.
  ASSERT_NO_THROW(RunMainLoop(f.session()));
  EXPECT_EQ(f.keyboard.Remaining(), 0u);
  EXPECT_NE(testing::ScreenText(f.screen).find("Q) QUIT THIS PROGRAM"), std::string::npos)
      << testing::ScreenText(f.screen);
  // Closing is the caller's: the loop itself leaves the index open.
  EXPECT_TRUE(f.session().index.IsOpen());
}

}  // namespace
}  // namespace varnolix
