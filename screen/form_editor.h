#pragma once

#include "screen/field_editor.h"
#include "screen/ui.h"

namespace varnolix {

// Values of EditExitCode that the field checks set and RunForm returns, beside
// the field editor's own.
namespace exit_code {
constexpr int kRefused = 12;            // value refused or a required field empty: bell, stay
constexpr int kHasPhotoFacts = 13;      // photo form: the slide already has photo facts
constexpr int kNotPhotographic = 14;    // photo form: the slide's medium is not photographic
constexpr int kNoSlideForPhoto = 15;    // photo form: no slide with that number
constexpr int kNoSlideForHistory = 16;  // history form: no slide with that number
}  // namespace exit_code

// Empties the type, mask and option columns of every field and the label
// variables. Values, previous values, the
// positions, the navigation columns and FieldCount are kept, so a form shown
// again keeps what was typed unless RunForm empties it.
void ClearFormTable(Ui& ui);

// Runs the loaded form field by field until the command field is completed
// (EditExitCode 0, the letter in FieldValue[FieldCount]), Esc (1, values typed
// so far left in FieldValue) or a field check ends it (13 to 16).
//
// Where it starts: an edit mode (slide, history or photo) opens on the command
// field with the caller's values; otherwise the values are emptied (all of
// them, or for a repeated history entry only the slide number and the command)
// and it opens on field 1, or on field 2 when a slide number is carried in
// SlideNumberText, which is then shown in the history or photo form's heading
// with the title from ui.currentSlideTitle.
//
// After every edit the value, with ditto replaced and blanks trimmed, is in
// FieldValue[CurField] and ui.checkField (when set) may rewrite it, change
// EditExitCode and move CurField. Forms reached with a fixed slide number
// never return to field 1.
void RunForm(Ui& ui);

// Runs the loaded form again from field `from` with its values as they are,
// nothing emptied or redrawn: for a form the user is sent back to after a
// question about what was typed. Ends as RunForm does.
void ResumeForm(Ui& ui, int from);

}  // namespace varnolix
