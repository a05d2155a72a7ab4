/*
 * Checks that a deleted slide or history can be brought back by the undelete command, and that a
 * refused, failed or interrupted undelete leaves whole files. Nearly every test starts from
 * DeletedSlideFixture, which files two slides through a session, deletes one through the utility
 * menu and shuts the session down. The tool then works on the files alone, so a test must reopen
 * the session to look at records and shut it down again before the next command. File bytes and
 * index entries copied before each step serve as the expected values. The commit test goes below
 * the command line and calls PlanUndelete and ApplyUndelete directly, with a fault placed at each
 * step in turn.
 */
#include "undelete/undelete.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "backup/snapshot.h"
#include "recall/recall.h"
#include "records/commit_journal.h"
#include "repair/integrity_check.h"
#include "support/commit_faults.h"
#include "support/index_agreement.h"
#include "support/scripted_keyboard.h"
#include "support/session_fixture.h"
#include "tool/tool_run.h"
#include "utilities/deletion_test_data.h"
#include "utilities/utility_menu.h"
#include "utilities/utility_test_support.h"

namespace varnolix {
namespace {

using namespace testing;

// Slide x (91-00001-CR) with three histories and photo facts, slide y
// (91-00002-CR) with two histories and photo facts, filed as the program
// files them; then x deleted through the utility menu as a user deletes it.
struct DeletedSlideFixture {
  SessionFixture f;
  // Slide record numbers: x is filed in record 2 and y in record 3, as the messages expected below
  // say.
  std::int16_t x = 0;
  std::int16_t y = 0;
  // The two slides' histories are filed in turn, so x has records 2, 4 and 5 and y has 3 and 6.
  // Bringing x back thus has to pick its histories out from between those of y.
  std::vector<std::int16_t> xHistories;
  std::vector<std::int16_t> yHistories;
  // y's photo facts are filed first, which gives them record 2 and x's record 3. A mix-up of slide
  // and photo record numbers would therefore show.
  std::int16_t xPhoto = 0;
  std::int16_t yPhoto = 0;
  FileBytes beforeDeletion;
  // Entries are kept apart from the file bytes because an index can hold the same entries in a
  // different layout. A multiset also notices an entry that is there twice.
  std::multiset<Entry> entriesBeforeDeletion;

  // before: what is done with the files just before the deletion.
  explicit DeletedSlideFixture(
      const std::function<void(const std::filesystem::path&)>& before = {}) {
    Session& s = f.session();
    x = PutSlide(s, "91-00001-CR", 3, 18, "WINTER LIGHT", "BARN, SNOW");
    // y shares its title, date and first key word with x, so deleting x and bringing it back must
    // keep the two slides' entries apart by record number.
    y = PutSlide(s, "91-00002-CR", 3, 18, "WINTER LIGHT", "BARN");
    xHistories.push_back(PutHistory(s, x, 1, "04/15/91", "CITY GALLERY"));
    yHistories.push_back(PutHistory(s, y, 1, "04/15/91", "CITY GALLERY"));
    xHistories.push_back(PutHistory(s, x, 2, "06/01/92", "TOWN HALL"));
    xHistories.push_back(PutHistory(s, x, 3, "01/02/93", "MR SMITH"));
    yHistories.push_back(PutHistory(s, y, 4, "02/03/94", "MRS JONES"));
    yPhoto = PutPhotoFacts(s, y);
    xPhoto = PutPhotoFacts(s, x);
    // Everything filed so far has to be in the files before their bytes are copied and before the
    // hook reads them.
    s.store.SyncAll();
    beforeDeletion = Snapshot(f);
    entriesBeforeDeletion = IndexEntries(s);
    if (before) before(f.dir.path());

    // All keys are queued before RunUtilities starts, because it takes its input from this
    // scripted keyboard while it runs.
    f.keyboard.Type("A");
    f.keyboard.Type("1");
    f.keyboard.Press(keys::kEnter);
    f.keyboard.Type("DY");
    f.keyboard.Press(keys::kEsc);
    RunUtilities(s, RecallHistoryForDeletion);
    // Without the shutdown the session would still hold the files and the tool would find them in
    // use.
    f.session().ShutDown();
  }

  ToolRun Tool(std::vector<std::string> args) {
    // The directory goes in front of the command, so the tests can write the rest of the line as a
    // user would type it.
    args.insert(args.begin(), {"--dir", f.dir.path().string()});
    return RunToolCaptured(args);
  }

  std::multiset<Entry> Entries() {
    // Leaves the session shut down again, so a tool run may follow directly.
    f.Reopen();
    std::multiset<Entry> entries = IndexEntries(f.session());
    f.session().ShutDown();
    return entries;
  }

  // A record rewritten in place, for the damage a test lays out.
  template <typename Change>
  void Rewrite(Change change) {
    // The change gets an open session and writes through its store. A record written this way does
    // not have its index entries adjusted, so the change must send those itself if the set is to
    // stay sound.
    f.Reopen();
    change(f.session());
    f.session().store.SyncAll();
    f.session().ShutDown();
  }
};

bool Sound(const std::filesystem::path& dir) {
  const CheckReport report = CheckDataDirectory(dir);
  // Each problem is reported as a failure of its own, so a false result already comes with its
  // reasons in the test log.
  for (const Problem& p : report.problems) ADD_FAILURE() << FormatProblem(p);
  return report.Sound();
}

TEST(Undelete, BringsTheSlideBackWithItsHistoriesAndPhotoFactsByteForByte) {
  DeletedSlideFixture d;
  const FileBytes deleted = Snapshot(d.f);

  // The dry run names the slide by its full number and the real run below by "1" alone; both must
  // find the same slide.
  const ToolRun dry = d.Tool({"undelete", "91-00001-CR", "--dry-run"});
  EXPECT_EQ(dry.status, kToolOk) << dry.err;
  EXPECT_NE(dry.out.find("would bring back slide 91-00001-CR \"WINTER LIGHT\" (record 2), 3 "
                         "histories (records 2, 4, 5) and its photo facts (record 3 of "
                         "VRNXCAMR.DAT)"),
            std::string::npos)
      << dry.out;
  ExpectFilesAre(d.f, deleted);

  const ToolRun run = d.Tool({"undelete", "1"});
  ASSERT_EQ(run.status, kToolOk) << run.out << run.err;
  EXPECT_NE(run.out.find("check: no problems"), std::string::npos) << run.out;
  // The data files are as they were before the deletion, every byte.
  for (const char* name : {"VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"}) {
    // The index file is left out of this byte comparison and judged by its entries instead, since
    // putting entries back need not restore the same layout.
    EXPECT_TRUE(d.f.Bytes(name) == d.beforeDeletion[name]) << name;
  }
  // The index holds the same entries again, and no "*D*".
  EXPECT_EQ(d.Entries(), d.entriesBeforeDeletion);
  EXPECT_TRUE(Sound(d.f.dir.path()));
  d.f.Reopen();
  EXPECT_TRUE(IndexAgreesWithRecords(d.f.session()));
  d.f.session().ShutDown();
  // No scratch copy or journal is left.
  for (const auto& entry : std::filesystem::directory_iterator(d.f.dir.path()))
    EXPECT_EQ(entry.path().filename().string().rfind(".varnolix", 0), std::string::npos)
        << entry.path();

  // The files as they were before the undelete are kept in a snapshot.
  const std::vector<SnapshotInfo> snapshots = ListSnapshots(d.f.dir / "backups");
  // Exactly one snapshot: the real run took it, and the dry run must not have taken any.
  ASSERT_EQ(snapshots.size(), 1u);
  const DataFilesCopy kept = ReadSnapshotFiles(snapshots[0].path);
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    ASSERT_TRUE(kept.files[i].has_value());
    // A snapshot returns its files as strings and the fixture keeps byte vectors, so one side is
    // converted. The index i must mean the same file in kept.files and in kDataFiles.
    const std::vector<std::uint8_t>& bytes = deleted.at(kDataFiles[i]);
    EXPECT_EQ(*kept.files[i], std::string(bytes.begin(), bytes.end())) << kDataFiles[i];
  }
  EXPECT_NE(run.out.find("kept in the snapshot " + snapshots[0].name), std::string::npos)
      << run.out;

  // Once live, it is not deleted any more.
  const ToolRun again = d.Tool({"undelete", "1"});
  EXPECT_EQ(again.status, kToolProblems);
  EXPECT_NE(again.err.find("is not deleted"), std::string::npos) << again.err;
}

TEST(Undelete, SlideOnlyLeavesTheHistoriesAndPhotoFactsDeleted) {
  DeletedSlideFixture d;
  const ToolRun run = d.Tool({"undelete", "1", "--slide-only"});
  ASSERT_EQ(run.status, kToolOk) << run.out << run.err;
  EXPECT_NE(run.out.find("no history and no photo facts"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("its photo facts stay deleted"), std::string::npos) << run.out;
  EXPECT_TRUE(Sound(d.f.dir.path()));

  d.f.Reopen();
  Session& s = d.f.session();
  const SlideRecord slide = s.slides.Read(d.x);
  EXPECT_EQ(slide.RecordNumber, d.x);
  EXPECT_EQ(slide.PhotoRecordNumber, 0) << "no link to deleted photo facts";
  // A record number of 0 is the mark of a deleted record, so these histories must still read as 0.
  for (std::int16_t h : d.xHistories) EXPECT_EQ(s.histories.Read(h).RecordNumber, 0);
  EXPECT_EQ(s.photos.Read(d.xPhoto).RecordNumber, 0);
  // The slide has its sequence entry in index 1 again, and the "*D*" entry that index 13 holds for
  // a deleted slide is gone.
  EXPECT_TRUE(HasEntry(s, 1, "00001", d.x));
  EXPECT_FALSE(HasEntry(s, 13, "*D*", d.x));
  // Indexes 6, 8 and 9 are the ones that hold history entries. One left there for a deleted
  // history would point at a record that is not live.
  EXPECT_EQ(EntriesFor(s, {6, 8, 9}, {d.xHistories.begin(), d.xHistories.end()}),
            std::vector<Entry>{});
  s.ShutDown();

  // Each history can come back on its own now that its slide is live.
  const ToolRun history = d.Tool({"undelete", "--history", std::to_string(d.xHistories[1])});
  ASSERT_EQ(history.status, kToolOk) << history.out << history.err;
  d.f.Reopen();
  // Only the history that was asked for returns: record 4 is live again while record 2 stays
  // deleted.
  EXPECT_EQ(d.f.session().histories.Read(d.xHistories[1]).RecordNumber, d.xHistories[1]);
  EXPECT_EQ(d.f.session().histories.Read(d.xHistories[0]).RecordNumber, 0);
  EXPECT_TRUE(IndexAgreesWithRecords(d.f.session()));
  d.f.session().ShutDown();
  EXPECT_TRUE(Sound(d.f.dir.path()));
}

// A history deleted by history deletion: its mark, then its three entries out.
void DeleteHistory(Session& s, std::int16_t h) {
  HistoryRecord history = s.histories.Read(h);
  // Only the record number is cleared. The slide number, kind and date stay in the record, so the
  // keys can still be worked out from it below, and undelete can do the same later.
  history.RecordNumber = 0;
  s.store.WriteHistory(h, history);
  for (const IndexKey& k :
       HistoryKeys(HistoryKeyFieldsOf(history.SlideNumber, history.Kind, history.EventDate)))
    Send(s, "D", k.AIN, k.key, h);
}

TEST(Undelete, AHistoryComesBackOnlyWhileItsSlideIsLive) {
  DeletedSlideFixture d;
  // Deletes y's second history, record 6, while its slide stays live. With x's histories still
  // deleted, the test has one history of each sort.
  d.Rewrite([&](Session& s) { DeleteHistory(s, d.yHistories[1]); });
  ASSERT_TRUE(Sound(d.f.dir.path()));
  const ToolRun listed = d.Tool({"deleted"});
  EXPECT_NE(listed.out.find("record " + std::to_string(d.yHistories[1]) +
                            "  slide 91-00002-CR  gift  02/03/94  MRS JONES  (slide live: "
                            "undelete --history " +
                            std::to_string(d.yHistories[1]) + ")"),
            std::string::npos)
      << listed.out;

  // A history of the deleted slide: refused, nothing changes.
  const FileBytes before = Snapshot(d.f);
  const ToolRun refused = d.Tool({"undelete", "--history", std::to_string(d.xHistories[0])});
  EXPECT_EQ(refused.status, kToolProblems);
  EXPECT_NE(refused.err.find("which is deleted: undelete the slide"), std::string::npos)
      << refused.err;
  ExpectFilesAre(d.f, before);

  const ToolRun run = d.Tool({"undelete", "--history", std::to_string(d.yHistories[1])});
  ASSERT_EQ(run.status, kToolOk) << run.out << run.err;
  // Only the history's record number changes in its file.
  std::vector<std::uint8_t> expected = before.at("VRNXLOG.DAT");
  // Record n starts at byte (n - 1) * 188, so record 6 starts at 940. Its number is the 32-bit
  // value at the start of the record, and putting 6 back there must be the only difference in the
  // file.
  PutInt32(std::span(expected).subspan(static_cast<std::size_t>(d.yHistories[1] - 1) * 188, 188), 0,
           d.yHistories[1]);
  EXPECT_TRUE(d.f.Bytes("VRNXLOG.DAT") == expected);
  EXPECT_TRUE(d.f.Bytes("VRNXMAIN.DAT") == before.at("VRNXMAIN.DAT"));
  d.f.Reopen();
  Session& s = d.f.session();
  EXPECT_EQ(s.histories.Read(d.yHistories[1]).RecordNumber, d.yHistories[1]);
  EXPECT_TRUE(HasEntry(s, 6, "00002", d.yHistories[1]));
  // The history has kind 4 and year 94. Index 8 puts the year before the kind, giving "944", and
  // index 9 puts the kind first, giving "494".
  EXPECT_TRUE(HasEntry(s, 8, "944", d.yHistories[1]));
  EXPECT_TRUE(HasEntry(s, 9, "494", d.yHistories[1]));
  s.ShutDown();
  EXPECT_TRUE(Sound(d.f.dir.path()));
}

TEST(Undelete, RefusalsNameTheReasonAndChangeNoByte) {
  struct Case {
    const char* name;
    // May be null, in which case the command meets the files just as the fixture left them.
    std::function<void(DeletedSlideFixture&, Session&)> layOut;
    std::vector<std::string> args;
    const char* says;
  };
  // The cases run from naming something that cannot be undeleted, through a damaged record and a
  // clash with a live one, to faults elsewhere in the files. In "number taken" the new slide
  // 92-00001-AA differs from x in year and suffix, but it has the same sequence 00001, and that
  // alone is enough to refuse.
  const Case cases[] = {
      {"no such slide", nullptr, {"undelete", "7"}, "no slide 7 is filed in VRNXMAIN.DAT"},
      {"not deleted", nullptr, {"undelete", "91-00002-CR"}, "(record 3) is not deleted"},
      {"no such history", nullptr, {"undelete", "--history", "40"}, "no history record 40"},
      {"history not deleted", nullptr, {"undelete", "--history", "3"}, "is not deleted"},
      {"damaged slide record",
       [](DeletedSlideFixture& d, Session& s) {
         SlideRecord slide = s.slides.Read(d.x);
         // Subjects run from 1 to 12, so 40 is a value that undelete must not make live again.
         slide.Subject = 40;
         s.store.WriteSlide(d.x, slide);
       },
       {"undelete", "1"},
       "cannot come back as it is: VRNXMAIN.DAT record 2: field: Subject is 40, not 1 to 12"},
      {"damaged history",
       [](DeletedSlideFixture& d, Session& s) {
         HistoryRecord history = s.histories.Read(d.xHistories[2]);
         // Record 5 belongs to x, so one damaged history is enough to refuse the whole slide.
         history.EventDate = "13/45/93";
         s.store.WriteHistory(d.xHistories[2], history);
       },
       {"undelete", "1"},
       "cannot come back as it is: VRNXLOG.DAT record 5: field: EventDate"},
      {"photo facts live for another slide",
       [](DeletedSlideFixture& d, Session& s) {
         SlideRecord slide = s.slides.Read(d.x);
         // x now points at photo record 2, which y in slide record 3 still uses. Bringing x back
         // would leave two live slides with one photo record.
         slide.PhotoRecordNumber = d.yPhoto;
         s.store.WriteSlide(d.x, slide);
       },
       {"undelete", "1"},
       "would clash with live ones: that record is live for slide record 3"},
      {"number taken",
       [](DeletedSlideFixture&, Session& s) { PutSlide(s, "92-00001-AA", 1, 1, "OTHER", ""); },
       {"undelete", "91-00001-CR"},
       "is not free: slide 92-00001-AA (record 4) is live with its sequence"},
      {"files with problems",
       [](DeletedSlideFixture&, Session& s) { Send(s, "D", 5, "WINTER LIGHT", 3); },
       {"undelete", "1"},
       "have problems (varnolix-tool check names them)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets files of its own, as the damage from one would change the answer to the next.
    DeletedSlideFixture d;
    if (c.layOut) d.Rewrite([&](Session& s) { c.layOut(d, s); });
    // Taken after the damage is laid out, so the comparison shows what the command changed and not
    // what the test did.
    const FileBytes before = Snapshot(d.f);
    // The dry run must refuse with the same status and reason as the real run; otherwise it would
    // promise an undelete that then fails.
    for (const bool dry : {true, false}) {
      std::vector<std::string> args = c.args;
      if (dry) args.push_back("--dry-run");
      const ToolRun run = d.Tool(args);
      EXPECT_EQ(run.status, kToolProblems) << run.out;
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
      ExpectFilesAre(d.f, before);
    }
  }
}

TEST(Undelete, NothingChangesWhenNoSnapshotCanBeTakenFirst) {
  DeletedSlideFixture d;
  // A file where the backups folder would be.
  { std::ofstream(d.f.dir / "backups") << "not a folder"; }
  // The plain file named backups keeps a folder of that name from being made, and the undelete has
  // to stop there, before its first change to the data files.
  const FileBytes before = Snapshot(d.f);
  const ToolRun run = d.Tool({"undelete", "1"});
  EXPECT_EQ(run.status, kToolProblems) << run.out;
  EXPECT_NE(run.err.find("no snapshot of the files could be taken first, so nothing is changed"),
            std::string::npos)
      << run.err;
  ExpectFilesAre(d.f, before);
}

TEST(Undelete, TakesItsSnapshotInTheFolderBackupsNames) {
  DeletedSlideFixture d;
  // The usual folder cannot take one; the one named can.
  { std::ofstream(d.f.dir / "backups") << "not a folder"; }
  // The test does not create this folder, so the command has to make it itself.
  const std::filesystem::path elsewhere = d.f.dir / "other-disk";
  const ToolRun run = d.Tool({"undelete", "1", "--backups", elsewhere.string()});
  ASSERT_EQ(run.status, kToolOk) << run.out << run.err;
  const std::vector<SnapshotInfo> snapshots = ListSnapshots(elsewhere);
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_NE(run.out.find("kept in the snapshot " + snapshots[0].name), std::string::npos)
      << run.out;
  const ToolRun listed = d.Tool({"deleted", "--backups", elsewhere.string()});
  EXPECT_EQ(listed.status, kToolOk) << listed.err;
}

TEST(Undelete, DeletedTellsFromTheSnapshotsWhenASlideWasDeleted) {
  // Snapshots of 1 and 2 December with the slide live, then the deletion,
  // then one of 3 December with it deleted.
  constexpr std::int64_t kFirst = 1796083200;  // 2026-12-01 00:00 UTC
  constexpr std::int64_t kDay = 86400;
  // The hook runs just before the deletion, so both of these snapshots hold x as a live slide.
  DeletedSlideFixture d([&](const std::filesystem::path& dir) {
    WriteSnapshot(ReadDataFiles(dir), dir / "backups", kFirst);
    WriteSnapshot(ReadDataFiles(dir), dir / "backups", kFirst + kDay);
  });
  WriteSnapshot(ReadDataFiles(d.f.dir.path()), d.f.dir / "backups", kFirst + 2 * kDay);
  const ToolRun run = d.Tool({"deleted"});
  // The time of deletion is given as a span, from the last snapshot with the slide live to the
  // first with it deleted. Here that is from kFirst plus 86,400 seconds to kFirst plus 172,800;
  // the snapshot at kFirst adds nothing.
  EXPECT_NE(run.out.find("record 2: 3 histories, photo facts; deleted after " +
                         FormatSnapshotTime(kFirst + kDay) + ", by " +
                         FormatSnapshotTime(kFirst + 2 * kDay) + "; whole"),
            std::string::npos)
      << run.out;
}

TEST(Undelete, DeletedListsWholeAndDamagedSlides) {
  DeletedSlideFixture d;
  const ToolRun whole = d.Tool({"deleted"});
  EXPECT_EQ(whole.status, kToolOk);
  // There are no snapshots in this test, so nothing can narrow down the day.
  EXPECT_NE(whole.out.find("91-00001-CR  \"WINTER LIGHT\"  record 2: 3 histories, photo facts; "
                           "deleted on a day not known; whole"),
            std::string::npos)
      << whole.out;
  EXPECT_NE(whole.out.find("record 4  slide 91-00001-CR  show  06/01/92  TOWN HALL  (slide "
                           "deleted: comes back with it)"),
            std::string::npos)
      << whole.out;
  EXPECT_NE(whole.out.find("deleted: 1 slide (1 whole), 3 histories"), std::string::npos)
      << whole.out;

  d.Rewrite([&](Session& s) {
    HistoryRecord history = s.histories.Read(d.xHistories[0]);
    // Kinds run from 1 to 5. A single bad history makes the whole slide count as damaged, but it
    // must still be listed, with the record and the field named.
    history.Kind = 9;
    s.store.WriteHistory(d.xHistories[0], history);
  });
  const ToolRun damaged = d.Tool({"deleted"});
  EXPECT_NE(damaged.out.find("; damaged: VRNXLOG.DAT record 2: field: Kind is 9, not 1 to 5"),
            std::string::npos)
      << damaged.out;
  EXPECT_NE(damaged.out.find("deleted: 1 slide (0 whole)"), std::string::npos) << damaged.out;
}

}  // namespace
}  // namespace varnolix

namespace varnolix {
namespace {

using namespace testing;

// The files once the undelete of slide 1 is done, and the number of steps
// its commit takes.
struct Undone {
  FileBytes files;
  std::size_t steps = 0;
};

// Carries out one undisturbed undelete with a fault that only counts steps. The commit test
// compares its files with these, so it depends on every new fixture producing the same bytes.
Undone UndoneFiles() {
  DeletedSlideFixture d;
  StepFault count(StepFault::Mode::kCount, 0);
  const UndeletePlan plan =
      PlanUndelete(LoadDataSet(d.f.dir.path()), {.slide = "1", .history = {}, .slideOnly = false});
  ApplyUndelete(d.f.dir.path(), plan, d.f.clock, &count);
  return {Snapshot(d.f), count.Steps()};
}

TEST(UndeleteCommit, AKillOrAFailureAtAnyStepLeavesTheDeletedSetOrTheUndeletedOne) {
  const Undone undone = UndoneFiles();
  // If the commit took fewer steps than this, the loops below would pass while testing very
  // little.
  ASSERT_GE(undone.steps, 10u) << "four staged files, the journal, four renames and more";
  std::size_t oldSets = 0;
  std::size_t newSets = 0;
  for (const StepFault::Mode mode : {StepFault::Mode::kKill, StepFault::Mode::kFail}) {
    for (std::size_t at = 0; at < undone.steps; ++at) {
      SCOPED_TRACE((mode == StepFault::Mode::kKill ? "kill at step " : "failure at step ") +
                   std::to_string(at));
      DeletedSlideFixture d;
      const FileBytes deleted = Snapshot(d.f);
      // The plan is made in the parent, so only ApplyUndelete meets the fault and the refusal can
      // be checked first.
      const UndeletePlan plan = PlanUndelete(LoadDataSet(d.f.dir.path()),
                                             {.slide = "1", .history = {}, .slideOnly = false});
      ASSERT_EQ(plan.refusal, "");
      // A kill has to end a whole process, so the undelete runs in a child, and the parent then
      // looks at the files it left.
      const int status = RunInChild([&] {
        StepFault fault(mode, at);
        ApplyUndelete(d.f.dir.path(), plan, d.f.clock, &fault);
      });
      if (mode == StepFault::Mode::kKill) {
        EXPECT_EQ(status, kKilledStatus);
      } else {
        // A failed step need not make the undelete fail: both outcomes are allowed here, and the
        // files are judged below in either case.
        EXPECT_TRUE(status == 0 || status == 1) << status;
      }
      // What the next start or tool command does first.
      RemoveStagingLeftovers(d.f.dir.path());
      const FileBytes now = Snapshot(d.f);
      if (now == deleted) {
        ++oldSets;
      } else {
        // After the leftovers are dealt with, only two states are allowed. A mix, such as the new
        // VRNXLOG.DAT beside the old VRNXMAIN.DAT, equals neither and fails here.
        EXPECT_TRUE(now == undone.files) << "neither the old set nor the new one";
        ++newSets;
      }
      EXPECT_TRUE(Sound(d.f.dir.path()));
      for (const auto& entry : std::filesystem::directory_iterator(d.f.dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".varnolix", 0), std::string::npos)
            << entry.path();
    }
  }
  // Both outcomes must have occurred. If each run had ended with the old files, the loop would say
  // nothing about faults that come after the commit takes effect, and the other way round.
  EXPECT_GT(oldSets, 0u);
  EXPECT_GT(newSets, 0u);
}

TEST(Undelete, WrongUsageIsRefusedBeforeAnythingIsRead) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"undelete"}, "undelete needs a slide number, or --history N"},
      {{"undelete", "1", "2"}, "unexpected argument '2'"},
      {{"undelete", "1", "--history", "3"}, "a slide or --history N, not both"},
      {{"undelete", "--history", "x7"}, "--history needs a history record number"},
      {{"undelete", "--history", "3", "--slide-only"}, "--slide-only is for a slide"},
      {{"deleted", "1"}, "unexpected argument '1'"},
      {{"check", "--dry-run"}, "belong to undelete"},
      {{"undelete", "1", "--dry-run=yes"}, "--dry-run takes no value"},
  };
  // No case names a directory, and each must still end with the usage status, so the arguments are
  // judged before the files are looked for.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.says);
    const ToolRun run = RunToolCaptured(c.args);
    EXPECT_EQ(run.status, kToolUsage);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  EXPECT_NE(RunToolCaptured({"undelete", "--help"}).out.find("--slide-only"), std::string::npos);
  EXPECT_NE(RunToolCaptured({"--help"}).out.find("undelete SLIDE"), std::string::npos);
}

}  // namespace
}  // namespace varnolix
