#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace varnolix {

// One open file of a FileSystem. Every call answers 0 or the system's error
// number (errno), so that the caller names the file and the operation in its
// message; none throws.
class FileHandle {
 public:
  virtual ~FileHandle() = default;

  virtual int Size(std::uint64_t& size) const = 0;
  // Reads up to out.size() bytes at offset; got is how many were there (less
  // at the end of the file).
  virtual int ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got) const = 0;
  // Writes all of data at offset (a write past the end extends the file).
  virtual int WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) = 0;
  // Makes what was written durable (fdatasync).
  virtual int Sync() = 0;
  virtual int Close() = 0;
};

enum class FileAccess {
  kReadWrite,  // created empty when missing
  kReadOnly,   // must exist
};

// The one way the record files and the index file reach the disk: the real
// one is the POSIX file system; tests put one in its place that records
// every write and flush, fails any of them, and so rebuilds what a power cut
// could leave.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens a regular file (OpenRegularFile's rules). Returns nothing, with why
  // set to a message naming the file, when it cannot.
  virtual std::unique_ptr<FileHandle> Open(const std::filesystem::path& path, FileAccess access,
                                           std::string& why) = 0;
  // Makes the directory's entries durable: files created in it, renames.
  virtual int SyncDirectory(const std::filesystem::path& dir) = 0;
};

// The real file system. It keeps no state of its own.
FileSystem& PosixFileSystem();

}  // namespace varnolix
