#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varnolix {

class Session;

// How the forms (and the import) find the slide a typed slide number names:
// by its sequence in index 1, whatever the rest of the text says.

// Whether a typed text can name a slide at all: a whole slide number, or a
// shorter text that begins with a sequence.
bool CanNameASlide(const std::string& typed);

// The record number index 1 gives for the typed text's sequence; nothing
// when no entry carries that sequence. The record itself is not read.
std::optional<std::int16_t> FindSlideRecord(Session& session, const std::string& typed);

}  // namespace varnolix
