#pragma once

#include <string>
#include <vector>

namespace varnolix {

class Session;

// The history in the history buffer as text lines, the way the print-out
// prints them and the screen shows them: slide and kind, title, key words,
// subject and media, place, street, city, dates and amount, occasion. A kind
// outside 1..5 gets ERROR labels, and its amount a line of its own. The
// slide's title and key words come from the slide buffer. Control bytes of a
// damaged record are shown as blanks.
std::vector<std::string> HistoryLines(const Session& session);

// The word the display's closing line ends with, by history recall menu item.
std::string RecallWord(int historyRecallChoice);

// How a history display ended: go on to the next history, Esc (the search
// ends), or, in the deletion dialogue, the history shown chosen with D.
enum class HistoryShown { kGoOn, kEsc, kChosenForDeletion };

struct HistoryView {
  bool printOut = false;  // the print-out menu: print only, read no key
  bool deletion = false;  // the deletion dialogue: D chooses, no print or edit
  int recallItem = 0;     // the history recall menu item, for RecallWord
};

// Shows the history in the history and slide buffers and waits for a key: P
// prints it, E edits it (EditHistory), D in the deletion dialogue chooses it,
// Esc ends the recall; any other key goes on. In the print-out menu it only
// prints, without showing anything or reading a key.
HistoryShown ShowHistory(Session& session, const HistoryView& view);

// Prints the history as a ten-line block. In the print-out menu (printOut)
// it also notes the slide on the screen and keeps the page: a form feed first
// when more than 55 lines stand on the page (the session's PrintPage), then ten
// lines counted. A printer that fails is reported on the screen and nothing
// else stops.
void PrintHistory(Session& session, bool printOut);

}  // namespace varnolix
