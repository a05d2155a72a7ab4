#pragma once

#include <string_view>

#include "screen/ui.h"

namespace varnolix {

// Values of ScreenKit::EditExitCode set by the field editor: how one edit ended.
namespace exit_code {
constexpr int kNext = 0;  // Enter, a full field, Ctrl+D or the ditto key
constexpr int kEsc = 1;
constexpr int kDown = 2;
constexpr int kPgDn = 3;
constexpr int kLeft = 4;  // Left on the first cell
constexpr int kEnd = 5;
constexpr int kRight = 6;  // Right on the first cell or just after the typed text
constexpr int kHome = 7;
constexpr int kUp = 8;
constexpr int kPgUp = 9;
}  // namespace exit_code

// What EditText holds when the ditto key was the first key of an edit; the
// form editor turns it into the field's value in the previous record.
inline constexpr std::string_view kDittoText = "\"";

// What a field does once its last cell is filled. A form field moves on by
// itself; a prompt-line answer waits for the key that ends it (Enter, Esc or
// a navigation key), so that this key is never left for the next screen.
enum class FullField { kEnds, kWaits };

// Edits one field on the screen, key by key.
//
// Inputs (ui.kit): LabelRow/LabelCol, the field's first cell; EditWidth, its
// number of cells (at least 1, and cut so the field ends at column 80);
// EditType "U" (upper case, no { | } ~), "N" (digits and point), "C" (only the
// letters of EditOptions, others beep), "P" (mask characters ( ) * + , - . /
// typed automatically) or anything else for free text; EditMask, the template
// shown under the value (blanks when empty); EditInitial, the value shown at
// the start and kept when nothing is typed.
//
// Characters are code page 437 codes: 32 to 126 and 128 to 255 are typed;
// "U" and "C" turn small letters into the code page's capitals where it has
// them. The key keys::kUnknownChar (a character the code page does not hold)
// sounds the bell except in an "N" field, which ignores every other key.
//
// While editing, the field shows exactly the value an end of the edit would
// keep: the old value until the first character is typed, and from then on
// the typed cells with the mask past them.
//
// Outputs: EditText and EditExitCode (exit_code::). After Enter, a full field,
// Ctrl+D or a navigation key the field shows mask and value in the normal
// colour and the inputs are cleared. After Esc (code 1) the field shows only
// its mask and EditText is empty. After the ditto key EditText is kDittoText
// and the field is left as it was drawn for editing.
void EditField(Ui& ui, FullField full = FullField::kEnds);

}  // namespace varnolix
