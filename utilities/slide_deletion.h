#pragma once

namespace varnolix {

class Session;

// Utility menu item 1: deletes one slide with all its histories and its photo
// facts. The user reads the explanation, types the slide number, sees the
// slide with the count of its histories and whether it has photo facts, and
// confirms twice (D, then Y). Nothing is written before the Y; after it the
// slide's own index entries go, index 13 gets "*D*" for the slide, the slide
// is marked deleted (RecordNumber 0, every other byte kept), every history is
// taken out of indexes 6, 8 and 9 and marked, and the photo facts are taken
// out of index 14 and marked; then the files are flushed.
//
// An index entry that must be there and is not ends the program as a broken
// index. Refused at once, with a message, when the index file has no room
// left for the "*D*" entry.
void DeleteSlide(Session& session);

}  // namespace varnolix
