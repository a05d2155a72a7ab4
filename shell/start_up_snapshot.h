#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "backup/snapshot.h"

namespace varnolix {

// The snapshot the program takes as it starts, when its files differ from
// those the newest snapshot of the folder holds (at most one a start).
//
// The constructor reads the four files' sums (one moment: the program holds
// the directory and nothing has changed them yet), and when a snapshot is
// due makes its file and copies the four files beside it at once, so that a
// folder that takes none is known before the main menu; the compression and
// writing, from the copies, go on in a thread of their own, so that no key
// waits for them and no file is held in memory. A set that holds no record
// yet is not kept.
class StartUpSnapshot {
 public:
  StartUpSnapshot(const std::filesystem::path& dataDir, std::filesystem::path folder,
                  std::int64_t now);
  // Waits for the thread: the snapshot is whole, or its file removed.
  ~StartUpSnapshot();
  StartUpSnapshot(const StartUpSnapshot&) = delete;
  StartUpSnapshot& operator=(const StartUpSnapshot&) = delete;

  // What the user is to be told, once: a snapshot that could not be
  // written, as a line of the main menu (upper case, at most 78
  // characters); "" when there is nothing (yet) to say. Never waits.
  std::string TakeMessage();

  // Waits for the thread; the snapshot it wrote, if any (for tests).
  std::optional<SnapshotInfo> Wait();

 private:
  void Fail(const std::string& why);

  std::filesystem::path folder_;
  std::mutex mutex_;
  std::optional<SnapshotInfo> taken_;
  std::string failure_;  // guarded by mutex_
  bool told_ = false;
  std::thread thread_;
};

}  // namespace varnolix
