/*
 * Fills in a new photo-facts record and tells whether edited facts differ from the stored ones.
 */
#include "store/photo_facts_ops.h"

#include "screen/format.h"

namespace varnolix {

void FillNewPhotoRecord(PhotoFactsRecord& photo, std::int32_t record, std::int32_t slideRecord,
                        const std::string& slideNumber, const PhotoFacts& facts) {
  photo.RecordNumber = record;
  photo.SlideRecordNumber = slideRecord;
  photo.SlideNumber = slideNumber;
  photo.Facts = facts;
}

bool PhotoFactsChanged(const PhotoFactsRecord& stored, const PhotoFacts& facts) {
  for (std::size_t i = 0; i < facts.size(); ++i) {
    const std::size_t width = PhotoFactsRecord::kFacts[i].width;
    // Both sides are padded to the same width, so a text that differs from the stored one only in
    // its padding is no change.
    if (PadTo(facts[i], width) != PadTo(stored.Facts[i], width)) return true;
  }
  return false;
}

}  // namespace varnolix
