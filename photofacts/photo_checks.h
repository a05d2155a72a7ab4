#pragma once

#include "screen/form_editor.h"

namespace varnolix {

class Session;

// The checks of the photo-facts form, for the field just edited (CurField).
// dataEntered is the form run's own record of whether any photographic fact
// is non-blank; the check sets it and never clears it.
FieldVerdict CheckPhotoField(Session& session, bool& dataEntered, int field, FieldEnd key);

}  // namespace varnolix
