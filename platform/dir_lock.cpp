#include "platform/dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fatal_error.h"

namespace varnolix {

DirLock::~DirLock() {
  Unlock();
}

bool DirLock::TryLock(const std::filesystem::path& dir) {
  Unlock();
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    throw FatalError("Cannot open the directory " + dir.string() + ": " + std::strerror(errno));
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) return false;
    throw FatalError("Cannot lock the directory " + dir.string() + ": " + std::strerror(error));
  }
  return true;
}

void DirLock::Unlock() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace varnolix
