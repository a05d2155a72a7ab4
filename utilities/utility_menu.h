#pragma once

// utilities/: the utility menu and the deletion of slides and histories. It
// uses the flows (slides, histories, photofacts) and all below them.

#include "screen/menu_screen.h"
#include "utilities/history_deletion.h"

namespace varnolix {

class Session;

// Main-menu item 8: the utility menu, shown again after every slide or
// history deletion (completed or abandoned) until RETURN TO MAIN MENU is
// chosen with Esc.
void RunUtilities(Session& session, const HistoryRecall& recall);

// The utility menu's items.
const MenuTable& UtilityMenu();

}  // namespace varnolix
