#pragma once

#include <memory>

#include "platform/display.h"
#include "platform/keyboard.h"

namespace varnolix {

// The real terminal: one curses session behind a Display and a Keyboard.
//
// The 80 x 25 screen is drawn at the top-left corner of the terminal; a
// smaller terminal gets a message asking for a larger one until it is
// enlarged. Code page 437 characters appear as their Unicode equivalents
// (line characters as ACS lines where the locale cannot show them).
//
// Keys are read as the terminal sends them and decoded by KeyDecoder: what
// arrives together starting with ESC is one key, and a sequence the program
// has no key for (Alt with a letter, Ctrl with an arrow) rings the bell and is
// not handed on. While the too-small message is shown, keys are dropped: the
// user cannot see what they would act on.
//
// When the terminal hangs up (its window closed) or its input ends, the
// program ends as SIGHUP ends it, also when SIGHUP is ignored: no key can
// come any more.
//
// The terminal is put back as it was by Shutdown() or the destructor, and
// also when the program is ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT, by a
// crash signal, by std::terminate or by std::exit; the signal then goes on
// to whatever handled it before (normally the default action), so the
// program still ends the way the signal means. Only one Terminal may be
// active at a time.
class Terminal {
 public:
  // Throws FatalError when standard input and output are not a terminal or
  // the terminal type is unknown; nothing has been changed then.
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Display& display();
  Keyboard& keyboard();

  // Restores the terminal; call it before printing a message for the user.
  // Afterwards the display shows nothing and the keyboard has no keys.
  // Calling it again does nothing.
  void Shutdown();

 private:
  class Session;
  std::unique_ptr<Session> session_;
};

}  // namespace varnolix
