#pragma once

// histories/: the history form and checks, entry, display, print-out and
// editing. It uses session and the folders below it, never slides/ or
// photofacts/.

#include <string>

#include "screen/menu_screen.h"

namespace varnolix {

class Session;

// "ENTER SUBMISSIONS/SHOWS/SALES/GIFTS/AWARDS": the history entry menu and form. Reached from the
// main menu, or from new-slide entry (fromSlideEntry) with slideNumber, the
// number of the slide just filed. Answers true when the user left by the
// menu's last item, to the main menu.
bool EnterHistories(Session& session, bool fromSlideEntry, const std::string& slideNumber);

// The history kinds 1 to 5 and the way back to the main menu.
const MenuTable& HistoryEntryMenu();

}  // namespace varnolix
