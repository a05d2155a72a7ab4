/*
 * Runs the program from its main menu: each pass draws the menu, takes a choice and calls the
 * matching flow, which comes back here when it returns. The choice numbers, the quit item and the
 * order of the menu texts depend on each other, so a new or moved item means changing all three
 * together.
 */
#include "shell/main_loop.h"

#include "histories/history_entry.h"
#include "photofacts/photo_display.h"
#include "photofacts/photo_entry.h"
#include "recall/recall.h"
#include "screen/menu_screen.h"
#include "session/session.h"
#include "slides/slide_entry.h"
#include "utilities/utility_menu.h"

namespace varnolix {

// The functions are matched to the members by position, so their order must follow the declaration
// of SlideCompanions.
SlideCompanions ProgramSlideCompanions() {
  return SlideCompanions{ShowPhotoFacts, PrintPhotoFacts, EnterPhotoFacts, EnterHistories};
}

namespace {

constexpr int kQuitItem = 9;

}  // namespace

void RunMainLoop(Session& session, const std::function<std::string()>& note) {
  for (int choice = 0; choice != kQuitItem;) {
    // An empty note is tested first because calling an empty std::function throws.
    choice = MenuScreen(session.ui, MainMenu(), std::nullopt, note ? note() : "");
    switch (choice) {
      case 1: EnterNewSlides(session, ProgramSlideCompanions()); break;
      case 2: EnterHistories(session, false, {}); break;
      case 3: EnterPhotoFacts(session, false, {}); break;
      case 4: Recall(session, RecallMode{RecallHalf::kSlides, false, false}); break;
      case 5: Recall(session, RecallMode{RecallHalf::kHistories, false, false}); break;
      case 6: Recall(session, RecallMode{RecallHalf::kSlides, true, false}); break;
      case 7: Recall(session, RecallMode{RecallHalf::kHistories, true, false}); break;
      case 8: RunUtilities(session, RecallHistoryForDeletion); break;
      // Quit lands here too; the loop condition then ends the loop.
      default: break;
    }
  }
}

const MenuTable& MainMenu() {
  // The title comes first, so the second text is choice 1 and the last is choice 9. Built once, on
  // the first call, so the returned reference stays valid.
  static const MenuTable table{"MAIN MENU",
                               "ENTER NEW SLIDES",
                               "ENTER SUBMISSIONS/SHOWS/SALES/GIFTS/AWARDS",
                               "ENTER/EDIT PHOTO INFORMATION",
                               "RECALL SLIDES (OPTIONAL PRINT-OUT)",
                               "RECALL HISTORIES (OPTIONAL PRINT-OUT)",
                               "PRINT-OUT SLIDES MENU",
                               "PRINT-OUT HISTORIES MENU",
                               "UTILITY PROGRAMS",
                               "QUIT THIS PROGRAM"};
  return table;
}

}  // namespace varnolix
