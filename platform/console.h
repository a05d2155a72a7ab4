#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace varnolix {

// The screen, its display and the keyboard together: every wait for a key
// first brings the display up to date with the screen.
class Console {
 public:
  Console(Screen& screen, Display& display, Keyboard& keyboard)
      : screen_(screen), display_(display), keyboard_(keyboard) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  // One non-blocking poll: "" or a key.
  std::string Inkey();
  // Polls until a key arrives.
  std::string WaitKey();
  void Bell();
  // A pause of the given seconds that a key press ends.
  void Pause(int seconds);
  void Refresh();

 private:
  Screen& screen_;
  Display& display_;
  Keyboard& keyboard_;
};

// Brings the terminal up to date during a long job that waits for no key
// (a scan's progress line, the printer notices of a print-out): at the first
// change, then at most once every kIntervalMilliseconds, and at Finish, so
// that drawing never costs more than the job while the user still sees it
// move and its last state.
class PacedRefresh {
 public:
  static constexpr std::int64_t kIntervalMilliseconds = 50;

  PacedRefresh(Console& console, const Clock& clock) : console_(console), clock_(clock) {}

  // The screen has changed.
  void Changed();
  // The job is over: whatever was held back is shown now.
  void Finish();

 private:
  Console& console_;
  const Clock& clock_;
  bool shownOnce_ = false;
  bool pending_ = false;
  std::int64_t lastShown_ = 0;
};

}  // namespace varnolix
