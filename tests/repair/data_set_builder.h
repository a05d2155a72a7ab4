#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "index/index_engine.h"
#include "index/index_request.h"
#include "index/key_catalogue.h"
#include "platform/clock.h"
#include "records/data_file.h"
#include "records/history_record.h"
#include "records/photo_facts_record.h"
#include "records/slide_number.h"
#include "records/slide_record.h"
#include "support/fixed_clock.h"

namespace varnolix::testing {

// How far a filing gets before the program is killed: keys is how many of
// the record's keys reach the index (-1: all); header whether the counter is
// advanced.
struct FilingStop {
  int keys = -1;
  bool header = true;
};

// Writes a data set the way the program's flows do: records through the
// codecs and DataFile, header counters advanced, keys through the index
// engine and the key catalogue. The result is what a sound directory looks
// like, for the check, the repair and the export to work on.
class DataSetBuilder {
 public:
  struct Slide {
    std::string dateCreated = "03/91";
    int subject = 3;
    int media = 18;
    std::string title = "WINTER LIGHT";
    std::string keyWords = "BARN, SNOW";
    std::string height = "8";
    std::string width = "10";
  };

  explicit DataSetBuilder(std::filesystem::path dir)
      : dir_(std::move(dir)), index_(dir_ / "VRNXMAIN.IDX", clock_) {
    slides_.Open(dir_ / "VRNXMAIN.DAT");
    histories_.Open(dir_ / "VRNXLOG.DAT");
    photos_.Open(dir_ / "VRNXCAMR.DAT");
    Request("O", 0, "", 0);
  }
  ~DataSetBuilder() { Close(); }
  DataSetBuilder(const DataSetBuilder&) = delete;
  DataSetBuilder& operator=(const DataSetBuilder&) = delete;

  void Close() {
    if (!index_.IsOpen()) return;
    Request("C", 0, "", 0);
    slides_.Close();
    histories_.Close();
    photos_.Close();
  }

  // Files a slide; returns its record number.
  std::int32_t AddSlide(const Slide& typed, FilingStop stop = {}) {
    DataFileHeader header = slides_.ReadHeader();
    const std::int32_t n = header.NextRecordNumber;
    SlideRecord s;
    s.RecordNumber = n;
    s.SlideNumber = typed.dateCreated.substr(3, 2) + "-" + Digits(header.NextSlideSequence) + "-" +
                    static_cast<char>(64 + typed.subject) + static_cast<char>(64 + typed.media);
    s.DateCreated = typed.dateCreated;
    s.Height = typed.height;
    s.Width = typed.width;
    s.Subject = static_cast<std::int16_t>(typed.subject);
    s.Media = static_cast<std::int16_t>(typed.media);
    s.KeyWords = typed.keyWords;
    s.Title = typed.title;
    slides_.Write(n, s);
    SendKeys("I", SlideKeys(Fields(s)), n, stop.keys);
    if (!stop.header) return n;
    header.NextRecordNumber = n + 1;
    header.NextSlideSequence += 1;
    slides_.WriteHeader(header);
    return n;
  }

  SlideRecord ReadSlide(std::int32_t n) const { return slides_.Read(n); }
  HistoryRecord ReadHistory(std::int32_t n) const { return histories_.Read(n); }
  PhotoFactsRecord ReadPhoto(std::int32_t n) const { return photos_.Read(n); }

  std::int32_t AddHistory(std::int32_t slideRecord, int kind = 1,
                          const std::string& eventDate = "04/15/91",
                          const std::string& place = "CITY GALLERY",
                          const std::string& occasion = "SPRING SHOW", FilingStop stop = {}) {
    const SlideRecord s = slides_.Read(slideRecord);
    DataFileHeader header = histories_.ReadHeader();
    const std::int32_t n = header.NextRecordNumber;
    HistoryRecord h;
    h.RecordNumber = n;
    h.SlideRecordNumber = slideRecord;
    h.Kind = static_cast<std::int16_t>(kind);
    h.SlideNumber = s.SlideNumber;
    h.Subject = s.Subject;
    h.Media = s.Media;
    h.Place = place;
    h.Street = "1 MAIN ST";
    h.City = "SPRINGFIELD";
    h.State = "IL";
    h.Zip = "62701";
    h.EventDate = eventDate;
    h.FollowUpDate = "";
    h.Amount = "25";
    h.Occasion = occasion;
    histories_.Write(n, h);
    SendKeys("I", HistoryKeys(HistoryKeyFieldsOf(h.SlideNumber, h.Kind, h.EventDate)), n,
             stop.keys);
    if (!stop.header) return n;
    header.NextRecordNumber = n + 1;
    histories_.WriteHeader(header);
    return n;
  }

  // The follow-up date is in no key: a history gets one by a rewrite.
  void SetFollowUpDate(std::int32_t history, const std::string& date) {
    HistoryRecord h = histories_.Read(history);
    h.FollowUpDate = date;
    histories_.Write(history, h);
  }

  // linkSlide: whether the slide's PhotoRecordNumber is set (before the key).
  std::int32_t AddPhoto(std::int32_t slideRecord, const std::string& camera = "NIKON F3",
                        bool linkSlide = true, FilingStop stop = {}) {
    SlideRecord s = slides_.Read(slideRecord);
    DataFileHeader header = photos_.ReadHeader();
    const std::int32_t n = header.NextRecordNumber;
    PhotoFactsRecord p;
    p.RecordNumber = n;
    p.SlideRecordNumber = slideRecord;
    p.SlideNumber = s.SlideNumber;
    p.Camera() = camera;
    p.Lens() = "50mm f/1.4";
    photos_.Write(n, p);
    if (!linkSlide) return n;
    s.PhotoRecordNumber = n;
    slides_.Write(slideRecord, s);
    SendKeys("I", {{kPhotoSlideIndex, PhotoSlideKey(PhotoKeyFieldsOf(p.SlideNumber))}}, n,
             stop.keys);
    if (!stop.header) return n;
    header.NextRecordNumber = n + 1;
    photos_.WriteHeader(header);
    return n;
  }

  // As slide deletion does it: "*D*", the slide's keys, the mark, then its
  // histories and photo facts; histories: how many of them are deleted
  // before the program is killed (-1: all, and the photo facts after them).
  void DeleteSlide(std::int32_t n, int histories = -1) {
    SlideRecord s = slides_.Read(n);
    Request("I", kKeyWordIndex, std::string(kDeletedSlideKey), n);
    for (const IndexKey& k : SlideKeys(Fields(s))) Request("D", k.AIN, k.key, n);
    s.RecordNumber = 0;
    slides_.Write(n, s);
    for (std::int64_t h = 2; h < histories_.ReadHeader().NextRecordNumber; ++h) {
      HistoryRecord r = histories_.Read(h);
      if (r.RecordNumber != h || r.SlideRecordNumber != n) continue;
      if (histories-- == 0) return;
      DeleteHistory(static_cast<std::int32_t>(h));
    }
    if (s.PhotoRecordNumber != 0) {
      PhotoFactsRecord p = photos_.Read(s.PhotoRecordNumber);
      Request("D", kPhotoSlideIndex, PhotoSlideKey(PhotoKeyFieldsOf(p.SlideNumber)),
              s.PhotoRecordNumber);
      p.RecordNumber = 0;
      photos_.Write(s.PhotoRecordNumber, p);
    }
  }

  void DeleteHistory(std::int32_t n) {
    HistoryRecord h = histories_.Read(n);
    h.RecordNumber = 0;
    histories_.Write(n, h);
    for (const IndexKey& k : HistoryKeys(HistoryKeyFieldsOf(h.SlideNumber, h.Kind, h.EventDate)))
      Request("D", k.AIN, k.key, n);
  }

  // One index request, for tests that put the index out of step on purpose.
  IndexRequest Request(const std::string& mode, std::int16_t ain, const std::string& key,
                       std::int32_t record) {
    IndexRequest r;
    r.MULTKEY = 1;
    r.IndexMode = mode;
    r.AIN = ain;
    r.NKEY = key;
    r.IKEY = key;
    r.IndexRecNo = static_cast<std::int16_t>(record);
    index_.Perform(r);
    return r;
  }

  void WriteSlide(std::int32_t n, const SlideRecord& s) { slides_.Write(n, s); }
  void WriteHistory(std::int32_t n, const HistoryRecord& h) { histories_.Write(n, h); }
  void WritePhoto(std::int32_t n, const PhotoFactsRecord& p) { photos_.Write(n, p); }

  static SlideKeyFields Fields(const SlideRecord& s) {
    return SlideKeyFieldsOf(s.SlideNumber, s.Subject, s.Media, s.Title, s.KeyWords);
  }

 private:
  void SendKeys(const std::string& mode, const std::vector<IndexKey>& keys, std::int32_t n,
                int count) {
    for (const IndexKey& k : keys) {
      if (count-- == 0) return;
      Request(mode, k.AIN, k.key, n);
    }
  }

  static std::string Digits(int sequence) {
    std::string text = std::to_string(sequence);
    return std::string(5 - text.size(), '0') + text;
  }

  std::filesystem::path dir_;
  FixedClock clock_{"12-22-2026", "10:30:00"};
  IndexEngine index_;
  DataFile<SlideRecord> slides_{true};
  DataFile<HistoryRecord> histories_{false};
  DataFile<PhotoFactsRecord> photos_{false};
};

}  // namespace varnolix::testing
