#pragma once

// Slides, histories and photo facts put straight into the files of a session,
// with exactly the index entries the program gives them, and the entries of
// the index as they stand; the two sets the deletion tests start from, and
// the keys that lead to their questions.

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
#include "support/scripted_keyboard.h"
#include "support/session_fixture.h"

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

// Two slides of one year, subject, media and title, sharing a key word, with
// their histories interleaved in the history file and photo facts each.
struct TwoSlides {
  std::int16_t x = 0;  // 91-00001-CR: three histories and photo facts
  std::int16_t y = 0;  // 91-00002-CR: one history and photo facts
  std::vector<std::int16_t> xHistories;
  std::int16_t yHistory = 0;
  std::int16_t xPhoto = 0;
  std::int16_t yPhoto = 0;
};

inline TwoSlides PutTwoSlides(Session& s) {
  TwoSlides t;
  t.x = PutSlide(s, "91-00001-CR", 3, 18, "WINTER LIGHT", "BARN, SNOW");
  t.y = PutSlide(s, "91-00002-CR", 3, 18, "WINTER LIGHT", "BARN");
  t.xHistories.push_back(PutHistory(s, t.x, 1, "04/15/91", "CITY GALLERY"));
  t.yHistory = PutHistory(s, t.y, 1, "04/15/91", "CITY GALLERY");
  t.xHistories.push_back(PutHistory(s, t.x, 2, "06/01/92", "TOWN HALL"));
  t.xHistories.push_back(PutHistory(s, t.x, 3, "01/02/93", "MR SMITH"));
  t.yPhoto = PutPhotoFacts(s, t.y);
  t.xPhoto = PutPhotoFacts(s, t.x);
  s.store.SyncAll();
  return t;
}

// Utility menu item A, a slide number and Enter.
inline void ChooseSlide(ScriptedKeyboard& keyboard, const std::string& number) {
  keyboard.Type("A");
  keyboard.Type(number);
  keyboard.Press(keys::kEnter);
}

// Slide 89-00012-CA with four histories (records 3, 5, 7 and 8; record 7 the
// submission dated 04/15/89, record 8 another with the same date and kind)
// and slide 90-00013-BD with three (2, 4, 6). Every place names its record.
struct SlideTwelve {
  std::int16_t slide = 0;
  std::int16_t other = 0;
};

inline SlideTwelve PutSlideTwelve(Session& s) {
  SlideTwelve t;
  t.slide = PutSlide(s, "89-00012-CA", 3, 1, "WINTER LIGHT", "BARN");
  t.other = PutSlide(s, "90-00013-BD", 2, 4, "HARBOUR", "BOATS");
  PutHistory(s, t.other, 2, "05/01/90", "PLACE 2");
  PutHistory(s, t.slide, 2, "06/01/90", "PLACE 3");
  PutHistory(s, t.other, 3, "01/01/91", "PLACE 4");
  PutHistory(s, t.slide, 5, "12/31/90", "PLACE 5");
  PutHistory(s, t.other, 4, "02/02/90", "PLACE 6");
  PutHistory(s, t.slide, 1, "04/15/89", "PLACE 7");
  PutHistory(s, t.slide, 1, "04/15/89", "PLACE 8");
  s.store.SyncAll();
  return t;
}

// Utility menu item B, D to the history recall, its item 1 with slide 12:
// the first history shown is record 3; "x" goes on to 5, then to 7.
inline const std::vector<std::string> kToRecordSeven = {"B", "D",          "A", "1",
                                                        "2", keys::kEnter, "x", "x"};

inline void Press(ScriptedKeyboard& keyboard, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) keyboard.Press(key);
}

inline bool OnScreen(const SessionFixture& f, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (f.Row(row).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace varnolix::testing
