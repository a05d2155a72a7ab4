#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "index/index_bulk_build.h"
#include "platform/clock.h"
#include "records/commit_journal.h"
#include "records/file_names.h"
#include "repair/index_entries.h"

namespace varnolix {

// Called now and then while the entries go in: (entries written, all entries).
using RebuildProgress = std::function<void(std::size_t, std::size_t)>;

struct RebuildResult {
  std::size_t entries = 0;
  bool backupKept = false;  // there was an old index, now VRNXMAIN.IDX.bak
  // What the replacement could not do as asked (records/commit_journal.h).
  std::vector<std::string> warnings;
};

// What else a rebuild replaces together with the index, as one change: the
// data files a repair staged, and a test's faults.
struct RebuildCommit {
  std::vector<StagedFile> alongside;
  CommitFaults* faults = nullptr;
  // Where the new index is written, flushed and renamed.
  FileSystem* fs = &PosixFileSystem();
};

// Writes a new VRNXMAIN.IDX in dir holding exactly the given entries, the
// trees built in bulk from the sorted entries (BuildIndexFile). The file is
// written under its staged name (StagingPathFor) and the old index (if any)
// kept as VRNXMAIN.IDX.bak (the previous backup replaced); then the new index
// and the files of commit.alongside replace the old ones as one change
// (CommitFileSet), so that after any interruption the directory holds either
// the old files or all the new ones. On a failure before that (FatalError,
// the index file full) the staged files are removed and the old ones left as
// they were; the error propagates.
RebuildResult RebuildIndexFile(const std::filesystem::path& dir, std::vector<IndexEntry> entries,
                               const Clock& clock, const RebuildProgress& progress = {},
                               const RebuildCommit& commit = {});
// The same for the entries the records of data derive (DeriveIndexEntries),
// taken straight from the records into one key buffer; the records are given
// back (data is left empty) before the trees are built.
RebuildResult RebuildIndexFile(const std::filesystem::path& dir, DataSet&& data, const Clock& clock,
                               const RebuildProgress& progress = {},
                               const RebuildCommit& commit = {});

// Makes the changes of names in dir durable (fsync of the directory).
void SyncDirectory(const std::filesystem::path& dir, FileSystem& fs = PosixFileSystem());

}  // namespace varnolix
