#pragma once

#include <filesystem>

namespace varnolix {

// An advisory lock on a data directory, so that two copies of the program
// (or the program and its companion tool) never work on the same files at
// once. The lock is on the directory itself: taking it creates no file.
class DirLock {
 public:
  DirLock() = default;
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;
  ~DirLock();

  // True when the lock was taken; false when another process holds it.
  // Throws FatalError when the directory cannot be opened.
  bool TryLock(const std::filesystem::path& dir);
  void Unlock();

 private:
  int fd_ = -1;
};

}  // namespace varnolix
