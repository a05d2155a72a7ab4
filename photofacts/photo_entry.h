#pragma once

// photofacts/: the photo-facts form and checks, entry, display and editing.
// It uses session and the folders below it, never slides/ or histories/.

#include <string>

namespace varnolix {

class Session;

// "ENTER/EDIT PHOTO INFORMATION": new photo facts for a photographic slide, or its existing ones
// edited. Reached from the main menu, or from new-slide entry (fromSlideEntry)
// with slideNumber, the number of the slide just filed.
void EnterPhotoFacts(Session& session, bool fromSlideEntry, const std::string& slideNumber);

}  // namespace varnolix
