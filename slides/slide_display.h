#pragma once

#include "slides/slide_companions.h"

namespace varnolix {

class Session;

// How a slide display ended: go on to the next slide, or back to the menu
// (Esc, or an edit that was cancelled or renumbered the slide).
enum class SlideShown { kGoOn, kBackToMenu };

// The closing line of the slide display: for a search that may show many
// slides, for one that shows a single slide, or none.
enum class SlideClosing { kNone, kNextSlide, kContinue };

struct SlideView {
  bool printOut = false;  // the print-out menu: print only, read no key
  SlideClosing closing = SlideClosing::kNone;
};

// Shows the slide in the slide buffer on the whole screen, with its photo
// facts below it when it has any (the caller has loaded them into the photo
// buffer; companions show and print them), and acts on one key: P prints it,
// E edits it (refused for a deleted slide), Esc goes back to the menu, any
// other key goes on. In the print-out mode it only prints the slide.
SlideShown ShowSlide(Session& session, const SlideCompanions& companions, const SlideView& view);

// Prints the slide in the slide buffer as five lines. In the print-out mode
// it also reports the slide on the screen, starts a new page when more than
// 60 lines are on the current one, counts its lines in the session's PrintPage and
// prints the photo facts. Returns false when the printer did not take every
// line; the caller says so and goes on.
bool PrintSlide(Session& session, const SlideCompanions& companions, bool printOut);

}  // namespace varnolix
