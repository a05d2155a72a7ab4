#include "platform/record_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/fatal_error.h"

namespace varnolix {

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      recordLength_(other.recordLength_) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    recordLength_ = other.recordLength_;
  }
  return *this;
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

const char* KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string NotRegular(const std::filesystem::path& path, mode_t mode) {
  return "Cannot open " + path.string() + ": it is " + KindOfFile(mode) +
         ", not a regular file; VARNOLIX uses only regular files";
}

// What a failed open() of an existing name means: the reason of the system,
// unless the name is something other than a regular file (a FIFO without a
// writer's partner answers ENXIO, a directory EISDIR).
std::string OpenFailure(const std::filesystem::path& path, int error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return NotRegular(path, st.st_mode);
  return "Cannot open " + path.string() + ": " + std::strerror(error);
}

std::string IsALink(const std::filesystem::path& path) {
  std::error_code ignored;
  const std::filesystem::path target = std::filesystem::read_symlink(path, ignored);
  return "Cannot open " + path.string() + ": it is a symbolic link" +
         (target.empty() ? std::string() : " to " + target.string()) +
         "; VARNOLIX follows no link for this file";
}

}  // namespace

int OpenRegularFile(const std::filesystem::path& path, int flags, bool create, std::string& why,
                    Links links) {
  const int common = O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::kRefuse ? O_NOFOLLOW : 0);
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.c_str(), flags | common);
    if (fd < 0 && errno == ELOOP && links == Links::kRefuse) {
      struct stat link {};
      if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        why = IsALink(path);
        return -1;
      }
      errno = ELOOP;
    }
    bool creating = false;
    if (fd < 0 && errno == ENOENT && create) {
      struct stat link {};
      if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        std::error_code ignored;
        const std::filesystem::path target = std::filesystem::read_symlink(path, ignored);
        why = "Cannot create " + path.string() + ": it is a symbolic link to " +
              (target.empty() ? std::string("a missing file") : target.string()) +
              ", which does not exist; VARNOLIX does not create files through such a link";
        return -1;
      }
      // O_EXCL never follows a symbolic link, so a link made in the
      // meantime is not followed either; the next attempt then sees it.
      fd = ::open(path.c_str(), flags | common | O_CREAT | O_EXCL, 0644);
      if (fd < 0 && errno == EEXIST) continue;
      creating = true;
    }
    if (fd < 0) {
      const int error = errno;
      // A file that could not be made: the directory refused it (read-only,
      // no permission, full), which the system's reason says.
      why = creating || error == ENOENT
                ? std::string(creating ? "Cannot create " : "Cannot open ") + path.string() + ": " +
                      std::strerror(error)
                : OpenFailure(path, error);
      return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      why = "Cannot stat " + path.string() + ": " + std::strerror(errno);
      ::close(fd);
      return -1;
    }
    if (!S_ISREG(st.st_mode)) {
      why = NotRegular(path, st.st_mode);
      ::close(fd);
      return -1;
    }
    // Regular files never block; the flag only guarded the open itself.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
  }
  why = "Cannot open " + path.string() + ": it keeps changing while being opened";
  return -1;
}

void RecordFile::Open(const std::filesystem::path& path, std::size_t recordLength) {
  Close();
  path_ = path;
  recordLength_ = recordLength;
  std::string why;
  fd_ = OpenRegularFile(path, O_RDWR, true, why);
  if (fd_ < 0) throw FatalError(why);
}

void RecordFile::OpenReadOnly(const std::filesystem::path& path, std::size_t recordLength) {
  Close();
  path_ = path;
  recordLength_ = recordLength;
  std::string why;
  fd_ = OpenRegularFile(path, O_RDONLY, false, why);
  if (fd_ < 0) throw FatalError(why);
}

void RecordFile::Close() {
  if (fd_ >= 0) {
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) Fail("close");
  }
}

std::uint64_t RecordFile::LengthInBytes() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) Fail("stat");
  return static_cast<std::uint64_t>(st.st_size);
}

std::int64_t RecordFile::LengthInRecords() const {
  return static_cast<std::int64_t>(LengthInBytes() / recordLength_);
}

bool RecordFile::Read(std::int64_t n, std::span<std::uint8_t> out) const {
  if (n < 1 || out.size() != recordLength_) {
    throw FatalError("Cannot read " + Name() + ": record " + std::to_string(n) +
                     " is outside the file");
  }
  std::memset(out.data(), 0, out.size());
  off_t offset = static_cast<off_t>(n - 1) * static_cast<off_t>(recordLength_);
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t got =
        ::pread(fd_, out.data() + done, out.size() - done, offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail("read record " + std::to_string(n));
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done == out.size();
}

void RecordFile::Write(std::int64_t n, std::span<const std::uint8_t> data) {
  if (n < 1 || data.size() != recordLength_) {
    throw FatalError("Cannot write " + Name() + ": record " + std::to_string(n) +
                     " is outside the file");
  }
  off_t offset = static_cast<off_t>(n - 1) * static_cast<off_t>(recordLength_);
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t put =
        ::pwrite(fd_, data.data() + done, data.size() - done, offset + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail("write record " + std::to_string(n));
    }
    if (put == 0) {
      // A write that takes nothing would be retried for ever.
      errno = ENOSPC;
      Fail("write record " + std::to_string(n));
    }
    done += static_cast<std::size_t>(put);
  }
}

void RecordFile::Sync() {
  if (fd_ >= 0 && ::fdatasync(fd_) != 0) Fail("flush");
}

void RecordFile::Fail(const std::string& operation) const {
  throw FatalError("Cannot " + operation + " " + path_.string() + ": " + std::strerror(errno));
}

void IgnoreFileSizeLimitSignal() {
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace varnolix
