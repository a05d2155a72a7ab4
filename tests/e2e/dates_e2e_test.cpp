// A slide date with a month above 12, typed in the real program: the bell,
// the cursor stays on the date, and a real month then goes on to the height.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/tmux_driver.h"

namespace varnolix {
namespace {

using testing::TmuxSession;
using Key = TmuxSession::Key;

TEST(DatesEndToEnd, AMonthAbove12IsRefusedAndARealOneAccepted) {
  TmuxSession tmux({VARNOLIX_BINARY});
  ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();
  tmux.SendKeys("a");
  ASSERT_TRUE(tmux.WaitForText("Select Option ==>")) << tmux.ScreenText();
  const std::string onDate = tmux.Format("#{cursor_y},#{cursor_x}");

  const int bellsBefore = tmux.Bells();
  tmux.SendKeys("1319");  // fills the field, which ends the edit
  ASSERT_TRUE(tmux.WaitForText("13/19")) << tmux.ScreenText();
  // Typed again, the date lands in the date field only if the cursor stayed
  // there; accepted, it turns bright green and the cursor goes on.
  tmux.SendKeys("1219");
  ASSERT_TRUE(tmux.WaitForText("12/19")) << tmux.ScreenText();
  auto green = [&] {
    return tmux.CaptureWithEscapes()[3].find("\033[92m12/19") != std::string::npos;
  };
  for (int i = 0; i < 100 && !green(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(green()) << tmux.CaptureWithEscapes()[3];
  EXPECT_TRUE(tmux.WaitForBells(bellsBefore + 1)) << "no bell for month 13";
  EXPECT_NE(tmux.Format("#{cursor_y},#{cursor_x}"), onDate) << "on to the height";

  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("Q) QUIT THIS PROGRAM")) << tmux.ScreenText();
  tmux.SendKeys("q");
  const std::optional<int> status = tmux.WaitForExit();
  ASSERT_TRUE(status.has_value()) << tmux.ScreenText();
  EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace varnolix
