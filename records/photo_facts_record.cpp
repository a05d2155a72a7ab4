/*
 * Converts a photo facts record between its 372 stored bytes and its fields, with decode and
 * encode following the same offsets.
 */
#include "records/photo_facts_record.h"

namespace varnolix {

PhotoFactsRecord PhotoFactsRecord::DecodeFrom(std::span<const std::uint8_t> r) {
  PhotoFactsRecord p;
  p.RecordNumber = GetInt32(r, Layout::kRecordNumber);
  p.SlideRecordNumber = GetInt32(r, Layout::kSlideRecordNumber);
  p.SlideNumber = GetText(r, Layout::kSlideNumber);
  // Facts[i] belongs to kFacts[i] by position alone, so the offset table and the accessors must
  // keep one order.
  for (int i = 0; i < kFactCount; ++i) p.Facts[i] = GetText(r, kFacts[i]);
  return p;
}

PhotoFactsRecord::Bytes PhotoFactsRecord::Encode() const {
  Bytes r{};
  PutInt32(r, Layout::kRecordNumber, RecordNumber);
  PutInt32(r, Layout::kSlideRecordNumber, SlideRecordNumber);
  PutText(r, Layout::kSlideNumber, SlideNumber);
  for (int i = 0; i < kFactCount; ++i) PutText(r, kFacts[i], Facts[i]);
  return r;
}

}  // namespace varnolix
