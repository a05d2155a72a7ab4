/*
 * Checks that a row filled to column 80 takes one line end, not two.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

namespace varnolix {
namespace {

TEST(Screen, FullRowFollowedByLineEndMovesDownOnce) {
  Screen screen;
  screen.Locate(3, 1);
  screen.PrintLine(std::string(80, 'x'));
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(screen.CursorCol(), 1);
}

}  // namespace
}  // namespace varnolix
