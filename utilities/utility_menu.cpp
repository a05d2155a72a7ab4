/*
 * Shows the utility menu again after each deletion, finished or abandoned, until the user chooses
 * to leave.
 */
#include "utilities/utility_menu.h"

#include "screen/menu_screen.h"
#include "session/session.h"
#include "utilities/history_deletion.h"
#include "utilities/slide_deletion.h"

namespace varnolix {

namespace {
// These are the places of the entries in UtilityMenu, so reordering that table means changing them
// too.
constexpr int kDeleteSlide = 1;
constexpr int kDeleteHistory = 2;
}  // namespace

void RunUtilities(Session& session, const HistoryRecall& recall) {
  Ui& ui = session.ui;
  for (;;) {
    const int choice = MenuScreen(ui, UtilityMenu());
    if (choice == kDeleteSlide) {
      DeleteSlide(session);
    } else if (choice == kDeleteHistory) {
      DeleteHistory(session, recall);
    } else {
      // Any choice other than the two deletions ends the loop.
      return;
    }
  }
}

const MenuTable& UtilityMenu() {
  static const MenuTable table{"UTILITY MENU", "DELETE a SLIDE", "DELETE a HISTORY",
                               "RETURN TO MAIN MENU"};
  return table;
}

}  // namespace varnolix
