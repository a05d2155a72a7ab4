/*
 * Opens regular files, and reads and writes fixed-length records numbered from 1. OpenRegularFile
 * opens first and then checks the descriptor, so the check describes the file really opened,
 * whatever happens to the name meanwhile. RecordFile works through the FileSystem given to Open or
 * OpenReadOnly, one of which must come before reading or writing, and turns error numbers into a
 * FatalError naming the file.
 */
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
  // stat() follows links, so a link to a directory is reported as a directory too. When stat()
  // itself fails, the reason from open() stands.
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
  // Without O_NONBLOCK, opening a FIFO that has no partner would wait; O_NOCTTY keeps a terminal
  // from becoming the controlling one.
  const int common = O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::kRefuse ? O_NOFOLLOW : 0);
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.c_str(), flags | common);
    if (fd < 0 && errno == ELOOP && links == Links::kRefuse) {
      struct stat link {};
      // O_NOFOLLOW answers ELOOP for a link as the last part of the path, but a loop of links in
      // the directories above gives ELOOP too; lstat() tells them apart.
      if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        why = IsALink(path);
        return -1;
      }
      // lstat() may have overwritten errno, which is read again below.
      errno = ELOOP;
    }
    bool creating = false;
    if (fd < 0 && errno == ENOENT && create) {
      struct stat link {};
      // ENOENT also comes from a link whose target is missing; lstat() sees the link itself.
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
      // The name appeared after the first open() found none, so the next round tries it as an
      // existing file.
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

void RecordFile::Open(const std::filesystem::path& path, std::size_t recordLength, FileSystem& fs) {
  // This may throw about the file open before; path_ is still the old one then, so the message
  // names the right file.
  Close();
  path_ = path;
  recordLength_ = recordLength;
  std::string why;
  file_ = fs.Open(path, FileAccess::kReadWrite, why);
  if (!file_) throw FatalError(why);
}

void RecordFile::OpenReadOnly(const std::filesystem::path& path, std::size_t recordLength,
                              FileSystem& fs) {
  Close();
  path_ = path;
  recordLength_ = recordLength;
  std::string why;
  file_ = fs.Open(path, FileAccess::kReadOnly, why);
  if (!file_) throw FatalError(why);
}

void RecordFile::Close() {
  if (file_) {
    // Moved out first, so that file_ is empty even when Fail throws: a later Close() does nothing,
    // and Handle() refuses use.
    const std::unique_ptr<FileHandle> file = std::move(file_);
    if (const int error = file->Close(); error != 0) Fail("close", error);
  }
}

std::uint64_t RecordFile::LengthInBytes() const {
  std::uint64_t size = 0;
  if (const int error = Handle().Size(size); error != 0) Fail("stat", error);
  return size;
}

std::int64_t RecordFile::LengthInRecords() const {
  // The division drops a partial last record: 250 bytes at 100 a record count as 2. recordLength_
  // must not be 0.
  return static_cast<std::int64_t>(LengthInBytes() / recordLength_);
}

bool RecordFile::Read(std::int64_t n, std::span<std::uint8_t> out) const {
  if (n < 1 || out.size() != recordLength_) {
    throw FatalError("Cannot read " + Name() + ": record " + std::to_string(n) +
                     " is outside the file");
  }
  // What the file does not hold stays zero. With 100-byte records in a 250-byte file, record 3
  // starts at offset 200: 50 bytes are read, 50 stay zero and the result is false.
  std::memset(out.data(), 0, out.size());
  const std::uint64_t offset = static_cast<std::uint64_t>(n - 1) * recordLength_;
  std::size_t got = 0;
  if (const int error = Handle().ReadAt(offset, out, got); error != 0) {
    Fail("read record " + std::to_string(n), error);
  }
  return got == out.size();
}

void RecordFile::Write(std::int64_t n, std::span<const std::uint8_t> data) {
  if (n < 1 || data.size() != recordLength_) {
    throw FatalError("Cannot write " + Name() + ": record " + std::to_string(n) +
                     " is outside the file");
  }
  // A record past the end extends the file; on POSIX the records skipped over read as zeros.
  const std::uint64_t offset = static_cast<std::uint64_t>(n - 1) * recordLength_;
  if (const int error = Handle().WriteAt(offset, data); error != 0) {
    Fail("write record " + std::to_string(n), error);
  }
}

void RecordFile::Sync() {
  // Having nothing open is no error here, unlike in Read and Write, which go through Handle().
  if (!file_) return;
  if (const int error = file_->Sync(); error != 0) Fail("flush", error);
}

FileHandle& RecordFile::Handle() const {
  // A file used after Close (or before Open) fails as a closed descriptor does.
  if (!file_) throw FatalError("Cannot use " + path_.string() + ": " + std::strerror(EBADF));
  return *file_;
}

void RecordFile::Fail(const std::string& operation, int error) const {
  throw FatalError("Cannot " + operation + " " + path_.string() + ": " + std::strerror(error));
}

// By default this signal ends the process when a write passes its file size limit. Once ignored,
// the write fails with EFBIG instead, which the callers can report as an ordinary error. The
// setting holds for the whole process.
void IgnoreFileSizeLimitSignal() {
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace varnolix
