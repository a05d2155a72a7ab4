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

// Clears the screen and draws the history form for CurrentHistoryKind (1..5;
// any other kind gets ERROR labels, as a damaged record may carry one), then
// fills the form table. The command line and the option letters follow the
// use and the mode flags: history editing or deletion (kEdit, DeleteMode),
// entry from new-slide entry (SlideEntryMode) or from the main menu. Field
// values are left alone, so an editor can fill them before or after.
enum class HistoryFormUse { kEntry, kEdit };
void DrawHistoryForm(Session& session, HistoryFormUse use);

}  // namespace varnolix
