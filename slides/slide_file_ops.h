#pragma once

#include <cstdint>

#include "records/slide_record.h"

namespace varnolix {

class Session;

// The slide record fields 1 to 7 of the slide form and SlideNumberText make,
// as record number record. The photo link is the one the slide buffer holds.
// Texts are kept at their full width, as a read record has them.
SlideRecord SlideFromForm(const Session& session, std::int32_t record);

}  // namespace varnolix
