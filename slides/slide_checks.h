#pragma once

#include <optional>
#include <string>

#include "screen/form_editor.h"

namespace varnolix {

class Session;

// What the slide form's checks carry from one field to the next while one
// form runs, owned by the flow that runs it: the year and subject letter of
// a new slide's number as their fields are accepted, and the sequence an
// edited slide keeps (and whether the form shows a stored slide for an edit);
// and, handed back to the flow, the slide number composed from the fields
// (empty until date, subject and media all have values).
struct SlideFormState {
  bool editing = false;
  std::string yearPart;
  std::string subjectLetter;
  std::string keptSequence;
  std::string slideNumber;
};

// The checks of the slide form, for the field just edited (CurField) and the
// key that ended its edit.
FieldVerdict CheckSlideField(Session& session, SlideFormState& state, int field, FieldEnd key);

// The value rules of the slide form without the screen, for slides that
// come from elsewhere (an import): what the checks make of a trimmed field
// value (the date as mm/yy), or nothing when they refuse it. The navigation
// rules (which field must be filled before the cursor may leave) have no
// place outside the form; every required field is required all the same.
std::optional<std::string> AcceptedSlideValue(int field, const std::string& value);

}  // namespace varnolix
