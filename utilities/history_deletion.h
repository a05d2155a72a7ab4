#pragma once

#include <functional>

namespace varnolix {

class Session;

// The history recall in the deletion dialogue, which lives beside the
// utilities: the shell hands it in. True when the user chose a history; it is
// then in the history buffer, with its slide in the slide buffer.
using HistoryRecall = std::function<bool(Session&)>;

// Utility menu item 2: deletes one history. After the explanation, D opens
// the history recall (recall) in deletion mode; D on a displayed history shows it in
// its form, and Y then marks the record deleted (RecordNumber 0, every other
// byte kept) and removes its entries from indexes 6, 8 and 9, and the files
// are flushed. Nothing is written before the Y; the slide is not touched.
// A missing entry ends the program as a broken index.
void DeleteHistory(Session& session, const HistoryRecall& recall);

}  // namespace varnolix
