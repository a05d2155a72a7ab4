#include "records/history_record.h"

#include "platform/bytes.h"

namespace varnolix {

HistoryRecord HistoryRecord::DecodeFrom(std::span<const std::uint8_t> r) {
  HistoryRecord h;
  h.RecordNumber = GetInt32(r, 0);
  h.SlideRecordNumber = GetInt32(r, 4);
  h.Kind = GetInt16(r, 8);
  h.SlideNumber = GetText(r, 10, 11);
  h.Subject = GetInt16(r, 21);
  h.Media = GetInt16(r, 23);
  h.Place = GetText(r, 25, 38);
  h.Street = GetText(r, 63, 26);
  h.City = GetText(r, 89, 19);
  h.State = GetText(r, 108, 13);
  h.Zip = GetText(r, 121, 5);
  h.EventDate = GetText(r, 126, 8);
  h.FollowUpDate = GetText(r, 134, 8);
  h.Amount = GetText(r, 142, 8);
  h.Occasion = GetText(r, 150, 38);
  return h;
}

HistoryRecord::Bytes HistoryRecord::Encode() const {
  Bytes r{};
  PutInt32(r, 0, RecordNumber);
  PutInt32(r, 4, SlideRecordNumber);
  PutInt16(r, 8, Kind);
  PutText(r, 10, 11, SlideNumber);
  PutInt16(r, 21, Subject);
  PutInt16(r, 23, Media);
  PutText(r, 25, 38, Place);
  PutText(r, 63, 26, Street);
  PutText(r, 89, 19, City);
  PutText(r, 108, 13, State);
  PutText(r, 121, 5, Zip);
  PutText(r, 126, 8, EventDate);
  PutText(r, 134, 8, FollowUpDate);
  PutText(r, 142, 8, Amount);
  PutText(r, 150, 38, Occasion);
  return r;
}

}  // namespace varnolix
