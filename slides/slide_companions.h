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
  // the slide just filed, numbered slideNumber (the main menu calls them with
  // false and no number). enterHistories answers true when the user left to
  // the main menu.
  std::function<void(Session&, bool fromSlideEntry, const std::string& slideNumber)>
      enterPhotoFacts;
  std::function<bool(Session&, bool fromSlideEntry, const std::string& slideNumber)> enterHistories;
};

}  // namespace varnolix
