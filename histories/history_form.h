#pragma once

namespace varnolix {

class Session;

// The history form's fields, numbered as the form editor and the checks see
// them; the command field is the last.
namespace history_field {
constexpr int kSlideNumber = 1;
constexpr int kPlace = 2;
constexpr int kStreet = 3;
constexpr int kCity = 4;
constexpr int kState = 5;
constexpr int kZip = 6;
constexpr int kEventDate = 7;
constexpr int kFollowUpDate = 8;
constexpr int kAmount = 9;
constexpr int kOccasion = 10;
constexpr int kCommand = 11;
constexpr int kCount = 11;
}  // namespace history_field

// Where the form's heading shows the slide a history belongs to.
inline constexpr int kHistorySlideNumberRow = 2;
inline constexpr int kHistorySlideNumberCol = 54;
inline constexpr int kHistoryTitleRow = 4;
inline constexpr int kHistoryTitleCol = 4;

// How the history form is used: entry from the main menu, entry for the
// slide new-slide entry has just filed, the edit of a stored history, or a
// stored history shown for its deletion to be confirmed.
enum class HistoryFormUse { kEntry, kEntryForNewSlide, kEdit, kDeletion };

// Clears the screen and draws the history form for the kind (1..5;
// any other kind gets ERROR labels, as a damaged record may carry one), then
// fills the form table. The command line and the option letters follow the
// use. Field values are left alone, so an editor can fill them before or
// after.
void DrawHistoryForm(Session& session, int kind, HistoryFormUse use);

}  // namespace varnolix
