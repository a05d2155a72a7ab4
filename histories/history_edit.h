#pragma once

namespace varnolix {

class Session;

// Edits the live history in the history buffer on its form, starting on the
// command field, and rewrites it when the user files; with DeleteMode on it
// only draws the history in its form for the deletion to confirm. Called by
// ShowHistory when the user presses E during history recall; HistoryEntryMode
// is off on return.
void EditHistory(Session& session);

}  // namespace varnolix
