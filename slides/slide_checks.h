#pragma once

#include <optional>
#include <string>

#include "screen/form_editor.h"

namespace varnolix {

class Session;

// The checks of the slide form, for the field just edited (CurField) and the
// key that ended its edit.
FieldVerdict CheckSlideField(Session& session, int field, FieldEnd key);

// The value rules of the slide form without the screen, for slides that
// come from elsewhere (an import): what the checks make of a trimmed field
// value (the date as mm/yy), or nothing when they refuse it. The navigation
// rules (which field must be filled before the cursor may leave) have no
// place outside the form; every required field is required all the same.
std::optional<std::string> AcceptedSlideValue(int field, const std::string& value);

}  // namespace varnolix
