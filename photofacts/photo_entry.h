#pragma once

// photofacts/: the photo-facts form and checks, entry, display and editing.
// It uses session and the folders below it, never slides/ or histories/.

namespace varnolix {

class Session;

// "ENTER/EDIT PHOTO INFORMATION": new photo facts for a photographic slide, or its existing ones
// edited. Reached from the main menu, or from new-slide entry with the slide just filed
// (fromSlideEntry, SlideNumberText set). The slide number text is left for
// the history entry that follows (historiesNext), and cleared otherwise.
void EnterPhotoFacts(Session& session, bool fromSlideEntry, bool historiesNext = false);

}  // namespace varnolix
