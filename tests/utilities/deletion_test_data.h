#pragma once

// Slides, histories and photo facts put straight into the files of a session,
// with exactly the index entries the program gives them, and the entries of
// the index as they stand.

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "index/key_catalogue.h"
#include "records/slide_number.h"
#include "screen/format.h"
#include "session/session.h"

namespace varnolix::testing {

// (AIN, key text, record number).
using Entry = std::tuple<int, std::string, int>;

inline void Send(Session& s, const char* mode, std::int16_t ain, const std::string& key,
                 std::int16_t record) {
  s.ir.IndexMode = mode;
  s.ir.AIN = ain;
  s.ir.NKEY = key;
  s.ir.IndexRecNo = record;
  s.CallIndex();
}

// Files a slide as new-slide entry leaves it: the record at the next record
// number, its keys, both header counters raised past it.
inline std::int16_t PutSlide(Session& s, const std::string& slideNumber, int subject, int media,
                             const std::string& title, const std::string& keyWords) {
  const auto record = static_cast<std::int16_t>(s.store.NextSlideRecord());
  SlideRecord slide;
  slide.RecordNumber = record;
  slide.SlideNumber = slideNumber;
  slide.DateCreated = "03/" + slideNumber.substr(0, 2);
  slide.Height = "8";
  slide.Width = "10.5";
  slide.Subject = static_cast<std::int16_t>(subject);
  slide.KeyWords = keyWords;
  slide.Title = title;
  slide.Media = static_cast<std::int16_t>(media);
  s.store.SlideFileForTest().Write(record, slide);
  s.slide = s.slides.Read(record);
  s.store.UpdateSlideKeys(KeyUpdate::kAdd, s.slide, record);

  // The slide number may carry a sequence of its own: the counter goes past it.
  const int sequence = std::stoi(SlideNumber::Stored(slideNumber).sequence);
  s.store.WriteSlideHeader({record + 1, std::max(s.store.NextSlideSequence(), sequence + 1)});
  return record;
}

// Files a history of the slide in record slideRecord, with its three keys.
inline std::int16_t PutHistory(Session& s, std::int16_t slideRecord, int kind,
                               const std::string& eventDate, const std::string& place) {
  const auto record = static_cast<std::int16_t>(s.store.NextHistoryRecord());
  const SlideRecord slide = s.slides.Read(slideRecord);
  HistoryRecord h;
  h.RecordNumber = record;
  h.SlideRecordNumber = slideRecord;
  h.Kind = static_cast<std::int16_t>(kind);
  h.SlideNumber = slide.SlideNumber;
  h.Subject = slide.Subject;
  h.Media = slide.Media;
  h.Place = place;
  h.Street = "12 MILL ROAD";
  h.City = "PORTLAND";
  h.State = "MAINE";
  h.Zip = "04101";
  h.EventDate = eventDate;
  h.FollowUpDate = "";
  h.Amount = "15";
  h.Occasion = "SPRING SALON";
  s.store.HistoryFileForTest().Write(record, h);
  for (const IndexKey& k : HistoryKeys(HistoryKeyFieldsOf(h.SlideNumber, h.Kind, h.EventDate))) {
    Send(s, "I", k.AIN, k.key, record);
  }
  s.store.WriteHistoryHeader({record + 1, 0});
  return record;
}

// Files photo facts for the slide in record slideRecord and links the slide
// to them.
inline std::int16_t PutPhotoFacts(Session& s, std::int16_t slideRecord) {
  const auto record = static_cast<std::int16_t>(s.store.NextPhotoRecord());
  SlideRecord slide = s.slides.Read(slideRecord);
  PhotoFactsRecord p;
  p.RecordNumber = record;
  p.SlideRecordNumber = slideRecord;
  p.SlideNumber = slide.SlideNumber;
  for (int i = 0; i < PhotoFactsRecord::kFactCount; ++i) p.Facts[i] = "FACT " + std::to_string(i);
  s.store.PhotoFileForTest().Write(record, p);
  slide.PhotoRecordNumber = record;
  s.store.SlideFileForTest().Write(slideRecord, slide);
  Send(s, "I", kPhotoSlideIndex, PhotoSlideKey(PhotoKeyFieldsOf(p.SlideNumber)), record);
  s.store.WritePhotoHeader({record + 1, 0});
  return record;
}

// Every entry of the 16 indexes, walked through the engine.
inline std::multiset<Entry> IndexEntries(Session& s) {
  std::multiset<Entry> entries;
  for (std::int16_t ain = 1; ain <= 16; ++ain) {
    s.ir.IndexMode = "F";
    s.ir.AIN = ain;
    s.CallIndex();
    while (s.ir.LOCATE == 1) {
      entries.insert({ain, s.ir.KEY, s.ir.IndexRecNo});
      s.ir.IndexMode = "N";
      s.CallIndex();
    }
  }
  return entries;
}

inline bool HasEntry(Session& s, int ain, const std::string& key, int record) {
  return IndexEntries(s).count({ain, key, record}) == 1;
}

// Entries of any index that carry one of the records, by index.
inline std::vector<Entry> EntriesFor(Session& s, const std::set<int>& ains,
                                     const std::set<int>& records) {
  std::vector<Entry> found;
  for (const Entry& e : IndexEntries(s)) {
    if (ains.count(std::get<0>(e)) && records.count(std::get<2>(e))) found.push_back(e);
  }
  return found;
}

}  // namespace varnolix::testing
