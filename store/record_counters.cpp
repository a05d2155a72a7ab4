/*
 * Hands out the next record numbers and slide sequence, and refuses those that would pass a limit
 * or land on a stored slide. It works in memory only: callers pass in the record counts of the
 * files and write the headers themselves. The usual order is to ask for a refusal or a number,
 * write the record, and then report it as filed.
 */
#include "store/record_counters.h"

#include <algorithm>
#include <limits>

#include "records/slide_record.h"

namespace varnolix {

RecordCounters::RecordCounters(const DataFileHeader& slides, const DataFileHeader& histories,
                               const DataFileHeader& photos)
    : nextSlideRecord_(slides.NextRecordNumber),
      nextSlideSequence_(slides.NextSlideSequence),
      nextHistoryRecord_(histories.NextRecordNumber),
      nextPhotoRecord_(photos.NextRecordNumber) {}

void RecordCounters::SlideFiled(std::int32_t sequence) {
  ++nextSlideRecord_;
  // With the counter at 10, sequence 12 moves it to 13 and sequence 4 leaves it at 10.
  nextSlideSequence_ = std::max(sequence + 1, nextSlideSequence_);
}

void RecordCounters::ReserveSlideSequence(std::int32_t sequence) {
  if (sequence > 0 && sequence >= nextSlideSequence_ && sequence < kLastSlideSequence)
    nextSlideSequence_ = sequence + 1;
}

std::optional<std::string> RecordCounters::NewSlideRefusal(std::int32_t sequence,
                                                           std::int64_t recordsInFile) const {
  const std::int32_t record = nextSlideRecord_;
  // The limits are tested before the damage check, so a counter that is far too high is reported
  // as a full file.
  if (record > kLastSlideRecord) {
    return "The slide file is full: slide records stop at number " +
           std::to_string(kLastSlideRecord) + ".";
  }
  if (sequence > kLastSlideSequence) {
    return "The slide file is full: slide numbers stop at sequence " +
           std::to_string(kLastSlideSequence) + ".";
  }
  if (record < 2 || sequence < 1) {
    return "VRNXMAIN.DAT header damaged: next record " + std::to_string(record) +
           ", next sequence " + std::to_string(sequence) + ".";
  }
  // With 5 whole records in the file the next slide must go to record 6 or later.
  if (record <= recordsInFile) {
    return "VRNXMAIN.DAT already holds record " + std::to_string(record) +
           " that its header gives the next slide.";
  }
  return std::nullopt;
}

void RecordCounters::SkipFiledHistories(std::int64_t recordsInFile) {
  const std::int64_t firstFree = recordsInFile + 1;
  if (nextHistoryRecord_ < firstFree) {
    // Worked out in 64 bits and capped to fit the counter; a capped value is still above the
    // limit, so HistoryRefusal turns it down.
    nextHistoryRecord_ = static_cast<std::int32_t>(
        std::min<std::int64_t>(firstFree, std::numeric_limits<std::int32_t>::max()));
  }
}

std::optional<std::string> RecordCounters::HistoryRefusal() const {
  if (nextHistoryRecord_ > kLastIndexableHistoryRecord)
    return "VRNXLOG.DAT is full: the index cannot reach a history beyond record 32767.";
  return std::nullopt;
}

std::optional<std::int32_t> RecordCounters::NewPhotoRecord(std::int64_t recordsInFile) const {
  // With the header at 5 and 7 records in the file, the new photo facts go to record 8.
  const std::int64_t n = std::max<std::int64_t>(nextPhotoRecord_, recordsInFile + 1);
  if (n > kLastPhotoRecord) return std::nullopt;
  return static_cast<std::int32_t>(n);
}

}  // namespace varnolix
