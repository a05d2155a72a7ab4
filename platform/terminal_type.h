#pragma once

namespace varnolix {

// Looks the terminal type up in terminfo without drawing anything: true when
// it is known and can move the cursor to any row and column, which the
// full-screen display needs.
bool TerminalTypeCanAddressCursor(const char* term);

}  // namespace varnolix
