/*
 * Compares two in-memory sets of the data files, and puts one set in place of the files of a
 * directory. The comparison goes through the slide, history and photo facts files place by place,
 * and looks at the sets as whole bytes only when no record differs. The restore first refuses a
 * copy that lacks a file the directory has, then stages its files beside their targets, and last
 * hands the list to CommitFileSet; before that call only staging paths are written or removed.
 */
#include "backup/restore.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>
#include <system_error>

#include "platform/bytes.h"
#include "records/file_names.h"
#include "records/history_record.h"
#include "records/photo_facts_record.h"
#include "records/slide_record.h"

namespace varnolix {

namespace {

constexpr const char* kFileNames[kSnapshotFileCount] = {kIndexFileName, kSlideFileName,
                                                        kHistoryFileName, kPhotoFileName};

// Record i (0 the header) of a file's bytes, or an empty view past its end.
std::string_view RecordOf(const std::optional<std::string>& file, std::size_t i,
                          std::size_t length) {
  // The end of the record is tested, so a partial one at the tail counts as past the end: with
  // records of 100 bytes, a file of 250 has records 0 and 1, and record 2 is empty.
  if (!file || (i + 1) * length > file->size()) return {};
  return std::string_view(*file).substr(i * length, length);
}

// The empty view RecordOf gives past the end of a file is not live, so a file that grew or shrank
// needs no case of its own.
bool Live(std::string_view record) {
  if (record.size() < 4) return false;
  return GetInt32(std::span(reinterpret_cast<const std::uint8_t*>(record.data()), 4), 0) != 0;
}

std::string StoredSlideNumber(std::string_view record) {
  // The callers pass live records only, which have at least 4 bytes; a shorter view would make
  // substr throw.
  std::string number(record.substr(4, 11));
  while (!number.empty() && (number.back() == ' ' || number.back() == '\0')) number.pop_back();
  return number;
}

template <typename Record>
RecordChanges CompareRecords(const std::optional<std::string>& now,
                             const std::optional<std::string>& then, bool slides) {
  RecordChanges changes;
  const std::size_t length = Record::kLength;
  // The longer file sets the range, so records that only one side has are still met.
  const std::size_t records = std::max(now ? now->size() : 0, then ? then->size() : 0) / length;
  for (std::size_t i = 1; i < records; ++i) {
    const std::string_view a = RecordOf(now, i, length);
    const std::string_view b = RecordOf(then, i, length);
    const bool liveNow = Live(a);
    const bool liveThen = Live(b);
    if (liveThen && !liveNow) {
      ++changes.added;
      if (slides) changes.addedSlides.push_back(StoredSlideNumber(b));
    } else if (liveNow && !liveThen) {
      ++changes.removed;
      if (slides) changes.removedSlides.push_back(StoredSlideNumber(a));
    } else if (liveNow && liveThen && a != b) {
      ++changes.changed;
      if (slides) changes.changedSlides.push_back(StoredSlideNumber(b));
    }
  }
  return changes;
}

}  // namespace

RestoreChanges CompareDataFiles(const DataFilesCopy& now, const DataFilesCopy& then) {
  RestoreChanges changes;
  changes.slides = CompareRecords<SlideRecord>(now.files[1], then.files[1], true);
  changes.histories = CompareRecords<HistoryRecord>(now.files[2], then.files[2], false);
  changes.photoFacts = CompareRecords<PhotoFactsRecord>(now.files[3], then.files[3], false);
  // Set last, because Any() reads the three counts above. Bytes that differ in a record live on
  // neither side also show up here.
  changes.otherBytes = !changes.Any() && now != then;
  return changes;
}

CommitResult RestoreDataFiles(const DataFilesCopy& copy, const std::filesystem::path& dataDir,
                              CommitFaults* faults, FileSystem& disk) {
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    std::error_code error;
    if (!copy.files[i] && std::filesystem::exists(dataDir / kFileNames[i], error)) {
      throw SnapshotError(std::string("The snapshot holds no ") + kFileNames[i] +
                          ", which the directory has; a restore would leave it from another "
                          "moment, so nothing is changed");
    }
  }
  std::vector<StagedFile> staged;
  auto removeStaged = [&] {
    for (const StagedFile& file : staged) disk.Remove(file.staged);
  };
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    if (!copy.files[i]) continue;
    const std::filesystem::path target = dataDir / kFileNames[i];
    StagedFile file{StagingPathFor(target), target};
    // A staged file left by an interrupted restore would stand in the way of kCreateNew.
    disk.Remove(file.staged);
    std::string why;
    std::unique_ptr<FileHandle> handle = disk.Open(file.staged, FileAccess::kCreateNew, why);
    if (!handle) {
      removeStaged();
      throw SnapshotError(why);
    }
    // Listed before the write, so that removeStaged takes this file too when the write or the
    // close fails.
    staged.push_back(file);
    const auto* data = reinterpret_cast<const std::uint8_t*>(copy.files[i]->data());
    int error = handle->WriteAt(0, std::span(data, copy.files[i]->size()));
    const int closeError = handle->Close();
    if (error == 0) error = closeError;
    if (error != 0) {
      removeStaged();
      throw SnapshotError("Cannot write " + file.staged.string() + ": " + std::strerror(error));
    }
  }
  // The commit flushes each staged file before its journal.
  return CommitFileSet(dataDir, staged, faults, disk);
}

}  // namespace varnolix
