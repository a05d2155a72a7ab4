#pragma once

// recall/: the recall of slides and histories by their keys and the print-outs
// of what was found. It uses the flows (slides, histories, photofacts) and
// all below them.

#include <cstdint>
#include <optional>

#include "histories/history_display.h"
#include "screen/menu_screen.h"
#include "slides/slide_display.h"

namespace varnolix {

class Session;

// The two halves of the recall: slides (main-menu items 4 and 6) and
// histories (5 and 7).
enum class RecallHalf { kSlides, kHistories };

// The title the recall menu of a half shows: in the print-out mode its own,
// otherwise none (the table's).
std::optional<MenuTitle> RecallMenuTitle(RecallHalf half, bool printOut);

// How the recall runs: which half, on the screen or as the print-out menu,
// and whether in the history deletion dialogue (histories only).
struct RecallMode {
  RecallHalf half = RecallHalf::kSlides;
  bool printOut = false;
  bool deletion = false;
};

// How the recall ended: the user left it, or (in the deletion dialogue) chose
// a history, which is then in the history buffer with its slide in the slide
// buffer.
enum class RecallEnd { kLeft, kHistoryChosen };

// The recall engine behind main-menu items 4 to 7: the slide or the history
// recall menu, or its print-out menu. Returns when the user leaves the menu.
//
// In the deletion dialogue it returns at once with kHistoryChosen when the
// user pressed D on a shown history, and with kLeft when the user gave up
// (Esc at a prompt, a display or the menu).
RecallEnd Recall(Session& session, const RecallMode& mode);

// The history recall as the history deletion runs it to find its history:
// true when the user chose one (kHistoryChosen).
bool RecallHistoryForDeletion(Session& session);

// Hands slide record r (with its photo facts) to the slide display, which
// prints it in the print-out mode. r = 0 ends the search as if the user had
// pressed Esc.
SlideShown PresentSlide(Session& session, std::int16_t r, const SlideView& view);

// Hands history record r and its slide to the history display; a deleted
// history is passed over (kGoOn). r = 0 ends the search as Esc does.
HistoryShown PresentHistory(Session& session, std::int16_t r, const HistoryView& view);

// The slide display's closing line for a slide recall item: items 8 and 9
// show a single slide, the others may show many.
SlideClosing SlideClosingFor(int item);

// The items of the two recall menus, numbered as the recall acts on them.
const MenuTable& SlideRecallMenu();
const MenuTable& HistoryRecallMenu();

}  // namespace varnolix
