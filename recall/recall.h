#pragma once

#include <cstdint>
#include <optional>

#include "histories/history_display.h"
#include "screen/menu_screen.h"

namespace varnolix {

class Session;

// The recall engine behind main-menu items 4 to 7: with RecallSlidesMode the
// slide recall menu, otherwise (RecallHistoriesMode) the history recall
// menu; PrintSlidesMode and PrintHistoriesMode turn either into its
// print-out menu. Returns when the user leaves the menu, with the mode flag
// of its half cleared.
//
// History deletion calls it with RecallHistoriesMode and DeleteMode: it then
// returns at once with EditExitCode 17, the chosen history in the history
// buffer and its slide in the slide buffer, when the user pressed D on a
// shown history; with any other EditExitCode when the user gave up (Esc at
// a prompt, a display or the menu).
void Recall(Session& session);

// Hands slide record r (with its photo facts) to the slide display, which
// prints it in the print-out mode. r = 0 sets EditExitCode 1: the search
// ends as if the user had pressed Esc.
void PresentSlide(Session& session, std::int16_t r);

// Hands history record r and its slide to the history display; a deleted
// history is passed over. r = 0 sets EditExitCode 1.
void PresentHistory(Session& session, std::int16_t r);

// The two halves of the recall: slides (main-menu items 4 and 6) and
// histories (5 and 7).
enum class RecallHalf { kSlides, kHistories };

// The title the recall menu of a half shows: in the print-out mode its own,
// otherwise none (the table's).
std::optional<MenuTitle> RecallMenuTitle(RecallHalf half, bool printOut);

// The items of the two recall menus, numbered as the recall acts on them.
const MenuTable& SlideRecallMenu();
const MenuTable& HistoryRecallMenu();

}  // namespace varnolix
