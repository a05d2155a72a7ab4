#include "records/slide_record.h"

#include "platform/bytes.h"

namespace varnolix {

SlideRecord SlideRecord::DecodeFrom(std::span<const std::uint8_t> r) {
  SlideRecord s;
  s.RecordNumber = GetInt32(r, 0);
  s.SlideNumber = GetText(r, 4, 11);
  s.PhotoRecordNumber = GetInt32(r, 15);
  s.DateCreated = GetText(r, 19, 5);
  s.Height = GetText(r, 24, 4);
  s.Width = GetText(r, 28, 4);
  s.Subject = GetInt16(r, 32);
  s.KeyWords = GetText(r, 34, 50);
  s.Title = GetText(r, 84, 50);
  s.Media = GetInt16(r, 134);
  return s;
}

SlideRecord::Bytes SlideRecord::Encode() const {
  Bytes r{};
  PutInt32(r, 0, RecordNumber);
  PutText(r, 4, 11, SlideNumber);
  PutInt32(r, 15, PhotoRecordNumber);
  PutText(r, 19, 5, DateCreated);
  PutText(r, 24, 4, Height);
  PutText(r, 28, 4, Width);
  PutInt16(r, 32, Subject);
  PutText(r, 34, 50, KeyWords);
  PutText(r, 84, 50, Title);
  PutInt16(r, 134, Media);
  return r;
}

}  // namespace varnolix
