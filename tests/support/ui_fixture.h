#pragma once

#include <string>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "screen/format.h"
#include "screen/ui.h"
#include "support/headless_display.h"
#include "support/scripted_keyboard.h"

namespace varnolix::testing {

// A headless screen, scripted keys and the form kit, without any files.
struct UiFixture {
  Screen screen;
  HeadlessDisplay display;
  ScriptedKeyboard keyboard;
  Console console{screen, display, keyboard};
  Ui ui{console};

  // Row text with trailing blanks removed.
  std::string Row(int row) const { return TrimRight(screen.RowText(row)); }
  // The characters of a row from a column on, count cells long.
  std::string Text(int row, int col, int count) const {
    return screen.RowText(row).substr(static_cast<std::size_t>(col - 1),
                                      static_cast<std::size_t>(count));
  }
};

}  // namespace varnolix::testing
