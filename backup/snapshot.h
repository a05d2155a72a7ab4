#pragma once

// backup/: snapshots of the four data files (one file each, compressed with
// zstd, checked after writing), their list, the rule of which to keep, and
// the restore of one through the commit point of records/commit_journal.h.
// It uses records and platform.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "platform/file_system.h"

namespace varnolix {

// A snapshot file holds the four data files of one moment. Little-endian
// throughout; a CRC is the CRC-32 of records/commit_journal.h.
//
//   Offset  Size  Field
//   0       8     Magic            "VRNXSNAP"
//   8       2     FormatVersion    uint16: 1
//   10      2     FileCount        uint16: 4
//   12      8     Time             int64: seconds since 1970-01-01 00:00 UTC
//   20      16    ProgramVersion   ASCII, NUL-padded
//   36      4     LiveSlides       uint32: live slide records
//   40      4     LiveHistories    uint32: live history records
//   44      4     LivePhotoFacts   uint32: live photo-facts records
//   48      192   Files            FileCount entries of 48 bytes, in the order
//                                  VRNXMAIN.IDX, VRNXMAIN.DAT, VRNXLOG.DAT,
//                                  VRNXCAMR.DAT:
//                   +0   16  Name            ASCII, NUL-padded
//                   +16  8   Size            uint64: the file's length in bytes
//                   +24  4   Crc             uint32: CRC of the file's bytes
//                   +28  4   Flags           uint32: bit 0 set when the file
//                                            was there (otherwise Size, Crc
//                                            and CompressedSize are 0)
//                   +32  8   CompressedSize  uint64: bytes of its zstd frame
//                   +40  4   ContentCrc      uint32: CRC of the file but for
//                                            what every start rewrites (of
//                                            VRNXMAIN.IDX its first 18 bytes,
//                                            the date and time of the last
//                                            open); of the others, Crc
//                   +44  4   not used, 0
//   240     4     HeaderCrc        uint32: CRC of bytes 0 to 239
//   244     ...   the zstd frames of the files that were there, in entry
//                 order, each CompressedSize bytes (with zstd's own content
//                 checksum)
//   end-4   4     FileCrc          uint32: CRC of every byte before it
//
// Nothing may follow FileCrc. A snapshot is written a piece at a time under
// a name beginning with "." in the backups folder, read back (every frame
// decompressed, its size and CRC compared with those of the file it was
// made from), given its FileCrc, flushed, and only then renamed to its name
// and the folder flushed: a snapshot cut short never counts.

inline constexpr const char* kSnapshotSuffix = ".vrnxsnap";
inline constexpr const char* kBackupsFolderName = "backups";
inline constexpr std::size_t kSnapshotFileCount = 4;

// What cannot be written or read as a snapshot, for the user.
class SnapshotError : public FatalError {
 public:
  using FatalError::FatalError;
};

struct LiveCounts {
  std::uint32_t slides = 0;
  std::uint32_t histories = 0;
  std::uint32_t photoFacts = 0;

  bool operator==(const LiveCounts&) const = default;
};

// The four data files' bytes at one moment, in the order of the layout.
struct DataFilesCopy {
  std::array<std::optional<std::string>, kSnapshotFileCount> files;

  bool operator==(const DataFilesCopy&) const = default;
};

// Of one data file: whether it is there, its length, and its Crc and
// ContentCrc as the layout has them.
struct DataFileSum {
  bool present = false;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  std::uint32_t contentCrc = 0;

  bool operator==(const DataFileSum&) const = default;
};
using DataFileSums = std::array<DataFileSum, kSnapshotFileCount>;

// Where the four files to take a snapshot of are (a missing one as nothing).
using DataFilePaths = std::array<std::optional<std::filesystem::path>, kSnapshotFileCount>;

// Whether one of the four files is there.
bool AnyPresent(const DataFileSums& files);
bool AnyPresent(const DataFilePaths& files);

struct SnapshotEntry {
  std::string name;
  bool present = false;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint32_t contentCrc = 0;

  bool operator==(const SnapshotEntry&) const = default;
};

// What a snapshot's header says, and where it is.
struct SnapshotInfo {
  std::filesystem::path path;
  std::string name;  // the file's name, as `backups` lists it
  std::int64_t time = 0;
  std::string version;
  LiveCounts counts;
  std::array<SnapshotEntry, kSnapshotFileCount> entries;
  std::uint64_t bytes = 0;  // the snapshot file's own length

  // Whether files are those this snapshot holds (by size and CRC), but for
  // the date and time of the index's last open: a start that changed
  // nothing else changed nothing.
  bool Holds(const DataFileSums& files) const;
  bool Holds(const DataFilesCopy& copy) const;
};

// The backups folder of a data directory when none is named.
std::filesystem::path DefaultBackupsFolder(const std::filesystem::path& dataDir);

// The four files of dataDir as they are (a missing one as nothing).
// SnapshotError when one is there but cannot be read; FatalError for a
// symbolic link to a missing file.
DataFilesCopy ReadDataFiles(const std::filesystem::path& dataDir);

// The four files of dataDir, by the rules of ReadDataFiles.
DataFilePaths DataFilesIn(const std::filesystem::path& dataDir);

// The sums of the four files of dataDir as they are, each read a piece at a
// time (errors as ReadDataFiles), and of the files of a copy.
DataFileSums ReadDataFileSums(const std::filesystem::path& dataDir);
DataFileSums SumsOf(const DataFilesCopy& copy);

// The live records the copy's slide, history and photo-facts files hold.
LiveCounts CountLive(const DataFilesCopy& copy);

// Writes copy as a new snapshot of the moment time into folder (made when
// missing), checked as the layout says. SnapshotError, with nothing left
// behind, when it cannot be written or does not read back the same.
SnapshotInfo WriteSnapshot(const DataFilesCopy& copy, const std::filesystem::path& folder,
                           std::int64_t time, FileSystem& disk = PosixFileSystem());
// The same of the four files of dataDir, read a piece at a time: for a
// caller that holds the directory, so that nothing changes them meanwhile.
SnapshotInfo WriteSnapshotOf(const std::filesystem::path& dataDir,
                             const std::filesystem::path& folder, std::int64_t time,
                             FileSystem& disk = PosixFileSystem());

// A snapshot written in two steps, for a caller that must not wait for the
// compression: Prepare (quick: makes the folder and creates the file) tells
// at once whether the folder takes a file; Finish does the rest. Whatever
// Finish does not complete is removed when the object goes.
class PendingSnapshot {
 public:
  // SnapshotError when folder cannot be made or takes no new file.
  PendingSnapshot(std::filesystem::path folder, std::int64_t time,
                  FileSystem& disk = PosixFileSystem());
  ~PendingSnapshot();
  PendingSnapshot(const PendingSnapshot&) = delete;
  PendingSnapshot& operator=(const PendingSnapshot&) = delete;

  // Writes, checks and names the snapshot (WriteSnapshot's contract), of
  // the bytes of copy or of the files at paths, read a piece at a time.
  SnapshotInfo Finish(const DataFilesCopy& copy);
  SnapshotInfo Finish(const DataFilePaths& paths);

 private:
  SnapshotInfo Finish(const std::array<std::unique_ptr<FileHandle>, kSnapshotFileCount>& sources);

  std::filesystem::path folder_;
  std::int64_t time_;
  FileSystem& disk_;
  std::filesystem::path temporary_;
  std::unique_ptr<FileHandle> file_;
};

// The four files of a data directory copied at one moment into files of a
// folder with hidden names (".VRNXMAIN.IDX-0.tmp"), for a snapshot to be
// written from them while the files themselves change on: what the program
// holds in memory stays small however large the files are. The copies go
// when the object goes (and a copy a crash left behind, with the next
// pruning of the folder).
class StagedDataFiles {
 public:
  // SnapshotError, with no copy left, when one cannot be made (a full disk).
  StagedDataFiles(const std::filesystem::path& dataDir, const std::filesystem::path& folder,
                  FileSystem& disk = PosixFileSystem());
  ~StagedDataFiles();
  StagedDataFiles(const StagedDataFiles&) = delete;
  StagedDataFiles& operator=(const StagedDataFiles&) = delete;

  const DataFilePaths& paths() const { return copies_; }

 private:
  void RemoveCopies();

  FileSystem& disk_;
  DataFilePaths copies_;
};

// The header of the snapshot file at path; SnapshotError when it is not one.
SnapshotInfo ReadSnapshotInfo(const std::filesystem::path& path);

// The files a snapshot holds, each decompressed and checked against its
// size and CRC; SnapshotError when the file is damaged.
DataFilesCopy ReadSnapshotFiles(const std::filesystem::path& path);

// The snapshots in folder, oldest first (by time, then name). Files of the
// snapshot suffix that are not whole snapshots are left out and named in
// damaged when it is given. None when the folder is missing.
std::vector<SnapshotInfo> ListSnapshots(const std::filesystem::path& folder,
                                        std::vector<std::string>* damaged = nullptr);

// The snapshot named name in folder ("20261225-131823.vrnxsnap", or without
// its suffix), or a path to a snapshot file.
std::optional<SnapshotInfo> FindSnapshot(const std::filesystem::path& folder,
                                         const std::string& name);

// The newest snapshot of folder, or none.
std::optional<SnapshotInfo> NewestSnapshot(const std::filesystem::path& folder);

// Takes a snapshot of dataDir into folder, unless its files are those of
// the newest snapshot there already, or there are none: then nothing.
std::optional<SnapshotInfo> TakeSnapshotIfChanged(const std::filesystem::path& dataDir,
                                                  const std::filesystem::path& folder,
                                                  std::int64_t time);

// Writes the files of copy into dir (which must exist), each flushed; the
// files that are there are replaced one by one. For a directory no program
// works on (restore --file SNAPSHOT --out DIR).
void WriteFilesInto(const DataFilesCopy& copy, const std::filesystem::path& dir,
                    FileSystem& disk = PosixFileSystem());

// The local time of a snapshot as lists show it: "2026-12-25 13:18:23".
std::string FormatSnapshotTime(std::int64_t time);

}  // namespace varnolix
