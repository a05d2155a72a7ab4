#include "platform/dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fatal_error.h"

namespace varnolix {

DirLock::~DirLock() {
  Unlock();
}

bool DirLock::TryLock(const std::filesystem::path& dir, std::span<const char* const> fileNames) {
  Unlock();
  dirFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd_ < 0) {
    throw FatalError("Cannot open the directory " + dir.string() + ": " + std::strerror(errno));
  }
  if (::flock(dirFd_, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    ::close(dirFd_);
    dirFd_ = -1;
    if (error == EWOULDBLOCK) return false;
    throw FatalError("Cannot lock the directory " + dir.string() + ": " + std::strerror(error));
  }
  dir_ = dir;
  names_.assign(fileNames.begin(), fileNames.end());
  try {
    if (!LockNewFiles()) {
      Unlock();
      return false;
    }
  } catch (...) {
    Unlock();
    throw;
  }
  return true;
}

bool DirLock::LockNewFiles() {
  for (const std::string& name : names_) {
    if (LockFile(dir_ / name) == FileLock::kHeldElsewhere) return false;
  }
  return true;
}

DirLock::FileLock DirLock::LockFile(const std::filesystem::path& path) {
  // Read and write where allowed: some network file systems grant an
  // exclusive lock only on a descriptor open for writing. Never blocking, so
  // that a FIFO in a file's place cannot hang the start.
  // Only a regular file is opened: opening a device put in a file's place
  // can act on it (a tape rewinds).
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return FileLock::kNotThere;
  const int common = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(path.c_str(), O_RDWR | common);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM || errno == ETXTBSY)) {
    fd = ::open(path.c_str(), O_RDONLY | common);
  }
  // A file that is not there (or that this user cannot read) is left to the
  // directory's lock; opening it for the work then says what is wrong.
  if (fd < 0) return FileLock::kNotThere;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FileLock::kNotThere;
  }
  const bool held = std::any_of(files_.begin(), files_.end(), [&](const HeldFile& f) {
    return f.device == st.st_dev && f.inode == st.st_ino;
  });
  if (held) {  // two names of one file (hard links within the directory)
    ::close(fd);
    return FileLock::kTaken;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return FileLock::kHeldElsewhere;
    throw FatalError("Cannot lock " + path.string() + ": " + std::strerror(error));
  }
  files_.push_back(HeldFile{st.st_dev, st.st_ino, fd});
  return FileLock::kTaken;
}

void DirLock::Unlock() {
  for (const HeldFile& f : files_) {
    ::flock(f.fd, LOCK_UN);
    ::close(f.fd);
  }
  files_.clear();
  if (dirFd_ >= 0) {
    ::flock(dirFd_, LOCK_UN);
    ::close(dirFd_);
    dirFd_ = -1;
  }
}

}  // namespace varnolix
