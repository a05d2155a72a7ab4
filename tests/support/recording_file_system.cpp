/*
 * Passes file operations through to the POSIX file system while logging those that change
 * something, and replays such a log to find what a disk could hold after a power cut. Change
 * counts and logs writes, flushes, renames and removals before the real call and can make one of
 * them fail; Open logs creations itself. Object numbers keep a file recognisable after a rename.
 * PowerCutStates combines a log with the images from before it, and WriteCutState lays one
 * resulting state out in a directory, with the journal's file identities adjusted to the new
 * files.
 */
#include "support/recording_file_system.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>

#include "records/commit_journal.h"
#include "records/file_names.h"
#include "support/temp_dir.h"

namespace varnolix::testing {

namespace {

// A write or flush must first get past the owner's Change, so an injected error returns before the
// disk is touched. Name and folder stay those of the moment of opening; after a rename it is the
// object number that still ties a write to its file. The owner is held by reference and must
// outlive the handle.
class RecordingHandle final : public FileHandle {
 public:
  RecordingHandle(std::unique_ptr<FileHandle> real, std::string name, std::string folder,
                  int object, RecordingFileSystem& owner)
      : real_(std::move(real)),
        name_(std::move(name)),
        folder_(std::move(folder)),
        object_(object),
        owner_(owner) {}

  int Size(std::uint64_t& size) const override { return real_->Size(size); }
  int ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got) const override {
    return real_->ReadAt(offset, out, got);
  }
  int WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    FileOp op{
        FileOp::Kind::kWrite, name_, offset, {data.begin(), data.end()}, "", folder_, object_};
    if (const int error = owner_.Change(std::move(op)); error != 0) return error;
    return real_->WriteAt(offset, data);
  }
  int Sync() override {
    if (const int error = owner_.Change({FileOp::Kind::kSync, name_, 0, {}, "", folder_, object_});
        error != 0) {
      return error;
    }
    return real_->Sync();
  }
  int Close() override { return real_->Close(); }

 private:
  std::unique_ptr<FileHandle> real_;
  std::string name_;
  std::string folder_;
  int object_;
  RecordingFileSystem& owner_;
};

bool Counted(FileOp::Kind kind) {
  return kind != FileOp::Kind::kCreate;
}

}  // namespace

// The change that fails is counted but not logged. With failAt_ at 3, the change that brings the
// count to 3 returns failError_, and the ones after it go through again.
int RecordingFileSystem::Change(FileOp op) {
  if (Counted(op.kind)) {
    ++changes_;
    if (failAt_ && *failAt_ == changes_) return failError_;
  }
  ops_.push_back(std::move(op));
  return 0;
}

// Purely lexical, so the path need not exist and symbolic links are not resolved. With root /r,
// /r/a/b gives "a/b", /r itself gives "", and a path outside, such as /s/b, gives just "b".
std::string RecordingFileSystem::NameOf(const std::filesystem::path& path) const {
  if (!root_.empty()) {
    const std::filesystem::path relative =
        std::filesystem::absolute(path).lexically_normal().lexically_relative(
            std::filesystem::absolute(root_).lexically_normal());
    if (!relative.empty() && *relative.begin() != "..") {
      return relative == "." ? std::string() : relative.string();
    }
  }
  return path.filename().string();
}

// Must match what SyncDirectory logs for the same folder, since a name counts as flushed only when
// the two strings are equal. With root /r, /r/a/b is in "a" and /r/b is in "".
std::string RecordingFileSystem::FolderOf(const std::filesystem::path& path) const {
  if (root_.empty()) return "";
  return NameOf(std::filesystem::absolute(path).lexically_normal().parent_path());
}

// Numbers a name on first meeting. The number of an erased name is not handed out again, so a file
// created later under that name counts as another file.
int RecordingFileSystem::ObjectOf(const std::string& name) {
  const auto [it, added] = objects_.try_emplace(name, lastObject_ + 1);
  if (added) ++lastObject_;
  return it->second;
}

int RecordingFileSystem::ObjectWith(std::uint64_t device, std::uint64_t inode) const {
  const auto it = identities_.find({device, inode});
  return it == identities_.end() ? 0 : it->second;
}

std::unique_ptr<FileHandle> RecordingFileSystem::Open(const std::filesystem::path& path,
                                                      FileAccess access, std::string& why) {
  std::error_code ignored;
  // Asked before the open, which may itself create the file; afterwards the two cases could not be
  // told apart.
  const bool existed = std::filesystem::exists(path, ignored);
  std::unique_ptr<FileHandle> real = PosixFileSystem().Open(path, access, why);
  if (!real) return nullptr;
  const std::string name = NameOf(path);
  const std::string folder = FolderOf(path);
  // A new file under an old name gets a fresh number, so that its writes are not taken for those
  // of the earlier file.
  if (!existed) objects_.erase(name);
  const int object = ObjectOf(name);
  if (!existed) ops_.push_back({FileOp::Kind::kCreate, name, 0, {}, "", folder, object});
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    // Replaces an older entry if there is one, because the system may reuse the inode number of a
    // removed file.
    identities_[{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}] =
        object;
  }
  return std::make_unique<RecordingHandle>(std::move(real), name, folder, object, *this);
}

int RecordingFileSystem::SyncDirectory(const std::filesystem::path& dir) {
  // Without a root every name is of one folder, "".
  const std::string name = root_.empty() ? dir.filename().string() : NameOf(dir);
  const std::string folder = root_.empty() ? std::string() : name;
  if (const int error = Change({FileOp::Kind::kSyncDirectory, name, 0, {}, "", folder, 0});
      error != 0) {
    return error;
  }
  return PosixFileSystem().SyncDirectory(dir);
}

int RecordingFileSystem::Rename(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
  const std::string oldName = NameOf(from);
  const std::string newName = NameOf(to);
  const int object = ObjectOf(oldName);
  if (const int error =
          Change({FileOp::Kind::kRename, oldName, 0, {}, newName, FolderOf(to), object});
      error != 0) {
    return error;
  }
  if (const int error = PosixFileSystem().Rename(from, to); error != 0) {
    // The op was logged before the attempt; left in, it would make a replay move a file that never
    // moved. The change count keeps the attempt.
    ops_.pop_back();
    return error;
  }
  objects_.erase(oldName);
  objects_[newName] = object;
  return 0;
}

int RecordingFileSystem::Remove(const std::filesystem::path& path) {
  const std::string name = NameOf(path);
  std::error_code ignored;
  // symlink_status looks at the link itself, so a dangling link still counts as present. A path
  // with nothing at it is neither logged nor counted.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
    return PosixFileSystem().Remove(path);
  }
  const int object = ObjectOf(name);
  if (const int error = Change({FileOp::Kind::kRemove, name, 0, {}, "", FolderOf(path), object});
      error != 0) {
    return error;
  }
  if (const int error = PosixFileSystem().Remove(path); error != 0) {
    ops_.pop_back();
    return error;
  }
  objects_.erase(name);
  return 0;
}

// Tracks contents and directory entries apart, because flushing a file does not settle its name
// and flushing a directory does not settle its bytes. Create, write and sync of "a" still leave
// "a" in the result until its directory is flushed. A removed file is listed until then too.
std::vector<std::string> FilesLeftUnsynced(const std::vector<FileOp>& ops) {
  // Per file: a write not yet flushed, a creation or rename whose directory
  // entry is not yet flushed.
  std::map<std::string, bool> contentsPending;
  std::map<std::string, std::string> entryPending;  // name -> its folder
  for (const FileOp& op : ops) {
    switch (op.kind) {
      case FileOp::Kind::kCreate:
        entryPending[op.file] = op.directory;
        contentsPending[op.file] = true;
        break;
      case FileOp::Kind::kWrite: contentsPending[op.file] = true; break;
      case FileOp::Kind::kSync: contentsPending[op.file] = false; break;
      case FileOp::Kind::kRename:
        // An unflushed write follows the file to its new name; the rename itself flushes nothing.
        if (auto it = contentsPending.find(op.file); it != contentsPending.end()) {
          contentsPending[op.to] = it->second;
          contentsPending.erase(it);
        }
        entryPending.erase(op.file);
        entryPending[op.to] = op.directory;
        break;
      case FileOp::Kind::kRemove:
        contentsPending.erase(op.file);
        entryPending[op.file] = op.directory;
        break;
      case FileOp::Kind::kSyncDirectory:
        for (auto it = entryPending.begin(); it != entryPending.end();) {
          it = it->second == op.directory ? entryPending.erase(it) : std::next(it);
        }
        break;
    }
  }
  std::set<std::string> unsynced;
  for (const auto& [file, pending] : contentsPending) {
    if (pending) unsynced.insert(file);
  }
  for (const auto& [file, folder] : entryPending) unsynced.insert(file);
  return {unsynced.begin(), unsynced.end()};
}

namespace {

void Apply(std::vector<std::uint8_t>& bytes, const FileOp& op) {
  // A write past the end fills the gap with zeros: 4 bytes at offset 10 onto a file of 4 give 14
  // bytes, with 4 to 9 zero. This also covers a lost earlier write that would have filled the gap.
  if (bytes.size() < op.offset + op.bytes.size()) bytes.resize(op.offset + op.bytes.size(), 0);
  std::copy(op.bytes.begin(), op.bytes.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(op.offset));
}

bool IsFlush(const FileOp& op) {
  return op.kind == FileOp::Kind::kSync || op.kind == FileOp::Kind::kSyncDirectory;
}

bool ChangesNames(const FileOp& op) {
  return op.kind == FileOp::Kind::kCreate || op.kind == FileOp::Kind::kRename ||
         op.kind == FileOp::Kind::kRemove;
}

// The file an op works on, as a key the same over renames: a file the
// recording created is "#object"; one that was there before is "=name",
// by the name it had when the recording first met it.
std::vector<std::string> ObjectKeys(const std::vector<FileOp>& ops) {
  // The first op met for an object fixes its key for the later ones. The "=" form is also what
  // PowerCutStates gives the files of before, which lets a write find its starting bytes.
  std::map<int, std::string> first;
  std::vector<std::string> keys;
  for (const FileOp& op : ops) {
    if (op.kind == FileOp::Kind::kSyncDirectory) {
      // An empty placeholder keeps keys[i] lined up with ops[i].
      keys.emplace_back();
    } else if (op.object == 0) {
      keys.push_back("=" + op.file);
    } else {
      const auto [it, added] = first.try_emplace(op.object, op.kind == FileOp::Kind::kCreate
                                                                ? "#" + std::to_string(op.object)
                                                                : "=" + op.file);
      keys.push_back(it->second);
    }
  }
  return keys;
}

}  // namespace

// At each moment the ops so far are either durable or may be lost; chosen combinations of the
// latter are replayed in log order onto before, and new results are kept. states and objects grow
// together, so one index names the same cut in both.
CutStates PowerCutStates(const FileImages& before, const std::vector<FileOp>& ops) {
  CutStates result;
  // Objects are part of the comparison: states with equal bytes but different files behind the
  // names stay apart, as WriteCutState needs to know which file is which.
  std::set<std::pair<FileImages, std::map<std::string, int>>> seen;
  std::mt19937 random(20261225);
  const std::vector<std::string> keys = ObjectKeys(ops);

  for (std::size_t moment = 0; moment <= ops.size(); ++moment) {
    // Cutting before a flush and at the end is enough: a cut between two writes equals a cut
    // before the next flush with the second write lost.
    if (moment < ops.size() && !IsFlush(ops[moment])) continue;
    ++result.moments;

    // Which ops before the moment are durable: a write once its file is
    // flushed after it, a change of names once its folder is.
    std::vector<bool> durable(moment, false);
    std::set<std::string> flushedFiles;
    std::set<std::string> flushedFolders;
    // Goes backwards so that the sets hold just the flushes later than op i. For write, sync,
    // write on one file, the last write finds no flush and stays losable, while the first is
    // durable.
    for (std::size_t i = moment; i-- > 0;) {
      const FileOp& op = ops[i];
      if (op.kind == FileOp::Kind::kSync) flushedFiles.insert(keys[i]);
      if (op.kind == FileOp::Kind::kSyncDirectory) flushedFolders.insert(op.directory);
      if (op.kind == FileOp::Kind::kWrite) durable[i] = flushedFiles.count(keys[i]) > 0;
      if (ChangesNames(op)) {
        durable[i] = flushedFolders.count(op.directory) > 0;
      }
    }
    std::vector<std::size_t> losable;
    for (std::size_t i = 0; i < moment; ++i) {
      if ((ops[i].kind == FileOp::Kind::kWrite || ChangesNames(ops[i])) && !durable[i]) {
        losable.push_back(i);
      }
    }
    const std::size_t n = losable.size();
    result.largestLossSet = std::max(result.largestLossSet, n);

    // Which of the losable ops reach the disk: one flag per op.
    std::vector<std::vector<bool>> choices;
    if (n <= CutStates::kAllSubsetsUpTo) {
      // Each bit of mask decides one losable op: n = 3 gives 8 subsets, and mask 5 keeps the ops
      // at 0 and 2.
      for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << n); ++mask) {
        std::vector<bool> kept(n);
        for (std::size_t k = 0; k < n; ++k) kept[k] = (mask >> k) & 1;
        choices.push_back(std::move(kept));
      }
    } else {
      // Too many subsets to try, so take the prefixes and suffixes in log order (none and all
      // among them), the sets lacking a single op, and some random ones. Repeats are dropped later
      // through seen.
      result.sampled = true;
      for (std::size_t cut = 0; cut <= n; ++cut) {
        std::vector<bool> prefix(n, false);
        std::vector<bool> suffix(n, false);
        for (std::size_t k = 0; k < cut; ++k) prefix[k] = true;
        for (std::size_t k = cut; k < n; ++k) suffix[k] = true;
        choices.push_back(std::move(prefix));
        choices.push_back(std::move(suffix));
      }
      for (std::size_t lost = 0; lost < n; ++lost) {
        std::vector<bool> allButOne(n, true);
        allButOne[lost] = false;
        choices.push_back(std::move(allButOne));
      }
      std::bernoulli_distribution coin(0.5);
      for (std::size_t s = 0; s < CutStates::kSampledSubsets; ++s) {
        std::vector<bool> kept(n);
        for (std::size_t k = 0; k < n; ++k) kept[k] = coin(random);
        choices.push_back(std::move(kept));
      }
    }

    for (const std::vector<bool>& kept : choices) {
      std::vector<bool> happened = durable;
      for (std::size_t k = 0; k < n; ++k) happened[losable[k]] = kept[k];
      // Bytes are held by key, not by name, so a write that reached the disk while its file's
      // creation did not leaves contents without a name, which stay out of the state.
      std::map<std::string, std::vector<std::uint8_t>> contents;
      std::map<std::string, std::string> names;  // name -> key
      std::map<std::string, int> objectOfKey;
      for (const auto& [name, bytes] : before) {
        contents["=" + name] = bytes;
        names[name] = "=" + name;
      }
      for (std::size_t i = 0; i < moment; ++i) {
        const FileOp& op = ops[i];
        if (op.kind == FileOp::Kind::kSync || op.kind == FileOp::Kind::kSyncDirectory) continue;
        // Noted before lost ops are skipped: an existing file whose rename was lost still needs
        // its object number under the old name.
        objectOfKey[keys[i]] = op.object;
        if (!happened[i]) continue;
        switch (op.kind) {
          case FileOp::Kind::kCreate:
            contents[keys[i]];
            names[op.file] = keys[i];
            break;
          case FileOp::Kind::kWrite: Apply(contents[keys[i]], op); break;
          case FileOp::Kind::kRename:
            // The old name is dropped only if it still leads to this file; with an earlier op lost
            // it may lead to another file or be absent.
            if (auto it = names.find(op.file); it != names.end() && it->second == keys[i]) {
              names.erase(it);
            }
            names[op.to] = keys[i];
            break;
          case FileOp::Kind::kRemove:
            if (auto it = names.find(op.file); it != names.end() && it->second == keys[i]) {
              names.erase(it);
            }
            break;
          default: break;
        }
      }
      FileImages state;
      std::map<std::string, int> objects;
      for (const auto& [name, key] : names) {
        // A removed folder is a name without contents of its own.
        const auto it = contents.find(key);
        state[name] = it == contents.end() ? std::vector<std::uint8_t>{} : it->second;
        objects[name] = objectOfKey.count(key) > 0 ? objectOfKey[key] : 0;
      }
      if (seen.insert({state, objects}).second) {
        result.states.push_back(std::move(state));
        result.objects.push_back(std::move(objects));
      }
    }
  }
  return result;
}

// A missing file gets no entry, which differs from an entry without bytes; WriteImages removes the
// former and writes the latter as an empty file.
FileImages ReadImages(const std::filesystem::path& dir, const std::vector<std::string>& names) {
  FileImages images;
  for (const std::string& name : names) {
    if (std::filesystem::exists(dir / name)) images[name] = ReadBytes(dir / name);
  }
  return images;
}

void WriteImages(const std::filesystem::path& dir, const std::vector<std::string>& names,
                 const FileImages& images) {
  // Goes by names, not by images: files not listed are left alone, and an image whose name is not
  // listed is not written.
  for (const std::string& name : names) {
    const auto it = images.find(name);
    if (it == images.end()) {
      std::filesystem::remove(dir / name);
    } else {
      WriteBytes(dir / name, it->second);
    }
  }
}

}  // namespace varnolix::testing

namespace varnolix::testing {

// Empties dir, then writes state i. The files get new inodes here, so the identities in the
// journal are translated, from the recorded device and inode to the object number and from that to
// the file now standing for it. recorded must be the recorder whose ops gave cuts.
void WriteCutState(const std::filesystem::path& dir, const CutStates& cuts, std::size_t i,
                   const RecordingFileSystem& recorded) {
  namespace fs = std::filesystem;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) fs::remove_all(entry);
  const FileImages& state = cuts.states[i];
  for (const auto& [name, bytes] : state) {
    const fs::path path = dir / name;
    fs::create_directories(path.parent_path());
    WriteBytes(path, bytes);
  }
  const fs::path journalPath = dir / kCommitJournalName;
  const auto journalFile = state.find(kCommitJournalName);
  if (journalFile == state.end()) return;
  std::optional<CommitJournal> journal =
      CommitJournal::Decode(std::string(journalFile->second.begin(), journalFile->second.end()));
  // A journal that does not decode stays exactly as the state has it.
  if (!journal) return;
  const std::map<std::string, int>& objects = cuts.objects[i];
  for (JournalEntry& e : journal->entries) {
    const int object = recorded.ObjectWith(e.device, e.inode);
    // Cleared first, so that an entry whose file is not in this state does not keep an old inode
    // number that another file may now have.
    e.device = 0;
    e.inode = 0;
    for (const auto& [name, which] : objects) {
      if (object == 0 || which != object) continue;
      struct stat st {};
      if (::stat((dir / name).c_str(), &st) != 0) continue;
      e.device = static_cast<std::uint64_t>(st.st_dev);
      e.inode = static_cast<std::uint64_t>(st.st_ino);
    }
  }
  const std::string bytes = journal->Encode();
  WriteBytes(journalPath, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace varnolix::testing
