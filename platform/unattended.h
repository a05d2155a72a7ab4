#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/printer.h"

namespace varnolix {

// Stand-ins for the terminal and the printer while the program's filing code
// runs with nobody at the keyboard (the tool's import): nothing is shown, no
// bell sounds, nothing is printed. A flow that files unattended never waits
// for a key; one that does has met something only a user could answer (a
// broken index), so asking for a key throws KeyWantedUnattended.
struct KeyWantedUnattended : std::runtime_error {
  KeyWantedUnattended() : std::runtime_error("a key was wanted with nobody at the keyboard") {}
};

class SilentDisplay : public Display {
 public:
  void Present(const Screen&) override {}
  void Bell() override {}
};

class UnattendedKeyboard : public Keyboard {
 public:
  std::string Poll() override { throw KeyWantedUnattended(); }
  void Pause(int) override {}
};

class DiscardingPrinter : public Printer {
 public:
  bool PrintLine(std::string_view) override { return true; }
  bool FormFeed() override { return true; }
};

}  // namespace varnolix
