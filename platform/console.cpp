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

void Console::Pause(int seconds) {
  Refresh();
  keyboard_.Pause(seconds);
}

}  // namespace varnolix
