#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/slide_record.h"

namespace varnolix {

class Session;

// Why no new slide can be filed at CurrentSlideRecord with sequence
// SlideSequenceCounter, as one line for the prompt line, or nothing when it
// can: the record number or the sequence would pass its limit, the header's
// counters are impossible, or the record is already in the file (a new slide
// must never be written over one that is stored).
std::optional<std::string> NewSlideRefusal(const Session& session);

// Builds the slide buffer from fields 1 to 7 of the slide form and
// SlideNumberText, and writes it at record CurrentSlideRecord. The photo link
// is the one the buffer already holds. Texts are kept in the buffer at their
// full width, as a read record has them.
void WriteSlideFromForm(Session& session);

// The slide record WriteSlideFromForm writes, without writing it: for
// slides filed elsewhere than in the session's files (an import builds its
// records in memory first).
SlideRecord SlideFromForm(const Session& session);

// After a new slide is filed: the next record number and the next sequence
// (both in memory and in the slide file's header) go up by one.
void AllocateAfterFiling(Session& session);

}  // namespace varnolix
