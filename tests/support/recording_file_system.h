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
//
// A name is the file's path relative to the recording's root (its name in
// its directory when there is no root); directory is the name of the folder
// that holds the name (of a rename: the new one), "" for the root itself, or
// for kSyncDirectory the folder flushed. object tells files apart whatever
// names they have over time (0: the file is known by its name alone).
struct FileOp {
  enum class Kind { kCreate, kWrite, kSync, kSyncDirectory, kRename, kRemove };
  Kind kind;
  std::string file;  // the file's name (for kRename the old one); the folder's for kSyncDirectory
  std::uint64_t offset = 0;
  std::vector<std::uint8_t> bytes;
  std::string to{};  // kRename: the new name
  std::string directory{};
  int object{0};
};

// The POSIX file system, with every creation, write, flush, rename and
// removal recorded in order; any write, flush, rename or removal (counted
// together from 1) can be made to fail with an error number instead of
// happening.
class RecordingFileSystem final : public FileSystem {
 public:
  // Names are made relative to root (when given and the path is inside it).
  explicit RecordingFileSystem(std::filesystem::path root = {}) : root_(std::move(root)) {}

  std::unique_ptr<FileHandle> Open(const std::filesystem::path& path, FileAccess access,
                                   std::string& why) override;
  int SyncDirectory(const std::filesystem::path& dir) override;
  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int Remove(const std::filesystem::path& path) override;

  // The object a file of the recording was (0 when none): by the device and
  // inode it had while it was recorded.
  int ObjectWith(std::uint64_t device, std::uint64_t inode) const;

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

  // The name and the folder's name of path, as the ops give them.
  std::string NameOf(const std::filesystem::path& path) const;
  std::string FolderOf(const std::filesystem::path& path) const;
  // The object that name is now (a new one for a name not seen before).
  int ObjectOf(const std::string& name);

 private:
  std::filesystem::path root_;
  std::vector<FileOp> ops_;
  int changes_ = 0;
  std::optional<int> failAt_;
  int failError_ = 0;
  std::map<std::string, int> objects_;  // name -> object, as the recording goes
  int lastObject_ = 0;
  std::map<std::pair<std::uint64_t, std::uint64_t>, int> identities_;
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
// made. A creation, rename or removal is durable once the folder that holds
// the (new) name is flushed; of those since, any subset happened, again in
// their order (a rename that is lost leaves the old name; a file whose
// creation is lost but whose rename is kept is there by its new name, as a
// file system that wrote the rename out would leave it). A cut just before
// each flush and one at the end cover every moment: between two flushes
// what could be lost only grows. Writes and changes of names are lost or
// kept alike, so a moment's subsets are of both together.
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
  // For each state, which object (FileOp::object) each of its names is.
  std::vector<std::map<std::string, int>> objects;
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

// Makes dir hold exactly state i of cuts (folders made as its names need;
// everything else in dir removed). A commit journal in it names its files
// by device and inode, which the copies do not keep: each it names is
// renamed to the copy that is the same object of the recording, or to no
// file at all (device and inode 0) when the state holds that object by no
// name.
void WriteCutState(const std::filesystem::path& dir, const CutStates& cuts, std::size_t i,
                   const RecordingFileSystem& recorded);

}  // namespace varnolix::testing
