/*
 * Compares the data files with the newest snapshot and, when they hold records and differ from it,
 * stages copies in the constructor and leaves the slow work to one thread. That thread finishes
 * the snapshot, prunes the folder and stores the result, or a failure text, under the mutex.
 * TakeMessage and Wait read these under the same mutex; Wait joins the thread first, TakeMessage
 * does not.
 */
#include "shell/start_up_snapshot.h"

#include <utility>

#include "backup/retention.h"
#include "records/history_record.h"
#include "records/photo_facts_record.h"
#include "records/slide_record.h"

namespace varnolix {

namespace {

constexpr std::size_t kLineWidth = 78;

// Nothing but the header records: a directory the program has just made.
bool HoldsNoRecords(const DataFileSums& files) {
  // Index 0 only fills the place of the first file, which the loop passes over whatever its size.
  // A file no longer than its header record counts as empty.
  constexpr std::size_t kHeaderRecords[] = {0, SlideRecord::kLength, HistoryRecord::kLength,
                                            PhotoFactsRecord::kLength};
  for (std::size_t i = 1; i < kSnapshotFileCount; ++i) {
    if (files[i].present && files[i].size > kHeaderRecords[i]) return false;
  }
  return true;
}

}  // namespace

StartUpSnapshot::StartUpSnapshot(const std::filesystem::path& dataDir, std::filesystem::path folder,
                                 std::int64_t now)
    : folder_(std::move(folder)) {
  try {
    const DataFileSums found = ReadDataFileSums(dataDir);
    if (!AnyPresent(found) || HoldsNoRecords(found)) return;
    const std::optional<SnapshotInfo> newest = NewestSnapshot(folder_);
    if (newest && newest->Holds(found)) return;
    auto pending = std::make_shared<PendingSnapshot>(folder_, now);
    auto staged = std::make_shared<StagedDataFiles>(dataDir, folder_);
    thread_ = std::thread([this, pending, staged, now]() mutable {
      try {
        SnapshotInfo info = pending->Finish(staged->paths());
        pending.reset();
        staged.reset();
        PruneSnapshots(folder_, now);
        // Locked only to store the result, so TakeMessage is not held up by the compression or the
        // pruning.
        std::lock_guard<std::mutex> lock(mutex_);
        taken_ = std::move(info);
      } catch (const std::exception& e) {
        pending.reset();
        staged.reset();
        Fail(e.what());
      }
    });
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

StartUpSnapshot::~StartUpSnapshot() {
  // The thread uses this object's members, so it must end before they are destroyed.
  if (thread_.joinable()) thread_.join();
}

void StartUpSnapshot::Fail(const std::string& why) {
  std::lock_guard<std::mutex> lock(mutex_);
  failure_ = why;
}

std::string StartUpSnapshot::TakeMessage() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (told_ || failure_.empty()) return "";
  told_ = true;
  std::string line = "NO SNAPSHOT OF THE FILES COULD BE WRITTEN IN " + folder_.string();
  // The folder's name as given, but no control byte reaches the screen.
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  }
  // The fixed words take 45 characters, so a folder name of up to 33 fits; a longer line keeps its
  // first 75 and gets three dots, 78 in all.
  if (line.size() > kLineWidth) line = line.substr(0, kLineWidth - 3) + "...";
  return line;
}

std::optional<SnapshotInfo> StartUpSnapshot::Wait() {
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  return taken_;
}

}  // namespace varnolix
