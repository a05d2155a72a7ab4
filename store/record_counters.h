#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/data_file_header.h"

namespace varnolix {

// The highest record numbers the index file can carry (its record numbers
// are 16-bit); a history or photo-facts record beyond them could never be
// found again.
inline constexpr std::int32_t kLastIndexableHistoryRecord = 32767;
inline constexpr std::int32_t kLastPhotoRecord = 32767;

// The in-memory copies of the three data files' header counters and the one
// place that hands out the numbers they count: the record the next slide,
// history or photo facts go to, and the sequence of the next slide. The
// RecordStore keeps one in step with the headers on disk; an import keeps one
// for its in-memory image of the files.
class RecordCounters {
 public:
  RecordCounters() = default;
  RecordCounters(const DataFileHeader& slides, const DataFileHeader& histories,
                 const DataFileHeader& photos);

  std::int32_t NextSlideRecord() const { return nextSlideRecord_; }
  std::int32_t NextSlideSequence() const { return nextSlideSequence_; }
  std::int32_t NextHistoryRecord() const { return nextHistoryRecord_; }
  std::int32_t NextPhotoRecord() const { return nextPhotoRecord_; }

  // The headers as the counters make them.
  DataFileHeader SlideHeader() const { return {nextSlideRecord_, nextSlideSequence_}; }
  DataFileHeader HistoryHeader() const { return {nextHistoryRecord_, 0}; }
  DataFileHeader PhotoHeader() const { return {nextPhotoRecord_, 0}; }

  // A slide with the given sequence was filed at NextSlideRecord: the record
  // number goes up by one, and the sequence counter past it (a sequence kept
  // from elsewhere below the counter leaves the counter where it is).
  void SlideFiled(std::int32_t sequence);
  // Sequences up to this one are taken already: the counter starts after it
  // (while it stays below the last sequence a slide can have).
  void ReserveSlideSequence(std::int32_t sequence);

  // Why no slide can be filed now with this sequence at NextSlideRecord, in a
  // slide file of recordsInFile whole records, as one line for the prompt
  // line, or nothing when it can: the record number or the sequence would
  // pass its limit, the header's counters are impossible, or the record is
  // already in the file (a new slide must never be written over one that is
  // stored).
  std::optional<std::string> NewSlideRefusal(std::int32_t sequence,
                                             std::int64_t recordsInFile) const;

  // A header left behind by an interrupted filing never makes a new history
  // overwrite a filed one: the next history goes after the recordsInFile
  // whole records of the file at least.
  void SkipFiledHistories(std::int64_t recordsInFile);
  // Why no history can be filed at NextHistoryRecord (its index entries
  // aside), or nothing when one can.
  std::optional<std::string> HistoryRefusal() const;
  void HistoryFiled() { ++nextHistoryRecord_; }

  // The record number new photo facts go to in a file of recordsInFile whole
  // records: NextPhotoRecord, or the record after the file's end when the
  // header lags behind the file; nothing when it would pass kLastPhotoRecord.
  std::optional<std::int32_t> NewPhotoRecord(std::int64_t recordsInFile) const;
  void PhotoFiled(std::int32_t record) { nextPhotoRecord_ = record + 1; }

 private:
  std::int32_t nextSlideRecord_ = 2;
  std::int32_t nextSlideSequence_ = 1;
  std::int32_t nextHistoryRecord_ = 2;
  std::int32_t nextPhotoRecord_ = 2;
};

}  // namespace varnolix
