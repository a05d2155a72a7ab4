#pragma once

// store/: the one owner of the four files, which files, rewrites and marks
// records with their index entries, counters and flushes. It uses platform,
// screen, index and records.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "index/index_engine.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "records/data_file.h"
#include "records/history_record.h"
#include "records/photo_facts_record.h"
#include "records/slide_record.h"
#include "store/record_counters.h"

namespace varnolix {

enum class PhotoFiling {
  kFiled,
  kFileFull,   // the next record number would pass kLastPhotoRecord; nothing written
  kIndexFull,  // the index file has no room for the key; nothing written
};

// Whether UpdateSlideKeys files a slide's entries or takes them out.
enum class KeyUpdate { kAdd, kRemove };

// The three data files, by what they hold.
enum class DataKind { kSlides, kHistories, kPhotos };

// Why no history can be filed at the counters' next history record, in a
// history file of recordsInFile whole records with the index of engine, as a
// line to show the user (two lines, split by a newline, when the index file is
// full: what is full, then what frees room), or nothing when one can. First
// moves the counter past any record already in the file, so a header left
// behind by an interrupted filing never makes a new history overwrite a
// filed one.
std::optional<std::string> HistoryFilingProblem(RecordCounters& counters,
                                                std::int64_t recordsInFile,
                                                const IndexEngine& engine);

// The one owner of the four files of a directory: the index file through its
// engine and request block, and the three data files with their header
// counters. It hands out the next record and sequence numbers, and files a
// new record together with its index entries, its counter and its header as
// one operation, with the writes and flushes in the order a power cut
// requires. The flows read the files through it and change them only
// through it.
class RecordStore {
 public:
  // Told the line when the index and the records disagree, before the store
  // ends the program with a BrokenIndexError (the session shows the line and
  // waits for a key).
  using BrokenIndexNotice = std::function<void(const std::string& line)>;

  RecordStore(std::filesystem::path dir, const Clock& clock, FileSystem& fs);
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  void SetBrokenIndexNotice(BrokenIndexNotice notice) { brokenIndexNotice_ = std::move(notice); }

  // Opens the index file and the three data files, in that order, makes the
  // directory's entries durable when one of them was just created, and
  // loads the header counters.
  void Open();
  // Closes the index through the engine, then the data files.
  void Close();

  // While one lives, nothing is flushed: for a batch of filings into a
  // scratch copy of the files that ends with one flush of its own.
  class DeferredSync {
   public:
    explicit DeferredSync(RecordStore& store) : store_(store) { store_.syncDeferred_ = true; }
    ~DeferredSync() { store_.syncDeferred_ = false; }
    DeferredSync(const DeferredSync&) = delete;
    DeferredSync& operator=(const DeferredSync&) = delete;

   private:
    RecordStore& store_;
  };

  const std::filesystem::path& Dir() const { return dir_; }

  // The index engine and its request block.
  IndexEngine index;
  IndexRequest ir;
  void CallIndex() { index.Perform(ir); }

  const DataFile<SlideRecord>& Slides() const { return slides_; }
  const DataFile<HistoryRecord>& Histories() const { return histories_; }
  const DataFile<PhotoFactsRecord>& Photos() const { return photos_; }

  // The header counters as they stand in memory (the headers on disk say the
  // same after every completed filing).
  const RecordCounters& Counters() const { return counters_; }
  std::int32_t NextSlideRecord() const { return counters_.NextSlideRecord(); }
  std::int32_t NextSlideSequence() const { return counters_.NextSlideSequence(); }
  std::int32_t NextHistoryRecord() const { return counters_.NextHistoryRecord(); }
  std::int32_t NextPhotoRecord() const { return counters_.NextPhotoRecord(); }

  // Why no new slide can be filed at NextSlideRecord with NextSlideSequence,
  // or nothing when one can (see RecordCounters::NewSlideRefusal).
  std::optional<std::string> NewSlideRefusal() const;

  // Files a new slide: writes it at NextSlideRecord, adds all its index
  // entries, advances the record and sequence counters, flushes the slide
  // so that the counter never reaches the disk before the record it counts,
  // rewrites the header and flushes everything. Returns the record number.
  std::int32_t FileSlide(const SlideRecord& slide);

  // Adds or removes the index entries of a slide filed at record: all of
  // them, or (UpdateKeyWords) only the key-word entries of the words listed.
  // A removal that finds no entry ends the program as a broken index.
  void UpdateSlideKeys(KeyUpdate update, const SlideRecord& slide, std::int32_t record);
  void UpdateKeyWords(KeyUpdate update, const SlideRecord& slide, std::int32_t record,
                      std::string keyWords);

  // Why no history can be filed at NextHistoryRecord now (see the free
  // function above), or nothing when one can.
  std::optional<std::string> HistoryFilingProblem();

  // Files a new history: writes it at NextHistoryRecord, adds its index 6, 8
  // and 9 entries, advances the counter, flushes the history before the
  // header is rewritten, and flushes everything. The caller has asked
  // HistoryFilingProblem first. Returns the record number.
  std::int32_t FileHistory(const HistoryRecord& history);

  // Files new photo facts for the slide in record slideRecord, whose slide
  // number is slideNumber: the record (left in photo) goes to the next
  // photo record number, the slide's PhotoRecordNumber names it, index 14
  // gets the slide's sequence with it, and the header is raised past it;
  // then everything is flushed. The record and the slide's link reach the
  // disk before the counter: below the counter, photo facts are taken as
  // filed.
  //
  // The record number is NextPhotoRecord, except that a header lagging behind
  // the file (a run that ended between writing a record and its header) never
  // makes a new record overwrite one that is there: the next record after the
  // file's end is taken then. Both limits are tested before anything is written.
  PhotoFiling FileNewPhotoFacts(std::int32_t slideRecord, const std::string& slideNumber,
                                const PhotoFacts& facts, PhotoFactsRecord& photo);

  // Gives record photoRecord the slide's new slide number (its year or
  // subject changed) and returns the record as written. The caller flushes at
  // the end of its edit.
  PhotoFactsRecord SetPhotoSlideNumber(std::int32_t photoRecord, const std::string& slideNumber);

  // Removes the index 14 entry (slideSequence, photoRecord), then marks record
  // photoRecord deleted (RecordNumber 0) and returns it as written. When index
  // 14 holds no such entry: with a failLine the program ends as a broken index
  // with that line and the record is left as it is; without one the record is
  // marked all the same. The slide's link is the caller's business, and so is
  // the flush at the end of its edit or deletion.
  PhotoFactsRecord MarkPhotoFactsDeleted(std::int32_t photoRecord, const std::string& slideSequence,
                                         const std::optional<std::string>& failLine);

  // The record number index 1 gives for the typed text's sequence; nothing
  // when no entry carries that sequence. The record itself is not read.
  std::optional<std::int16_t> FindSlideRecord(const std::string& typed);

  // Writes one record of a change of several records (an edit, a deletion);
  // the change ends with SyncAll. A record number outside the file's data
  // records is a FatalError.
  void WriteSlide(std::int32_t n, const SlideRecord& slide) { slides_.Write(n, slide); }
  void WriteHistory(std::int32_t n, const HistoryRecord& history) { histories_.Write(n, history); }
  void WritePhoto(std::int32_t n, const PhotoFactsRecord& photo) { photos_.Write(n, photo); }

  // Rewrites one record in place and flushes: an edit of that record alone.
  void RewriteHistory(std::int32_t n, const HistoryRecord& history);
  void RewritePhoto(std::int32_t n, const PhotoFactsRecord& photo);

  // Flushes the three data files and the index file to the disk; called at
  // the end of every completed filing, edit and deletion. Does nothing while
  // a DeferredSync lives.
  void SyncAll();

  // Makes what was written to one file so far durable before anything that
  // follows is written: for the writes a power cut must never keep without
  // the ones before them (a counter without the record it counts, the rest
  // of a deletion without the slide's mark). Does nothing while a
  // DeferredSync lives.
  void SyncBarrier(DataKind kind);

  // The index and the records disagree: tells the notice the line and ends
  // the program (BrokenIndexError).
  [[noreturn]] void FailBrokenIndex(const std::string& line);

  // Rewrite the header of a data file on disk and the counters in memory with
  // it: for tests that lay out files record by record, and never used by the
  // program, whose headers change only with the records they count.
  void WriteSlideHeader(const DataFileHeader& header);
  void WriteHistoryHeader(const DataFileHeader& header);
  void WritePhotoHeader(const DataFileHeader& header);

  // Data records written directly, for tests that lay out files record by
  // record (with the headers above).
  DataFile<SlideRecord>& SlideFileForTest() { return slides_; }
  DataFile<HistoryRecord>& HistoryFileForTest() { return histories_; }
  DataFile<PhotoFactsRecord>& PhotoFileForTest() { return photos_; }

 private:
  const std::filesystem::path dir_;
  FileSystem& fs_;
  DataFile<SlideRecord> slides_{true};
  DataFile<HistoryRecord> histories_{false};
  DataFile<PhotoFactsRecord> photos_{false};
  RecordCounters counters_;
  bool syncDeferred_ = false;
  BrokenIndexNotice brokenIndexNotice_;
};

}  // namespace varnolix
