#pragma once

namespace varnolix {

class Session;

enum class HistoryEditPurpose { kEdit, kShowForDeletion };

// Edits the live history in the history buffer on its form, starting on the
// command field, and rewrites it when the user files (kEdit: the user pressed
// E during history recall). With kShowForDeletion it only draws the history
// in its form for the history deletion to confirm.
void EditHistory(Session& session, HistoryEditPurpose purpose);

}  // namespace varnolix
