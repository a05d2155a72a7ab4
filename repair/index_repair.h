#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "repair/data_repair.h"
#include "repair/index_rebuild.h"

namespace varnolix {

struct RepairOutcome {
  bool repaired = false;
  // Why the index was rebuilt, one line each ("the index file was missing").
  std::vector<std::string> reasons;
  // The records the repair completed or whose index entries were out of step.
  std::vector<AffectedRecord> affected;
  RebuildResult rebuild;
  // Done before the look, whether or not a rebuild follows: an interrupted
  // change of several files finished or undone, leftovers of one removed.
  std::vector<std::string> finished;
};

// Looks at the four files of dir (read-only) and decides whether the index
// must be rebuilt: a repair mark is present (the last run ended on a broken
// index); the index file is missing or has no valid header while the records
// derive entries; its trees are damaged; an interrupted run left work half
// done (data_repair.h); or its entries are not exactly those the records
// derive. When one holds (or force is set) it completes the half-done work
// in the data files, rebuilds the index from them (index_rebuild.h), removes
// the mark and says why and which records were affected. Nothing is written
// when nothing is wrong.
//
// Before it looks, it finishes or undoes a change of several files that
// was interrupted (FinishInterruptedCommit) and removes what such a change
// left staged (RemoveStagingLeftovers); outcome.finished says so. The data
// files the repair changes and the new index replace the old ones as one
// change (CommitFileSet): after any interruption, the old set or the new.
//
// Without VRNXMAIN.DAT nothing is rebuilt, unless forced: an index is never
// emptied because its slide file is missing (it may be restored).
struct RepairListener {
  // Once the repair is decided, before anything is written: why.
  std::function<void(const std::vector<std::string>& reasons)> starting;
  RebuildProgress progress;
  // Lets a test interrupt the replacement of the files (commit_journal.h).
  CommitFaults* faults = nullptr;
};
// Every file it writes, flushes, renames or removes goes through fs.
RepairOutcome RepairDataDirectory(const std::filesystem::path& dir, const Clock& clock, bool force,
                                  const RepairListener& listener = {},
                                  FileSystem& fs = PosixFileSystem());

}  // namespace varnolix
