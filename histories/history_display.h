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

// Shows the history in the history and slide buffers and waits for a key: P
// prints it, E edits it (EditHistory), D during history deletion chooses it
// (EditExitCode 17), Esc ends the recall (EditExitCode 1); any other key goes
// on (EditExitCode 0). In the print-out menu (PrintHistoriesMode) it only
// prints, without showing anything or reading a key.
void ShowHistory(Session& session);

// The EditExitCode with which ShowHistory reports, in the deletion dialogue,
// that the user chose the history shown (key D).
inline constexpr int kHistoryChosenForDeletion = 17;

// Prints the history as a ten-line block. In the print-out menu it also notes
// the slide on the screen and keeps the page: a form feed first when more
// than 55 lines stand on the page (PrinterLineCount), then ten lines counted.
// A printer that fails is reported on the screen and nothing else stops.
void PrintHistory(Session& session);

}  // namespace varnolix
