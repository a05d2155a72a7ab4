#pragma once

#include <cstdint>
#include <string>

#include "records/photo_facts_record.h"

namespace varnolix {

// Makes photo the record of new photo facts at record, for the slide in
// record slideRecord whose slide number is slideNumber.
void FillNewPhotoRecord(PhotoFactsRecord& photo, std::int32_t record, std::int32_t slideRecord,
                        const std::string& slideNumber, const PhotoFacts& facts);

// Whether the facts differ from those of the stored record, field by field at
// the fields' widths.
bool PhotoFactsChanged(const PhotoFactsRecord& stored, const PhotoFacts& facts);

}  // namespace varnolix
