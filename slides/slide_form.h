#pragma once

namespace varnolix {

class Session;

// Field numbers of the slide form; the checks, filing and editing all use them.
namespace slide_field {
constexpr int kDate = 1;  // date created, mm/yy
constexpr int kHeight = 2;
constexpr int kWidth = 3;
constexpr int kSubject = 4;
constexpr int kKeyWords = 5;
constexpr int kTitle = 6;
constexpr int kMedia = 7;
constexpr int kCommand = 8;
constexpr int kCount = 8;
}  // namespace slide_field

// Where the slide form shows the slide number it composes (kSlideNumberCells).
constexpr int kSlideNumberRow = 2;
constexpr int kSlideNumberCol = 55;

// Clears the screen, draws the slide form (boxes, labels, the subject and
// media lists, the mode line) and loads its eight fields into the form table.
// The mode line and the command letters follow the use: new slides "FAP",
// editing a stored slide "F", showing a stored slide for its deletion to be
// confirmed "D". Field values are left alone; callers clear the table
// (ClearFormTable) first.
enum class SlideFormUse { kEntry, kEdit, kDeletion };
void DrawSlideForm(Session& session, SlideFormUse use);

}  // namespace varnolix
