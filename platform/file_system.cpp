/*
 * Implements the file interface with POSIX calls and builds a chunked file copy on top of it. Open
 * hands out a handle that owns its descriptor; reads and writes carry their own offset, so calls
 * share no file position. A new file needs two flushes to last: Sync on the handle for its
 * contents and SyncDirectory for its name.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/record_file.h"

namespace varnolix {

namespace {

class PosixFileHandle final : public FileHandle {
 public:
  explicit PosixFileHandle(int fd) : fd_(fd) {}
  ~PosixFileHandle() override {
    if (fd_ >= 0) ::close(fd_);
  }

  int Size(std::uint64_t& size) const override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno;
    size = static_cast<std::uint64_t>(st.st_size);
    return 0;
  }

  // Repeats pread() because one call may return less than asked. Asking for 100 bytes at offset
  // 950 of a 1000-byte file gets 50, then 0: the result is 0 with got at 50, so the caller must
  // check got.
  int ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got) const override {
    got = 0;
    while (got < out.size()) {
      const ssize_t n =
          ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return 0;
  }

  // On failure the part already taken stays in the file. If 300 of 512 bytes went in, the next
  // pwrite() starts at offset + 300.
  int WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n =
          ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      // A write that takes nothing would be retried for ever.
      if (n == 0) return ENOSPC;
      done += static_cast<std::size_t>(n);
    }
    return 0;
  }

  int Sync() override { return ::fdatasync(fd_) == 0 ? 0 : errno; }

  int Close() override {
    if (fd_ < 0) return 0;
    const int fd = fd_;
    // Cleared before close(), so that neither a second Close() nor the destructor closes a number
    // the system may have reused, even when close() reports an error.
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

class PosixFiles final : public FileSystem {
 public:
  std::unique_ptr<FileHandle> Open(const std::filesystem::path& path, FileAccess access,
                                   std::string& why) override {
    if (access == FileAccess::kCreateNew) {
      const int fd =
          ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
      if (fd < 0) {
        why = "Cannot create " + path.string() + ": " + std::strerror(errno);
        return nullptr;
      }
      return std::make_unique<PosixFileHandle>(fd);
    }
    const bool readWrite = access == FileAccess::kReadWrite;
    const int fd = OpenRegularFile(path, readWrite ? O_RDWR : O_RDONLY, readWrite, why);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFileHandle>(fd);
  }

  int SyncDirectory(const std::filesystem::path& dir) override {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // errno is saved here because close() may overwrite it.
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot flush a directory; their entries are as
    // durable as they will get.
    return result == EINVAL || result == EROFS ? 0 : result;
  }

  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int Remove(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) == 0) return 0;
    // An empty folder goes as a file does.
    const int error = errno;
    // unlink() on a folder gives EISDIR on Linux and EPERM by POSIX. EPERM can also concern a
    // file; rmdir() then says ENOTDIR and the first error is returned.
    if (error != EISDIR && error != EPERM) return error;
    if (::rmdir(path.c_str()) == 0) return 0;
    return errno == ENOTDIR ? error : errno;
  }
};

}  // namespace

std::string CopyToNewFile(FileSystem& fs, const std::filesystem::path& from,
                          const std::filesystem::path& to) {
  std::string why;
  const std::unique_ptr<FileHandle> source = fs.Open(from, FileAccess::kReadOnly, why);
  if (!source) return why;
  std::unique_ptr<FileHandle> copy = fs.Open(to, FileAccess::kCreateNew, why);
  if (!copy) return why;
  // Defined once the new file exists, so a file that had the name to before is not removed.
  auto fail = [&](const std::string& what, const std::filesystem::path& path, int error) {
    copy.reset();
    fs.Remove(to);
    return "Cannot " + what + " " + path.string() + ": " + std::strerror(error);
  };
  std::vector<std::uint8_t> chunk(1 << 20);
  for (std::uint64_t offset = 0;;) {
    std::size_t got = 0;
    if (const int error = source->ReadAt(offset, chunk, got); error != 0) {
      return fail("read", from, error);
    }
    // A read of nothing marks the end: 2.5 MiB goes as 1, 1 and 0.5 MiB, then 0. An empty source
    // gives an empty copy.
    if (got == 0) break;
    if (const int error = copy->WriteAt(offset, std::span(chunk.data(), got)); error != 0) {
      return fail("write", to, error);
    }
    offset += got;
  }
  // Some file systems report a failed write only at close, so its result decides too.
  if (const int error = copy->Close(); error != 0) return fail("close", to, error);
  return "";
}

FileSystem& PosixFileSystem() {
  // Holds nothing: every call works on the descriptors it is given.
  static PosixFiles posix;
  return posix;
}

}  // namespace varnolix
