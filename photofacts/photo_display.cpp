#include "photofacts/photo_display.h"

#include "shell/session.h"

namespace varnolix {

// TEMPORARY: does nothing until the real flow lands.
void ShowPhotoFacts(Session&) {}

// TEMPORARY: does nothing until the real flow lands.
void PrintPhotoFacts(Session&) {}

}  // namespace varnolix
