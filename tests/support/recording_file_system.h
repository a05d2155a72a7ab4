#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace varnolix::testing {

// One call that changes what is on the disk, as the recording file system saw it.
struct FileOp {
  enum class Kind { kCreate, kWrite, kSync, kSyncDirectory };
  Kind kind;
  std::string file;  // the file's name in its directory (the directory's for kSyncDirectory)
  std::uint64_t offset = 0;
  std::vector<std::uint8_t> bytes;
};

// The POSIX file system, with every creation, write and flush recorded in
// order; any write or flush (counted together from 1) can be made to fail
// with an error number instead of happening.
class RecordingFileSystem final : public FileSystem {
 public:
  std::unique_ptr<FileHandle> Open(const std::filesystem::path& path, FileAccess access,
                                   std::string& why) override;
  int SyncDirectory(const std::filesystem::path& dir) override;

  const std::vector<FileOp>& Ops() const { return ops_; }
  // Forgets what was recorded (the counting of writes starts again).
  void Clear() {
    ops_.clear();
    changes_ = 0;
  }
  // The nth write or flush from now on (1 for the next) fails with error
  // and does nothing; nothing fails after Clear() with no fault set.
  void FailAt(int nth, int error) {
    failAt_ = changes_ + nth;
    failError_ = error;
  }
  void NoFault() { failAt_.reset(); }
  // Writes and flushes seen since Clear().
  int Changes() const { return changes_; }

  // Records op, or answers the error it is to fail with.
  int Change(FileOp op);

 private:
  std::vector<FileOp> ops_;
  int changes_ = 0;
  std::optional<int> failAt_;
  int failError_ = 0;
};

// Every file that a recorded change wrote to is flushed after its last
// write: the names of those that are not (empty when all are).
std::vector<std::string> FilesLeftUnsynced(const std::vector<FileOp>& ops);

// The contents of the files of one directory, by name.
using FileImages = std::map<std::string, std::vector<std::uint8_t>>;

// Every state a power cut during the recorded ops could leave, starting from
// `before` (the files as they were durably on the disk when the recording
// began). A cut comes before any op; at that moment each file keeps every
// write made before its last flush, and of its later writes any subset (the
// disk may have taken them in any order), applied in the order they were
// made. A cut just before each flush and one at the end cover every moment:
// between two flushes the writes that could be lost only grow.
//
// When a moment has at most kAllSubsetsUpTo writes that could be lost, every
// subset of them is built; with more, every prefix and every suffix of them
// in the order made, each write alone lost, and kSampledSubsets subsets drawn
// with a fixed seed. The states come back without repeats. Each write is
// kept or lost whole: a record torn inside itself is not built here (the
// repair's handling of a partial record is tested on its own).
struct CutStates {
  static constexpr std::size_t kAllSubsetsUpTo = 10;
  static constexpr std::size_t kSampledSubsets = 1024;
  std::vector<FileImages> states;
  std::size_t moments = 0;
  std::size_t largestLossSet = 0;  // writes that could be lost at the worst moment
  bool sampled = false;            // some moment had too many writes to build every subset
};
CutStates PowerCutStates(const FileImages& before, const std::vector<FileOp>& ops);

// The named files of dir, read whole; a missing file is left out.
FileImages ReadImages(const std::filesystem::path& dir, const std::vector<std::string>& names);
// Puts exactly these files into dir (which must exist), removing the named
// ones that images does not hold.
void WriteImages(const std::filesystem::path& dir, const std::vector<std::string>& names,
                 const FileImages& images);

}  // namespace varnolix::testing
