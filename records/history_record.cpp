/*
 * Converts a history between its 188 stored bytes and a HistoryRecord, field by field through the
 * one Layout. No value is judged here: a deleted record, number 0, is decoded like any other, so
 * telling it apart is left to the caller.
 */
#include "records/history_record.h"

namespace varnolix {

namespace {
using L = HistoryRecord::Layout;
}  // namespace

HistoryRecord HistoryRecord::DecodeFrom(std::span<const std::uint8_t> r) {
  HistoryRecord h;
  h.RecordNumber = GetInt32(r, L::kRecordNumber);
  h.SlideRecordNumber = GetInt32(r, L::kSlideRecordNumber);
  h.Kind = GetInt16(r, L::kKind);
  h.SlideNumber = GetText(r, L::kSlideNumber);
  h.Subject = GetInt16(r, L::kSubject);
  h.Media = GetInt16(r, L::kMedia);
  h.Place = GetText(r, L::kPlace);
  h.Street = GetText(r, L::kStreet);
  h.City = GetText(r, L::kCity);
  h.State = GetText(r, L::kState);
  h.Zip = GetText(r, L::kZip);
  h.EventDate = GetText(r, L::kEventDate);
  h.FollowUpDate = GetText(r, L::kFollowUpDate);
  h.Amount = GetText(r, L::kAmount);
  h.Occasion = GetText(r, L::kOccasion);
  return h;
}

// A new field needs a line both here and in DecodeFrom: the header's static_assert proves that the
// layout fills the record, not that each field is copied.
HistoryRecord::Bytes HistoryRecord::Encode() const {
  Bytes r{};
  PutInt32(r, L::kRecordNumber, RecordNumber);
  PutInt32(r, L::kSlideRecordNumber, SlideRecordNumber);
  PutInt16(r, L::kKind, Kind);
  PutText(r, L::kSlideNumber, SlideNumber);
  PutInt16(r, L::kSubject, Subject);
  PutInt16(r, L::kMedia, Media);
  PutText(r, L::kPlace, Place);
  PutText(r, L::kStreet, Street);
  PutText(r, L::kCity, City);
  PutText(r, L::kState, State);
  PutText(r, L::kZip, Zip);
  PutText(r, L::kEventDate, EventDate);
  PutText(r, L::kFollowUpDate, FollowUpDate);
  PutText(r, L::kAmount, Amount);
  PutText(r, L::kOccasion, Occasion);
  return r;
}

}  // namespace varnolix
