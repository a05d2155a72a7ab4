#include "records/photo_facts_record.h"

#include "platform/bytes.h"

namespace varnolix {

PhotoFactsRecord PhotoFactsRecord::DecodeFrom(std::span<const std::uint8_t> r) {
  PhotoFactsRecord p;
  p.RecordNumber = GetInt32(r, 0);
  p.SlideRecordNumber = GetInt32(r, 4);
  p.SlideNumber = GetText(r, 8, 11);
  for (int i = 0; i < kFactCount; ++i) p.Facts[i] = GetText(r, kFacts[i].offset, kFacts[i].width);
  return p;
}

PhotoFactsRecord::Bytes PhotoFactsRecord::Encode() const {
  Bytes r{};
  PutInt32(r, 0, RecordNumber);
  PutInt32(r, 4, SlideRecordNumber);
  PutText(r, 8, 11, SlideNumber);
  for (int i = 0; i < kFactCount; ++i) PutText(r, kFacts[i].offset, kFacts[i].width, Facts[i]);
  return r;
}

}  // namespace varnolix
