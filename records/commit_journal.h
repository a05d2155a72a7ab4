#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fatal_error.h"
#include "platform/file_system.h"

namespace varnolix {

// One durable commit point for a change that replaces several files of the
// data directory at once (the import, the start-up repair, rebuild-index).
//
// A change goes in this order:
//   1. every new file is written under a staged name (kStagedPrefix, or the
//      import's scratch folder) and flushed, after it has been given the
//      owner, group and mode of the file it replaces;
//   2. the journal VRNXMAIN.JNL is written in the data directory, flushed,
//      and the directory flushed: from here on the change is committed;
//   3. each staged file is renamed over the file it replaces;
//   4. each directory a rename changed is flushed;
//   5. the journal is removed.
// The next start of the program and every varnolix-tool command first call
// FinishInterruptedCommit, which completes step 3 (roll forward) for a
// journal that decodes and whose staged files are all present or already in
// place, and otherwise removes the journal and whatever staged files it names
// (roll back). A kill or a power cut at any step thus leaves either the old
// set of files or the new one, never a mix.
//
// A change of one file needs no journal: the rename of its staged file is
// the commit point, and a staged file left without a journal is removed.
//
// A data file that is a symbolic link is replaced through its target: the
// staged file goes beside the target and the rename is made there, so that
// the link stays a link.
//
// The journal is text, UTF-8 file names as the system gives them, every line
// ended by one "\n", nothing before the first line or after the last:
//
//   Line               Form
//   magic              "VARNOLIX COMMIT JOURNAL 1"
//   count              "files N"  N (decimal, 1 to 64) lines of the next form follow
//   file (N times)     "rename DEV INO SIZE L1:STAGED L2:TARGET"
//                        DEV, INO   device and inode of the staged file (decimal):
//                                   after its rename, TARGET carries them
//                        SIZE       its length in bytes (decimal)
//                        L1, L2     the byte length (decimal, 1 to 4096) of the
//                                   path that follows the colon; a path may hold
//                                   blanks, never a NUL or a line end
//                        STAGED     the staged file, TARGET the file it replaces:
//                                   a path that does not begin with "/" is
//                                   relative to the data directory
//   end                "end CRC"  CRC: the CRC-32 (IEEE 802.3, as zlib computes it)
//                                 of every byte before this line, 8 lower-case hex digits
//
// Numbers carry no sign, no leading zeros (but "0" itself) and no blanks
// around them. Anything else (a journal cut short by a power cut, a flipped
// byte, a line too many) does not decode, and is rolled back.

struct JournalEntry {
  std::string staged;
  std::string target;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;

  bool operator==(const JournalEntry&) const = default;
};

struct CommitJournal {
  static constexpr std::size_t kMaxFiles = 64;
  static constexpr std::size_t kMaxPath = 4096;

  std::vector<JournalEntry> entries;

  // The bytes of the layout above. FatalError for an entry the layout cannot
  // hold (an empty or too long path, a NUL or line end in one, too many).
  std::string Encode() const;
  // The journal the bytes hold, or nothing when they are not exactly of the
  // layout above.
  static std::optional<CommitJournal> Decode(std::string_view bytes);

  bool operator==(const CommitJournal&) const = default;
};

// CRC-32 (IEEE 802.3), as zlib's crc32(previous, bytes, size): the CRC of
// what previous was the CRC of, followed by bytes (0 for none).
std::uint32_t Crc32(std::string_view bytes, std::uint32_t previous = 0);
// The CRC of the bytes whose CRC is first followed by the secondLength bytes
// whose CRC is second, as zlib's crc32_combine.
std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength);

// One file of a change: the new file, written and closed, and the file it
// replaces (which need not exist yet).
struct StagedFile {
  std::filesystem::path staged;
  std::filesystem::path target;
  // A hard link to the file being replaced that the caller made on purpose
  // to keep its old bytes (the index backup): not another name to warn of.
  std::filesystem::path keptOld = {};
};

// The steps of a commit where a test may make it fail or stop, and their
// number within the step (the file, in the order given; 0 for the journal).
enum class CommitStep {
  kPrepareStaged,  // owner, mode and flush of staged file i
  kWriteJournal,   // the journal written and flushed
  kRename,         // staged file i renamed over its target
  kSyncDirectory,  // directory i of the renamed files flushed
  kRemoveJournal,  // the journal removed
};

// Lets a test interrupt a commit in process. Before each step, Before is
// called; what it throws propagates. An exception derived from
// std::exception is a failure, which the commit handles as it handles one of
// the system (before the commit point: the staged files are removed; after
// it: the change is completed). Anything else is a kill: it passes through
// untouched, leaving the files as a killed process would.
class CommitFaults {
 public:
  virtual ~CommitFaults() = default;
  virtual void Before(CommitStep step, std::size_t index) = 0;
};

struct CommitResult {
  // Done, but not as well as asked: an owner that could not be kept, a
  // directory that could not be flushed after the renames.
  std::vector<std::string> warnings;
};

// Where the new file for target is staged: beside target, or beside the
// file target links to when it is a symbolic link. FatalError for a link to
// a missing file (nothing is ever created through such a link).
std::filesystem::path StagingPathFor(const std::filesystem::path& target);

// The file a rename must replace for target: target itself, or the file its
// symbolic links lead to. FatalError for a link to a missing file.
std::filesystem::path ReplacedFileFor(const std::filesystem::path& target);

// A change that failed after its commit point and could not be completed
// at once: the journal and the staged files it names are kept, and the next
// start completes the change. Whoever staged the files must leave them.
class CommitIncompleteError : public FatalError {
 public:
  using FatalError::FatalError;
};

// Replaces the targets by the staged files as one change (the steps above),
// the journal in dir. Before the commit point a failure removes the staged
// files, leaves the old files as they were and propagates; after it, the
// change is completed as the next start would complete it, and a failure of
// that is a CommitIncompleteError, the journal kept for the next start. A directory that
// cannot be flushed after the renames is a warning: the files are in place.
// FatalError, before anything is changed, when a journal is already there.
// Every flush, rename, removal and the journal's own bytes go through disk
// (the owner and mode are given on the POSIX file itself).
CommitResult CommitFileSet(const std::filesystem::path& dir, const std::vector<StagedFile>& files,
                           CommitFaults* faults = nullptr, FileSystem& disk = PosixFileSystem());

struct CommitRecovery {
  enum class Action { kNone, kRolledForward, kRolledBack } action = Action::kNone;
  // For the user: what was found and what was done, one line each.
  std::vector<std::string> lines;
};

// Finishes what a journal left in dir names (see above); nothing when there
// is none. FatalError, with the journal kept, when its files are in a state
// no interrupted commit leaves (neither in place nor staged), or a rename
// fails: the files are then left as they are, for a person to look at.
CommitRecovery FinishInterruptedCommit(const std::filesystem::path& dir,
                                       FileSystem& disk = PosixFileSystem());

// Staged files and import scratch folders left in dir (and beside the
// targets of its data files that are symbolic links) by a change that was
// interrupted before its commit point. Meaningful only once
// FinishInterruptedCommit has run.
std::vector<std::filesystem::path> FindStagingLeftovers(const std::filesystem::path& dir);
// Finishes an interrupted commit first (FinishInterruptedCommit), then
// removes the leftovers; returns one line for each thing done, for the user.
std::vector<std::string> RemoveStagingLeftovers(const std::filesystem::path& dir,
                                                FileSystem& disk = PosixFileSystem());

}  // namespace varnolix
