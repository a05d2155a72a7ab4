#include "repair/index_rebuild.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "index/index_bulk_build.h"
#include "platform/fatal_error.h"
#include "records/file_names.h"

namespace varnolix {

namespace {

void WriteNewIndex(const std::filesystem::path& path, std::vector<IndexEntry> entries,
                   const Clock& clock, const RebuildProgress& progress, FileSystem& fs) {
  // The trees are built bottom-up from the sorted entries, their nodes
  // filled to about three quarters: one pass per index instead of one engine
  // insertion per entry, and far fewer nodes than insertions leave (a node
  // that splits keeps its lower half for good when keys arrive in order),
  // with room in every node for the insertions that follow.
  const std::size_t total = entries.size();
  if (progress) progress(0, total);
  std::vector<BulkEntry> bulk;
  bulk.reserve(total);
  for (IndexEntry& e : entries) {
    if (e.record < 1 || e.record > 32767) {
      throw FatalError("The index engine refused the entry " + e.text + " of index " +
                       std::to_string(e.ain) + " for record " + std::to_string(e.record));
    }
    // The texts move: every entry is held once, however many lists it passes.
    bulk.push_back({e.ain, std::move(e.text), static_cast<std::int16_t>(e.record)});
  }
  std::vector<IndexEntry>().swap(entries);
  BuildIndexFile(path, std::move(bulk), clock, fs);
  if (progress) progress(total, total);
}

void WriteNewIndex(const std::filesystem::path& path, BulkKeys keys, const Clock& clock,
                   const RebuildProgress& progress, FileSystem& fs) {
  const std::size_t total = keys.Size();
  if (progress) progress(0, total);
  BuildIndexFile(path, std::move(keys), clock, fs);
  if (progress) progress(total, total);
}

BulkKeys DerivedKeys(const DataSet& data) {
  auto records = [](const auto& f) {
    return static_cast<std::size_t>(std::max<std::int64_t>(f.wholeRecords - 1, 0));
  };
  BulkKeys keys;
  keys.Reserve(
      records(data.slides) * 8 + records(data.histories) * 3 + records(data.photos),
      records(data.slides) * 120 + records(data.histories) * 40 + records(data.photos) * 8);
  ForEachDerivedEntry(data, [&](std::int16_t ain, std::string_view text, std::int32_t record) {
    if (record < 1 || record > 32767) {
      throw FatalError("The index engine refused the entry " + std::string(text) + " of index " +
                       std::to_string(ain) + " for record " + std::to_string(record));
    }
    keys.Add(ain, text, static_cast<std::int16_t>(record));
  });
  return keys;
}

}  // namespace

void SyncDirectory(const std::filesystem::path& dir, FileSystem& fs) {
  // Some file systems cannot flush a directory (SyncDirectory answers 0):
  // the renames still happened.
  if (const int error = fs.SyncDirectory(dir); error != 0) {
    throw FatalError("Cannot flush the directory " + dir.string() + ": " + std::strerror(error));
  }
}

namespace {

void RemoveStaged(const std::vector<StagedFile>& files, FileSystem& fs) {
  for (const StagedFile& f : files) fs.Remove(f.staged);
}

RebuildResult ReplaceIndexFile(const std::filesystem::path& dir, std::size_t entries,
                               const std::function<void(const std::filesystem::path&)>& write,
                               const RebuildCommit& commit) {
  namespace fs = std::filesystem;
  const fs::path target = dir / kIndexFileName;
  const fs::path backup = dir / kIndexBackupName;
  RebuildResult result;
  result.entries = entries;
  std::vector<StagedFile> files = commit.alongside;
  try {
    const fs::path fresh = StagingPathFor(target);
    files.push_back({fresh, target});
    write(fresh);
    if (fs::exists(target)) {
      // A hard link keeps the old bytes as the backup without a moment in
      // which VRNXMAIN.IDX is missing; a copy where links are not possible.
      // Through a symbolic link, the backup is of the file it leads to.
      const fs::path old = ReplacedFileFor(target);
      fs::remove(backup);
      std::error_code linkError;
      fs::create_hard_link(old, backup, linkError);
      if (linkError) fs::copy_file(old, backup, fs::copy_options::overwrite_existing);
      files.back().keptOld = backup;
      result.backupKept = true;
    }
  } catch (const fs::filesystem_error& e) {
    RemoveStaged(files, *commit.fs);
    throw FatalError(std::string("Cannot replace the index file: ") + e.what());
  } catch (const std::exception&) {
    RemoveStaged(files, *commit.fs);
    throw;
  }
  result.warnings = CommitFileSet(dir, files, commit.faults, *commit.fs).warnings;
  return result;
}

}  // namespace

RebuildResult RebuildIndexFile(const std::filesystem::path& dir, std::vector<IndexEntry> entries,
                               const Clock& clock, const RebuildProgress& progress,
                               const RebuildCommit& commit) {
  const std::size_t total = entries.size();
  return ReplaceIndexFile(
      dir, total,
      [&](const std::filesystem::path& fresh) {
        WriteNewIndex(fresh, std::move(entries), clock, progress, *commit.fs);
      },
      commit);
}

RebuildResult RebuildIndexFile(const std::filesystem::path& dir, DataSet&& data, const Clock& clock,
                               const RebuildProgress& progress, const RebuildCommit& commit) {
  BulkKeys keys;
  try {
    keys = DerivedKeys(data);
  } catch (const std::exception&) {
    RemoveStaged(commit.alongside, *commit.fs);
    throw;
  }
  data = DataSet();
  const std::size_t total = keys.Size();
  return ReplaceIndexFile(
      dir, total,
      [&](const std::filesystem::path& fresh) {
        WriteNewIndex(fresh, std::move(keys), clock, progress, *commit.fs);
      },
      commit);
}

}  // namespace varnolix
