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

void ClearMainMenuFlags(Session& session) {
  RunFlags& flags = session.ui.flags;
  flags.SlideEntryMode = false;
  flags.HistoryEntryMode = false;
  flags.PhotoEntryMode = false;
  flags.RecallSlidesMode = false;
  flags.RecallHistoriesMode = false;
  flags.PrintSlidesMode = false;
  flags.PrintHistoriesMode = false;
  flags.UtilityMode = false;
  session.ui.kit.EditExitCode = 0;
}

SlideCompanions ProgramSlideCompanions() {
  return SlideCompanions{ShowPhotoFacts, PrintPhotoFacts, EnterPhotoFacts, EnterHistories};
}

namespace {
constexpr int kQuitItem = 9;
}  // namespace

void RunMainLoop(Session& session) {
  for (int choice = 0; choice != kQuitItem;) {
    ClearMainMenuFlags(session);
    choice = MenuScreen(session.ui, MainMenu());
    RunFlags& flags = session.ui.flags;
    switch (choice) {
      case 1:
        session.ui.SlideNumberText.clear();
        EnterNewSlides(session, ProgramSlideCompanions());
        break;
      case 2:
        session.ui.SlideNumberText.clear();
        EnterHistories(session);
        break;
      case 3:
        session.ui.SlideNumberText.clear();
        EnterPhotoFacts(session);
        break;
      case 4:
        flags.RecallSlidesMode = true;
        Recall(session);
        break;
      case 5:
        flags.RecallHistoriesMode = true;
        Recall(session);
        break;
      case 6:
        flags.PrintSlidesMode = true;
        flags.RecallSlidesMode = true;
        Recall(session);
        break;
      case 7:
        flags.PrintHistoriesMode = true;
        flags.RecallHistoriesMode = true;
        Recall(session);
        break;
      case 8:
        flags.UtilityMode = true;
        RunUtilities(session, Recall);
        break;
      default: break;
    }
  }
}

const MenuTable& MainMenu() {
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
