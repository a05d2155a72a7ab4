#include "slides/slide_edit.h"

#include "shell/session.h"

namespace varnolix {

// TEMPORARY: does nothing until the real flow lands.
void EditSlide(Session&) {}

}  // namespace varnolix
