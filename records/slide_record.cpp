/*
 * Converts a slide between its 136 stored bytes and its fields, with decode and encode going
 * through the same layout constants.
 */
#include "records/slide_record.h"

namespace varnolix {

namespace {
using L = SlideRecord::Layout;
}  // namespace

SlideRecord SlideRecord::DecodeFrom(std::span<const std::uint8_t> r) {
  SlideRecord s;
  s.RecordNumber = GetInt32(r, L::kRecordNumber);
  s.SlideNumber = GetText(r, L::kSlideNumber);
  s.PhotoRecordNumber = GetInt32(r, L::kPhotoRecordNumber);
  s.DateCreated = GetText(r, L::kDateCreated);
  s.Height = GetText(r, L::kHeight);
  s.Width = GetText(r, L::kWidth);
  // Subject and Media are two-byte numbers, unlike the four-byte record numbers, and take the
  // 16-bit calls in both directions.
  s.Subject = GetInt16(r, L::kSubject);
  s.KeyWords = GetText(r, L::kKeyWords);
  s.Title = GetText(r, L::kTitle);
  s.Media = GetInt16(r, L::kMedia);
  return s;
}

SlideRecord::Bytes SlideRecord::Encode() const {
  Bytes r{};
  PutInt32(r, L::kRecordNumber, RecordNumber);
  PutText(r, L::kSlideNumber, SlideNumber);
  PutInt32(r, L::kPhotoRecordNumber, PhotoRecordNumber);
  PutText(r, L::kDateCreated, DateCreated);
  PutText(r, L::kHeight, Height);
  PutText(r, L::kWidth, Width);
  PutInt16(r, L::kSubject, Subject);
  PutText(r, L::kKeyWords, KeyWords);
  PutText(r, L::kTitle, Title);
  PutInt16(r, L::kMedia, Media);
  return r;
}

}  // namespace varnolix
