#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "platform/file_system.h"

namespace varnolix {

// A random-access file of fixed-length records, numbered from 1, on a
// FileSystem (the POSIX one unless another is named). Writes go straight to
// the file system (no user-space cache). Every failure becomes a FatalError
// naming the file, the operation and the system's reason.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&& other) noexcept = default;
  RecordFile& operator=(RecordFile&& other) noexcept = default;
  ~RecordFile() = default;

  // Opens the file for reading and writing, creating it empty when missing.
  void Open(const std::filesystem::path& path, std::size_t recordLength,
            FileSystem& fs = PosixFileSystem());
  // Opens an existing file for reading only (used by read-only tools).
  void OpenReadOnly(const std::filesystem::path& path, std::size_t recordLength,
                    FileSystem& fs = PosixFileSystem());
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  const std::filesystem::path& Path() const { return path_; }
  std::string Name() const { return path_.filename().string(); }
  std::size_t RecordLength() const { return recordLength_; }

  std::uint64_t LengthInBytes() const;
  // Whole records in the file (a partial last record is not counted).
  std::int64_t LengthInRecords() const;

  // Reads record n into out (out.size() must be the record length). Bytes
  // beyond the end of the file read as zero. Returns true when the whole
  // record was present in the file.
  bool Read(std::int64_t n, std::span<std::uint8_t> out) const;
  // Writes record n (data.size() must be the record length).
  void Write(std::int64_t n, std::span<const std::uint8_t> data);
  // Flushes written data to the disk.
  void Sync();

 private:
  FileHandle& Handle() const;
  [[noreturn]] void Fail(const std::string& operation, int error) const;

  std::unique_ptr<FileHandle> file_;
  std::filesystem::path path_;
  std::size_t recordLength_ = 0;
};

// Opens a file that must be a regular one. The open never blocks (a FIFO or
// a device put in the file's place must not hang the program), and anything
// other than a regular file is refused. With create, a missing file is made,
// but never through a symbolic link that points nowhere: a link is followed
// only to a file that exists. flags is the access (O_RDONLY, O_RDWR,
// O_WRONLY | O_APPEND). Returns the descriptor, or -1 with why set to a
// message naming the file.
//
// Links::kRefuse follows no symbolic link at all: for the files the program
// writes beside the data files (the print-outs, the repair report, the
// repair mark), where a link would let a print-out or a report land in any
// file the user (or root) may write.
enum class Links { kFollowToExisting, kRefuse };
int OpenRegularFile(const std::filesystem::path& path, int flags, bool create, std::string& why,
                    Links links = Links::kFollowToExisting);

// Makes a write past the file-size limit (ulimit -f) fail with EFBIG instead
// of ending the process with SIGXFSZ, so that it reaches the program's one
// fatal-error path (terminal restored, a message naming the file). Called
// once at the start of main().
void IgnoreFileSizeLimitSignal();

}  // namespace varnolix
