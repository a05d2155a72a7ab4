/*
 * Shows the screen before each key poll or pause, and thins out redraws during long jobs by
 * holding back changes that come too soon.
 */
#include "platform/console.h"

namespace varnolix {

void Console::Refresh() {
  display_.Present(screen_);
}

std::string Console::Inkey() {
  Refresh();
  return keyboard_.Poll();
}

std::string Console::WaitKey() {
  for (;;) {
    std::string key = Inkey();
    if (!key.empty()) return key;
  }
}

void Console::Bell() {
  display_.Bell();
}

void PacedRefresh::Changed() {
  const std::int64_t now = clock_.MonotonicMilliseconds();
  // After a draw at 1000, a change at 1049 is held back and one at 1050 draws.
  if (shownOnce_ && now - lastShown_ < kIntervalMilliseconds) {
    pending_ = true;
    return;
  }
  console_.Refresh();
  shownOnce_ = true;
  pending_ = false;
  lastShown_ = now;
}

void PacedRefresh::Finish() {
  if (!pending_) return;
  console_.Refresh();
  pending_ = false;
  lastShown_ = clock_.MonotonicMilliseconds();
}

void Console::Pause(int seconds) {
  Refresh();
  keyboard_.Pause(seconds);
}

}  // namespace varnolix
