#include "slides/slide_entry.h"

#include "shell/session.h"

namespace varnolix {

// TEMPORARY: does nothing until the real flow lands.
void EnterNewSlides(Session&) {}

}  // namespace varnolix
