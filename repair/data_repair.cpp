/*
 * Brings the slide, history and photo facts files back into agreement after an interrupted run or
 * a damaged ending. PlanDataRepair runs a fixed series of steps over the data set in memory; each
 * reads the records and counters as the earlier ones left them, and one DataRepair gathers the
 * writes, header flags, cut-off tails and messages. StageDataRepair then writes that plan into
 * files under staged names and returns them paired with their targets. FindEmptyFileInUse answers
 * a separate question: whether an empty or missing file is still referred to.
 */
#include "repair/data_repair.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/fatal_error.h"
#include "platform/text.h"
#include "records/data_file.h"
#include "records/lists.h"
#include "records/slide_number.h"
#include "records/slide_record.h"
#include "repair/record_rules.h"

namespace varnolix {

namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool SameSequence(std::string_view a, std::string_view b) {
  const int sa = SlideNumber::SequenceValue(a);
  // Text without the yy-nnnnn- form gives -1, so the test on sa keeps two damaged numbers from
  // matching each other. Year and letters play no part: 92-00041-BA and 93-00041-CB match, which
  // lets later steps pair a record with a slide whose number was edited.
  return sa >= 0 && sa == SlideNumber::SequenceValue(b);
}

// Whether slideRecord is a filed live slide of the same sequence as
// slideNumber (the slide a history or photo facts record belongs to).
bool IsLiveSlideOf(const DataSet& data, std::int64_t slideRecord, std::string_view slideNumber) {
  if (!data.slides.IsFiled(slideRecord)) return false;
  const SlideFields s = data.slides.FieldsAt(slideRecord);
  // A live record holds its own number and a deleted one 0, so the first test rejects deleted
  // slides; the second rejects a record number that belongs to a different slide.
  return s.RecordNumber() == slideRecord && SameSequence(s.SlideNumber(), slideNumber);
}

// Takes in, one by one, the records past the header's counter of a file
// that an interrupted run left there: a whole one (`whole`) is taken in,
// `takeIn` doing what else it needs and naming it; any other is set aside,
// marked deleted in place, `setAside` undoing what pointed at it. The counter
// moves past each, and `counted` sees each record once the counter has.
template <typename File, typename Whole, typename TakeIn, typename SetAside, typename Counted>
void TakeInPastCounter(File& f, std::string_view kind, std::set<std::int64_t>& writes,
                       bool& headerChanged, DataRepair& repair, Whole whole, TakeIn takeIn,
                       SetAside setAside, Counted counted) {
  if (!f.HasHeader() || f.header.NextRecordNumber < 2) return;
  // With the counter at 5 and 6 whole records, records 5 and 6 are looked at in turn and the
  // counter ends at 7. Both branches lead to the step that advances it, which is what ends the
  // loop.
  while (f.header.NextRecordNumber <= f.wholeRecords) {
    const std::int64_t n = f.header.NextRecordNumber;
    auto record = f.At(n);
    // RecordNumber is compared with n before whole runs, so the callbacks may rely on the record's
    // own number being n.
    if (record.RecordNumber == n && n <= kMaxIndexedRecord && whole(record)) {
      std::string what = takeIn(n, record);
      repair.affected.push_back(
          {f.name, n, std::move(what) + ": filed when the program was interrupted; taken in"});
    } else {
      // A number that is already 0 marks the record deleted, so just the counter has to move and
      // no record write is noted.
      if (record.RecordNumber != 0) {
        record.RecordNumber = 0;
        f.Set(n, record);
        writes.insert(n);
      }
      // The record's own number is 0 by now, so the callback gets n separately to recognise links
      // that point here.
      setAside(n, record);
      repair.affected.push_back({f.name, n,
                                 "an incomplete " + std::string(kind) +
                                     " record past the header's counter; set aside (kept in the "
                                     "file, marked deleted)"});
    }
    f.header.NextRecordNumber = static_cast<std::int32_t>(n + 1);
    // Set-aside records are passed on too: their slide number is still in place, and the slide
    // file uses it to avoid giving that sequence again.
    counted(record);
    headerChanged = true;
  }
}

void TakeInSlides(DataSet& data, DataRepair& repair) {
  auto& f = data.slides;
  TakeInPastCounter(
      f, "slide", repair.slideWrites, repair.slideHeader, repair,
      [&](const SlideRecord& s) {
        // Accepts just the sequence the header would give next. With NextSlideSequence at 120, a
        // record numbered 00120 can be taken in and the counter goes to 121, so 00121 may follow;
        // a record numbered 00125 is set aside.
        return SlideNumber::SequenceValue(s.SlideNumber) == f.header.NextSlideSequence &&
               s.Subject >= 1 && s.Subject <= kSubjectCount && s.Media >= 1 &&
               s.Media <= kMediaCount &&
               SlideNumberProblem(s.SlideNumber, s.Subject, s.Media).empty();
      },
      [](std::int64_t, const SlideRecord& s) { return "slide " + TrimRight(s.SlideNumber); },
      [](std::int64_t, const SlideRecord&) {},
      [&](const SlideRecord& s) {
        const int sequence = SlideNumber::SequenceValue(s.SlideNumber);
        // A set-aside record with sequence 125 lifts a counter of 120 to 126, so its number is not
        // given to a second slide.
        if (sequence >= f.header.NextSlideSequence) f.header.NextSlideSequence = sequence + 1;
      });
}

void TakeInHistories(DataSet& data, DataRepair& repair) {
  TakeInPastCounter(
      data.histories, "history", repair.historyWrites, repair.historyHeader, repair,
      [&](const HistoryRecord& h) {
        // The slide is looked up in the image as TakeInSlides left it, so a history filed in the
        // same interrupted run as its slide is accepted only if slides were taken in first.
        return h.Kind >= 1 && h.Kind <= 5 && IsEventDate(h.EventDate) &&
               IsLiveSlideOf(data, h.SlideRecordNumber, h.SlideNumber);
      },
      [](std::int64_t, const HistoryRecord& h) {
        return "history of slide " + TrimRight(h.SlideNumber);
      },
      [](std::int64_t, const HistoryRecord&) {}, [](const HistoryRecord&) {});
}

void TakeInPhotos(DataSet& data, DataRepair& repair) {
  TakeInPastCounter(
      data.photos, "photo facts", repair.photoWrites, repair.photoHeader, repair,
      [&](const PhotoFactsRecord& p) {
        if (!IsLiveSlideOf(data, p.SlideRecordNumber, p.SlideNumber)) return false;
        const SlideRecord slide = data.slides.At(p.SlideRecordNumber);
        // A slide that already links to different photo facts keeps that link, and the new record
        // is set aside.
        return (slide.PhotoRecordNumber == 0 || slide.PhotoRecordNumber == p.RecordNumber) &&
               IsPhotoMedium(slide.Media);
      },
      [&](std::int64_t n, const PhotoFactsRecord& p) {
        SlideRecord slide = data.slides.At(p.SlideRecordNumber);
        // A zero link means the slide was not yet pointed at its facts. The link is completed
        // here, which adds a write to the slide file; a slide already linked to n needs no change.
        if (slide.PhotoRecordNumber == 0) {
          slide.PhotoRecordNumber = static_cast<std::int32_t>(n);
          data.slides.Set(p.SlideRecordNumber, slide);
          repair.slideWrites.insert(p.SlideRecordNumber);
        }
        return "photo facts of slide " + TrimRight(p.SlideNumber);
      },
      [&](std::int64_t n, const PhotoFactsRecord& p) {
        // A slide already linked to the set-aside record would point at
        // nothing filed.
        if (!data.slides.IsFiled(p.SlideRecordNumber)) return;
        // The set-aside record failed its checks, so its SlideRecordNumber can be any number; the
        // test above has to come before this read.
        SlideRecord s = data.slides.At(p.SlideRecordNumber);
        if (IsLive(s, p.SlideRecordNumber) && s.PhotoRecordNumber == n) {
          s.PhotoRecordNumber = 0;
          data.slides.Set(p.SlideRecordNumber, s);
          repair.slideWrites.insert(p.SlideRecordNumber);
        }
      },
      [](const PhotoFactsRecord&) {});
}

// Whether slideRecord is a filed deleted slide of the same sequence as
// slideNumber.
bool IsDeletedSlideOf(const DataSet& data, std::int64_t slideRecord, std::string_view slideNumber) {
  if (!data.slides.IsFiled(slideRecord)) return false;
  const SlideFields s = data.slides.FieldsAt(slideRecord);
  return s.RecordNumber() == 0 && SameSequence(s.SlideNumber(), slideNumber);
}

// Marks record n of f deleted and notes the write.
template <typename Record>
void MarkDeleted(DataFileImage<Record>& f, std::int64_t n, std::set<std::int64_t>& writes) {
  Record r = f.At(n);
  // Clears the record number alone. The slide record number stays in place, and
  // UnlinkDeletedPhotos matches on it later.
  r.RecordNumber = 0;
  f.Set(n, r);
  writes.insert(n);
}

// Marks deleted the live histories and photo facts whose slide is itself marked deleted. The
// sequence must match as well as the record number, so a record that points at an unrelated
// deleted slide is not swept up with it.
void FinishDeletions(DataSet& data, DataRepair& repair) {
  auto& histories = data.histories;
  for (std::int64_t n = 2; n <= histories.LastFiled(); ++n) {
    const HistoryFields h = histories.FieldsAt(n);
    if (h.RecordNumber() != n || !IsDeletedSlideOf(data, h.SlideRecordNumber(), h.SlideNumber())) {
      continue;
    }
    repair.affected.push_back({histories.name, n,
                               "history of the deleted slide " + TrimRight(h.SlideNumber()) +
                                   ": the interrupted deletion is finished (marked deleted)"});
    MarkDeleted(histories, n, repair.historyWrites);
  }
  auto& photos = data.photos;
  for (std::int64_t n = 2; n <= photos.LastFiled(); ++n) {
    const PhotoFields p = photos.FieldsAt(n);
    if (p.RecordNumber() != n || !IsDeletedSlideOf(data, p.SlideRecordNumber(), p.SlideNumber())) {
      continue;
    }
    repair.affected.push_back({photos.name, n,
                               "photo facts of the deleted slide " + TrimRight(p.SlideNumber()) +
                                   ": the interrupted deletion is finished (marked deleted)"});
    MarkDeleted(photos, n, repair.photoWrites);
  }
}

// Copies from the slide into the records that belong to it. Pairing goes by record number and
// sequence alone, so a slide edited from 92-00041-BA to 92-00041-CA still finds its history; the
// full numbers then differ, and number, subject and media are rewritten.
void BringCopiesInStep(DataSet& data, DataRepair& repair) {
  auto& histories = data.histories;
  for (std::int64_t n = 2; n <= histories.LastFiled(); ++n) {
    const HistoryFields h = histories.FieldsAt(n);
    if (h.RecordNumber() != n || !IsLiveSlideOf(data, h.SlideRecordNumber(), h.SlideNumber())) {
      continue;
    }
    const SlideFields s = data.slides.FieldsAt(h.SlideRecordNumber());
    if (s.SlideNumber() == h.SlideNumber() && s.Subject() == h.Subject() &&
        s.Media() == h.Media()) {
      continue;
    }
    repair.affected.push_back({histories.name, n,
                               "history of slide " + TrimRight(s.SlideNumber()) +
                                   ": its copy of the slide number, subject and media (" +
                                   TrimRight(h.SlideNumber()) +
                                   ") is brought in step with the edited slide"});
    HistoryRecord record = histories.At(n);
    record.SlideNumber = std::string(s.SlideNumber());
    record.Subject = s.Subject();
    record.Media = s.Media();
    histories.Set(n, record);
    repair.historyWrites.insert(n);
  }
  auto& photos = data.photos;
  for (std::int64_t n = 2; n <= photos.LastFiled(); ++n) {
    const PhotoFields p = photos.FieldsAt(n);
    if (p.RecordNumber() != n || !IsLiveSlideOf(data, p.SlideRecordNumber(), p.SlideNumber())) {
      continue;
    }
    const SlideFields s = data.slides.FieldsAt(p.SlideRecordNumber());
    // Photo facts the slide does not link to are passed over; ClearDanglingPhotoLinks copies the
    // number itself when it relinks one. Only the number is compared, as photo facts have no
    // subject or media field.
    if (s.PhotoRecordNumber() != n || s.SlideNumber() == p.SlideNumber()) continue;
    repair.affected.push_back({photos.name, n,
                               "photo facts of slide " + TrimRight(s.SlideNumber()) +
                                   ": the copy of the slide number (" + TrimRight(p.SlideNumber()) +
                                   ") is brought in step with the edited slide"});
    PhotoFactsRecord record = photos.At(n);
    record.SlideNumber = std::string(s.SlideNumber());
    photos.Set(n, record);
    repair.photoWrites.insert(n);
  }
}

// Clears the photo facts link of slide n and notes the write.
void Unlink(DataFileImage<SlideRecord>& slides, std::int64_t n, std::set<std::int64_t>& writes) {
  SlideRecord s = slides.At(n);
  s.PhotoRecordNumber = 0;
  slides.Set(n, s);
  writes.insert(n);
}

void UnlinkDeletedPhotos(DataSet& data, DataRepair& repair) {
  auto& slides = data.slides;
  for (std::int64_t n = 2; n <= slides.LastFiled(); ++n) {
    const SlideFields s = slides.FieldsAt(n);
    const std::int64_t p = s.PhotoRecordNumber();
    if (s.RecordNumber() != n || p == 0 || !data.photos.IsFiled(p)) continue;
    const PhotoFields photo = data.photos.FieldsAt(p);
    // The deleted photo facts must still name this slide. A tail made whole from zeros has slide
    // record 0, so a link to it is left for ClearDanglingPhotoLinks.
    if (photo.RecordNumber() != 0 || photo.SlideRecordNumber() != n) continue;
    repair.affected.push_back({slides.name, n,
                               "slide " + TrimRight(s.SlideNumber()) +
                                   ": its photo facts were deleted by an interrupted edit; the "
                                   "link to them is removed"});
    Unlink(slides, n, repair.slideWrites);
  }
}

// Photo facts belong to the medium they were taken for. An edit that
// changes the media writes the slide (new number, new media) before it
// deletes the photo facts and unlinks them; killed in between, the slide
// still links to live photo facts whose copy of the number carries the old
// media letter. Finishing that edit deletes them, whatever the new media.
void FinishMediaChanges(DataSet& data, DataRepair& repair) {
  auto& slides = data.slides;
  auto& photos = data.photos;
  for (std::int64_t n = 2; n <= slides.LastFiled(); ++n) {
    const SlideFields s = slides.FieldsAt(n);
    const std::int64_t p = s.PhotoRecordNumber();
    if (s.RecordNumber() != n || p == 0 || !photos.IsFiled(p)) continue;
    const PhotoFields photo = photos.FieldsAt(p);
    if (photo.RecordNumber() != p || photo.SlideRecordNumber() != n ||
        !SameSequence(photo.SlideNumber(), s.SlideNumber())) {
      continue;
    }
    // Both numbers are read at their full width, 11 characters.
    const bool otherMedia = photo.SlideNumber()[10] != s.SlideNumber()[10];
    // Index 10 is the media letter. Facts carrying Q (17) on a slide now lettered R (18) are
    // deleted although both media are photographic; with equal letters they stay only if the
    // slide's medium is 17 to 20.
    if (IsPhotoMedium(s.Media()) && !otherMedia) continue;
    repair.affected.push_back(
        {photos.name, p,
         "photo facts of slide " + TrimRight(s.SlideNumber()) + ": the slide's media is now " +
             std::to_string(s.Media()) + (IsPhotoMedium(s.Media()) ? "" : " (not photographic)") +
             "; an edit that changed it was interrupted before it deleted them: deleted and "
             "unlinked, as the edit does"});
    MarkDeleted(photos, p, repair.photoWrites);
    Unlink(slides, n, repair.slideWrites);
  }
}

// The partial record at the end of a file, made whole as a deleted record of
// zeros (data_repair.h says why zeros), its bytes kept for the file beside.
template <typename Record>
void SetAsideTailOf(DataFileImage<Record>& f, const std::filesystem::path& dir, DataRepair& repair,
                    bool& header, std::set<std::int64_t>& writes) {
  if (!f.present || f.PartialBytes() == 0 || !f.HasHeader()) return;
  // With 136-byte slide records and a file of 1400 bytes, 10 records are whole and 40 bytes
  // remain, so n is 11 and the read below starts at offset 1360.
  const std::int64_t n = f.wholeRecords + 1;
  SetAsideTail tail;
  tail.file = f.name;
  tail.record = n;
  tail.recordLength = Record::kLength;
  tail.bytes.resize(f.PartialBytes());
  {
    // The seek needs the old wholeRecords, so the bytes are read before the image grows further
    // down. A short read puts the stream in a failed state and stops the repair, so that no
    // incomplete tail is saved.
    std::ifstream in(dir / f.name, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(f.wholeRecords * Record::kLength));
    in.read(reinterpret_cast<char*>(tail.bytes.data()),
            static_cast<std::streamsize>(tail.bytes.size()));
    if (!in) throw FatalError("Cannot read the partial last record of " + f.name);
  }
  // An earlier copy of the same name is never overwritten.
  tail.savedAs = f.name + "." + std::to_string(n) + ".partial";
  // Extra copies are numbered from 2: when VRNXLOG.DAT.57.partial exists, VRNXLOG.DAT.57.partial.2
  // is tried next. Nothing is created here; the name is used when the tail is staged.
  for (int copy = 2; std::filesystem::exists(dir / tail.savedAs); ++copy) {
    tail.savedAs = f.name + "." + std::to_string(n) + ".partial." + std::to_string(copy);
  }
  // The image grows by one full record of zeros, and its bytes, record count and file length
  // change together so that they keep agreeing. The new record's number is 0, the mark of a
  // deleted record.
  f.recordBytes.resize(f.recordBytes.size() + Record::kLength, 0);
  f.wholeRecords = n;
  f.bytes = static_cast<std::uint64_t>(n) * Record::kLength;
  writes.insert(n);
  // A counter at 11 moves to 12 when record 11 is made whole, so the next filing does not take
  // that number. A counter already past n stays as it is.
  if (f.header.NextRecordNumber >= 2 && f.header.NextRecordNumber <= n) {
    f.header.NextRecordNumber = static_cast<std::int32_t>(n + 1);
    header = true;
  }
  repair.affected.push_back(
      {f.name, n,
       "a partial record of " + std::to_string(tail.bytes.size()) + " of " +
           std::to_string(Record::kLength) +
           " bytes at the end of the file (cut short, or a write that did not complete); set "
           "aside: its bytes are saved in " +
           tail.savedAs + ", the record is made whole and marked deleted"});
  // Moved last, because the message above still reads the tail's size and saved name.
  repair.tails.push_back(std::move(tail));
}

void SetAsideTails(DataSet& data, DataRepair& repair) {
  // The count before the call shows whether the slide file itself gave a tail; back() is then that
  // slide tail.
  const std::size_t before = repair.tails.size();
  SetAsideTailOf(data.slides, data.dir, repair, repair.slideHeader, repair.slideWrites);
  // A partial slide record may carry the sequence it was being filed with.
  if (repair.tails.size() > before) {
    const std::vector<std::uint8_t>& bytes = repair.tails.back().bytes;
    // The slide number lies in bytes 4 to 14 of a slide record, so at least 15 bytes must be there
    // to read it. A cut-off record numbered 00120 lifts a counter of 120 to 121, and the number is
    // not handed out twice.
    if (bytes.size() >= 15) {
      const int sequence =
          SlideNumber::SequenceValue(std::string(bytes.begin() + 4, bytes.begin() + 15));
      if (sequence >= data.slides.header.NextSlideSequence) {
        data.slides.header.NextSlideSequence = sequence + 1;
        repair.slideHeader = true;
      }
    }
  }
  SetAsideTailOf(data.histories, data.dir, repair, repair.historyHeader, repair.historyWrites);
  SetAsideTailOf(data.photos, data.dir, repair, repair.photoHeader, repair.photoWrites);
}

// Whether a live slide other than slide links to the photo facts record p.
bool LinkedFromAnotherSlide(const DataSet& data, std::int64_t p, std::int64_t slide) {
  for (std::int64_t n = 2; n <= data.slides.LastFiled(); ++n) {
    const SlideFields s = data.slides.FieldsAt(n);
    if (n != slide && s.RecordNumber() == n && s.PhotoRecordNumber() == p) return true;
  }
  return false;
}

// A link to photo facts the file does not hold (or that this repair set
// aside) ends every deletion and edit of the slide; clearing it loses
// nothing, as there is nothing it could lead to. Photo facts that name the
// slide back are then linked, when they are its only ones and the slide is
// photographic, or set aside, so that none is left that no slide links to.
void ClearDanglingPhotoLinks(DataSet& data, DataRepair& repair) {
  // A photo tail is by now a whole record of zeros that the file counts, so a link to it can look
  // filed although it leads to nothing; these record numbers are therefore remembered separately.
  std::set<std::int64_t> setAside;
  for (const SetAsideTail& t : repair.tails) {
    if (t.file == data.photos.name) setAside.insert(t.record);
  }
  auto& slides = data.slides;
  for (std::int64_t n = 2; n <= slides.LastFiled(); ++n) {
    const SlideFields s = slides.FieldsAt(n);
    const std::int64_t p = s.PhotoRecordNumber();
    if (s.RecordNumber() != n || p == 0 || (data.photos.IsFiled(p) && setAside.count(p) == 0)) {
      continue;
    }
    const std::string dangling =
        "slide " + TrimRight(s.SlideNumber()) + ": its PhotoRecordNumber " + std::to_string(p) +
        " names no record of " + data.photos.name + " (it holds records up to " +
        std::to_string(data.photos.LastFiled()) + ")";
    // The photo facts that name this slide back, if any, are what the link
    // should have named.
    std::vector<std::int64_t> naming;
    // Searches from the facts back to the slide. Comparing sequences instead of whole numbers
    // means an edited year or letter does not hide a match.
    for (std::int64_t q = 2; q <= data.photos.LastFiled(); ++q) {
      const PhotoFields photo = data.photos.FieldsAt(q);
      if (photo.RecordNumber() == q && photo.SlideRecordNumber() == n &&
          SameSequence(photo.SlideNumber(), s.SlideNumber()) && setAside.count(q) == 0) {
        naming.push_back(q);
      }
    }
    // Relinking needs one clear candidate. Two records naming the slide leave no way to choose, a
    // medium outside 17 to 20 carries no photo facts, and facts linked from another live slide
    // would end up shared.
    const bool relink = naming.size() == 1 && IsPhotoMedium(s.Media()) &&
                        !LinkedFromAnotherSlide(data, naming.front(), n);
    if (relink) {
      const std::int64_t q = naming.front();
      repair.affected.push_back({slides.name, n,
                                 dangling + "; linked instead to record " + std::to_string(q) +
                                     ", the photo facts that name this slide"});
      SlideRecord relinked = slides.At(n);
      relinked.PhotoRecordNumber = static_cast<std::int32_t>(q);
      slides.Set(n, relinked);
      repair.slideWrites.insert(n);
      // BringCopiesInStep has already run and passed this record over, since the slide did not
      // link to it then, so the number is copied here.
      if (data.photos.FieldsAt(q).SlideNumber() != s.SlideNumber()) {
        PhotoFactsRecord record = data.photos.At(q);
        record.SlideNumber = std::string(s.SlideNumber());
        data.photos.Set(q, record);
        repair.photoWrites.insert(q);
      }
      continue;
    }
    repair.affected.push_back({slides.name, n, dangling + "; the link is cleared"});
    Unlink(slides, n, repair.slideWrites);
    // The reasons follow the order of the relink tests, so the last one is right only when a
    // single candidate on a photographic slide was refused. With no candidate the text goes
    // unused, as the loop below has nothing to do.
    const std::string why =
        naming.size() > 1           ? std::to_string(naming.size()) + " photo facts records name it"
        : !IsPhotoMedium(s.Media()) ? std::string("its media is not photographic")
                                    : std::string("another slide links to them");
    for (const std::int64_t q : naming) {
      repair.affected.push_back({data.photos.name, q,
                                 "photo facts of slide " + TrimRight(s.SlideNumber()) +
                                     ": the slide's link to its photo facts named no record and " +
                                     why + "; set aside (kept in the file, marked deleted)"});
      MarkDeleted(data.photos, q, repair.photoWrites);
    }
  }
}

// A header counting records past the end of its file (a filing whose append
// was lost while its counter reached the disk) would give the next record a
// number past a gap. It is set back to one past the last whole record.
template <typename Record>
void MendCounterPastEnd(DataFileImage<Record>& f, bool& header, DataRepair& repair) {
  // For a file of 10 whole records the counter may be at most 11; a value of 14 is set back to 11.
  // A tail made whole is already part of wholeRecords, since SetAsideTails runs first.
  if (!f.HasHeader() || f.header.NextRecordNumber < 2 ||
      f.header.NextRecordNumber <= f.wholeRecords + 1) {
    return;
  }
  repair.affected.push_back({f.name, 1,
                             "the header's NextRecordNumber " +
                                 std::to_string(f.header.NextRecordNumber) +
                                 " counted records past the end of the file (it ends at record " +
                                 std::to_string(f.wholeRecords) + "); set back to " +
                                 std::to_string(f.wholeRecords + 1)});
  f.header.NextRecordNumber = static_cast<std::int32_t>(f.wholeRecords + 1);
  header = true;
}

void MendCountersPastEnd(DataSet& data, DataRepair& repair) {
  MendCounterPastEnd(data.slides, repair.slideHeader, repair);
  MendCounterPastEnd(data.histories, repair.historyHeader, repair);
  MendCounterPastEnd(data.photos, repair.photoHeader, repair);
}

// A live history or photo facts record naming a slide record past the slide
// file's counter belongs to no slide; the next slide filed would take that
// record number and, with it, this record. It is set aside instead.
void SetAsidePastCounterReferences(DataSet& data, DataRepair& repair) {
  if (!data.slides.HasHeader()) return;
  // Read after the counters were mended, so a slide record number that only an overlong counter
  // covered now lies past the last slide.
  const std::int64_t lastSlide = data.slides.LastFiled();
  auto what = [&](const char* kind, std::string_view number, std::int64_t slideRecord) {
    return std::string(kind) + " of slide " + TrimRight(number) + ": it names slide record " +
           std::to_string(slideRecord) + ", past the counter of " + data.slides.name +
           " (no such slide is filed, the last is record " + std::to_string(lastSlide) +
           "); set aside (kept in the file, marked deleted) so that no later slide takes it over";
  };
  auto& histories = data.histories;
  for (std::int64_t n = 2; n <= histories.LastFiled(); ++n) {
    const HistoryFields h = histories.FieldsAt(n);
    if (h.RecordNumber() != n || h.SlideRecordNumber() <= lastSlide) continue;
    repair.affected.push_back(
        {histories.name, n, what("history", h.SlideNumber(), h.SlideRecordNumber())});
    MarkDeleted(histories, n, repair.historyWrites);
  }
  auto& photos = data.photos;
  for (std::int64_t n = 2; n <= photos.LastFiled(); ++n) {
    const PhotoFields p = photos.FieldsAt(n);
    if (p.RecordNumber() != n || p.SlideRecordNumber() <= lastSlide) continue;
    repair.affected.push_back(
        {photos.name, n, what("photo facts", p.SlideNumber(), p.SlideRecordNumber())});
    MarkDeleted(photos, n, repair.photoWrites);
  }
}

void ResetSlideSequence(DataSet& data, DataRepair& repair) {
  auto& f = data.slides;
  // Five digits hold 99999 at most, so only a counter of 100000 or more is looked at. Smaller ones
  // stay, even when they are higher than the records need.
  if (!f.HasHeader() || f.header.NextSlideSequence <= kLastSlideSequence) return;
  const int need = SequenceTheRecordsNeed(data);
  // If a record really carries sequence 99999, need is 100000, and a header at 100000 agrees with
  // the records and stays.
  if (f.header.NextSlideSequence <= need) return;
  repair.affected.push_back({f.name, 1,
                             "the header's NextSlideSequence " +
                                 std::to_string(f.header.NextSlideSequence) +
                                 " left no slide number to give; set back to " +
                                 std::to_string(need) + ", what the records need"});
  f.header.NextSlideSequence = need;
  repair.slideHeader = true;
}

// A staged file an earlier attempt left is made anew.
void RemoveOld(FileSystem& fs, const std::filesystem::path& path) {
  // ENOENT means there was no old file to remove; another error stops the repair before the copy
  // starts.
  if (const int error = fs.Remove(path); error != 0 && error != ENOENT) {
    throw FatalError("Cannot remove " + path.string() + ": " + std::strerror(error));
  }
}

// The file of image as repaired, written under its staged name: a copy of
// the file with the changed records and header written into it.
template <typename Record>
void StageFile(const DataFileImage<Record>& image, const std::filesystem::path& dir,
               bool withSequence, const std::set<std::int64_t>& records, bool header,
               std::vector<StagedFile>& staged, FileSystem& fs) {
  if (records.empty() && !header) return;
  const std::filesystem::path target = dir / image.name;
  const std::filesystem::path path = StagingPathFor(target);
  RemoveOld(fs, path);
  // Listed before the copy is made, so that StageDataRepair also removes a half-written file when
  // the copy or a later write throws.
  staged.push_back({path, target});
  if (const std::string why = CopyToNewFile(fs, target, path); !why.empty()) {
    throw FatalError(why);
  }
  DataFile<Record> file(withSequence);
  file.Open(path, fs);
  // Rewrites the records named in the plan; the rest keep the bytes copied from the target. The
  // values come from the final image, so a record changed by several steps is written once with
  // all its changes.
  for (std::int64_t n : records) file.Write(n, image.At(n));
  if (header) file.WriteHeader(image.header);
  file.Close();
}

}  // namespace

std::string FormatAffected(const AffectedRecord& a) {
  std::string line = a.file;
  // Record 0 stands for the file as a whole and is left out of the line; header changes are
  // reported as record 1.
  if (a.record != 0) line += " record " + std::to_string(a.record);
  return line + ": " + a.what;
}

// Changes data in memory while planning and writes nothing to disk, so staging must use the same
// data set afterwards. Each step that changes something also adds to affected, which is why
// comparing its size before and after a group of steps tells whether that group found work.
DataRepair PlanDataRepair(DataSet& data) {
  DataRepair repair;
  // Slides come first, as the checks on histories and photo facts look up their slide in the
  // image, including one just taken in.
  TakeInSlides(data, repair);
  TakeInHistories(data, repair);
  TakeInPhotos(data, repair);
  const bool interrupted = !repair.affected.empty();
  SetAsideTails(data, repair);
  if (!repair.tails.empty()) {
    repair.reasons.push_back("a data file ended in a partial record");
  }
  std::size_t before = repair.affected.size();
  MendCountersPastEnd(data, repair);
  if (repair.affected.size() > before) {
    repair.reasons.push_back("a data file's header counted records past the end of the file");
  }
  before = repair.affected.size();
  SetAsidePastCounterReferences(data, repair);
  if (repair.affected.size() > before) {
    repair.reasons.push_back("histories or photo facts named slide records that are not filed");
  }
  before = repair.affected.size();
  // Order matters in this group. FinishMediaChanges recognises an interrupted edit by the old
  // media letter in the photo facts, which BringCopiesInStep would overwrite, so it has to come
  // before it.
  FinishDeletions(data, repair);
  FinishMediaChanges(data, repair);
  BringCopiesInStep(data, repair);
  UnlinkDeletedPhotos(data, repair);
  if (interrupted || repair.affected.size() > before) {
    // Put at the front, so this reason is listed first although it can be settled only here.
    repair.reasons.insert(repair.reasons.begin(),
                          "a run was interrupted in the middle of a change");
  }
  before = repair.affected.size();
  // Runs after the interrupted edits are finished, so links those steps have cleared are not
  // reported a second time.
  ClearDanglingPhotoLinks(data, repair);
  if (repair.affected.size() > before) {
    repair.reasons.push_back("a slide linked to photo facts that VRNXCAMR.DAT does not hold");
  }
  before = repair.affected.size();
  ResetSlideSequence(data, repair);
  if (repair.affected.size() > before) {
    repair.reasons.push_back("the slide header's NextSlideSequence left no number to give");
  }
  return repair;
}

int SequenceTheRecordsNeed(const DataSet& data) {
  int highest = 0;
  // Goes up to wholeRecords and does not look at deletion, so the number of a deleted slide still
  // counts. Malformed numbers give -1 and lose to the starting 0; with no usable number in the
  // three files the result is 1.
  for (std::int64_t n = 2; n <= data.slides.wholeRecords; ++n) {
    highest = std::max(highest, SlideNumber::SequenceValue(data.slides.FieldsAt(n).SlideNumber()));
  }
  // Histories and photo facts hold copies of the slide number, so a sequence no longer found in
  // the slide file still counts.
  for (std::int64_t n = 2; n <= data.histories.wholeRecords; ++n) {
    highest =
        std::max(highest, SlideNumber::SequenceValue(data.histories.FieldsAt(n).SlideNumber()));
  }
  for (std::int64_t n = 2; n <= data.photos.wholeRecords; ++n) {
    highest = std::max(highest, SlideNumber::SequenceValue(data.photos.FieldsAt(n).SlideNumber()));
  }
  return highest + 1;
}

EmptyFileInUse FindEmptyFileInUse(const DataSet& data, const EntryDigests& index) {
  std::map<std::string, std::size_t> entries;
  // Adds up index entries by the data file they point into. Element 0 is not read, and an index
  // for which TargetFileOfIndex gives null is skipped. A record found in several indexes counts
  // once in each.
  for (int ain = 1; ain < static_cast<int>(index.size()); ++ain) {
    if (const char* file = TargetFileOfIndex(ain)) {
      entries[file] += static_cast<std::size_t>(index[static_cast<std::size_t>(ain)].count);
    }
  }
  auto empty = [](const auto& f) { return !f.present || f.bytes == 0; };
  // Takes the list by value so that it can append the index count. Three references join as 2
  // histories of VRNXLOG.DAT, 1 photo facts record of VRNXCAMR.DAT and 9 entries of VRNXMAIN.IDX.
  // With no reference the result has an empty file name, which the callers below read as nothing
  // found.
  auto message = [&](const auto& f, std::vector<std::string> by) {
    if (entries[f.name] > 0) {
      by.push_back(Counted(entries[f.name], "entry", "entries") + " of VRNXMAIN.IDX");
    }
    if (by.empty()) return EmptyFileInUse{};
    std::string list;
    for (std::size_t i = 0; i < by.size(); ++i) {
      list += (i == 0 ? "" : i + 1 == by.size() ? " and " : ", ") + by[i];
    }
    return EmptyFileInUse{
        f.name, f.name + (f.present ? " is empty (length 0)" : " is missing") + ", but " + list +
                    " still refer to its records; started afresh, its new records would take "
                    "over their numbers. Restore " +
                    f.name + " from a backup; nothing was changed"};
  };
  if (empty(data.slides)) {
    std::size_t histories = 0;
    std::size_t photos = 0;
    // Live records alone count; a deleted history has no more need of its slide.
    for (std::int64_t n = 2; n <= data.histories.LastFiled(); ++n) {
      if (data.histories.IsLiveAt(n)) ++histories;
    }
    for (std::int64_t n = 2; n <= data.photos.LastFiled(); ++n) {
      if (data.photos.IsLiveAt(n)) ++photos;
    }
    std::vector<std::string> by;
    if (histories > 0) by.push_back(Counted(histories, "history", "histories") + " of VRNXLOG.DAT");
    if (photos > 0)
      by.push_back(Counted(photos, "photo facts record", "photo facts records") +
                   " of VRNXCAMR.DAT");
    if (EmptyFileInUse found = message(data.slides, by); !found.file.empty()) return found;
  }
  if (empty(data.histories)) {
    // Neither slides nor photo facts hold a history's record number, so index entries are the one
    // kind of reference to look for.
    if (EmptyFileInUse found = message(data.histories, {}); !found.file.empty()) return found;
  }
  if (empty(data.photos)) {
    std::size_t linked = 0;
    for (std::int64_t n = 2; n <= data.slides.LastFiled(); ++n) {
      const SlideFields s = data.slides.FieldsAt(n);
      if (s.RecordNumber() == n && s.PhotoRecordNumber() != 0) ++linked;
    }
    std::vector<std::string> by;
    if (linked > 0) by.push_back(Counted(linked, "slide", "slides") + " of VRNXMAIN.DAT");
    if (EmptyFileInUse found = message(data.photos, by); !found.file.empty()) return found;
  }
  return {};
}

std::vector<StagedFile> StageDataRepair(const DataSet& data, const DataRepair& repair,
                                        FileSystem& fs) {
  std::vector<StagedFile> staged;
  try {
    for (const SetAsideTail& tail : repair.tails) {
      const std::filesystem::path target = data.dir / tail.savedAs;
      const std::filesystem::path path = StagingPathFor(target);
      RemoveOld(fs, path);
      staged.push_back({path, target});
      RecordFile saved;
      // The record length is set to the tail's own size, so its bytes go out as a single record,
      // number 1.
      saved.Open(path, tail.bytes.size(), fs);
      saved.Write(1, tail.bytes);
      saved.Close();
    }
    StageFile(data.slides, data.dir, true, repair.slideWrites, repair.slideHeader, staged, fs);
    StageFile(data.histories, data.dir, false, repair.historyWrites, repair.historyHeader, staged,
              fs);
    StageFile(data.photos, data.dir, false, repair.photoWrites, repair.photoHeader, staged, fs);
  } catch (const std::exception& e) {
    // Takes back the files staged so far. The results of Remove are not looked at, so the error
    // that stopped the staging is the one reported.
    for (const StagedFile& f : staged) fs.Remove(f.staged);
    // A FatalError already carries its own message and goes on as it is; other standard exceptions
    // are wrapped so that callers meet one type.
    if (dynamic_cast<const FatalError*>(&e) != nullptr) throw;
    throw FatalError(std::string("Cannot write the repaired data files: ") + e.what());
  }
  return staged;
}

}  // namespace varnolix
