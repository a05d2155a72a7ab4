#pragma once

#include "slides/slide_companions.h"

namespace varnolix {

class Session;

// Shows the slide in the slide buffer on the whole screen, with its photo
// facts below it when it has any (the caller has loaded them into the photo
// buffer; companions show and print them), and acts on one key: P prints it, E edits it (refused
// for a deleted slide), Esc sets EditExitCode 1 (back to the menu), any other key goes on
// (EditExitCode 0, or what editing left). The closing prompt's wording follows SlideRecallChoice.
// In the print-out mode (PrintSlidesMode) it only prints the slide.
void ShowSlide(Session& session, const SlideCompanions& companions);

// Prints the slide in the slide buffer as five lines. In the print-out mode
// it also reports the slide on the screen, starts a new page when more than
// 60 lines are on the current one, counts its lines in PrinterLineCount and
// prints the photo facts. Returns false when the printer did not take every
// line; the caller says so and goes on.
bool PrintSlide(Session& session, const SlideCompanions& companions);

}  // namespace varnolix
