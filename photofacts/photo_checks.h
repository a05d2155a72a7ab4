#pragma once

#include "screen/form_editor.h"

namespace varnolix {

class Session;

// The checks of the photo-facts form, for the field just edited (CurField).
FieldVerdict CheckPhotoField(Session& session, int field, FieldEnd key);

}  // namespace varnolix
