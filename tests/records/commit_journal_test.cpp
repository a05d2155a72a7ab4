/*
 * Exercises replacing a set of files as one unit: first the journal's text form and checksum, then
 * CommitFileSet and the recovery after a crash, on real files in a temporary directory. The codec
 * cases encode a journal in memory and hand back intact or altered bytes. The file cases share one
 * fixture: Stage writes the new versions, a commit runs whole or with a StepFault at a chosen
 * step, FinishInterruptedCommit settles what a journal left open, and RemoveStagingLeftovers
 * clears stray staged files. State and Leftovers then show whether the set is wholly old or wholly
 * new, with nothing beside it.
 */
#include "records/commit_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "support/commit_faults.h"
#include "support/recording_file_system.h"
#include "support/temp_dir.h"

namespace varnolix {
namespace {

using testing::ReadText;
using testing::RunInChild;
using testing::StepFault;
using testing::TempDir;
using testing::WriteText;
namespace fs = std::filesystem;

CommitJournal TwoFiles() {
  CommitJournal j;
  // The fields are staged name, target name, device, inode and size, the last three as stat gives
  // them.
  j.entries.push_back(
      {".varnolix-import-Ab3xYz/VRNXMAIN.DAT", "VRNXMAIN.DAT", 2049, 1234567, 5576});
  // Blanks inside the names show why the layout puts a length before each one: a blank alone could
  // not mark where a name ends. The inode is 2^64 - 1, the largest the field holds, and device and
  // size are 0, the smallest.
  j.entries.push_back({"/srv/slides data/.varnolix-staged-REAL IDX", "/srv/slides data/REAL IDX", 0,
                       18446744073709551615ull, 0});
  return j;
}

TEST(CommitJournalCodec, RoundTripsAndSpellsTheLayout) {
  const CommitJournal j = TwoFiles();
  const std::string bytes = j.Encode();
  EXPECT_EQ(CommitJournal::Decode(bytes), j);
  const std::string body =
      "VARNOLIX COMMIT JOURNAL 1\n"
      "files 2\n"
      "rename 2049 1234567 5576 36:.varnolix-import-Ab3xYz/VRNXMAIN.DAT 12:VRNXMAIN.DAT\n"
      "rename 0 18446744073709551615 0 42:/srv/slides data/.varnolix-staged-REAL IDX "
      "25:/srv/slides data/REAL IDX\n";
  // Eight hex digits and the terminating NUL. The CRC covers the body up to and including its last
  // newline, but not the "end" line that carries it.
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", Crc32(body));
  EXPECT_EQ(bytes, body + "end " + crc + "\n");
  // The CRC is zlib's.
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
}

// The CRC taken eight bytes a step agrees with the one taken bit by bit,
// at every length and alignment.
TEST(CommitJournalCodec, TheCrcAgreesWithABitwiseOneAtEveryLength) {
  auto bitwise = [](std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
      c ^= static_cast<std::uint8_t>(ch);
      // 0xEDB88320 is the CRC-32 polynomial with its bits reversed, so the low bit is taken first
      // and the register shifts right.
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
  };
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += static_cast<char>((i * 151 + 7) & 0xFF);
  int compared = 0;
  // Eight starting offsets cover each position within an eight-byte step, and the lengths leave
  // every possible tail. The pairs come to 101 + 100 + ... + 94 = 780.
  for (std::size_t from = 0; from < 8; ++from) {
    for (std::size_t length = 0; from + length <= bytes.size(); ++length) {
      const std::string_view part = std::string_view(bytes).substr(from, length);
      ASSERT_EQ(Crc32(part), bitwise(part)) << from << " " << length;
      // Taken in two pieces, continued from the first's CRC, it is the same.
      const std::size_t cut = length / 3;
      // Lengths 0 to 2 give a cut of 0, so the first piece is empty. Its CRC is 0, which as a
      // starting value must mean the same as starting afresh.
      ASSERT_EQ(Crc32(part.substr(cut), Crc32(part.substr(0, cut))), bitwise(part))
          << from << " " << length;
      ++compared;
    }
  }
  EXPECT_GT(compared, 700);
}

TEST(CommitJournalCodec, ATornOrGarbledJournalDoesNotDecode) {
  const std::string bytes = TwoFiles().Encode();
  // The loop stops one short of the full size, so even a journal that lacks nothing but its final
  // newline has to be refused.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(CommitJournal::Decode(bytes.substr(0, cut))) << "cut at " << cut;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // 0x01 turns a digit into its neighbour, as 2 into 3, 0x20 changes the case of a letter, and
    // 0x80 leaves ASCII. A change of case matters in the CRC's own digits too: an upper-case hex
    // digit there is refused although its value is the same.
    for (const unsigned char flip : {0x01, 0x20, 0x80}) {
      std::string garbled = bytes;
      garbled[i] = static_cast<char>(garbled[i] ^ flip);
      EXPECT_FALSE(CommitJournal::Decode(garbled)) << "byte " << i << " flipped by " << int(flip);
    }
  }
  // Bytes after the "end" line refuse the whole journal, even when what precedes them is complete.
  EXPECT_FALSE(CommitJournal::Decode(bytes + "\n"));
  EXPECT_FALSE(CommitJournal::Decode(bytes + bytes));
  EXPECT_FALSE(CommitJournal::Decode(""));
}

TEST(CommitJournalCodec, RefusesWhatTheLayoutCannotHoldWithAValidCrc) {
  // Each is well sealed, so only the reading of the fields can refuse it.
  const std::vector<std::string> bodies = {
      "VARNOLIX COMMIT JOURNAL 1\nfiles 0\n",
      "VARNOLIX COMMIT JOURNAL 1\nfiles 02\nrename 1 2 3 1:a 1:b\nrename 1 2 3 1:c 1:d\n",
      "VARNOLIX COMMIT JOURNAL 1\nfiles 1\nrename 1 2 3 2:a 1:b\n",
      "VARNOLIX COMMIT JOURNAL 1\nfiles 1\nrename 1 2 3 0: 1:b\n",
      "VARNOLIX COMMIT JOURNAL 1\nfiles 1\nrename -1 2 3 1:a 1:b\n",
      "VARNOLIX COMMIT JOURNAL 1\nfiles 1\nrename 1 2 3 1:a 1:b\nrename 1 2 3 1:c 1:d\n",
      "VARNOLIX COMMIT JOURNAL 1\nfiles 2\nrename 1 2 3 1:a 1:b\n",
      "VARNOLIX COMMIT JOURNAL 2\nfiles 1\nrename 1 2 3 1:a 1:b\n",
      "VARNOLIX COMMIT JOURNAL 1\nfiles 1\nrename 1 2 99999999999999999999 1:a 1:b\n",
      "VARNOLIX COMMIT JOURNAL 1\nfiles 65\n",
  };
  // Among the faults are a count with a leading zero, a count above or below the number of
  // renames, and a size beyond 64 bits. In "2:a 1:b" the length 2 takes "a" and the blank, so the
  // separator before the next name is gone.
  for (const std::string& body : bodies) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", Crc32(body));
    EXPECT_FALSE(CommitJournal::Decode(body + "end " + crc + "\n")) << body;
  }
  CommitJournal nul;
  // The length 3 is given because a plain literal would stop at the NUL and make the harmless name
  // "a".
  nul.entries.push_back({std::string("a\0b", 3), "b", 1, 2, 3});
  EXPECT_THROW(nul.Encode(), FatalError);
  EXPECT_THROW(CommitJournal().Encode(), FatalError);
}

// Three files of a directory, old and new versions, and the staged copies
// of the new ones.
class FileSet : public ::testing::Test {
 protected:
  const std::vector<std::string> names = {"VRNXCAMR.DAT", "VRNXLOG.DAT", "VRNXMAIN.IDX"};

  // Also called by hand at the start of each round in the loops below, since the round before may
  // have left the new texts in place.
  void SetUp() override {
    for (const std::string& name : names) WriteText(dir / name, "old " + name);
  }
  std::vector<StagedFile> Stage() {
    std::vector<StagedFile> files;
    for (const std::string& name : names) {
      // The staging path comes from StagingPathFor and not from the name alone: for a symbolic
      // link it lies beside the file the link leads to. The result keeps the order of names, so
      // files[1] belongs to VRNXLOG.DAT.
      const fs::path staged = StagingPathFor(dir / name);
      WriteText(staged, "new " + name + " with more bytes");
      files.push_back({staged, dir / name});
    }
    return files;
  }
  // "old", "new", or "mixed" / "missing" when neither.
  std::string State() {
    // Counts the files by their text. Only three of a kind make a whole set: two old files and one
    // new one give "mixed", and so does a file holding any other text.
    std::map<std::string, int> seen;
    for (const std::string& name : names) {
      const std::string text = ReadText(dir / name);
      if (text == "old " + name) {
        ++seen["old"];
      } else if (text == "new " + name + " with more bytes") {
        ++seen["new"];
      } else {
        ++seen["missing"];
      }
    }
    if (seen["old"] == 3) return "old";
    if (seen["new"] == 3) return "new";
    return "mixed";
  }
  std::vector<std::string> Leftovers() {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      // Whatever is not one of the three data files counts, so a journal, a staged copy or a
      // scratch folder left behind shows up here.
      if (std::find(names.begin(), names.end(), name) == names.end()) left.push_back(name);
    }
    return left;
  }
  // Runs the same three-file commit in a directory of its own with a fault that only counts, so
  // the fixture's files stay untouched and the loops can visit each step by its index.
  std::size_t CountSteps() {
    TempDir other;
    for (const std::string& name : names) WriteText(other / name, "x");
    std::vector<StagedFile> files;
    for (const std::string& name : names) {
      WriteText(StagingPathFor(other / name), "y");
      files.push_back({StagingPathFor(other / name), other / name});
    }
    StepFault counter(StepFault::Mode::kCount, 0);
    CommitFileSet(other.path(), files, &counter);
    return counter.Steps();
  }

  TempDir dir;
};

TEST_F(FileSet, KilledAtEachStepTheNextStartFindsTheOldSetOrTheNewOne) {
  const std::size_t steps = CountSteps();
  // Three owners and flushes, the journal, three renames, one directory,
  // the journal's removal.
  ASSERT_EQ(steps, 9u);
  // Steps 0 to 2 prepare the files, 3 is the journal, 4 to 6 are the renames, 7 is the directory
  // and 8 the journal's removal.
  for (std::size_t at = 0; at < steps; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at));
    SetUp();
    const std::vector<StagedFile> files = Stage();
    StepFault kill(StepFault::Mode::kKill, at);
    // The commit runs in a child process because the kill ends whichever process it strikes; the
    // parent must live on to play the next start.
    ASSERT_EQ(RunInChild([&] { CommitFileSet(dir.path(), files, &kill); }), testing::kKilledStatus);
    // The kill comes before the work of its step. At step 3 the journal is not yet there and the
    // old set stands; from step 4 it is, and the commit must be finished.
    const bool committed = at >= names.size() + 1;
    EXPECT_EQ(fs::exists(dir / "VRNXMAIN.JNL"), at >= names.size() + 1);

    const CommitRecovery recovery = FinishInterruptedCommit(dir.path());
    // Without a journal, recovery does nothing and the staged copies of a commit killed at steps 0
    // to 3 are still there. They are cleared here, after recovery, since a journal may still need
    // them for its renames.
    RemoveStagingLeftovers(dir.path());
    EXPECT_EQ(State(), committed ? "new" : "old");
    EXPECT_EQ(recovery.action,
              committed ? CommitRecovery::Action::kRolledForward : CommitRecovery::Action::kNone);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    // Once finished, there is nothing more to do.
    EXPECT_EQ(FinishInterruptedCommit(dir.path()).action, CommitRecovery::Action::kNone);
  }
}

TEST_F(FileSet, AFailureBeforeTheCommitPointUndoesAndOneAfterItCompletes) {
  const std::size_t steps = CountSteps();
  for (std::size_t at = 0; at < steps; ++at) {
    SCOPED_TRACE("failed at step " + std::to_string(at));
    SetUp();
    const std::vector<StagedFile> files = Stage();
    StepFault fail(StepFault::Mode::kFail, at);
    // A failure in step 3, the journal itself, still counts as before the commit. The exception
    // has to leave no staged file behind, as no cleanup is called on that path before Leftovers is
    // checked.
    const bool beforeCommit = at <= names.size();
    if (beforeCommit) {
      EXPECT_THROW(CommitFileSet(dir.path(), files, &fail), std::runtime_error);
      EXPECT_EQ(State(), "old");
    } else {
      // From step 4 on, an exception would tell the caller that the old set stands when the
      // journal already promises the new one, so trouble is reported through the warnings.
      const CommitResult result = CommitFileSet(dir.path(), files, &fail);
      EXPECT_EQ(State(), "new");
      // A directory not flushed or a journal not removed is said; a rename
      // retried is not.
      const bool renaming = at < 2 * names.size() + 1;
      EXPECT_EQ(result.warnings.empty(), renaming);
      // A failure at step 8 leaves the journal in place although all the renames are done; this
      // call takes it away.
      FinishInterruptedCommit(dir.path());
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}

TEST_F(FileSet, OneFileIsCommittedByItsRenameWithoutAJournal) {
  // The owner and flush, the rename, the directory.
  const std::string name = names[0];
  for (const StepFault::Mode mode : {StepFault::Mode::kKill, StepFault::Mode::kFail}) {
    for (std::size_t at = 0; at < 3; ++at) {
      SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + " at step " + std::to_string(at));
      SetUp();
      const fs::path staged = StagingPathFor(dir / name);
      WriteText(staged, "new " + name);
      StepFault fault(mode, at);
      // Without a journal the rename itself, step 1, is the commit point. A failure at step 0 or 1
      // ends the child with status 1; at step 2 the new file is already in place and the commit
      // still succeeds.
      const int status = RunInChild([&] {
        CommitFileSet(dir.path(), {{staged, dir / name}}, &fault);
      });
      EXPECT_EQ(status, mode == StepFault::Mode::kKill ? testing::kKilledStatus : at < 2 ? 1 : 0);
      EXPECT_FALSE(fs::exists(dir / "VRNXMAIN.JNL"));
      RemoveStagingLeftovers(dir.path());
      EXPECT_EQ(ReadText(dir / name), (at < 2 ? "old " : "new ") + name);
      EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
  }
}

TEST_F(FileSet, AJournalThatDoesNotDecodeIsRolledBack) {
  const std::vector<StagedFile> files = Stage();
  CommitJournal journal;
  for (const StagedFile& f : files) {
    // The entries hold the true device, inode and size of the staged files, so the cut below is
    // the one thing wrong with the journal.
    struct stat st {};
    ASSERT_EQ(::stat(f.staged.c_str(), &st), 0);
    journal.entries.push_back({f.staged.filename().string(), f.target.filename().string(),
                               st.st_dev, st.st_ino, static_cast<std::uint64_t>(st.st_size)});
  }
  // The last five bytes are the newline and four of the eight CRC digits.
  const std::string bytes = journal.Encode();
  // Cut short as a power cut leaves a file whose last blocks never arrived.
  WriteText(dir / "VRNXMAIN.JNL", bytes.substr(0, bytes.size() - 5));
  const CommitRecovery recovery = FinishInterruptedCommit(dir.path());
  EXPECT_EQ(recovery.action, CommitRecovery::Action::kRolledBack);
  EXPECT_FALSE(fs::exists(dir / "VRNXMAIN.JNL"));
  EXPECT_EQ(State(), "old");
  // The staged files are leftovers, which the next start removes.
  EXPECT_EQ(FindStagingLeftovers(dir.path()).size(), names.size());
  EXPECT_EQ(RemoveStagingLeftovers(dir.path()).size(), names.size());
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(FileSet, AJournalWhoseFilesAreNeitherStagedNorInPlaceIsLeftForAPerson) {
  const std::vector<StagedFile> files = Stage();
  // Step 3 wrote the journal and step 4 renamed VRNXCAMR.DAT, so the kill at step 5 leaves the
  // other two files staged.
  StepFault kill(StepFault::Mode::kKill, names.size() + 2);  // after the first rename
  ASSERT_EQ(RunInChild([&] { CommitFileSet(dir.path(), files, &kill); }), testing::kKilledStatus);
  // VRNXMAIN.IDX now has its old version in place and no staged copy. Recovery can neither roll
  // forward, with a file gone, nor back, with another already replaced.
  fs::remove(files[2].staged);
  EXPECT_THROW(FinishInterruptedCommit(dir.path()), FatalError);
  EXPECT_TRUE(fs::exists(dir / "VRNXMAIN.JNL"));
  // And nothing is replaced over it.
  EXPECT_THROW(CommitFileSet(dir.path(), Stage(), nullptr), FatalError);
}

// The order of a commit as the file system sees it: each staged file
// flushed, a scratch folder's names flushed, the journal written and
// flushed, the directory flushed (the commit point), the renames, the
// directory flushed, the journal removed and the directory flushed (the
// emptied scratch folder is its maker's to remove).
TEST_F(FileSet, FlushesEachStepThroughTheFileSystemBeforeTheNextDependsOnIt) {
  // The files are staged in a folder of their own, whose names need a flush separate from that of
  // the data directory.
  const fs::path scratch = dir / ".varnolix-import-Ab3xYz";
  fs::create_directory(scratch);
  std::vector<StagedFile> files;
  for (const std::string& name : names) {
    WriteText(scratch / name, "new " + name + " with more bytes");
    files.push_back({scratch / name, dir / name});
  }
  testing::RecordingFileSystem disk(dir.path());
  CommitFileSet(dir.path(), files, nullptr, disk);
  EXPECT_EQ(State(), "new");
  using Kind = testing::FileOp::Kind;
  std::vector<std::string> seen;
  for (const testing::FileOp& op : disk.Ops()) {
    // The words stand in the order of FileOp::Kind, whose value is the index; a new or moved kind
    // needs the same change here.
    const char* kinds[] = {"create", "write", "sync", "sync-dir", "rename", "remove"};
    seen.push_back(std::string(kinds[static_cast<int>(op.kind)]) + " " +
                   (op.kind == Kind::kRename ? op.to : op.file));
  }
  const std::string s = ".varnolix-import-Ab3xYz/";
  // Paths are relative to the data directory, which is itself the empty name in "sync-dir ". The
  // flush before the renames makes the journal's name durable before any target changes; the one
  // after them makes the renames durable before the journal goes. Swap either, and a power cut
  // could leave a mixed set with no journal to finish it.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "sync " + s + "VRNXCAMR.DAT", "sync " + s + "VRNXLOG.DAT",
                      "sync " + s + "VRNXMAIN.IDX", "sync-dir .varnolix-import-Ab3xYz",
                      "create VRNXMAIN.JNL", "write VRNXMAIN.JNL", "sync VRNXMAIN.JNL", "sync-dir ",
                      "rename VRNXCAMR.DAT", "rename VRNXLOG.DAT", "rename VRNXMAIN.IDX",
                      "sync-dir ", "remove VRNXMAIN.JNL", "sync-dir "}));
  EXPECT_EQ(testing::FilesLeftUnsynced(disk.Ops()), std::vector<std::string>{});
}

TEST_F(FileSet, TheNewFilesKeepTheModeAndOwnerOfTheOldOnes) {
  fs::permissions(dir / "VRNXLOG.DAT", fs::perms(0640));
  // Giving a file to another user takes root, so other users check the mode alone.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((dir / "VRNXLOG.DAT").c_str(), 4321, 4322), 0);
  }
  const CommitResult result = CommitFileSet(dir.path(), Stage());
  struct stat st {};
  ASSERT_EQ(::stat((dir / "VRNXLOG.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(State(), "new");
  if (root) {
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_TRUE(result.warnings.empty());
  }
}

TEST_F(FileSet, AnOwnerThatCannotBeKeptIsSaid) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  ASSERT_EQ(::chown((dir / "VRNXLOG.DAT").c_str(), 4321, 4322), 0);
  const std::vector<StagedFile> files = Stage();
  // As user 1000, the new file cannot be given to user 4321.
  const int child = RunInChild([&] {
    if (::chown(dir.path().c_str(), 1000, 1000) != 0) ::_exit(2);
    // The staged files and two of the targets go to user 1000 as well, which leaves VRNXLOG.DAT as
    // the one file whose owner cannot be kept, and so exactly one warning.
    for (const StagedFile& f : files) {
      if (::chown(f.staged.c_str(), 1000, 1000) != 0) ::_exit(2);
      if (f.target.filename() != "VRNXLOG.DAT" && ::chown(f.target.c_str(), 1000, 1000) != 0) {
        ::_exit(2);
      }
    }
    // The group is changed first: once the user is no longer root, setgid would be refused.
    if (::setgid(1000) != 0 || ::setuid(1000) != 0) ::_exit(2);
    // A failed expectation in the child would not reach the parent, so the outcome travels in the
    // exit status: 2 for a failed preparation, 3 for a wrong warning, 0 for success.
    const CommitResult result = CommitFileSet(dir.path(), files);
    const bool said =
        result.warnings.size() == 1 &&
        result.warnings[0].find("could not be given the owner 4321") != std::string::npos &&
        result.warnings[0].find("VRNXLOG.DAT") != std::string::npos;
    ::_exit(said ? 0 : 3);
  });
  EXPECT_EQ(child, 0);
  EXPECT_EQ(State(), "new");
}

TEST_F(FileSet, AFileWithMoreHardLinksIsReplacedUnderItsOwnNameAndThatIsSaid) {
  // A rename gives the name a new inode and does not write into the old one, so the second name
  // goes on showing the old contents.
  fs::create_hard_link(dir / "VRNXLOG.DAT", dir / "second-name");
  const CommitResult result = CommitFileSet(dir.path(), Stage());
  EXPECT_EQ(State(), "new");
  EXPECT_EQ(ReadText(dir / "second-name"), "old VRNXLOG.DAT");
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_NE(result.warnings[0].find("VRNXLOG.DAT had another hard link; it keeps the old file"),
            std::string::npos)
      << result.warnings[0];
}

TEST_F(FileSet, AFileThatIsASymbolicLinkIsReplacedThroughItsTarget) {
  TempDir elsewhere;
  WriteText(elsewhere / "real.dat", "old VRNXLOG.DAT");
  fs::remove(dir / "VRNXLOG.DAT");
  fs::create_symlink(elsewhere / "real.dat", dir / "VRNXLOG.DAT");
  // Staged in the data directory, as the import stages its scratch copy.
  std::vector<StagedFile> files = Stage();
  EXPECT_EQ(files[1].staged, elsewhere / ".varnolix-staged-real.dat");
  // Both temporary directories have to be on one file system for this rename to work.
  fs::rename(files[1].staged, dir / "scratch-log");
  files[1].staged = dir / "scratch-log";

  CommitFileSet(dir.path(), files);
  EXPECT_TRUE(fs::is_symlink(dir / "VRNXLOG.DAT"));
  EXPECT_EQ(ReadText(elsewhere / "real.dat"), "new VRNXLOG.DAT with more bytes");
  EXPECT_EQ(State(), "new");
  // Neither the place beside the real file nor the one in the data directory may keep a copy.
  EXPECT_FALSE(fs::exists(elsewhere / ".varnolix-staged-real.dat"));
  EXPECT_FALSE(fs::exists(dir / "scratch-log"));
}

TEST_F(FileSet, ALinkToAMissingFileIsRefusedBeforeAnythingChanges) {
  fs::remove(dir / "VRNXLOG.DAT");
  fs::create_symlink(dir / "nowhere", dir / "VRNXLOG.DAT");
  EXPECT_THROW(StagingPathFor(dir / "VRNXLOG.DAT"), FatalError);
  std::vector<StagedFile> files;
  for (const std::string& name : names) {
    // StagingPathFor refuses the dangling link, so the staged names are made by hand to bring the
    // link before CommitFileSet itself.
    WriteText(dir / ("new-" + name), "new");
    files.push_back({dir / ("new-" + name), dir / name});
  }
  try {
    CommitFileSet(dir.path(), files);
    ADD_FAILURE() << "replaced through a link to nothing";
  } catch (const FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(fs::is_symlink(dir / "VRNXLOG.DAT"));
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  // VRNXCAMR.DAT comes before the link in the set, so its old text shows that the links are
  // checked before the first rename.
  EXPECT_EQ(ReadText(dir / "VRNXCAMR.DAT"), "old VRNXCAMR.DAT");
  EXPECT_FALSE(fs::exists(dir / "VRNXMAIN.JNL"));
}

}  // namespace
}  // namespace varnolix
