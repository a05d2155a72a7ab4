// The changes that replace several files (the import, the start-up repair,
// rebuild-index) interrupted at each step, the owners and links of the files
// they replace, and the records the repair must set aside or relink so that
// the check finds the files sound.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "import/import.h"
#include "records/commit_journal.h"
#include "records/data_file.h"
#include "repair/damaged_files.h"
#include "repair/data_set.h"
#include "repair/data_set_builder.h"
#include "repair/index_repair.h"
#include "repair/integrity_check.h"
#include "support/commit_faults.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "tool/tool_run.h"

namespace varnolix {
namespace {

using testing::DamageEveryFile;
using testing::DataSetBuilder;
using testing::ReadBytes;
using testing::RunInChild;
using testing::RunToolCaptured;
using testing::StepFault;
using testing::TempDir;
namespace fs = std::filesystem;

using Files = std::map<std::string, std::vector<std::uint8_t>>;

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed at the
// end of the statement, and the import can read the text as soon as this returns.
void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Every file of dir but the index backup, which each rebuild makes anew.
Files Snapshot(const fs::path& dir) {
  // The map sorts by name, so two snapshots compare equal whatever order the directories were
  // listed in.
  Files files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name == "VRNXMAIN.IDX.bak") continue;
    // A directory is recorded as a single '/' byte, so one that has taken a data file's name shows
    // up as a difference instead of being read as a file.
    files[name] = entry.is_directory() ? std::vector<std::uint8_t>{'/'} : ReadBytes(entry.path());
  }
  return files;
}

// Gives only the names for failure messages; the bytes would bury them.
std::string Names(const Files& files) {
  std::string names;
  for (const auto& [name, bytes] : files) names += name + " ";
  return names;
}

std::string Lines(const CheckReport& report) {
  std::string lines;
  for (const Problem& p : report.problems) lines += FormatProblem(p) + "\n";
  return lines;
}

// Six slides, two of them photographic with photo facts, and histories.
void BuildSet(const fs::path& dir) {
  // Slide records begin at 2, so the six slides fill records 2 to 7 and the next one filed gets 8.
  // Slides 3 and 6 take media 18 and photo facts, which puts the photo slides at records 4 and 7.
  // Several tests below rely on these numbers.
  DataSetBuilder b(dir);
  for (int i = 1; i <= 6; ++i) {
    DataSetBuilder::Slide typed;
    typed.title = "STUDY " + std::to_string(i);
    typed.media = i % 3 == 0 ? 18 : i;
    const std::int32_t n = b.AddSlide(typed);
    b.AddHistory(n, 1 + i % 5);
    if (typed.media == 18) b.AddPhoto(n);
  }
}

// Writes NextRecordNumber straight into the header, so a test can make the counter disagree with
// the records. The header is read first and written back whole, which keeps its other fields. The
// callers pass withSequence as true for slide records and false for the other two kinds.
template <typename Record>
void SetCounter(const fs::path& file, bool withSequence, std::int32_t next) {
  DataFile<Record> f(withSequence);
  f.Open(file);
  DataFileHeader header = f.ReadHeader();
  header.NextRecordNumber = next;
  f.WriteHeader(header);
}

// The histories and photo facts that name slide record n and are live.
int LiveRecordsNaming(const fs::path& dir, std::int64_t n) {
  const DataSet data = LoadDataSet(dir);
  int count = 0;
  // Record 1 is the header, so both scans begin at 2. Each scan checks that a record is live
  // before it compares the slide it names, so records set aside are not counted.
  for (std::int64_t h = 2; h <= data.histories.LastFiled(); ++h) {
    if (data.histories.IsLiveAt(h) && data.histories.FieldsAt(h).SlideRecordNumber() == n) ++count;
  }
  for (std::int64_t p = 2; p <= data.photos.LastFiled(); ++p) {
    if (data.photos.IsLiveAt(p) && data.photos.FieldsAt(p).SlideRecordNumber() == n) ++count;
  }
  return count;
}

// After a change was interrupted: what the next start does, then the check,
// then a slide filed the program's way, which must start without records of
// its own.
void ExpectSoundAndNothingAdopted(const fs::path& dir) {
  // This changes the directory: it repairs it and files one more slide. A test that compares
  // snapshots must do so before calling it.
  FixedClock clock("12-23-2026", "09:00:00");
  RepairDataDirectory(dir, clock, false);
  const CheckReport report = CheckDataDirectory(dir);
  EXPECT_TRUE(report.Sound()) << Lines(report);
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // With a start position of 0, rfind can match only at the beginning of the name, so npos means
    // that the name does not start with the prefix.
    EXPECT_EQ(name.rfind(".varnolix-", 0), std::string::npos) << name << " left behind";
  }
  std::int32_t fresh = 0;
  {
    // The builder lives in its own block so that it is gone before the files are loaded again.
    DataSetBuilder b(dir);
    DataSetBuilder::Slide typed;
    typed.title = "FILED AFTERWARDS";
    fresh = b.AddSlide(typed);
  }
  EXPECT_EQ(LiveRecordsNaming(dir, fresh), 0);
  // A second repair must find nothing to do, which shows both that the first one was complete and
  // that filing a slide did not bring back a problem.
  EXPECT_FALSE(RepairDataDirectory(dir, clock, false).repaired);
  EXPECT_TRUE(CheckDataDirectory(dir).Sound());
}

class ImportCommit : public ::testing::Test {
 protected:
  // Builds the old set in base, then runs the whole import on a copy to learn how many steps it
  // has and which bytes it should leave. The base stays as it was, so each test starts from the
  // old set. The fixed clock lets a later run be compared with the reference byte for byte.
  void SetUp() override {
    BuildSet(base.path());
    // Slides 00007 and 00008 come in; a history and photo facts of the
    // first of them, and a history of a slide already filed.
    WriteText(csv / "slides.csv",
              "date,subject,media,key_words,title\n"
              "05/91,3,18,BARN,FIRST NEW\n"
              "06/92,1,2,TREE,SECOND NEW\n");
    WriteText(csv / "histories.csv",
              "slide,kind,place,street,city,state,zip,event_date,follow_up_date,amount,occasion\n"
              "7,show,gallery,1 main,town,il,62701,4/15/1991,,25,spring\n"
              "2,award,city prize,3 oak,town,il,,05/01/93,,,\n");
    WriteText(csv / "photo_facts.csv", "slide,camera,lens\n7,nikon f3,50mm\n");
    before = Snapshot(base.path());
    TempDir ref;
    fs::copy(base.path(), ref.path(), fs::copy_options::recursive);
    // In counting mode nothing is interrupted; the object only tells how many steps the import
    // went through.
    StepFault counter(StepFault::Mode::kCount, 0);
    const ImportResult result = ImportSpreadsheet(Options(ref.path(), &counter), clock);
    ASSERT_TRUE(result.applied);
    steps = counter.Steps();
    after = Snapshot(ref.path());
    // If the import changed nothing, the old and the new set could not be told apart and the
    // comparisons in the tests would prove nothing.
    ASSERT_NE(before, after);
  }

  // The faults object is passed as a plain pointer and has to outlive the import; nullptr runs the
  // import without interruptions.
  ImportOptions Options(const fs::path& dir, CommitFaults* faults) const {
    ImportOptions options;
    options.dir = dir;
    options.slides = csv / "slides.csv";
    options.histories = csv / "histories.csv";
    options.photoFacts = csv / "photo_facts.csv";
    options.apply = true;
    options.faults = faults;
    return options;
  }

  FixedClock clock{"12-23-2026", "09:00:00"};
  TempDir base, csv;
  Files before, after;
  std::size_t steps = 0;
};

TEST_F(ImportCommit, KilledOrFailedAtEachStepLeavesTheOldSetOrTheNewOne) {
  // Four files: their owners and flushes, the journal, four renames, one
  // directory, the journal's removal.
  ASSERT_EQ(steps, 11u);
  // Steps count from 0: 0 to 3 are the four files, 4 the journal, 5 to 8 the renames, 9 the
  // directory and 10 the journal's removal. An interruption at 4 still leaves the old set, because
  // the journal is not yet in place; from 5 on the new set must come out.
  const std::size_t commitPoint = 4;  // the journal's step
  for (const StepFault::Mode mode : {StepFault::Mode::kKill, StepFault::Mode::kFail}) {
    for (std::size_t at = 0; at < steps; ++at) {
      const bool kill = mode == StepFault::Mode::kKill;
      SCOPED_TRACE(std::string(kill ? "killed" : "failed") + " at step " + std::to_string(at));
      TempDir work;
      fs::copy(base.path(), work.path(), fs::copy_options::recursive);
      StepFault fault(mode, at);
      if (kill) {
        // A kill ends the process, so the import runs in a child and its exit status shows that
        // the fault was reached. A failure is an exception and can be caught in this process.
        ASSERT_EQ(RunInChild([&] { ImportSpreadsheet(Options(work.path(), &fault), clock); }),
                  testing::kKilledStatus);
      } else if (at <= commitPoint) {
        EXPECT_THROW(ImportSpreadsheet(Options(work.path(), &fault), clock), std::exception);
      } else {
        // Filed; a directory that could not be flushed after the renames
        // (step 9) or a journal not removed is a warning.
        const ImportResult result = ImportSpreadsheet(Options(work.path(), &fault), clock);
        EXPECT_TRUE(result.applied);
        // A single failed rename, at steps 5 to 8, must be made good without a warning. For
        // example, a failure at 6 gives none, and one at 9 or 10 gives one.
        EXPECT_EQ(result.warnings.size(), at >= 9 ? 1u : 0u);
      }
      // The next command of the tool first finishes what the journal names.
      const testing::ToolRun check = RunToolCaptured({"check", "--dir", work.path().string()});
      Files now = Snapshot(work.path());
      // The check does not remove the scratch copy of a killed run, so such names are dropped
      // before the data files are compared.
      std::erase_if(now, [](const auto& f) { return f.first.rfind(".varnolix-", 0) == 0; });
      if (at > commitPoint) {
        EXPECT_EQ(now, after) << Names(now);
        EXPECT_EQ(check.status, 0) << check.out << check.err;
      } else {
        EXPECT_EQ(now, before) << Names(now);
        // A killed run leaves its scratch copy, which the check names.
        if (kill) {
          EXPECT_NE(check.out.find("a scratch copy left by an interrupted import"),
                    std::string::npos)
              << check.out;
        }
      }
      // This comes last because it files another slide, after which the directory matches neither
      // snapshot.
      ExpectSoundAndNothingAdopted(work.path());
    }
  }
}

// A rename that fails, and goes on failing when retried: a directory has
// taken the index's name.
class IndexNameTaken : public CommitFaults {
 public:
  explicit IndexNameTaken(fs::path dir) : dir_(std::move(dir)) {}
  void Before(CommitStep step, std::size_t index) override {
    // Acts only ahead of the second rename, as the index counts from 0. The first rename has gone
    // through by then, so the set is left half replaced.
    if (step != CommitStep::kRename || index != 1) return;
    fs::remove(dir_ / "VRNXMAIN.IDX");
    fs::create_directory(dir_ / "VRNXMAIN.IDX");
    // The file inside keeps fs::remove from clearing the directory, so the name stays taken until
    // the test calls remove_all.
    WriteText(dir_ / "VRNXMAIN.IDX" / "in the way", "");
    throw std::runtime_error("injected failure of a rename");
  }

 private:
  fs::path dir_;
};

// Once the journal is written the import may not go back to the old set. When it cannot go forward
// either, it must say so with CommitIncompleteError and keep the journal, and the next command
// completes the change after the obstacle is gone.
TEST_F(ImportCommit, ARenameThatKeepsFailingLeavesTheChangeForTheNextCommand) {
  IndexNameTaken fault(base.path());
  try {
    ImportSpreadsheet(Options(base.path(), &fault), clock);
    ADD_FAILURE() << "the import said it was filed";
  } catch (const CommitIncompleteError& e) {
    EXPECT_NE(std::string(e.what()).find("the next start of the program or any varnolix-tool "
                                         "command completes it"),
              std::string::npos)
        << e.what();
  }
  // The files the journal names are kept for the next command.
  EXPECT_TRUE(fs::exists(base / "VRNXMAIN.JNL"));
  fs::remove_all(base / "VRNXMAIN.IDX");
  const testing::ToolRun check = RunToolCaptured({"check", "--dir", base.path().string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // Equality with the reference shows that the check carried out the renames still open, including
  // the one for the index that the test removed.
  EXPECT_EQ(Snapshot(base.path()), after) << Names(Snapshot(base.path()));
}

TEST_F(ImportCommit, TheNextImportFinishesAJournalBeforeItLooksForLeftovers) {
  // Step 5, the first rename, is done by then, so the files are a mixture of old and new that only
  // the journal can resolve.
  StepFault kill(StepFault::Mode::kKill, 6);  // at the second rename
  ASSERT_EQ(RunInChild([&] { ImportSpreadsheet(Options(base.path(), &kill), clock); }),
            testing::kKilledStatus);
  ImportOptions dryRun = Options(base.path(), nullptr);
  // Even a dry run finishes an interrupted change first. It must add nothing of its own, so the
  // set equals one import and not two.
  dryRun.apply = false;
  const ImportResult result = ImportSpreadsheet(dryRun, clock);
  ASSERT_FALSE(result.finished.empty());
  EXPECT_NE(result.finished[0].find("it is completed"), std::string::npos) << result.finished[0];
  EXPECT_EQ(Snapshot(base.path()), after) << Names(Snapshot(base.path()));
}

TEST_F(ImportCommit, AScratchCopyLeftByAKilledImportGoesWithTheNextImport) {
  // At step 0 no journal exists and no data file has been touched; only the scratch copy remains,
  // and it is to be discarded, not completed.
  StepFault kill(StepFault::Mode::kKill, 0);
  ASSERT_EQ(RunInChild([&] { ImportSpreadsheet(Options(base.path(), &kill), clock); }),
            testing::kKilledStatus);
  ASSERT_EQ(FindStagingLeftovers(base.path()).size(), 1u);
  const fs::path scratch = FindStagingLeftovers(base.path()).front();
  EXPECT_EQ(scratch.filename().string().rfind(".varnolix-import-", 0), 0u);
  EXPECT_FALSE(CheckDataDirectory(base.path()).Sound());

  const ImportResult result = ImportSpreadsheet(Options(base.path(), nullptr), clock);
  EXPECT_TRUE(result.applied);
  ASSERT_EQ(result.finished.size(), 1u);
  EXPECT_NE(result.finished[0].find(scratch.filename().string()), std::string::npos);
  EXPECT_FALSE(fs::exists(scratch));
  // No names are filtered out here, so a leftover of either import would make the snapshots
  // differ.
  EXPECT_EQ(Snapshot(base.path()), after);
  EXPECT_TRUE(CheckDataDirectory(base.path()).Sound());
}

TEST_F(ImportCommit, ADataFileThatIsASymbolicLinkIsReplacedThroughItsTarget) {
  TempDir elsewhere;
  fs::rename(base / "VRNXMAIN.DAT", elsewhere / "slides.dat");
  fs::create_symlink(elsewhere / "slides.dat", base / "VRNXMAIN.DAT");
  EXPECT_TRUE(ImportSpreadsheet(Options(base.path(), nullptr), clock).applied);
  EXPECT_TRUE(fs::is_symlink(base / "VRNXMAIN.DAT"));
  EXPECT_EQ(ReadBytes(elsewhere / "slides.dat"), after.at("VRNXMAIN.DAT"));
  EXPECT_TRUE(CheckDataDirectory(base.path()).Sound());
  // One entry means that only the target is there: no temporary file or backup was left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.path()), fs::directory_iterator()), 1);
}

TEST(StartUpRepairCommit, InterruptedAtEachStepLeavesTheOldSetOrTheNewOne) {
  FixedClock clock("12-23-2026", "09:00:00");
  TempDir base;
  BuildSet(base.path());
  DamageEveryFile(base.path());
  const Files before = Snapshot(base.path());
  Files after;
  std::size_t steps = 0;
  {
    TempDir ref;
    fs::copy(base.path(), ref.path(), fs::copy_options::recursive);
    StepFault counter(StepFault::Mode::kCount, 0);
    RepairListener listener;
    listener.faults = &counter;
    const RepairOutcome outcome = RepairDataDirectory(ref.path(), clock, false, listener);
    ASSERT_TRUE(outcome.repaired);
    steps = counter.Steps();
    after = Snapshot(ref.path());
    const CheckReport report = CheckDataDirectory(ref.path());
    ASSERT_TRUE(report.Sound()) << Lines(report);
  }
  // The three data files, the index and the saved partial record.
  ASSERT_EQ(steps, 5u + 1 + 5 + 1 + 1);
  ASSERT_EQ(after.size(), 5u) << Names(after);
  for (const char* name : {"VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT", "VRNXMAIN.IDX"}) {
    // Each of these files must differ between the two sets; one that stayed the same could not
    // reveal a mixture.
    EXPECT_NE(before.at(name), after.at(name)) << name;
  }
  const std::size_t commitPoint = 5;
  for (const StepFault::Mode mode : {StepFault::Mode::kKill, StepFault::Mode::kFail}) {
    for (std::size_t at = 0; at < steps; ++at) {
      const bool kill = mode == StepFault::Mode::kKill;
      SCOPED_TRACE(std::string(kill ? "killed" : "failed") + " at step " + std::to_string(at));
      TempDir work;
      fs::copy(base.path(), work.path(), fs::copy_options::recursive);
      StepFault fault(mode, at);
      RepairListener listener;
      listener.faults = &fault;
      const int status =
          RunInChild([&] { RepairDataDirectory(work.path(), clock, false, listener); });
      // The repair runs in a child in both modes. A failure up to step 5 ends it with status 1; a
      // later one, such as at 6, must still end with 0, because the change is then carried
      // through.
      EXPECT_EQ(status, kill ? testing::kKilledStatus : at <= commitPoint ? 1 : 0);
      // The journal is finished on its own before any repair. A repair would turn the old set into
      // the new one at once and hide which of the two the interruption had left.
      FinishInterruptedCommit(work.path());
      Files now = Snapshot(work.path());
      std::erase_if(now, [](const auto& f) { return f.first.rfind(".varnolix-", 0) == 0; });
      EXPECT_EQ(now, at > commitPoint ? after : before) << Names(now);
      // The next start repairs what is still to repair, and that is all.
      RepairDataDirectory(work.path(), clock, false);
      // Whichever set was left, the repair must end with the same bytes as the uninterrupted one,
      // and with no scratch files, as nothing is filtered out.
      EXPECT_EQ(Snapshot(work.path()), after);
      ExpectSoundAndNothingAdopted(work.path());
    }
  }
}

TEST(RebuildIndexCommit, KeepsTheOwnerGroupAndModeOfEveryFileItReplaces) {
  TempDir dir;
  BuildSet(dir.path());
  DamageEveryFile(dir.path());
  // Only root may give files to another owner, so the ownership part depends on it. User and group
  // get different numbers so that swapping them would show.
  const bool root = ::geteuid() == 0;
  for (const char* name : {"VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT", "VRNXMAIN.IDX"}) {
    fs::permissions(dir / name, fs::perms(0640));
    if (root) {
      ASSERT_EQ(::chown((dir / name).c_str(), 4321, 4322), 0);
    }
  }
  const testing::ToolRun run = RunToolCaptured({"rebuild-index", "--dir", dir.path().string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  for (const char* name : {"VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT", "VRNXMAIN.IDX"}) {
    struct stat st {};
    ASSERT_EQ(::stat((dir / name).c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permission bits, including
    // setuid, setgid and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
    if (root) {
      EXPECT_EQ(st.st_uid, 4321u) << name;
      EXPECT_EQ(st.st_gid, 4322u) << name;
    }
  }
  // Skipping at the end does not hide a failure of the mode checks above; the test then still
  // counts as failed.
  if (!root) GTEST_SKIP() << "the owner is kept only by root; the mode was checked";
}

TEST(RebuildIndexCommit, ReplacesDataFilesThatAreSymbolicLinksThroughTheirTargets) {
  TempDir dir, elsewhere;
  BuildSet(dir.path());
  DamageEveryFile(dir.path());
  fs::rename(dir / "VRNXMAIN.IDX", elsewhere / "index");
  fs::create_symlink(elsewhere / "index", dir / "VRNXMAIN.IDX");
  fs::rename(dir / "VRNXLOG.DAT", elsewhere / "log");
  // A relative link is resolved from the directory that holds it, not from the working directory.
  // This one needs both temporary directories to have the same parent.
  fs::create_symlink("../" + elsewhere.path().filename().string() + "/log", dir / "VRNXLOG.DAT");
  const std::vector<std::uint8_t> oldIndex = ReadBytes(elsewhere / "index");

  const testing::ToolRun run = RunToolCaptured({"rebuild-index", "--dir", dir.path().string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(fs::is_symlink(dir / "VRNXMAIN.IDX"));
  EXPECT_TRUE(fs::is_symlink(dir / "VRNXLOG.DAT"));
  EXPECT_NE(ReadBytes(elsewhere / "index"), oldIndex);
  // The backup holds the old bytes, not a link to the new ones.
  EXPECT_EQ(ReadBytes(dir / "VRNXMAIN.IDX.bak"), oldIndex);
  EXPECT_FALSE(fs::is_symlink(dir / "VRNXMAIN.IDX.bak"));
  // A record number of 0 marks a record set aside. Finding it through the link shows that the
  // repaired log reached the link's target.
  EXPECT_EQ(LoadDataSet(dir.path()).histories.FieldsAt(2).RecordNumber(), 0);
  const CheckReport report = CheckDataDirectory(dir.path());
  EXPECT_TRUE(report.Sound()) << Lines(report);
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.path()), fs::directory_iterator()), 2);
}

TEST(RebuildIndexCommit, ALinkToAMissingFileIsRefusedAndNothingChanges) {
  TempDir dir;
  BuildSet(dir.path());
  DamageEveryFile(dir.path());
  fs::remove(dir / "VRNXMAIN.IDX");
  fs::create_symlink(dir / "gone", dir / "VRNXMAIN.IDX");
  const Files before = Snapshot(dir.path());
  const testing::ToolRun run = RunToolCaptured({"rebuild-index", "--dir", dir.path().string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("symbolic link"), std::string::npos) << run.err;
  EXPECT_EQ(Snapshot(dir.path()), before);
  // Snapshot records contents and not links, so the link itself needs its own check.
  EXPECT_TRUE(fs::is_symlink(dir / "VRNXMAIN.IDX"));
}

// Histories or photo facts naming a slide record past the counter: the next
// slide filed would take that record, and the next start would bring the
// records "in step" under it.
struct PastCounter {
  // Becomes the end of the generated test name, so it may hold only letters, digits and
  // underscores.
  const char* name;
  const char* file;
  std::int32_t record;
};

class PastCounterRecords : public ::testing::TestWithParam<PastCounter> {};

TEST_P(PastCounterRecords, AreNamedByTheCheckAndSetAsideByTheRepair) {
  const PastCounter& c = GetParam();
  TempDir dir;
  BuildSet(dir.path());
  {
    // As a mixed import would leave it: the record names the next slide
    // record with the next slide's number.
    DataSetBuilder b(dir.path());
    if (std::string(c.file) == "VRNXLOG.DAT") {
      HistoryRecord h = b.ReadHistory(c.record);
      // BuildSet fills slide records 2 to 7, so 8 is the record the next slide will take.
      h.SlideRecordNumber = 8;
      h.SlideNumber = "91-00007-CR";
      b.WriteHistory(c.record, h);
    } else {
      PhotoFactsRecord p = b.ReadPhoto(c.record);
      // The owner must be looked up before p is pointed at slide 8. Its link is cleared because it
      // would otherwise still lead to photo facts that name another slide.
      SlideRecord owner = b.ReadSlide(p.SlideRecordNumber);
      owner.PhotoRecordNumber = 0;
      b.WriteSlide(p.SlideRecordNumber, owner);
      p.SlideRecordNumber = 8;
      p.SlideNumber = "91-00007-CR";
      b.WritePhoto(c.record, p);
    }
  }
  const CheckReport report = CheckDataDirectory(dir.path());
  const std::string named = std::string(c.file) + " record " + std::to_string(c.record) +
                            ": link: SlideRecordNumber 8 lies past the counter of VRNXMAIN.DAT";
  EXPECT_NE(Lines(report).find(named), std::string::npos) << Lines(report);

  FixedClock clock("12-23-2026", "09:00:00");
  const RepairOutcome outcome = RepairDataDirectory(dir.path(), clock, false);
  ASSERT_TRUE(outcome.repaired);
  bool affected = false;
  for (const AffectedRecord& a : outcome.affected) {
    affected |=
        a.file == c.file && a.record == c.record && a.what.find("set aside") != std::string::npos;
  }
  EXPECT_TRUE(affected);
  const DataSet data = LoadDataSet(dir.path());
  const std::int32_t number = std::string(c.file) == "VRNXLOG.DAT"
                                  ? data.histories.FieldsAt(c.record).RecordNumber()
                                  : data.photos.FieldsAt(c.record).RecordNumber();
  EXPECT_EQ(number, 0);
  // The slide filed in here takes record 8, the very one the altered record named, and must come
  // out with no histories or photo facts.
  ExpectSoundAndNothingAdopted(dir.path());
}

INSTANTIATE_TEST_SUITE_P(Records, PastCounterRecords,
                         ::testing::Values(PastCounter{"History", "VRNXLOG.DAT", 3},
                                           PastCounter{"PhotoFacts", "VRNXCAMR.DAT", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CounterPastTheEnd, IsSetBackAndNamedByTheRepair) {
  const char* files[] = {"VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    TempDir dir;
    BuildSet(dir.path());
    const fs::path path = dir / file;
    // The divisors are the record lengths in bytes. Records count from 1, so the quotient is also
    // the number of the last whole record. With seven slide records the file has 952 bytes: whole
    // is 7, past is 11, and the repair must set the counter back to 8.
    const std::int64_t whole = static_cast<std::int64_t>(
        fs::file_size(path) / (std::string(file) == "VRNXMAIN.DAT"  ? 136
                               : std::string(file) == "VRNXLOG.DAT" ? 188
                                                                    : 372));
    const std::int32_t past = static_cast<std::int32_t>(whole + 4);
    if (std::string(file) == "VRNXMAIN.DAT") SetCounter<SlideRecord>(path, true, past);
    if (std::string(file) == "VRNXLOG.DAT") SetCounter<HistoryRecord>(path, false, past);
    if (std::string(file) == "VRNXCAMR.DAT") SetCounter<PhotoFactsRecord>(path, false, past);
    EXPECT_FALSE(CheckDataDirectory(dir.path()).Sound());

    FixedClock clock("12-23-2026", "09:00:00");
    const RepairOutcome outcome = RepairDataDirectory(dir.path(), clock, false);
    ASSERT_TRUE(outcome.repaired);
    const std::string said = "NextRecordNumber " + std::to_string(past) +
                             " counted records past the end of the file (it ends at record " +
                             std::to_string(whole) + "); set back to " + std::to_string(whole + 1);
    bool named = false;
    for (const AffectedRecord& a : outcome.affected) {
      // The counter is in the header, so the repair reports it under record 1.
      named |= a.file == file && a.record == 1 && a.what.find(said) != std::string::npos;
    }
    EXPECT_TRUE(named);
    const DataSet data = LoadDataSet(dir.path());
    const std::int32_t next =
        std::string(file) == "VRNXMAIN.DAT"  ? data.slides.header.NextRecordNumber
        : std::string(file) == "VRNXLOG.DAT" ? data.histories.header.NextRecordNumber
                                             : data.photos.header.NextRecordNumber;
    EXPECT_EQ(next, whole + 1);
    ExpectSoundAndNothingAdopted(dir.path());
  }
}

// A slide whose photo link names a record past the end of VRNXCAMR.DAT,
// while photo facts name the slide.
TEST(DanglingPhotoLink, TheRepairRelinksTheOnePhotoFactsThatNameTheSlide) {
  TempDir dir;
  BuildSet(dir.path());
  std::int32_t photo = 0;
  {
    DataSetBuilder b(dir.path());
    SlideRecord s = b.ReadSlide(4);
    photo = s.PhotoRecordNumber;
    ASSERT_GT(photo, 0);
    // Record 4 is the third slide, which has photo facts. BuildSet files only two of those, so 50
    // lies well past the end of VRNXCAMR.DAT. The facts still name the slide, and from that the
    // repair can find the right link.
    s.PhotoRecordNumber = 50;
    b.WriteSlide(4, s);
  }
  const testing::ToolRun run = RunToolCaptured({"rebuild-index", "--dir", dir.path().string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("linked instead to record " + std::to_string(photo)), std::string::npos)
      << run.out;
  EXPECT_EQ(LoadDataSet(dir.path()).slides.FieldsAt(4).PhotoRecordNumber(), photo);
}

TEST(DanglingPhotoLink, TwoPhotoFactsNamingTheSlideAreSetAside) {
  TempDir dir;
  BuildSet(dir.path());
  std::int32_t first = 0, second = 0;
  {
    DataSetBuilder b(dir.path());
    first = b.ReadSlide(4).PhotoRecordNumber;
    second = b.AddPhoto(4, "LEICA", false);
    SlideRecord s = b.ReadSlide(4);
    s.PhotoRecordNumber = 50;
    b.WriteSlide(4, s);
  }
  // Puts the counter just past the second photo facts, so both records lie in the filed range and
  // are real candidates for the link.
  SetCounter<PhotoFactsRecord>(dir / "VRNXCAMR.DAT", false, second + 1);
  const testing::ToolRun run = RunToolCaptured({"rebuild-index", "--dir", dir.path().string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const DataSet data = LoadDataSet(dir.path());
  // With two candidates nothing tells which one belongs to the slide, so the repair picks neither:
  // the link becomes 0 and both records are set aside.
  EXPECT_EQ(data.slides.FieldsAt(4).PhotoRecordNumber(), 0);
  EXPECT_EQ(data.photos.FieldsAt(first).RecordNumber(), 0);
  EXPECT_EQ(data.photos.FieldsAt(second).RecordNumber(), 0);
}

}  // namespace
}  // namespace varnolix
