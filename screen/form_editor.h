#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "screen/field_editor.h"
#include "screen/ui.h"

namespace varnolix {

// The cells a form's heading blanks before it shows a slide: the slide
// number (its 11 characters and the blank after them) and the title line.
inline constexpr int kSlideNumberCells = 12;
inline constexpr int kTitleLineCells = 58;

// How a form run ended.
enum class FormResult {
  kDone,               // the command field completed: the letter is in FieldValue[FieldCount]
  kEsc,                // the values typed so far are left in FieldValue
  kHasPhotoFacts,      // photo form: the slide already has photo facts
  kNotPhotographic,    // photo form: the slide's medium is not photographic
  kNoSlideForPhoto,    // photo form: no slide with that number
  kNoSlideForHistory,  // history form: no slide with that number
};

// What a field check makes of the value just edited.
struct FieldVerdict {
  enum class Kind {
    kAccept,         // the key that ended the edit moves the cursor
    kAcceptAsEnter,  // the cursor moves on as Enter would, whatever the key
    kRefuse,         // bell; the cursor stays, or goes to `field`
    kEndForm,        // the form ends with `ending`
  };
  Kind kind = Kind::kAccept;
  int field = 0;
  FormResult ending = FormResult::kDone;

  static FieldVerdict Accept() { return {}; }
  static FieldVerdict AcceptAsEnter() { return {Kind::kAcceptAsEnter, 0, FormResult::kDone}; }
  static FieldVerdict Refuse() { return {Kind::kRefuse, 0, FormResult::kDone}; }
  // Refused, with the cursor sent to field f.
  static FieldVerdict RefuseAt(int f) { return {Kind::kRefuse, f, FormResult::kDone}; }
  static FieldVerdict End(FormResult ending) { return {Kind::kEndForm, 0, ending}; }
};

// Runs after every edit with the field just edited and the key that ended the
// edit; the value, with ditto replaced and blanks trimmed, is already in
// FieldValue[field], and the check may rewrite it.
using FieldCheck = std::function<FieldVerdict(int field, FieldEnd key)>;

// Where a form run starts.
enum class FormStart {
  kOnCommand,  // an edit: on the command field, with the caller's values
  kNew,        // a new entry: every value emptied, on field 1
  kRepeated,   // another slide for the same facts: only the slide and the command emptied
};

// The heading in which a form shows the slide number it is about.
enum class SlideHeading { kNone, kHistory, kPhoto };

struct FormSetup {
  FormStart start = FormStart::kNew;
  SlideHeading heading = SlideHeading::kNone;
  // The slide number an entry is carried in with (empty: none). A new entry
  // with one starts on field 2 with the slide in the heading; a repeated
  // entry drops it.
  std::string carriedSlideNumber;
  // Forms reached with a fixed slide number never return to field 1.
  bool slideLocked = false;
  // Whether the ditto key brings back the field's previous value (else it
  // empties the field).
  bool dittoAllowed = false;
  // The slide's title, shown in the heading with a carried slide number.
  std::string title;
  FieldCheck check;  // none: every value is accepted
};

// Where a form's field sits, what it takes and where the arrow keys lead
// from it. A form's table of these is indexed by field number (0 is not a
// field) and its last field is the command field.
struct FormFieldLayout {
  int row, col, width;
  const char* type;
  const char* mask;
  int left, right, up, down;
};

// Loads a form's fields into the form table: FieldCount, the positions, types,
// masks and navigation of every field, and `commandLetters` as the options of
// the command field (the other fields take none). Values are kept.
void LoadFormTable(FormFieldTable& form, std::span<const FormFieldLayout> fields,
                   std::string_view commandLetters);

// Empties the type, mask and option columns of every field. Values, previous
// values, the positions, the navigation columns and FieldCount are kept, so a
// form shown again keeps what was typed unless RunForm empties it.
void ClearFormTable(Ui& ui);

// Runs the loaded form field by field until the command field is completed,
// Esc, or a field check ends it.
//
// Where it starts: kOnCommand opens on the command field with the caller's
// values; otherwise the values are emptied (all of them, or for a repeated
// entry only the slide number and the command) and it opens on field 1, or on
// field 2 when the setup carries a slide number in, which is then shown in
// the form's heading with the setup's title.
FormResult RunForm(Ui& ui, const FormSetup& setup);

// Runs the loaded form again from field `from` with its values as they are,
// nothing emptied or redrawn: for a form the user is sent back to after a
// question about what was typed. Ends as RunForm does.
FormResult ResumeForm(Ui& ui, const FormSetup& setup, int from);

}  // namespace varnolix
