/*
 * Keeps the slide, history and photo-facts files, their index and the header counters in step.
 * Open reads the three headers into counters_, and new record numbers are taken from there. A
 * filing writes its record and index entries, flushes the data file with SyncBarrier, and only
 * then writes the header and calls SyncAll. Index requests go through the shared ir: a method
 * fills its fields, calls CallIndex and reads the answer from the same fields, so an answer must
 * be taken before the next request.
 */
#include "store/record_store.h"

#include <cstring>
#include <system_error>

#include "index/key_catalogue.h"
#include "platform/fatal_error.h"
#include "records/file_names.h"
#include "records/slide_number.h"
#include "store/photo_facts_ops.h"

namespace varnolix {
namespace {

// Indexes 6, 8 and 9.
constexpr int kIndexEntriesPerHistory = 3;

SlideKeyFields KeyFieldsOf(const SlideRecord& slide) {
  return SlideKeyFieldsOf(slide.SlideNumber, slide.Subject, slide.Media, slide.Title,
                          slide.KeyWords);
}

}  // namespace

// The index path must be built before dir is moved from. Members are initialised in the order of
// their declaration, so index has to stay declared ahead of dir_.
RecordStore::RecordStore(std::filesystem::path dir, const Clock& clock, FileSystem& fs)
    : index(dir / kIndexFileName, clock, fs), dir_(std::move(dir)), fs_(fs) {}

void RecordStore::Open() {
  // Only a start that creates a file (or writes the header into an empty
  // one) has something to flush before work begins; files that held data are
  // left as the last run flushed them.
  bool created = false;
  // Looked at before anything is opened, since opening can create a file and hide that it was
  // missing. A size that cannot be read counts as missing.
  for (const char* name : kDataFileNames) {
    std::error_code error;
    if (std::filesystem::file_size(dir_ / name, error) == 0 || error) created = true;
  }

  ir.MULTKEY = 1;
  ir.AIN = 1;
  ir.IndexMode = "O";
  CallIndex();

  slides_.Open(dir_ / kSlideFileName, fs_);
  const DataFileHeader slideHeader = slides_.ReadHeader();
  histories_.Open(dir_ / kHistoryFileName, fs_);
  const DataFileHeader historyHeader = histories_.ReadHeader();
  photos_.Open(dir_ / kPhotoFileName, fs_);
  counters_ = RecordCounters(slideHeader, historyHeader, photos_.ReadHeader());

  // A file created above, and the header written into it, must not vanish
  // with a power cut: first the files' contents, then their entries.
  if (syncDeferred_ || !created) return;
  SyncAll();
  if (const int error = fs_.SyncDirectory(dir_); error != 0) {
    throw FatalError("Cannot flush the directory " + dir_.string() + ": " + std::strerror(error));
  }
}

void RecordStore::Close() {
  ir.IndexMode = "C";
  CallIndex();
  slides_.Close();
  histories_.Close();
  photos_.Close();
}

std::optional<std::string> RecordStore::NewSlideRefusal() const {
  return counters_.NewSlideRefusal(counters_.NextSlideSequence(), slides_.RecordCount());
}

// Takes the next record number without testing limits or index room, so callers ask
// NewSlideRefusal and HasRoomFor first, as EnterNewSlides does. The first slide of a new file goes
// to record 2 with sequence 1, and the header then says 3 and 2.
std::int32_t RecordStore::FileSlide(const SlideRecord& slide) {
  const std::int32_t record = counters_.NextSlideRecord();
  slides_.Write(record, slide);
  UpdateSlideKeys(KeyUpdate::kAdd, slide, record);
  // Passing the counter's own value moves the sequence on by exactly one.
  counters_.SlideFiled(counters_.NextSlideSequence());
  // The counter never reaches the disk before the record it counts.
  SyncBarrier(DataKind::kSlides);
  DataFileHeader header = slides_.ReadHeader();
  header.NextRecordNumber = counters_.NextSlideRecord();
  header.NextSlideSequence = counters_.NextSlideSequence();
  slides_.WriteHeader(header);
  SyncAll();
  return record;
}

void RecordStore::UpdateSlideKeys(KeyUpdate update, const SlideRecord& slide, std::int32_t record) {
  SlideKeyModes modes;
  modes.DeleteMode = update == KeyUpdate::kRemove ? 1 : 0;
  std::string keyWords;
  // The namespace must be named: inside the class the plain name finds this method, not the free
  // function.
  auto failure = varnolix::UpdateSlideKeys(index, ir, KeyFieldsOf(slide),
                                           static_cast<std::int16_t>(record), modes, keyWords);
  if (failure) FailBrokenIndex(*failure);
}

// Handles the given key words alone, leaving DeleteMode at its default. keyWords is a copy, so
// whatever the call does to it does not reach the caller.
void RecordStore::UpdateKeyWords(KeyUpdate update, const SlideRecord& slide, std::int32_t record,
                                 std::string keyWords) {
  SlideKeyModes modes;
  (update == KeyUpdate::kRemove ? modes.OldKeyWordsMode : modes.NewKeyWordsMode) = 1;
  auto failure = varnolix::UpdateSlideKeys(index, ir, KeyFieldsOf(slide),
                                           static_cast<std::int16_t>(record), modes, keyWords);
  if (failure) FailBrokenIndex(*failure);
}

// Works on whatever counters and index it is given. It may move the history counter even when it
// then returns a problem. The skip comes first so that the limit is tested against the number that
// would really be used: with the header at 5 and 9 records in the file, that is 10.
std::optional<std::string> HistoryFilingProblem(RecordCounters& counters,
                                                std::int64_t recordsInFile,
                                                const IndexEngine& engine) {
  counters.SkipFiledHistories(recordsInFile);
  if (auto refusal = counters.HistoryRefusal()) return refusal;
  if (!engine.HasRoomFor(kIndexEntriesPerHistory))
    return "The index file VRNXMAIN.IDX is full: no history can be filed.\n" + engine.RoomHint();
  return std::nullopt;
}

std::optional<std::string> RecordStore::HistoryFilingProblem() {
  return varnolix::HistoryFilingProblem(counters_, histories_.RecordCount(), index);
}

// Uses the counter as it stands, so HistoryFilingProblem has to be called first: it moves a
// lagging counter past the filed histories and checks the index for room.
std::int32_t RecordStore::FileHistory(const HistoryRecord& history) {
  const std::int32_t record = counters_.NextHistoryRecord();
  histories_.Write(record, history);

  const HistoryKeyFields fields =
      HistoryKeyFieldsOf(history.SlideNumber, history.Kind, history.EventDate);
  for (const IndexKey& key : HistoryKeys(fields)) {
    ir.IndexMode = "I";
    ir.AIN = key.AIN;
    ir.NKEY = key.key;
    ir.IndexRecNo = static_cast<std::int16_t>(record);
    CallIndex();
  }

  counters_.HistoryFiled();
  // The counter never reaches the disk before the record it counts.
  SyncBarrier(DataKind::kHistories);
  DataFileHeader header = histories_.ReadHeader();
  header.NextRecordNumber = counters_.NextHistoryRecord();
  histories_.WriteHeader(header);
  SyncAll();
  return record;
}

// Both refusals come before any write and leave photo as it was. On success three things refer to
// each other: the photo record holds the slide's record number, the slide record holds the
// photo's, and the index entry leads from the slide to the photo record.
PhotoFiling RecordStore::FileNewPhotoFacts(std::int32_t slideRecord, const std::string& slideNumber,
                                           const PhotoFacts& facts, PhotoFactsRecord& photo) {
  const std::optional<std::int32_t> number = counters_.NewPhotoRecord(photos_.RecordCount());
  if (!number) return PhotoFiling::kFileFull;
  if (!index.HasRoomFor(1)) return PhotoFiling::kIndexFull;
  const std::int32_t record = *number;

  // Read first: a slide record that is not in the file stops everything
  // before a byte is written.
  SlideRecord slide = slides_.Read(slideRecord);

  FillNewPhotoRecord(photo, record, slideRecord, slideNumber, facts);
  photos_.Write(record, photo);

  // The link is set on the copy just read from the file; a slide the caller holds in memory does
  // not get it here.
  slide.PhotoRecordNumber = record;
  slides_.Write(slideRecord, slide);

  ir.IndexMode = "I";
  ir.AIN = kPhotoSlideIndex;
  ir.NKEY = PhotoSlideKey(PhotoKeyFieldsOf(slideNumber));
  ir.IndexRecNo = static_cast<std::int16_t>(record);
  CallIndex();
  if (ir.IndexStatus != kIndexStatusDone) FailBrokenIndex(AddFailLine(kPhotoSlideIndex));

  // The counter never reaches the disk before the record it counts and the
  // slide's link to it: below the counter, photo facts are taken as filed.
  SyncBarrier(DataKind::kPhotos);
  SyncBarrier(DataKind::kSlides);
  // Set from the record used, not just raised by one, because NewPhotoRecord may have jumped
  // ahead: filing at 8 with the counter at 5 must leave it at 9.
  counters_.PhotoFiled(record);
  photos_.WriteHeader(counters_.PhotoHeader());
  SyncAll();
  return PhotoFiling::kFiled;
}

// Changes the number in the photo record only. The index entry is left alone, and flushing waits
// for a later SyncAll.
PhotoFactsRecord RecordStore::SetPhotoSlideNumber(std::int32_t photoRecord,
                                                  const std::string& slideNumber) {
  PhotoFactsRecord photo = photos_.Read(photoRecord);
  photo.SlideNumber = slideNumber;
  photos_.Write(photoRecord, photo);
  return photo;
}

// The record keeps its place in the file and is marked by a record number of 0. The index entry
// goes first, so a failure reported through failLine leaves the record unmarked. Without failLine
// a missing entry is accepted.
PhotoFactsRecord RecordStore::MarkPhotoFactsDeleted(std::int32_t photoRecord,
                                                    const std::string& slideSequence,
                                                    const std::optional<std::string>& failLine) {
  // Read first: a link that points outside the file stops everything before
  // the index is touched.
  PhotoFactsRecord photo = photos_.Read(photoRecord);

  // Cleared so that an earlier request's result cannot pass for success. It also stays 0 when the
  // removal is skipped, which then counts as a missing entry.
  ir.LOCATE = 0;
  // A number an index entry cannot carry has no entry to remove.
  if (photoRecord >= 1 && photoRecord <= kLastPhotoRecord) {
    ir.IndexMode = "D";
    ir.AIN = kPhotoSlideIndex;
    ir.NKEY = slideSequence;
    ir.IndexRecNo = static_cast<std::int16_t>(photoRecord);
    CallIndex();
  }
  if (ir.LOCATE == 0 && failLine) FailBrokenIndex(*failLine);

  photo.RecordNumber = 0;
  photos_.Write(photoRecord, photo);
  return photo;
}

std::optional<std::int16_t> RecordStore::FindSlideRecord(const std::string& typed) {
  const std::string sequence = SlideNumber::TypedSequence(typed);
  ir.IndexMode = "G";
  ir.AIN = kSlideSequenceIndex;
  ir.IKEY = sequence;
  CallIndex();
  // Any key other than the one asked for means there is no such slide.
  if (ir.KEY != sequence) return std::nullopt;
  return ir.IndexRecNo;
}

// Overwrites in place; neither the index nor a counter changes, so a new slide number needs its
// index entries updated separately.
void RecordStore::RewriteHistory(std::int32_t n, const HistoryRecord& history) {
  histories_.Write(n, history);
  SyncAll();
}

void RecordStore::RewritePhoto(std::int32_t n, const PhotoFactsRecord& photo) {
  photos_.Write(n, photo);
  SyncAll();
}

// Does nothing while syncDeferred_ is set; whoever sets it must clear it and call this again
// before the data can be relied on to be on disk.
void RecordStore::SyncAll() {
  if (syncDeferred_) return;
  slides_.Sync();
  histories_.Sync();
  photos_.Sync();
  index.Sync();
}

// Flushes one data file so that it reaches the disk before the header written next. The index
// waits for SyncAll.
void RecordStore::SyncBarrier(DataKind kind) {
  if (syncDeferred_) return;
  switch (kind) {
    case DataKind::kSlides: slides_.Sync(); break;
    case DataKind::kHistories: histories_.Sync(); break;
    case DataKind::kPhotos: photos_.Sync(); break;
  }
}

// Does not return, so callers need no way out after it. The notice, when one is set, runs before
// the throw.
void RecordStore::FailBrokenIndex(const std::string& line) {
  if (brokenIndexNotice_) brokenIndexNotice_(line);
  throw BrokenIndexError(line);
}

// Rebuilds the counters from the new header and the other two as they stand in memory, so the next
// filing does not use old slide numbers. Flushing is left to the caller.
void RecordStore::WriteSlideHeader(const DataFileHeader& header) {
  slides_.WriteHeader(header);
  counters_ = RecordCounters(header, counters_.HistoryHeader(), counters_.PhotoHeader());
}

void RecordStore::WriteHistoryHeader(const DataFileHeader& header) {
  histories_.WriteHeader(header);
  counters_ = RecordCounters(counters_.SlideHeader(), header, counters_.PhotoHeader());
}

// The slide and history counters pass through unchanged; only the photo counter is taken from the
// header.
void RecordStore::WritePhotoHeader(const DataFileHeader& header) {
  photos_.WriteHeader(header);
  counters_ = RecordCounters(counters_.SlideHeader(), counters_.HistoryHeader(), header);
}

}  // namespace varnolix
