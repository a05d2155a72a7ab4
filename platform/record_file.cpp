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

void RecordFile::Open(const std::filesystem::path& path, std::size_t recordLength) {
  Close();
  path_ = path;
  recordLength_ = recordLength;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) Fail("open");
}

void RecordFile::OpenReadOnly(const std::filesystem::path& path, std::size_t recordLength) {
  Close();
  path_ = path;
  recordLength_ = recordLength;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) Fail("open");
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
