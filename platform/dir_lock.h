#pragma once

#include <sys/types.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace varnolix {

// An advisory lock on one set of data files, so that two copies of the
// program (or the program and its companion tool) never work on the same
// files at once, whatever path reaches them.
//
// Two kinds of lock are held together (flock(2), which belongs to the open
// file description and so also keeps out a second lock taken in the same
// process):
// - one on the directory, which covers the files not made yet (the program
//   creates the missing ones) and every name in the directory, also while a
//   command replaces a file by renaming a new one over it;
// - one on each data file that exists, that is on its device and inode, so
//   that a second directory whose files are hard links of these (or a path
//   through a symbolic link to them) is refused too.
//
// A file replaced by a rename is a new inode: the old one stays locked
// through the descriptor held here (so a hard link elsewhere that still
// names it is refused), and the new one can be reached only through this
// directory, whose lock is held until the end, so no second writer gets in
// during or after the replacement. LockNewFiles() adds the files made since
// TryLock (the program's newly created files), so that a hard link to them
// made later is refused as well.
//
// Taking the locks creates no file and changes none.
class DirLock {
 public:
  DirLock() = default;
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;
  ~DirLock();

  // Locks the directory and each of the named files in it that exists (a
  // symbolic link is followed: the file it reaches is locked). True when
  // every lock was taken; false, holding nothing, when another process
  // holds one of them. Throws FatalError when the directory cannot be
  // opened or a lock cannot be taken for another reason.
  bool TryLock(const std::filesystem::path& dir, std::span<const char* const> fileNames);
  // Locks the named files that exist now and are not locked yet; false when
  // another process holds one of them (what was held stays held).
  bool LockNewFiles();
  void Unlock();

 private:
  struct HeldFile {
    dev_t device = 0;
    ino_t inode = 0;
    int fd = -1;
  };
  enum class FileLock { kTaken, kNotThere, kHeldElsewhere };
  FileLock LockFile(const std::filesystem::path& path);

  int dirFd_ = -1;
  std::filesystem::path dir_;
  std::vector<std::string> names_;
  std::vector<HeldFile> files_;
};

}  // namespace varnolix
