#pragma once

// shell/: main(), the main loop and menu wiring the flows together, and the
// start-up repair screen. It uses recall, utilities and repair, and all below
// them.

#include <functional>
#include <string>

#include "screen/menu_screen.h"
#include "slides/slide_companions.h"

namespace varnolix {

class Session;

// Shows the main menu again and again, calling one flow for each choice,
// until the user quits. Each time the menu is drawn, note gives what is to
// be shown below it ("" for nothing).
void RunMainLoop(Session& session, const std::function<std::string()>& note = {});

// The photo-facts and history flows wired to the slide flows, as the main menu
// runs them.
SlideCompanions ProgramSlideCompanions();

// The main menu's items, in the order of the choices RunMainLoop acts on.
const MenuTable& MainMenu();

}  // namespace varnolix
