#pragma once

// slides/: the slide form and checks, entry, display, print-out and editing.
// It uses session and the folders below it, never histories/ or photofacts/
// (the flows it leads on to come in as callables).

#include "slides/slide_companions.h"

namespace varnolix {

class Session;

// "ENTER NEW SLIDES": the slide form again and again, filing each slide, until Esc.
void EnterNewSlides(Session& session, const SlideCompanions& companions);

}  // namespace varnolix
