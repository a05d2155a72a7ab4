/*
 * Repairs the slide, history and photo files after an interrupted run, first on their images in
 * memory and then on disk. PlanDataRepair takes in or sets aside the records past each header's
 * counter, slides first because histories and photo facts are judged by them, and then settles
 * unfinished deletions, outdated copies and dead links. The passes change the DataSet itself and
 * note in the DataRepair which records and headers to write and what to report. ApplyDataRepair
 * then writes the noted records from that same DataSet.
 */
#include "maintenance/data_repair.h"

#include "maintenance/record_rules.h"
#include "shell/lists.h"
#include "slides/data_file.h"

namespace varnolix {

namespace {

// Takes blanks off the end only; an all-blank text becomes empty.
std::string Trimmed(const std::string& text) {
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(0, last == std::string::npos ? 0 : last + 1);
}

// Compares the sequence alone, so a copy that still has the slide's old year matches. A negative
// parse result counts as no sequence, so two unreadable numbers are not the same.
bool SameSequence(const std::string& a, const std::string& b) {
  const int sa = ParseSlideSequence(a);
  return sa >= 0 && sa == ParseSlideSequence(b);
}

// The live slide a history or photo facts record belongs to, or nullptr.
SlideRecord* LiveSlideOf(DataSet& data, std::int64_t slideRecord, const std::string& slideNumber) {
  // The record number comes from another record and may be wrong, so IsFiled has to pass before At
  // is called.
  if (!data.slides.IsFiled(slideRecord)) return nullptr;
  SlideRecord& s = data.slides.At(slideRecord);
  if (!IsLive(s, slideRecord) || !SameSequence(s.SlideNumber, slideNumber)) return nullptr;
  return &s;
}

// Each turn moves the counter on by one, whether the record is taken in or set aside, until it is
// past the last whole record. With NextRecordNumber 5 and wholeRecords 6, records 5 and 6 are
// handled and the counter ends at 7.
void TakeInSlides(DataSet& data, DataRepair& repair) {
  auto& f = data.slides;
  if (!f.HasHeader() || f.header.NextRecordNumber < 2) return;
  while (f.header.NextRecordNumber <= f.wholeRecords) {
    const std::int64_t n = f.header.NextRecordNumber;
    SlideRecord& s = f.At(n);
    const int sequence = ParseSlideSequence(s.SlideNumber);
    // The sequence must be exactly the next one due. With NextSlideSequence 12, leftover slides 12
    // and 13 are both taken in, since the counter moves between them, but a first leftover with 14
    // is set aside.
    const bool whole = s.RecordNumber == n && n <= kMaxIndexedRecord &&
                       sequence == f.header.NextSlideSequence && s.Subject >= 1 &&
                       s.Subject <= kSubjectCount && s.Media >= 1 && s.Media <= kMediaCount &&
                       SlideNumberProblem(s.SlideNumber, s.Subject, s.Media).empty();
    if (whole) {
      repair.affected.push_back({f.name, n,
                                 "slide " + Trimmed(s.SlideNumber) +
                                     ": filed when the program was interrupted; taken in"});
    } else {
      // A record already marked 0 needs no write, but it is still reported and counted.
      if (s.RecordNumber != 0) {
        s.RecordNumber = 0;
        repair.slideWrites.insert(n);
      }
      repair.affected.push_back(
          {f.name, n,
           "an incomplete slide record past the header's counter; set aside (kept in the file, "
           "marked deleted)"});
    }
    f.header.NextRecordNumber = static_cast<std::int32_t>(n + 1);
    // Applies to set-aside slides too: one with sequence 14 moves the counter to 15, so its
    // sequence is not given to a new slide.
    if (sequence >= f.header.NextSlideSequence) f.header.NextSlideSequence = sequence + 1;
    repair.slideHeader = true;
  }
}

// Runs after TakeInSlides, so a history can belong to a slide taken in a moment ago, and one whose
// slide was set aside is set aside as well. A history taken in is not rewritten; only the header
// changes.
void TakeInHistories(DataSet& data, DataRepair& repair) {
  auto& f = data.histories;
  if (!f.HasHeader() || f.header.NextRecordNumber < 2) return;
  while (f.header.NextRecordNumber <= f.wholeRecords) {
    const std::int64_t n = f.header.NextRecordNumber;
    HistoryRecord& h = f.At(n);
    const bool whole = h.RecordNumber == n && n <= kMaxIndexedRecord && h.Kind >= 1 &&
                       h.Kind <= 5 && IsEventDate(h.EventDate) &&
                       LiveSlideOf(data, h.SlideRecordNumber, h.SlideNumber) != nullptr;
    if (whole) {
      repair.affected.push_back({f.name, n,
                                 "history of slide " + Trimmed(h.SlideNumber) +
                                     ": filed when the program was interrupted; taken in"});
    } else {
      if (h.RecordNumber != 0) {
        h.RecordNumber = 0;
        repair.historyWrites.insert(n);
      }
      repair.affected.push_back(
          {f.name, n,
           "an incomplete history record past the header's counter; set aside (kept in the file, "
           "marked deleted)"});
    }
    f.header.NextRecordNumber = static_cast<std::int32_t>(n + 1);
    repair.historyHeader = true;
  }
}

void TakeInPhotos(DataSet& data, DataRepair& repair) {
  auto& f = data.photos;
  if (!f.HasHeader() || f.header.NextRecordNumber < 2) return;
  while (f.header.NextRecordNumber <= f.wholeRecords) {
    const std::int64_t n = f.header.NextRecordNumber;
    PhotoFactsRecord& p = f.At(n);
    SlideRecord* slide = LiveSlideOf(data, p.SlideRecordNumber, p.SlideNumber);
    // The slide must have no photo facts yet or already point at this record. If it points at
    // record 7 while n is 9, record 9 is set aside and the link to 7 stays.
    const bool whole = p.RecordNumber == n && n <= kMaxIndexedRecord && slide != nullptr &&
                       (slide->PhotoRecordNumber == 0 || slide->PhotoRecordNumber == n) &&
                       IsPhotoMedium(slide->Media);
    if (whole) {
      // Here the record was filed but its slide not yet linked, so the link is completed. Because
      // it is set in memory at once, a second leftover for the same slide finds the link taken and
      // is set aside.
      if (slide->PhotoRecordNumber == 0) {
        slide->PhotoRecordNumber = static_cast<std::int32_t>(n);
        repair.slideWrites.insert(p.SlideRecordNumber);
      }
      repair.affected.push_back({f.name, n,
                                 "photo facts of slide " + Trimmed(p.SlideNumber) +
                                     ": filed when the program was interrupted; taken in"});
    } else {
      if (p.RecordNumber != 0) {
        p.RecordNumber = 0;
        repair.photoWrites.insert(n);
      }
      // A slide already linked to the set-aside record would point at
      // nothing filed.
      if (data.slides.IsFiled(p.SlideRecordNumber)) {
        // Goes by the link alone and does not compare slide numbers, since the text in an
        // incomplete record may be unreadable.
        SlideRecord& s = data.slides.At(p.SlideRecordNumber);
        if (IsLive(s, p.SlideRecordNumber) && s.PhotoRecordNumber == n) {
          s.PhotoRecordNumber = 0;
          repair.slideWrites.insert(p.SlideRecordNumber);
        }
      }
      repair.affected.push_back(
          {f.name, n,
           "an incomplete photo facts record past the header's counter; set aside (kept in the "
           "file, marked deleted)"});
    }
    f.header.NextRecordNumber = static_cast<std::int32_t>(n + 1);
    repair.photoHeader = true;
  }
}

// The deleted slide a live record names, with the same sequence, or nullptr.
const SlideRecord* DeletedSlideOf(const DataSet& data, std::int64_t slideRecord,
                                  const std::string& slideNumber) {
  // The sequence must match as well, so a record that names a deleted slide by a wrong record
  // number is not deleted with it.
  if (!data.slides.IsFiled(slideRecord)) return nullptr;
  const SlideRecord& s = data.slides.At(slideRecord);
  if (s.RecordNumber != 0 || !SameSequence(s.SlideNumber, slideNumber)) return nullptr;
  return &s;
}

// The slide decides: once it is marked deleted, live histories and photo facts that still name it
// are marked too. Nothing is done for records whose slide is live.
void FinishDeletions(DataSet& data, DataRepair& repair) {
  auto& histories = data.histories;
  for (std::int64_t n = 2; n <= histories.LastFiled(); ++n) {
    HistoryRecord& h = histories.At(n);
    if (!IsLive(h, n) || !DeletedSlideOf(data, h.SlideRecordNumber, h.SlideNumber)) continue;
    h.RecordNumber = 0;
    repair.historyWrites.insert(n);
    repair.affected.push_back({histories.name, n,
                               "history of the deleted slide " + Trimmed(h.SlideNumber) +
                                   ": the interrupted deletion is finished (marked deleted)"});
  }
  auto& photos = data.photos;
  for (std::int64_t n = 2; n <= photos.LastFiled(); ++n) {
    PhotoFactsRecord& p = photos.At(n);
    if (!IsLive(p, n) || !DeletedSlideOf(data, p.SlideRecordNumber, p.SlideNumber)) continue;
    p.RecordNumber = 0;
    repair.photoWrites.insert(n);
    repair.affected.push_back({photos.name, n,
                               "photo facts of the deleted slide " + Trimmed(p.SlideNumber) +
                                   ": the interrupted deletion is finished (marked deleted)"});
  }
}

// The slide's values win over the copies. If slide 00012 was changed from year 89 to 90 and its
// history still says 89, the sequences match but the texts differ, so the history takes over the
// slide's number, subject and media.
void BringCopiesInStep(DataSet& data, DataRepair& repair) {
  auto& histories = data.histories;
  for (std::int64_t n = 2; n <= histories.LastFiled(); ++n) {
    HistoryRecord& h = histories.At(n);
    if (!IsLive(h, n)) continue;
    const SlideRecord* s = LiveSlideOf(data, h.SlideRecordNumber, h.SlideNumber);
    if (!s || (s->SlideNumber == h.SlideNumber && s->Subject == h.Subject && s->Media == h.Media)) {
      continue;
    }
    // Built before the fields are overwritten, because the line quotes the old slide number.
    repair.affected.push_back({histories.name, n,
                               "history of slide " + Trimmed(s->SlideNumber) +
                                   ": its copy of the slide number, subject and media (" +
                                   Trimmed(h.SlideNumber) +
                                   ") is brought in step with the edited slide"});
    h.SlideNumber = s->SlideNumber;
    h.Subject = s->Subject;
    h.Media = s->Media;
    repair.historyWrites.insert(n);
  }
  auto& photos = data.photos;
  for (std::int64_t n = 2; n <= photos.LastFiled(); ++n) {
    PhotoFactsRecord& p = photos.At(n);
    if (!IsLive(p, n)) continue;
    const SlideRecord* s = LiveSlideOf(data, p.SlideRecordNumber, p.SlideNumber);
    // Photo facts are updated only if the slide points back at this very record; others keep their
    // copy.
    if (!s || s->PhotoRecordNumber != n || s->SlideNumber == p.SlideNumber) continue;
    repair.affected.push_back({photos.name, n,
                               "photo facts of slide " + Trimmed(s->SlideNumber) +
                                   ": the copy of the slide number (" + Trimmed(p.SlideNumber) +
                                   ") is brought in step with the edited slide"});
    p.SlideNumber = s->SlideNumber;
    repair.photoWrites.insert(n);
  }
}

// If live slide 5 points at photo record 9, and record 9 is marked deleted and names slide 5, the
// link becomes 0. A link to a deleted record that names another slide is left as it is.
void UnlinkDeletedPhotos(DataSet& data, DataRepair& repair) {
  auto& slides = data.slides;
  for (std::int64_t n = 2; n <= slides.LastFiled(); ++n) {
    SlideRecord& s = slides.At(n);
    const std::int64_t p = s.PhotoRecordNumber;
    if (!IsLive(s, n) || p == 0 || !data.photos.IsFiled(p)) continue;
    const PhotoFactsRecord& photo = data.photos.At(p);
    if (photo.RecordNumber != 0 || photo.SlideRecordNumber != n) continue;
    s.PhotoRecordNumber = 0;
    repair.slideWrites.insert(n);
    repair.affected.push_back({slides.name, n,
                               "slide " + Trimmed(s.SlideNumber) +
                                   ": its photo facts were deleted by an interrupted edit; the "
                                   "link to them is removed"});
  }
}

// A file with nothing to change is not even opened. Records are written before the header, so if
// the program stops between the two, the old counter still stands and the next run meets the same
// records again. The set holds each number once, even when several passes changed that record.
template <typename Record>
void WriteFile(const DataFileImage<Record>& image, const std::filesystem::path& dir,
               bool withSequence, const std::set<std::int64_t>& records, bool header) {
  if (records.empty() && !header) return;
  DataFile<Record> file(withSequence);
  file.Open(dir / image.name);
  for (std::int64_t n : records) file.Write(n, image.At(n));
  if (header) file.WriteHeader(image.header);
  file.Sync();
  file.Close();
}

}  // namespace

// Record 0 stands for the file as a whole and leaves out the "record n" part.
std::string FormatAffected(const AffectedRecord& a) {
  std::string line = a.file;
  if (a.record != 0) line += " record " + std::to_string(a.record);
  return line + ": " + a.what;
}

// The result is of use only together with the changed data: reading the files anew before
// ApplyDataRepair would write the records back unrepaired.
DataRepair PlanDataRepair(DataSet& data) {
  DataRepair repair;
  TakeInSlides(data, repair);
  TakeInHistories(data, repair);
  TakeInPhotos(data, repair);
  FinishDeletions(data, repair);
  BringCopiesInStep(data, repair);
  UnlinkDeletedPhotos(data, repair);
  return repair;
}

void ApplyDataRepair(const DataSet& data, const DataRepair& repair) {
  // The slide file first: photo facts taken in are linked from their slide
  // before their own counter moves past them.
  WriteFile(data.slides, data.dir, true, repair.slideWrites, repair.slideHeader);
  // The slide header also holds NextSlideSequence, so withSequence is true for that file and false
  // for these two.
  WriteFile(data.histories, data.dir, false, repair.historyWrites, repair.historyHeader);
  WriteFile(data.photos, data.dir, false, repair.photoWrites, repair.photoHeader);
}

}  // namespace varnolix
