// The tool's snapshots: backup, backups, restore, and the snapshot taken
// before a change.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "backup/restore.h"
#include "backup/snapshot.h"
#include "records/commit_journal.h"
#include "records/file_names.h"
#include "repair/data_set_builder.h"
#include "repair/integrity_check.h"
#include "support/commit_faults.h"
#include "support/temp_dir.h"
#include "tool/tool_cli.h"
#include "tool/tool_run.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::ReadBytes;
using testing::TempDir;
using testing::ToolRun;
namespace fs = std::filesystem;
constexpr auto Tool = testing::RunToolCaptured;

using Files = std::map<std::string, std::vector<std::uint8_t>>;

// The whole bytes of each file under its name, so that == between two results compares the
// complete set. Other things in the folder, such as backups, take no part.
Files DataFiles(const fs::path& dir) {
  Files files;
  for (const char* name : kDataFileNames) files[name] = ReadBytes(dir / name);
  return files;
}

// Two slides, the first with two histories, the second with photo facts.
void BuildSet(const fs::path& dir) {
  // The restore test expects these counts in the backup's output: two slides, two histories, one
  // photo facts record. AddSlide returns the record number that the histories and the photo facts
  // are attached to.
  DataSetBuilder b(dir);
  const std::int32_t first = b.AddSlide({});
  b.AddHistory(first);
  b.AddHistory(first, 3, "05/20/91");
  b.AddPhoto(b.AddSlide({.title = "SUMMER"}));
}

// A slide filed, a history of the first slide edited, the second slide
// (record 3) deleted with its photo facts.
void ChangeSet(const fs::path& dir) {
  // The literal record numbers 2 and 3 fit the order in which BuildSet adds its records, so this
  // must run on that set, and a record inserted there shifts what these lines touch.
  DataSetBuilder b(dir);
  b.AddSlide({.title = "AUTUMN"});
  b.SetFollowUpDate(2, "06/01/91");
  b.DeleteSlide(3);
}

// Cuts the snapshot's file name out of the tool's output: from behind the last slash before the
// first suffix to the end of that suffix. With no slash, rfind gives npos, and npos + 1 wraps to
// 0, the start of the text. The output has to contain the suffix.
std::string NameIn(const std::string& out) {
  const std::size_t end = out.find(kSnapshotSuffix);
  const std::size_t begin = out.rfind('/', end) + 1;
  return out.substr(begin, end + std::string(kSnapshotSuffix).size() - begin);
}

// Follows two states of the files, `taken` and `changed`, through a backup, a dry run, a restore
// and a restore of the newest snapshot, which swaps the two states back again.
TEST(BackupCommands, ARestoreGivesBackTheSnapshotsFilesAfterKeepingThePresentOnes) {
  TempDir dir;
  BuildSet(dir.path());
  const Files taken = DataFiles(dir.path());
  const ToolRun backup = Tool({"backup", "--dir", dir.path().string()});
  ASSERT_EQ(backup.status, kToolOk) << backup.err;
  EXPECT_NE(backup.out.find("2 slides, 2 histories, 1 photo facts record"), std::string::npos)
      << backup.out;
  const std::string name = NameIn(backup.out);

  ChangeSet(dir.path());
  const Files changed = DataFiles(dir.path());
  ASSERT_NE(changed, taken);

  // The counts read from the present files towards the snapshot: SUMMER would come back (1 added)
  // and AUTUMN would go (1 removed), with SUMMER's photo facts added again and the edited history
  // changed back.
  const ToolRun dry = Tool({"restore", name, "--dry-run", "--dir", dir.path().string()});
  EXPECT_EQ(dry.status, kToolOk) << dry.err;
  EXPECT_NE(dry.out.find("slides: 1 added, 1 removed, 0 changed"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("histories: 0 added, 0 removed, 1 changed"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("photo facts: 1 added, 0 removed, 0 changed"), std::string::npos)
      << dry.out;
  // The dry run may neither touch the files nor keep a snapshot of them, so the one from the
  // backup is still alone.
  EXPECT_EQ(DataFiles(dir.path()), changed);
  EXPECT_EQ(ListSnapshots(dir / "backups").size(), 1u);

  const ToolRun restore = Tool({"restore", name, "--dir", dir.path().string()});
  ASSERT_EQ(restore.status, kToolOk) << restore.err;
  EXPECT_EQ(DataFiles(dir.path()), taken);
  EXPECT_TRUE(CheckDataDirectory(dir.path()).Sound());
  // The present files were kept first: the newest snapshot holds them.
  const std::vector<SnapshotInfo> list = ListSnapshots(dir / "backups");
  ASSERT_EQ(list.size(), 2u);
  const DataFilesCopy kept = ReadSnapshotFiles(list.back().path);
  // The snapshot's files and kDataFileNames share one order, so index i means the same file in
  // both. The snapshot gives its bytes as a string and is converted to the unsigned bytes that
  // DataFiles holds.
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    const std::string& bytes = *kept.files[i];
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), changed.at(kDataFileNames[i]))
        << kDataFileNames[i];
  }
  // And --latest takes back the files as they were before the restore.
  ASSERT_EQ(Tool({"restore", "--latest", "--dir", dir.path().string()}).status, kToolOk);
  EXPECT_EQ(DataFiles(dir.path()), changed);

  const ToolRun listed = Tool({"backups", "--dir", dir.path().string()});
  EXPECT_NE(listed.out.find(name), std::string::npos) << listed.out;
  // One from the backup and one from before each of the two restores. The second restore found
  // files equal to the oldest snapshot, yet they were kept again because the newest one held the
  // changed files.
  EXPECT_NE(listed.out.find("backups: 3 snapshots"), std::string::npos) << listed.out;
}

TEST(BackupCommands, RestoreFileOutWritesElsewhereAndLeavesTheFilesAlone) {
  TempDir dir, other, usb;
  BuildSet(dir.path());
  const Files taken = DataFiles(dir.path());
  const ToolRun backup =
      Tool({"backup", "--dir", dir.path().string(), "--out", usb.path().string()});
  ASSERT_EQ(backup.status, kToolOk) << backup.err;
  // With --out the snapshot goes to that folder alone; the default folder is not even created.
  EXPECT_FALSE(fs::exists(dir / "backups"));
  ChangeSet(dir.path());
  const Files changed = DataFiles(dir.path());
  const fs::path snapshot = usb / NameIn(backup.out);
  // The folder "copy" does not exist yet, so the restore has to make it. --dir still names the
  // changed set, which must come through untouched.
  const ToolRun run = Tool({"restore", "--file", snapshot.string(), "--out",
                            (other / "copy").string(), "--dir", dir.path().string()});
  ASSERT_EQ(run.status, kToolOk) << run.err;
  EXPECT_EQ(DataFiles(other / "copy"), taken);
  EXPECT_EQ(DataFiles(dir.path()), changed);
}

TEST(BackupCommands, ImportAndRebuildIndexKeepTheFilesFirstOnlyWhenTheyChanged) {
  TempDir dir, csv;
  BuildSet(dir.path());
  const Files before = DataFiles(dir.path());
  ASSERT_EQ(Tool({"rebuild-index", "--dir", dir.path().string()}).status, kToolOk);
  std::vector<SnapshotInfo> list = ListSnapshots(dir / "backups");
  ASSERT_EQ(list.size(), 1u);
  // Entry 1 is the slide file. It must hold the bytes from before the rebuild, which shows that
  // the snapshot was taken first.
  const DataFilesCopy first = ReadSnapshotFiles(list[0].path);
  EXPECT_EQ(std::vector<std::uint8_t>(first.files[1]->begin(), first.files[1]->end()),
            before.at(kSlideFileName));
  // Files the newest snapshot holds are not kept again.
  ASSERT_EQ(Tool({"backup", "--dir", dir.path().string()}).status, kToolOk);
  // After this backup the newest snapshot equals the files on disk, the state in which the next
  // rebuild has nothing to keep.
  const std::size_t afterRebuilds = ListSnapshots(dir / "backups").size();
  ASSERT_EQ(afterRebuilds, 2u);
  const ToolRun again = Tool({"rebuild-index", "--dir", dir.path().string()});
  ASSERT_EQ(again.status, kToolOk) << again.err;
  EXPECT_EQ(again.out.find("kept as the snapshot"), std::string::npos) << again.out;
  EXPECT_EQ(ListSnapshots(dir / "backups").size(), afterRebuilds);

  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the tool reads it.
  std::ofstream(csv / "s.csv") << "date,subject,media,key_words,title\n05/91,3,18,BARN,NEW\n";
  const ToolRun dry = Tool({"import", (csv / "s.csv").string(), "--dir", dir.path().string()});
  ASSERT_EQ(dry.status, kToolOk) << dry.err;
  EXPECT_EQ(ListSnapshots(dir / "backups").size(), afterRebuilds);  // a dry run changes nothing
  // The same state is read in two forms: the map to compare with the files afterwards, the copy to
  // ask the snapshot with Holds.
  const Files beforeImport = DataFiles(dir.path());
  const DataFilesCopy beforeImportCopy = ReadDataFiles(dir.path());
  const ToolRun apply =
      Tool({"import", (csv / "s.csv").string(), "--apply", "--dir", dir.path().string()});
  ASSERT_EQ(apply.status, kToolOk) << apply.err;
  // The newest snapshot holds the files as the import found them (taken
  // now, or already held).
  EXPECT_TRUE(NewestSnapshot(dir / "backups")->Holds(beforeImportCopy));
  // Without a real change by the import, the check above would prove nothing about the order of
  // snapshot and change.
  EXPECT_NE(DataFiles(dir.path()), beforeImport);
}

TEST(BackupCommands, AChangeThatCannotKeepTheFilesFirstIsNotMade) {
  TempDir dir, csv;
  BuildSet(dir.path());
  // A regular file stands where the backups path needs a folder, so no folder can be created below
  // it, not even by root, whom missing permissions would not stop.
  std::ofstream(dir / "not-a-folder") << "x";
  const Files before = DataFiles(dir.path());
  std::ofstream(csv / "s.csv") << "date,subject,media,key_words,title\n05/91,3,18,BARN,NEW\n";
  const std::string backups = (dir / "not-a-folder" / "backups").string();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"import", (csv / "s.csv").string(), "--apply"}, {"rebuild-index"}, {"backup"}}) {
    std::vector<std::string> full = args;
    full.insert(full.end(), {"--dir", dir.path().string(), "--backups", backups});
    const ToolRun run = Tool(full);
    EXPECT_EQ(run.status, kToolProblems) << args[0];
    EXPECT_NE(run.err.find("backups"), std::string::npos) << args[0] << ": " << run.err;
    // `before` is read once ahead of the loop, so a change made by one command would show for the
    // later ones too.
    EXPECT_EQ(DataFiles(dir.path()), before) << args[0];
  }
}

TEST(BackupCommands, WrongUsageIsRefused) {
  // The restore cases name no source, two sources at once, --file without --out, and --out without
  // --file. The others give a command an option it does not take, or give a value to a plain flag.
  const std::vector<std::vector<std::string>> cases = {
      {"restore"},
      {"restore", "a", "--latest"},
      {"restore", "--file", "x"},
      {"restore", "a", "--out", "o"},
      {"backups", "--latest"},
      {"backup", "--prune"},
      {"check", "--dry-run"},
      {"restore", "--latest", "--dry-run=yes"},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(Tool(args).status, kToolUsage) << args[0] << " " << (args.size() > 1 ? args[1] : "");
  }
}

// A restore killed at each step of its commit: the next start (the journal
// finished or removed) leaves the old set of files or the snapshot's.
TEST(RestoreCommit, KilledAtEachStepLeavesTheOldSetOrTheSnapshots) {
  // `base` keeps the changed set and is never restored itself; each run below works on a fresh
  // copy, so no run sees what an earlier one left.
  TempDir base;
  BuildSet(base.path());
  const DataFilesCopy snapshotFiles = ReadDataFiles(base.path());
  const Files taken = DataFiles(base.path());
  ChangeSet(base.path());
  const Files old = DataFiles(base.path());

  // A first run without a kill counts the steps of a whole restore and shows that it ends with the
  // snapshot's files. With n steps, the loop below then kills at 0 to n - 1.
  testing::StepFault counter(testing::StepFault::Mode::kCount, 0);
  {
    TempDir work;
    fs::copy(base.path(), work.path(), fs::copy_options::recursive);
    RestoreDataFiles(snapshotFiles, work.path(), &counter);
    ASSERT_EQ(DataFiles(work.path()), taken);
  }
  ASSERT_GT(counter.Steps(), 4u);
  int oldSets = 0, newSets = 0;
  for (std::size_t at = 0; at < counter.Steps(); ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at));
    TempDir work;
    fs::copy(base.path(), work.path(), fs::copy_options::recursive);
    // The kill ends the process it happens in, so the restore runs in a child. The status checked
    // afterwards tells a real kill from a restore that ran to its end.
    const int status = testing::RunInChild([&] {
      testing::StepFault kill(testing::StepFault::Mode::kKill, at);
      RestoreDataFiles(snapshotFiles, work.path(), &kill);
    });
    ASSERT_EQ(status, testing::kKilledStatus);
    // The journal is dealt with before the leftovers are removed; after both calls neither may
    // remain, whichever set of files won.
    FinishInterruptedCommit(work.path());
    RemoveStagingLeftovers(work.path());
    const Files now = DataFiles(work.path());
    EXPECT_TRUE(now == old || now == taken);
    // A comparison adds 0 or 1, so these count the kill points that ended with each set.
    oldSets += now == old;
    newSets += now == taken;
    EXPECT_TRUE(FindStagingLeftovers(work.path()).empty());
    EXPECT_FALSE(fs::exists(work / kCommitJournalName));
  }
  // Killed before the journal: the old set; after it: the snapshot's.
  EXPECT_GT(oldSets, 0);
  // Both counts must be above zero: a restore that ended with the same set at every kill point
  // would pass the loop, but not these two checks.
  EXPECT_GT(newSets, 0);
}

}  // namespace
}  // namespace varnolix
