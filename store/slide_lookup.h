#pragma once

#include <string>

namespace varnolix {

// Whether a typed text can name a slide at all: a whole slide number, or a
// shorter text that begins with a sequence (RecordStore::FindSlideRecord
// finds the slide by that sequence in index 1).
bool CanNameASlide(const std::string& typed);

}  // namespace varnolix
