#pragma once

#include <string>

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

}  // namespace varnolix
