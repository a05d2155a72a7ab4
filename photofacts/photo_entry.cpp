#include "photofacts/photo_entry.h"

#include "shell/session.h"

namespace varnolix {

// TEMPORARY: does nothing until the real flow lands.
void EnterPhotoFacts(Session&) {}

}  // namespace varnolix
