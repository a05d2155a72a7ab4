#pragma once

namespace varnolix {

class Session;

// Shows the photo facts in the photo buffer below the slide lines of the slide display.
void ShowPhotoFacts(Session& session);

// Prints the photo facts in the photo buffer, with page control in the
// print-out mode (printOut).
void PrintPhotoFacts(Session& session, bool printOut);

}  // namespace varnolix
