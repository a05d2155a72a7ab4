#pragma once

#include <cstdint>
#include <string>

#include "records/slide_record.h"

namespace varnolix {

class Session;

// The slide record fields 1 to 7 of the slide form and the slide number
// composed from them make, as record number record. The photo link is the one
// the slide buffer holds. Texts are kept at their full width, as a read
// record has them.
SlideRecord SlideFromForm(const Session& session, const std::string& slideNumber,
                          std::int32_t record);

}  // namespace varnolix
