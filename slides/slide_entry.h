#pragma once

#include "slides/slide_companions.h"

namespace varnolix {

class Session;

// "ENTER NEW SLIDES": the slide form again and again, filing each slide, until Esc.
void EnterNewSlides(Session& session, const SlideCompanions& companions);

}  // namespace varnolix
