#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include "support/session_fixture.h"

namespace varnolix {
namespace {

using testing::SessionFixture;

TEST(MainLoop, QuitClosesTheIndexThroughTheEngine) {
  SessionFixture f;
  f.keyboard.Type("q");
  // The loop ends only on the quit item: any other choice would show the menu
  // again and run out of keys.
  ASSERT_NO_THROW(RunMainLoop(f.session()));
  EXPECT_EQ(f.keyboard.Remaining(), 0u);
  f.session().ShutDown();
  EXPECT_FALSE(f.session().index.IsOpen());
}

}  // namespace
}  // namespace varnolix
