#pragma once

// platform/: the only code that touches the operating system (terminal, screen
// and keyboard, the printer file, files and the file system they are written
// through, the clock, the directory lock) and plain text helpers. It uses no
// other folder.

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
  kCreateNew,  // read and write, created empty; fails (EEXIST) when the name is taken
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
  // Makes the directory's entries durable: files created in it, renamed
  // into it or removed from it. Until then a power cut may undo any of them.
  virtual int SyncDirectory(const std::filesystem::path& dir) = 0;
  // Gives the file at from the name to, replacing what to named (rename(2)).
  virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Removes the name path (a link goes, never its target; an empty folder
  // goes too); ENOENT when there is none.
  virtual int Remove(const std::filesystem::path& path) = 0;
};

// The real file system. It keeps no state of its own.
FileSystem& PosixFileSystem();

// Copies the regular file from into a new file to (which must not exist),
// both through fs; the copy is not flushed. Returns "" when done, else a
// message naming the file and the reason (a partial copy is then removed).
std::string CopyToNewFile(FileSystem& fs, const std::filesystem::path& from,
                          const std::filesystem::path& to);

}  // namespace varnolix
