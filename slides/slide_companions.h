#pragma once

#include <functional>
#include <string>

namespace varnolix {

class Session;

// The photo-facts and history flows that the slide flows lead on to. They
// live beside the slide flows, not below them, so whoever starts a slide flow
// hands them in; a slot left empty is passed over.
struct SlideCompanions {
  // Shows or prints the photo facts in the photo buffer below the slide; the
  // print-out mode (printOut) adds page control and screen notices.
  std::function<void(Session&)> showPhotoFacts;
  std::function<void(Session&, bool printOut)> printPhotoFacts;
  // Photo-facts entry and history entry; fromSlideEntry says they are for
  // the slide just filed (the main menu calls them with false), and
  // historiesNext that history entry follows photo-facts entry for it.
  std::function<void(Session&, bool fromSlideEntry, bool historiesNext)> enterPhotoFacts;
  // enterHistories is given the number of the slide just filed (empty from
  // the main menu), and answers true when the user left to the main menu.
  std::function<bool(Session&, bool fromSlideEntry, const std::string& slideNumber)> enterHistories;
};

}  // namespace varnolix
