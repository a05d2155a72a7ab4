/*
 * Replaces a set of files as one change that an interruption cannot leave unnoticed. CommitFileSet
 * readies and flushes the staged files, writes a checksummed journal when there are several,
 * renames them over their targets and removes the journal. FinishInterruptedCommit later reads a
 * journal that stayed behind and completes the change, undoes it, or refuses when neither is
 * possible. It recognises a file by device and inode, which a rename keeps. For several files the
 * durable journal is the commit point, so the flushes before it and the renames after it must keep
 * their order.
 */
#include "records/commit_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <set>
#include <span>

#include "platform/fatal_error.h"
#include "platform/file_system.h"
#include "records/file_names.h"

namespace varnolix {

namespace fs = std::filesystem;

namespace {

// Decode demands this text byte for byte. If it changes, a journal already on disk no longer
// decodes, and FinishInterruptedCommit removes it as one that was never committed.
constexpr std::string_view kMagic = "VARNOLIX COMMIT JOURNAL 1";
// A journal is a few hundred bytes; anything much longer is not one.
constexpr std::size_t kMaxJournalBytes = 1 << 20;

// Fills the digits from the right, four bits at a time, so leading zeros stay and the text always
// has 8 characters: 255 gives 000000ff. Decode counts on that length to find the end line.
std::string Hex8(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 15];
  return text;
}

// Reads the bytes of a journal one field at a time; every read fails on
// anything but the exact form.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  bool Literal(std::string_view text) {
    if (rest_.substr(0, text.size()) != text) return false;
    rest_.remove_prefix(text.size());
    return true;
  }
  // Accepts one spelling of each number, so 0 passes and 007 does not. Twenty digits is the length
  // of the largest 64-bit value; from_chars reports those of that length which still overflow.
  bool Number(std::uint64_t& value) {
    std::size_t digits = 0;
    while (digits < rest_.size() && rest_[digits] >= '0' && rest_[digits] <= '9') ++digits;
    if (digits == 0 || digits > 20 || (digits > 1 && rest_[0] == '0')) return false;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + digits, value);
    if (error != std::errc() || end != rest_.data() + digits) return false;
    rest_.remove_prefix(digits);
    return true;
  }
  // Reads a length, a colon and that many bytes. As the length decides where the path ends, it may
  // hold spaces and colons itself: 5:a b:c is the path "a b:c".
  bool Path(std::string& path) {
    std::uint64_t length = 0;
    if (!Number(length) || length == 0 || length > CommitJournal::kMaxPath || !Literal(":") ||
        rest_.size() < length) {
      return false;
    }
    path = std::string(rest_.substr(0, length));
    rest_.remove_prefix(length);
    // By now path is set and its bytes are consumed, so after a false the caller must give up the
    // whole journal, as Decode does.
    return path.find('\0') == std::string::npos && path.find('\n') == std::string::npos;
  }
  std::string_view Rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// Refuses on writing what Reader::Path refuses on reading, so that a journal once written can be
// decoded again.
void CheckPath(const std::string& path) {
  if (path.empty() || path.size() > CommitJournal::kMaxPath ||
      path.find('\0') != std::string::npos || path.find('\n') != std::string::npos) {
    throw FatalError("Cannot name the file " + path + " in the journal " + kCommitJournalName);
  }
}

// Flushes the names in dir; a file system that cannot flush a directory
// has nothing to flush (FileSystem::SyncDirectory answers 0 then).
void FlushDirectory(FileSystem& files, const fs::path& dir) {
  if (const int error = files.SyncDirectory(dir); error != 0) {
    throw FatalError("Cannot flush the directory " + dir.string() + ": " + std::strerror(error));
  }
}

// Removes a name, whether or not it is there; what else fails is ignored
// (the caller is already cleaning up after a failure).
void RemoveQuietly(FileSystem& files, const fs::path& path) {
  files.Remove(path);
}

// Gives the path relative to dir when it lies below it, and the full path otherwise: for dir /d,
// /d/x becomes x, while /e/x would be ../x and stays /e/x. The comparison is by text alone;
// symbolic links are not resolved.
std::string JournalPathOf(const fs::path& dir, const fs::path& path) {
  const fs::path base = fs::absolute(dir).lexically_normal();
  const fs::path full = fs::absolute(path).lexically_normal();
  const fs::path relative = full.lexically_relative(base);
  if (!relative.empty() && *relative.begin() != ".." && relative != ".") return relative.string();
  return full.string();
}

// The reverse of JournalPathOf: a leading slash marks a full path. front() needs a path that is
// not empty, which Reader::Path has made sure of.
fs::path PathOfJournal(const fs::path& dir, const std::string& path) {
  return path.front() == '/' ? fs::path(path) : dir / path;
}

std::string ShownPath(const fs::path& dir, const fs::path& path) {
  return JournalPathOf(dir, path);
}

// Tells whether the file a journal entry describes is now at path. A symbolic link does not count,
// even one leading to that file. The size is left out for a target: when only the removal of the
// journal failed, the file in place may have been written to since.
bool SameFile(const fs::path& path, const JournalEntry& e, bool checkSize) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return static_cast<std::uint64_t>(st.st_dev) == e.device &&
         static_cast<std::uint64_t>(st.st_ino) == e.inode &&
         (!checkSize || static_cast<std::uint64_t>(st.st_size) == e.size);
}

// lstat does not follow links, so a symbolic link that leads nowhere still counts as a name that
// is taken.
bool Exists(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

void Rename(FileSystem& files, const fs::path& from, const fs::path& to) {
  if (const int error = files.Rename(from, to); error != 0) {
    throw FatalError("Cannot rename " + from.string() + " to " + to.string() + ": " +
                     std::strerror(error));
  }
}

// The directories the renames changed, the data directory first.
std::vector<fs::path> ChangedDirectories(const fs::path& dir,
                                         const std::vector<fs::path>& targets) {
  std::vector<fs::path> dirs{dir};
  std::set<fs::path> seen{fs::absolute(dir).lexically_normal()};
  for (const fs::path& target : targets) {
    // A bare file name has an empty parent path, which cannot be opened as a directory; the
    // current directory is meant.
    const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // Compared in absolute, normal form, so that two spellings of one directory lead to one flush.
    if (seen.insert(fs::absolute(parent).lexically_normal()).second) dirs.push_back(parent);
  }
  return dirs;
}

// Gives the staged file at fd the owner, group and mode of the file it
// replaces (when there is one); what cannot be given is a warning, and so
// are other names of the replaced file but keptOld. Returns whether the
// file's owner, group or mode changed.
bool KeepOwnerAndMode(int fd, const fs::path& replaced, const fs::path& keptOld,
                      const std::string& name, std::vector<std::string>& warnings) {
  struct stat old {};
  // With no old file to copy from, the staged file keeps the owner and mode it was created with.
  if (::stat(replaced.c_str(), &old) != 0) return false;
  struct stat now {};
  if (::fstat(fd, &now) != 0) {
    throw FatalError("Cannot stat the new " + name + ": " + std::strerror(errno));
  }
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      const int error = errno;
      // Not being permitted to give a file away is usual for an ordinary user, so it ends in a
      // warning. Other errors stop the change, which at this point can still be called off.
      if (error != EPERM) {
        throw FatalError("Cannot give the new " + name +
                         " the owner of the old one: " + std::strerror(error));
      }
      // The group alone may still be allowed (a group the user is in).
      const bool groupKept = now.st_gid == old.st_gid || ::fchown(fd, -1, old.st_gid) == 0;
      warnings.push_back("the new " + name + " could not be given the owner " +
                         std::to_string(old.st_uid) +
                         (groupKept ? "" : " and group " + std::to_string(old.st_gid)) +
                         " of the one it replaces (not permitted); it belongs to user " +
                         std::to_string(now.st_uid) +
                         (groupKept ? "" : " and group " + std::to_string(now.st_gid)));
    }
  }
  // The names of a file with several hard links all lead to the old
  // bytes after the rename, but for the one replaced.
  nlink_t links = old.st_nlink;
  struct stat kept {};
  // keptOld may be a hard link to the very file being replaced. That name is meant to keep the old
  // bytes, so it is taken off the count: two links, one of them keptOld, leave 1 and give no
  // warning.
  if (!keptOld.empty() && ::lstat(keptOld.c_str(), &kept) == 0 && kept.st_dev == old.st_dev &&
      kept.st_ino == old.st_ino && links > 1) {
    --links;
  }
  // The count includes the name being replaced, so 2 means one other name and 3 means two.
  if (links > 1) {
    const std::string more = links == 2 ? std::string("another hard link; it keeps")
                                        : std::to_string(links - 1) + " more hard links; they keep";
    warnings.push_back(name + " had " + more + " the old file, only " + replaced.string() +
                       " holds the new one");
  }
  // The mask leaves out the file type and compares the permission, set-ID and sticky bits.
  const bool modeChanged = (now.st_mode & 07777) != (old.st_mode & 07777);
  if (modeChanged && ::fchmod(fd, old.st_mode & 07777) != 0) {
    throw FatalError("Cannot give the new " + name +
                     " the mode of the old one: " + std::strerror(errno));
  }
  // now still holds what was read before the changes, so this is also true when the owner was
  // refused. The caller then only flushes once more than needed.
  return modeChanged || now.st_uid != old.st_uid || now.st_gid != old.st_gid;
}

// The owner and mode kept, the staged file flushed; returns its entry.
// Its bytes are flushed through files; a change of owner or mode, which a
// flush of the data alone need not carry, is flushed on its own.
JournalEntry PrepareStaged(FileSystem& files, const fs::path& dir, const fs::path& staged,
                           const fs::path& replaced, const fs::path& keptOld,
                           std::vector<std::string>& warnings) {
  const std::string name = replaced.filename().string();
  // Read access is enough for fchown, fchmod and fsync. O_NOFOLLOW makes the open fail when the
  // staged name is a symbolic link, so the owner and mode of some other file are not changed
  // through it.
  const int fd = ::open(staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    throw FatalError("Cannot open the new " + name + " (" + staged.string() +
                     "): " + std::strerror(errno));
  }
  // The descriptor is a plain number that nothing closes by itself, so both the return and the
  // catch below close it.
  try {
    const bool metadataChanged = KeepOwnerAndMode(fd, replaced, keptOld, name, warnings);
    std::string why;
    const std::unique_ptr<FileHandle> handle = files.Open(staged, FileAccess::kReadOnly, why);
    if (!handle) throw FatalError("Cannot open the new " + name + ": " + why);
    if (const int error = handle->Sync(); error != 0) {
      throw FatalError("Cannot flush the new " + name + ": " + std::strerror(error));
    }
    handle->Close();
    if (metadataChanged && ::fsync(fd) != 0) {
      throw FatalError("Cannot flush the new " + name + ": " + std::strerror(errno));
    }
    // Recovery compares against the device, inode and size read here. After this the staged file
    // must be neither written to nor created anew, or a journal naming it would count it as
    // missing.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      throw FatalError("The new " + name + " is not a regular file");
    }
    ::close(fd);
    return {JournalPathOf(dir, staged), JournalPathOf(dir, replaced),
            static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size)};
  } catch (...) {
    ::close(fd);
    throw;
  }
}

// Writes the journal straight under its final name. One that is cut short has no matching end
// line, so Decode refuses it and the change counts as not committed.
void WriteJournal(FileSystem& files, const fs::path& path, const std::string& bytes) {
  std::string why;
  const std::unique_ptr<FileHandle> journal = files.Open(path, FileAccess::kCreateNew, why);
  if (!journal) throw FatalError("Cannot create the journal " + path.string() + ": " + why);
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size());
  if (const int error = journal->WriteAt(0, data); error != 0) {
    throw FatalError("Cannot write the journal " + path.string() + ": " + std::strerror(error));
  }
  if (const int error = journal->Sync(); error != 0) {
    throw FatalError("Cannot flush the journal " + path.string() + ": " + std::strerror(error));
  }
  // Closing can still report a failed write, and here there is still time to give the change up.
  if (const int error = journal->Close(); error != 0) {
    throw FatalError("Cannot close the journal " + path.string() + ": " + std::strerror(error));
  }
}

// Returns nothing when there is no journal, but an empty text when something that cannot be a
// journal is in its place. Decode refuses the empty text, so the caller removes that thing instead
// of passing over it.
std::optional<std::string> ReadJournal(const fs::path& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the name belongs to a pipe.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    // A link or something else in the journal's place is no journal.
    if (errno == ELOOP) return std::string();
    throw FatalError("Cannot open the journal " + path.string() + ": " + std::strerror(errno));
  }
  struct stat st {};
  std::string bytes;
  // Anything but a regular file of acceptable size leaves bytes empty, and the size is checked
  // before memory is taken for it.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uint64_t>(st.st_size) <= kMaxJournalBytes) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      // A read may return fewer bytes than asked for, or be interrupted by a signal, so it is
      // repeated until the size is reached or the file ends early.
      const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        const int error = errno;
        ::close(fd);
        throw FatalError("Cannot read the journal " + path.string() + ": " + std::strerror(error));
      }
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
  }
  ::close(fd);
  return bytes;
}

// The removal is flushed: a journal that came back after a power cut, once
// a later change had replaced one of its files, would name a file that is
// neither staged nor in place.
void RemoveJournal(FileSystem& files, const fs::path& dir) {
  const fs::path path = dir / kCommitJournalName;
  // A journal that is already gone is no failure. The flush still follows, since the earlier
  // removal may not have reached the disk.
  if (const int error = files.Remove(path); error != 0 && error != ENOENT) {
    throw FatalError("Cannot remove the journal " + path.string() + ": " + std::strerror(error));
  }
  FlushDirectory(files, dir);
}

// An import's scratch folder that the change emptied goes with it (one
// that is not empty stays).
void RemoveEmptiedScratch(FileSystem& files, const std::vector<fs::path>& staged) {
  for (const fs::path& path : staged) {
    const fs::path folder = path.parent_path();
    // Searching backwards from position 0 can match only at the start of the name. Several staged
    // files may share one folder; once it is gone, further removals fail and their errors are
    // ignored.
    if (folder.filename().string().rfind(kImportScratchPrefix, 0) != 0) continue;
    files.Remove(folder);
  }
}

// Joins the names for a message: three files read "a, b and c".
std::string FileList(const fs::path& dir, const std::vector<fs::path>& files) {
  std::string list;
  for (std::size_t i = 0; i < files.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == files.size() ? " and " : ", ") + ShownPath(dir, files[i]);
  }
  return list;
}

}  // namespace

// Passing the result for earlier bytes as previous carries the checksum on: Crc32(b, Crc32(a)) is
// the checksum of a followed by b.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t previous) {
  // zlib's takes at most a uInt of bytes a call.
  constexpr std::size_t kStep = std::size_t(1) << 30;
  uLong c = previous;
  const auto* p = reinterpret_cast<const Bytef*>(bytes.data());
  for (std::size_t n = bytes.size(); n > 0;) {
    const std::size_t step = std::min(n, kStep);
    c = crc32(c, p, static_cast<uInt>(step));
    p += step;
    n -= step;
  }
  return static_cast<std::uint32_t>(c);
}

// Gives the checksum of two joined pieces from the checksums of each. The bytes are not read
// again; of the second piece the length is needed as well.
std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength) {
  return static_cast<std::uint32_t>(
      crc32_combine64(first, second, static_cast<z_off64_t>(secondLength)));
}

// Writes one line for each file. A staged file "new" of 10 bytes, with device 1 and inode 7, that
// is to replace "old" gives: rename 1 7 10 3:new 3:old. A change to this form must be made in
// Decode too.
std::string CommitJournal::Encode() const {
  if (entries.empty() || entries.size() > kMaxFiles) {
    throw FatalError(std::string("Cannot write the journal ") + kCommitJournalName + " for " +
                     std::to_string(entries.size()) + " files");
  }
  std::string text(kMagic);
  text += "\nfiles " + std::to_string(entries.size()) + "\n";
  for (const JournalEntry& e : entries) {
    CheckPath(e.staged);
    CheckPath(e.target);
    text += "rename " + std::to_string(e.device) + " " + std::to_string(e.inode) + " " +
            std::to_string(e.size) + " " + std::to_string(e.staged.size()) + ":" + e.staged + " " +
            std::to_string(e.target.size()) + ":" + e.target + "\n";
  }
  // The right side is worked out before it is appended, so the checksum covers the text up to the
  // word "end", the same range that Decode checks.
  text += "end " + Hex8(Crc32(text)) + "\n";
  return text;
}

std::optional<CommitJournal> CommitJournal::Decode(std::string_view bytes) {
  // The search runs from the back because a path may contain the same text. The end line is 13
  // bytes: 4 for the word and its space, 8 digits and the line break. The checksum is compared
  // before a single field is read.
  const std::size_t endLine = bytes.rfind("end ");
  if (endLine == std::string_view::npos || bytes.size() - endLine != 13 ||
      bytes.substr(endLine + 4) != Hex8(Crc32(bytes.substr(0, endLine))) + "\n") {
    return std::nullopt;
  }
  Reader r(bytes.substr(0, endLine));
  std::uint64_t count = 0;
  if (!r.Literal(kMagic) || !r.Literal("\nfiles ") || !r.Number(count) || count == 0 ||
      count > kMaxFiles || !r.Literal("\n")) {
    return std::nullopt;
  }
  CommitJournal journal;
  for (std::uint64_t i = 0; i < count; ++i) {
    JournalEntry e;
    if (!r.Literal("rename ") || !r.Number(e.device) || !r.Literal(" ") || !r.Number(e.inode) ||
        !r.Literal(" ") || !r.Number(e.size) || !r.Literal(" ") || !r.Path(e.staged) ||
        !r.Literal(" ") || !r.Path(e.target) || !r.Literal("\n")) {
      return std::nullopt;
    }
    journal.entries.push_back(std::move(e));
  }
  // Bytes left over mean that the count and the lines disagree, so the journal is refused as a
  // whole.
  if (!r.Rest().empty()) return std::nullopt;
  return journal;
}

// Finds the file that a rename has to hit. Renaming onto a symbolic link would replace the link
// and leave the file behind it as it was. A target that is missing or is no link is returned
// unchanged.
fs::path ReplacedFileFor(const fs::path& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
  std::error_code error;
  // canonical needs a file that exists, so a link leading nowhere ends in the error below.
  const fs::path resolved = fs::canonical(target, error);
  if (error) {
    std::error_code ignored;
    const fs::path link = fs::read_symlink(target, ignored);
    throw FatalError("Cannot replace " + target.string() + ": it is a symbolic link to " +
                     (link.empty() ? std::string("a missing file") : link.string()) +
                     ", which does not exist; VARNOLIX does not create files through such a link");
  }
  return resolved;
}

// The staged copy goes beside the file that is really replaced, after links are resolved, because
// a rename cannot cross from one file system to another.
fs::path StagingPathFor(const fs::path& target) {
  const fs::path replaced = ReplacedFileFor(target);
  return replaced.parent_path() / (std::string(kStagedPrefix) + replaced.filename().string());
}

// A failure during preparation removes the staged files and is thrown on, with the old files still
// in place. Once the renames are made there is no way back, so trouble with flushing or with the
// journal becomes a warning in the result.
CommitResult CommitFileSet(const fs::path& dir, const std::vector<StagedFile>& files,
                           CommitFaults* faults, FileSystem& disk) {
  // faults lets a caller step in, by throwing for instance, just before a step; a null pointer
  // leaves the steps alone.
  auto before = [&](CommitStep step, std::size_t index) {
    if (faults != nullptr) faults->Before(step, index);
  };
  const fs::path journalPath = dir / kCommitJournalName;
  // An earlier journal may be the only record of renames that are half made, so it must not be
  // overwritten. FinishInterruptedCommit has to deal with it before a new change can begin.
  if (Exists(journalPath)) {
    throw FatalError("Cannot replace the files in " + dir.string() + ": the journal " +
                     journalPath.string() + " of an earlier change is still there");
  }
  CommitResult result;
  std::vector<fs::path> staged;
  std::vector<fs::path> replaced;
  for (const StagedFile& f : files) staged.push_back(f.staged);
  bool journalStarted = false;
  CommitJournal journal;
  try {
    for (std::size_t i = 0; i < files.size(); ++i) {
      replaced.push_back(ReplacedFileFor(files[i].target));
      // Through a symbolic link the rename is made beside the link's target,
      // which may be on another file system than the staged copy.
      if (replaced[i] != files[i].target &&
          fs::absolute(staged[i]).parent_path() != fs::absolute(replaced[i]).parent_path()) {
        const fs::path beside = StagingPathFor(files[i].target);
        // Overwriting is allowed because an interrupted change may have left a copy under the same
        // name.
        fs::copy_file(staged[i], beside, fs::copy_options::overwrite_existing);
        fs::remove(staged[i]);
        // From here on the copy is the staged file: the clean-up, the journal and the rename all
        // take its path from this list.
        staged[i] = beside;
      }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      before(CommitStep::kPrepareStaged, i);
      journal.entries.push_back(
          PrepareStaged(disk, dir, staged[i], replaced[i], files[i].keptOld, result.warnings));
    }
    // The names of staged files in a folder of their own (the import's
    // scratch folder) are made durable before a journal names them: one
    // that a power cut took away, once some renames were made, would leave
    // a change that can be neither completed nor undone. Those in dir are
    // made durable with the journal.
    for (const fs::path& folder : ChangedDirectories(dir, staged)) {
      if (folder != dir) FlushDirectory(disk, folder);
    }
    // One file needs no journal: its rename is the commit point.
    if (files.size() > 1) {
      // Encoded before the file is created, so that a path or a count it refuses leaves no journal
      // on disk.
      const std::string bytes = journal.Encode();
      before(CommitStep::kWriteJournal, 0);
      // Set before the writing starts, so that the catch below also removes a journal that was
      // only partly written. Later it tells whether there is a journal to recover from and to
      // remove.
      journalStarted = true;
      WriteJournal(disk, journalPath, bytes);
      // This makes the names of the journal and of the staged files in dir durable. When it
      // returns, the change is committed.
      FlushDirectory(disk, dir);
    }
  } catch (const std::exception&) {
    // Should the journal's removal fail after this, the journal names missing files with none in
    // place, which FinishInterruptedCommit undoes.
    for (const fs::path& path : staged) RemoveQuietly(disk, path);
    if (journalStarted) RemoveQuietly(disk, journalPath);
    throw;
  }

  // Committed: from here on the change is completed, now or at the next start.
  try {
    for (std::size_t i = 0; i < files.size(); ++i) {
      before(CommitStep::kRename, i);
      Rename(disk, staged[i], replaced[i]);
    }
  } catch (const std::exception& failure) {
    if (!journalStarted) {
      // The one rename did not happen: the old file stays.
      RemoveQuietly(disk, staged.front());
      throw;
    }
    try {
      // The journal is on disk, so the recovery can take over at once: it leaves the files already
      // moved and tries the others again.
      const CommitRecovery recovery = FinishInterruptedCommit(dir, disk);
      if (recovery.action != CommitRecovery::Action::kRolledForward) throw;
    } catch (const std::exception& again) {
      throw CommitIncompleteError(
          std::string(failure.what()) + " (" + again.what() +
          "); the change is committed: the next start of the program or any "
          "varnolix-tool command completes it");
    }
    // The recovery has already flushed the directories and removed the journal, so the steps below
    // are not needed. The failure that led here is not reported.
    return result;
  }
  // Taken from the resolved files, since a symbolic link can put a replaced file in a directory
  // other than dir.
  const std::vector<fs::path> dirs = ChangedDirectories(dir, replaced);
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    try {
      before(CommitStep::kSyncDirectory, i);
      FlushDirectory(disk, dirs[i]);
    } catch (const std::exception& e) {
      result.warnings.push_back(
          std::string("the new files are in place, but flushing their directory failed (") +
          e.what() +
          "); a power cut before the system writes it out could bring back the old "
          "files");
    }
  }
  if (!journalStarted) return result;
  try {
    before(CommitStep::kRemoveJournal, 0);
    RemoveJournal(disk, dir);
  } catch (const std::exception& e) {
    // The journal names files that are all in place: the next start finds
    // nothing to do but remove it.
    result.warnings.push_back(std::string("the new files are in place, but removing the "
                                          "journal failed (") +
                              e.what() + "); the next start removes it");
  }
  return result;
}

// Decides by where the named files are now. With two files, one in place and one waiting, the
// second is renamed; one waiting and one missing, the change is undone; one in place and one
// missing, it throws. A run that is itself cut short can be repeated, because the journal goes
// only after the renames are flushed.
CommitRecovery FinishInterruptedCommit(const fs::path& dir, FileSystem& disk) {
  CommitRecovery recovery;
  const fs::path journalPath = dir / kCommitJournalName;
  const std::optional<std::string> bytes = ReadJournal(journalPath);
  if (!bytes) return recovery;
  const std::optional<CommitJournal> journal = CommitJournal::Decode(*bytes);
  if (!journal) {
    // Renames begin only after a whole journal is flushed, so none was made under this one. Only
    // the journal is removed here; the staged files stay for RemoveStagingLeftovers to find.
    RemoveJournal(disk, dir);
    recovery.action = CommitRecovery::Action::kRolledBack;
    recovery.lines.push_back(std::string("the journal ") + kCommitJournalName +
                             " of a change of several files was incomplete (the change was "
                             "interrupted before it was committed); it was removed and the "
                             "files are as they were before the change");
    return recovery;
  }
  std::vector<fs::path> staged;
  std::vector<fs::path> targets;
  std::vector<bool> waiting;
  std::size_t inPlace = 0;
  std::vector<fs::path> lost;
  for (const JournalEntry& e : journal->entries) {
    staged.push_back(PathOfJournal(dir, e.staged));
    targets.push_back(PathOfJournal(dir, e.target));
    // A staged file must match in size too, since it was complete when its entry was written. An
    // entry found neither here nor at its target is lost.
    waiting.push_back(SameFile(staged.back(), e, true));
    if (SameFile(targets.back(), e, false)) {
      ++inPlace;
    } else if (!waiting.back()) {
      lost.push_back(staged.back());
    }
  }
  // All entries are looked at before the first rename, so a change that cannot be completed is not
  // carried any further.
  if (lost.empty()) {
    std::vector<fs::path> moved;
    for (std::size_t i = 0; i < staged.size(); ++i) {
      if (!waiting[i]) continue;
      Rename(disk, staged[i], targets[i]);
      moved.push_back(targets[i]);
    }
    // The directories of all targets are flushed, not just those of the files moved now: renames
    // made before the interruption may not be on disk yet. This must come before the journal is
    // removed.
    for (const fs::path& changed : ChangedDirectories(dir, targets)) FlushDirectory(disk, changed);
    RemoveJournal(disk, dir);
    RemoveEmptiedScratch(disk, staged);
    recovery.action = CommitRecovery::Action::kRolledForward;
    recovery.lines.push_back(
        "a change of several files was interrupted after it was committed; it is completed: " +
        (moved.empty() ? std::string("all its files were already in place")
                       : FileList(dir, moved) + " put in place"));
    return recovery;
  }
  if (inPlace == 0) {
    // No rename was made: the old files are all there.
    std::vector<fs::path> removed;
    for (std::size_t i = 0; i < staged.size(); ++i) {
      // Tests for the name alone, so a staged file that no longer matches its entry is removed as
      // well.
      if (!Exists(staged[i])) continue;
      RemoveQuietly(disk, staged[i]);
      removed.push_back(staged[i]);
    }
    RemoveJournal(disk, dir);
    RemoveEmptiedScratch(disk, staged);
    recovery.action = CommitRecovery::Action::kRolledBack;
    recovery.lines.push_back(
        std::string("the journal ") + kCommitJournalName + " named new files that are missing (" +
        FileList(dir, lost) + "); the change was undone and the files are as they were before it" +
        (removed.empty() ? std::string() : "; removed " + FileList(dir, removed)));
    return recovery;
  }
  // Some targets are already new while another new file is gone, so neither direction works. The
  // journal stays, and later calls stop here too until the files are restored and it is removed.
  throw FatalError("The files in " + dir.string() +
                   " are half way through a change of several files that cannot be completed: "
                   "the journal " +
                   journalPath.string() + " names new files that are neither waiting nor in " +
                   "place (" + FileList(dir, lost) +
                   "). Nothing was changed; restore the files from a backup, then remove " +
                   journalPath.string());
}

// Looks at names only and knows nothing of journals. A caller that means to delete what it returns
// must finish a journal first, or it could delete files a committed change still needs.
std::vector<fs::path> FindStagingLeftovers(const fs::path& dir) {
  std::vector<fs::path> found;
  auto starts = [](const std::string& name, const char* prefix) {
    return name.rfind(prefix, 0) == 0;
  };
  // A directory that cannot be listed ends the loop without an exception, and what was found up to
  // then is kept.
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (starts(name, kStagedPrefix)) {
      found.push_back(it->path());
    } else if (starts(name, kImportScratchPrefix) &&
               name.size() == std::string_view(kImportScratchPrefix).size() + 6) {
      // Only the prefix followed by exactly six characters counts; a longer or shorter name is
      // left alone.
      found.push_back(it->path());
    }
  }
  // A data file that is a symbolic link has its staged copy beside the link's target, where the
  // listing of dir does not reach.
  for (const char* name : {kIndexFileName, kSlideFileName, kHistoryFileName, kPhotoFileName}) {
    struct stat st {};
    if (::lstat((dir / name).c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
    std::error_code linkError;
    const fs::path target = fs::canonical(dir / name, linkError);
    if (linkError) continue;
    const fs::path beside =
        target.parent_path() / (std::string(kStagedPrefix) + target.filename().string());
    // A copy that lies in dir itself was already found by the listing above and would otherwise
    // appear twice.
    if (Exists(beside) && target.parent_path() != fs::canonical(dir, linkError)) {
      found.push_back(beside);
    }
  }
  // Sorted so that the removals and their messages do not depend on the order in which the
  // directory is listed.
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> RemoveStagingLeftovers(const fs::path& dir, FileSystem& disk) {
  // What a journal names is never a leftover: the journal goes first.
  std::vector<std::string> lines = FinishInterruptedCommit(dir, disk).lines;
  // Lines past this count come from removals made below. They alone call for the flush at the end,
  // since FinishInterruptedCommit flushes its own changes.
  const std::size_t finished = lines.size();
  for (const fs::path& path : FindStagingLeftovers(dir)) {
    // A scratch folder holds files only; they go first, then the folder.
    int error = 0;
    struct stat st {};
    // lstat keeps a symbolic link to a folder from being treated as one: the link is removed, and
    // the files it leads to stay.
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      std::error_code listError;
      for (fs::directory_iterator it(path, listError), end; !listError && it != end;
           it.increment(listError)) {
        // A failure does not stop the loop; as much as possible is removed, and the first error is
        // the one reported.
        if (const int e = disk.Remove(it->path()); e != 0 && error == 0) error = e;
      }
      if (listError && error == 0) error = listError.value();
    }
    if (const int e = disk.Remove(path); e != 0 && error == 0) error = e;
    if (error != 0) {
      throw FatalError("Cannot remove " + path.string() +
                       ", left by an interrupted change: " + std::strerror(error));
    }
    const bool scratch = path.filename().string().rfind(kImportScratchPrefix, 0) == 0;
    lines.push_back("removed " + ShownPath(dir, path) +
                    (scratch ? ", a scratch copy left by an interrupted import"
                             : ", a new file left by a change that was interrupted before it "
                               "was committed") +
                    " (the files are as they were before that change)");
  }
  if (lines.size() > finished) FlushDirectory(disk, dir);
  return lines;
}

}  // namespace varnolix
