#include "platform/terminal_type.h"

// term.h defines many short macros (lines, columns, ...); it is kept to this
// file so that they reach no other code.
#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace varnolix {

bool TerminalTypeCanAddressCursor(const char* term) {
  int status = 0;
  // Looked up for standard output, which is where the program draws.
  if (setupterm(term, STDOUT_FILENO, &status) != OK) return false;
  const char* cup = tigetstr("cup");
  const bool addressable = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  TERMINAL* looked = set_curterm(nullptr);
  if (looked != nullptr) del_curterm(looked);
  return addressable;
}

}  // namespace varnolix
