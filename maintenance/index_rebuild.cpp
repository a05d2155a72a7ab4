#include "maintenance/index_rebuild.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "index/index_engine.h"
#include "index/index_request.h"
#include "platform/fatal_error.h"

namespace varnolix {

namespace {

// Slides, then histories, then photo facts, each in record order: the order
// in which the program itself files them, so the rebuilt trees fill their
// nodes as the program's own do.
int FileRank(int ain) {
  if (ain == 6 || ain == 8 || ain == 9) return 1;
  if (ain == 14) return 2;
  return 0;
}

std::vector<const IndexEntry*> InFilingOrder(const std::vector<DerivedEntry>& entries) {
  std::vector<const IndexEntry*> order;
  order.reserve(entries.size());
  for (const DerivedEntry& d : entries) order.push_back(&d.entry);
  std::stable_sort(order.begin(), order.end(), [](const IndexEntry* a, const IndexEntry* b) {
    const int ra = FileRank(a->ain);
    const int rb = FileRank(b->ain);
    if (ra != rb) return ra < rb;
    if (a->record != b->record) return a->record < b->record;
    return a->ain < b->ain;
  });
  return order;
}

void WriteNewIndex(const std::filesystem::path& path, const std::vector<DerivedEntry>& entries,
                   const Clock& clock, const RebuildProgress& progress) {
  IndexEngine engine(path, clock);
  IndexRequest r;
  r.MULTKEY = 1;
  r.IndexMode = "O";
  engine.Perform(r);
  const std::vector<const IndexEntry*> order = InFilingOrder(entries);
  const std::size_t step = std::max<std::size_t>(1, order.size() / 100);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const IndexEntry& e = *order[i];
    if (!engine.HasRoomFor(1)) {
      throw FatalError("The new index file is full after " + std::to_string(i) + " of " +
                       std::to_string(order.size()) + " entries");
    }
    r.IndexMode = "I";
    r.AIN = e.ain;
    r.NKEY = e.text;
    r.IndexRecNo = static_cast<std::int16_t>(e.record);
    engine.Perform(r);
    if (r.IndexStatus != kIndexStatusDone) {
      throw FatalError("The index engine refused the entry " + e.text + " of index " +
                       std::to_string(e.ain) + " for record " + std::to_string(e.record));
    }
    if (progress && (i + 1) % step == 0) progress(i + 1, order.size());
  }
  if (progress) progress(order.size(), order.size());
  engine.Sync();
  r.IndexMode = "C";
  engine.Perform(r);
}

}  // namespace

void SyncDirectory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    throw FatalError("Cannot open the directory " + dir.string() + ": " + std::strerror(errno));
  }
  const int result = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  // Some file systems cannot flush a directory; the renames still happened.
  if (result != 0 && error != EINVAL && error != EROFS) {
    throw FatalError("Cannot flush the directory " + dir.string() + ": " + std::strerror(error));
  }
}

RebuildResult RebuildIndexFile(const std::filesystem::path& dir,
                               const std::vector<DerivedEntry>& entries, const Clock& clock,
                               const RebuildProgress& progress) {
  namespace fs = std::filesystem;
  const fs::path target = dir / "VRNXMAIN.IDX";
  const fs::path fresh = dir / kIndexNewName;
  const fs::path backup = dir / kIndexBackupName;
  RebuildResult result;
  result.entries = entries.size();
  try {
    fs::remove(fresh);
    WriteNewIndex(fresh, entries, clock, progress);
    if (fs::exists(target)) {
      // A hard link keeps the old bytes as the backup without a moment in
      // which VRNXMAIN.IDX is missing; a copy where links are not possible.
      fs::remove(backup);
      std::error_code linkError;
      fs::create_hard_link(target, backup, linkError);
      if (linkError) fs::copy_file(target, backup, fs::copy_options::overwrite_existing);
      result.backupKept = true;
    }
    fs::rename(fresh, target);
    SyncDirectory(dir);
  } catch (const fs::filesystem_error& e) {
    std::error_code ignored;
    fs::remove(fresh, ignored);
    throw FatalError(std::string("Cannot replace the index file: ") + e.what());
  } catch (...) {
    std::error_code ignored;
    fs::remove(fresh, ignored);
    throw;
  }
  return result;
}

}  // namespace varnolix
