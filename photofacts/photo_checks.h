#pragma once

#include <string>

#include "screen/form_editor.h"

namespace varnolix {

class Session;

// The checks of the photo-facts form, for the field just edited (CurField).
// dataEntered is the form run's own record of whether any photographic fact
// is non-blank; the check sets it and never clears it. A slide found for the
// number typed in field 1 is handed back in chosenSlideNumber as the slide has
// it filed, whether or not it can take new photo facts.
FieldVerdict CheckPhotoField(Session& session, bool& dataEntered, int field, FieldEnd key,
                             std::string& chosenSlideNumber);

}  // namespace varnolix
