#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "screen/ui.h"
#include "support/headless_display.h"
#include "support/scripted_keyboard.h"

namespace varnolix::testing {

// A list of keys: an extended key (keys::kUp ...) is pressed as one key; any
// other entry is typed one character at a time.
using KeyScript = std::vector<std::string>;

inline void Feed(ScriptedKeyboard& keyboard, const KeyScript& script) {
  for (const std::string& entry : script) {
    if (!entry.empty() && entry[0] == '\0') {
      keyboard.Press(entry);
    } else {
      keyboard.Type(entry);
    }
  }
}

// Hands out scripted keys and, just before each one, lets a test look at the
// screen as the program left it while waiting for that key.
class ProbeKeyboard : public Keyboard {
 public:
  explicit ProbeKeyboard(ScriptedKeyboard& script) : script_(script) {}
  std::function<void()> beforeKey;
  std::string Poll() override {
    if (!script_.Empty() && beforeKey) beforeKey();
    return script_.Poll();
  }
  void Pause(int seconds) override { script_.Pause(seconds); }

 private:
  ScriptedKeyboard& script_;
};

// A headless form kit whose screen is copied before every key.
struct ProbedUi {
  ProbedUi() {
    probe.beforeKey = [this] { seen.push_back(screen); };
  }
  Screen screen;
  HeadlessDisplay display;
  ScriptedKeyboard script;
  ProbeKeyboard probe{script};
  Console console{screen, display, probe};
  Ui ui{console};
  // The screen as it was when each key was asked for, in order.
  std::vector<Screen> seen;
};

// The characters of a row from a column on, count cells long.
inline std::string CellsText(const Screen& screen, int row, int col, int count) {
  return screen.RowText(row).substr(static_cast<std::size_t>(col - 1),
                                    static_cast<std::size_t>(count));
}

// True when every cell of the run has these colours.
inline bool CellsColoured(const Screen& screen, int row, int col, int count, int fg, int bg) {
  for (int c = col; c < col + count; ++c) {
    const Cell& cell = screen.At(row, c);
    if (cell.fg != fg || cell.bg != bg) return false;
  }
  return true;
}

}  // namespace varnolix::testing
