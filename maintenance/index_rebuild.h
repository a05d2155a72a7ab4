#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "index/index_bulk_build.h"
#include "maintenance/index_entries.h"
#include "platform/clock.h"
#include "records/file_names.h"

namespace varnolix {

// The new index is written under this name and renamed over VRNXMAIN.IDX
// only when it is complete.
inline constexpr const char* kIndexNewName = "VRNXMAIN.IDX.new";

// Called now and then while the entries go in: (entries written, all entries).
using RebuildProgress = std::function<void(std::size_t, std::size_t)>;

struct RebuildResult {
  std::size_t entries = 0;
  bool backupKept = false;  // there was an old index, now VRNXMAIN.IDX.bak
};

// Writes a new VRNXMAIN.IDX in dir holding exactly the given entries, the
// trees built in bulk from the sorted entries (BuildIndexFile). The file is written as
// VRNXMAIN.IDX.new and flushed; then the old index (if any) becomes VRNXMAIN.IDX.bak (the previous
// backup replaced), and the new one is renamed into place, so that at every moment VRNXMAIN.IDX is
// either the old file or the whole new one. On any failure (FatalError, the index file full) the
// new file is removed and the old index left as it was; the error propagates.
RebuildResult RebuildIndexFile(const std::filesystem::path& dir, std::vector<IndexEntry> entries,
                               const Clock& clock, const RebuildProgress& progress = {});
// The same for the entries the records of data derive (DeriveIndexEntries),
// taken straight from the records into one key buffer; the records are given
// back (data is left empty) before the trees are built.
RebuildResult RebuildIndexFile(const std::filesystem::path& dir, DataSet&& data, const Clock& clock,
                               const RebuildProgress& progress = {});

// Makes the changes of names in dir durable (fsync of the directory).
void SyncDirectory(const std::filesystem::path& dir);

}  // namespace varnolix
