#include "maintenance/index_rebuild.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "index/index_engine.h"
#include "index/index_request.h"
#include "platform/fatal_error.h"

namespace varnolix {

namespace {

// The entries in a fixed pseudo-random order. A node that splits keeps its
// lower half for good when the keys arrive in ascending order (as the
// program's own filings bring the sequence, year and key-word entries), so
// such trees end up about half full; in random order the nodes fill to about
// two thirds. On 30,000 slides with three key words and 30,000 histories
// that is 27,000 nodes instead of more than the 32,766 a file can hold. The
// seed is fixed so that the same records always give the same file.
std::vector<const IndexEntry*> InsertionOrder(const std::vector<IndexEntry>& entries) {
  std::vector<const IndexEntry*> order;
  order.reserve(entries.size());
  for (const IndexEntry& e : entries) order.push_back(&e);
  std::mt19937 random(20261222);
  for (std::size_t i = order.size(); i > 1; --i) {
    const std::size_t j = random() % i;
    std::swap(order[i - 1], order[j]);
  }
  return order;
}

void WriteNewIndex(const std::filesystem::path& path, const std::vector<IndexEntry>& entries,
                   const Clock& clock, const RebuildProgress& progress) {
  IndexEngine engine(path, clock);
  IndexRequest r;
  r.MULTKEY = 1;
  r.IndexMode.assign(1, 'O');
  engine.Perform(r);
  const std::vector<const IndexEntry*> order = InsertionOrder(entries);
  const std::size_t step = std::max<std::size_t>(1, order.size() / 100);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const IndexEntry& e = *order[i];
    if (!engine.HasRoomFor(1)) {
      throw FatalError("The new index file is full after " + std::to_string(i) + " of " +
                       std::to_string(order.size()) + " entries");
    }
    // assign(): g++ 12 at -O3 warns wrongly (-Wrestrict) on "= literal".
    r.IndexMode.assign(1, 'I');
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
  r.IndexMode.assign(1, 'C');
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
                               const std::vector<IndexEntry>& entries, const Clock& clock,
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
