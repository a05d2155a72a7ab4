#pragma once

namespace varnolix {

class Session;

// Shows the main menu again and again, calling one flow for each choice,
// until the user quits.
void RunMainLoop(Session& session);

// Clears the run-wide mode flags that every main-menu display starts from.
void ClearMainMenuFlags(Session& session);

}  // namespace varnolix
