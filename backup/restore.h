#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "backup/snapshot.h"
#include "records/commit_journal.h"

namespace varnolix {

// What a restore would change in the records of one data file, by record:
// added (live in the snapshot, not now), removed (live now, not in the
// snapshot), changed (live in both, other bytes).
struct RecordChanges {
  std::size_t added = 0;
  std::size_t removed = 0;
  std::size_t changed = 0;
  // The slide file only: the slide numbers of each, as stored.
  std::vector<std::string> addedSlides;
  std::vector<std::string> removedSlides;
  std::vector<std::string> changedSlides;

  bool Any() const { return added + removed + changed > 0; }
};

struct RestoreChanges {
  RecordChanges slides;
  RecordChanges histories;
  RecordChanges photoFacts;
  // The index file or a header differs, though no record does.
  bool otherBytes = false;

  bool Any() const { return slides.Any() || histories.Any() || photoFacts.Any() || otherBytes; }
};

// What replacing the files now by then would change.
RestoreChanges CompareDataFiles(const DataFilesCopy& now, const DataFilesCopy& then);

// Puts the files of copy in place of those of dataDir as one change of the
// commit point (records/commit_journal.h): they are staged beside the files
// they replace, then committed, so that an interruption leaves the old set
// or the snapshot's. SnapshotError, before anything is changed, when the
// copy lacks a file that dataDir has (a restore never removes a file).
CommitResult RestoreDataFiles(const DataFilesCopy& copy, const std::filesystem::path& dataDir,
                              CommitFaults* faults = nullptr, FileSystem& disk = PosixFileSystem());

}  // namespace varnolix
