// Power cuts and failed writes, in process. Each change a user makes (a slide
// filed, a history filed, photo facts filed, edits that renumber a slide, a change of media
// that drops photo facts, a slide deleted, a history deleted) is made through
// the main loop with scripted keys on a file system that records every write
// and flush. From that record every state a power cut could leave is built
// (support/recording_file_system.h says how), and each, once through the
// start-up repair, must be the data files as they were before the change or
// as it left them, with the check calling the directory sound. The same
// changes are made again with each write or flush failing in turn.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "import/import.h"
#include "platform/fatal_error.h"
#include "platform/keyboard.h"
#include "records/commit_journal.h"
#include "repair/damaged_files.h"
#include "repair/data_set.h"
#include "repair/data_set_builder.h"
#include "repair/integrity_check.h"
#include "repair/problem.h"
#include "session/session.h"
#include "shell/main_loop.h"
#include "shell/start_up_repair.h"
#include "support/fixed_clock.h"
#include "support/headless_display.h"
#include "support/recording_file_system.h"
#include "support/recording_printer.h"
#include "support/scripted_keyboard.h"
#include "support/temp_dir.h"

namespace varnolix {
namespace {

using testing::CutStates;
using testing::DamageEveryFile;
using testing::DataSetBuilder;
using testing::FileImages;
using testing::FileOp;
using testing::RecordingFileSystem;
using testing::TempDir;
namespace fs = std::filesystem;

const std::vector<std::string> kAllFiles = {"VRNXMAIN.IDX", "VRNXMAIN.DAT", "VRNXLOG.DAT",
                                            "VRNXCAMR.DAT"};
const std::vector<std::string> kDataFiles = {"VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"};

// Five slides: 1 (record 2) and 2 (record 3) with two histories each; slide
// 3 (record 4) photographic (18) with photo facts and a history; slide 4
// photographic without photo facts; slide 5 plain.
void BuildBase(const fs::path& dir) {
  DataSetBuilder b(dir);
  for (int i = 1; i <= 5; ++i) {
    DataSetBuilder::Slide typed;
    typed.title = "STUDY " + std::to_string(i);
    typed.media = i == 3 || i == 4 ? 18 : 5;
    const std::int32_t n = b.AddSlide(typed);
    if (i <= 3) b.AddHistory(n, 1 + i);
    if (i <= 2) b.AddHistory(n, 2, "06/01/92", "TOWN HALL");
  }
  b.AddPhoto(4);
}

FileImages DataOf(const FileImages& images) {
  FileImages data;
  for (const std::string& name : kDataFiles) {
    if (auto it = images.find(name); it != images.end()) data[name] = it->second;
  }
  return data;
}

// A field as a user fills it: the keys, then Enter unless they fill it.
void Field(ScriptedKeyboard& keyboard, const std::string& keys, std::size_t width) {
  keyboard.Type(keys);
  if (keys.size() < width) keyboard.Press(keys::kEnter);
}

// The slide form of slide `sequence` opened for editing from the slide
// recall, the cursor in field `field` (1 date ... 7 media), where `keys` are
// typed; then the command field and F.
std::function<void(ScriptedKeyboard&)> EditField(std::string sequence, int field, std::string keys,
                                                 std::size_t width) {
  return [=](ScriptedKeyboard& k) {
    k.Type("dh");
    Field(k, sequence, 11);
    k.Type("e");
    k.Press(keys::kHome);
    for (int i = 1; i < field; ++i) k.Press(keys::kEnter);
    Field(k, keys, width);
    k.Press(keys::kEnd);
    k.Type("f");
  };
}

// One change, as the keys that make it from the main menu on; the keys that
// come back to the main menu and quit follow.
struct Change {
  const char* name;
  std::function<void(ScriptedKeyboard&)> keys;
};

std::vector<Change> Changes() {
  return {
      {"file a slide",
       [](ScriptedKeyboard& k) {
         k.Type("a3 91");
         Field(k, "", 4);
         Field(k, "", 4);
         Field(k, "3", 2);
         Field(k, "cut, test", 50);
         Field(k, "a new slide", 50);
         Field(k, "5", 2);
         k.Type("f");
       }},
      {"file a history",
       [](ScriptedKeyboard& k) {
         k.Type("ba");
         Field(k, "4", 11);
         Field(k, "a gallery", 38);
         Field(k, "12 main st", 26);
         Field(k, "dayton", 19);
         Field(k, "oh", 13);
         Field(k, "45501", 5);
         Field(k, "041591", 6);
         Field(k, "", 6);
         Field(k, "", 8);
         Field(k, "spring show", 38);
         k.Type("f");
       }},
      {"file photo facts",
       [](ScriptedKeyboard& k) {
         k.Type("c");
         Field(k, "4", 11);
         Field(k, "nikon f", 20);
         Field(k, "50mm f1.4", 20);
         k.Press(keys::kEnd);
         k.Type("f");
       }},
      {"rewrite photo facts",
       [](ScriptedKeyboard& k) {
         k.Type("c");
         Field(k, "3", 11);
         k.Press(keys::kHome);
         Field(k, "canon", 20);
         k.Press(keys::kEnd);
         k.Type("f");
       }},
      {"edit the key words", EditField("1", 5, "new, words", 50)},
      {"edit the year of the photographic slide", EditField("3", 1, "0592", 5)},
      {"edit the subject of a slide with histories", EditField("2", 4, "07", 2)},
      {"edit the media from photographic to 5", EditField("3", 7, "05", 2)},
      {"delete a slide with histories and photo facts",
       [](ScriptedKeyboard& k) {
         k.Type("ha");
         Field(k, "3", 11);
         k.Type("dy");
       }},
      {"delete a history",
       [](ScriptedKeyboard& k) {
         k.Type("hbda");
         Field(k, "2", 11);
         k.Type("dy");
       }},
  };
}

// Where the states are built and repaired: thousands of them, each flushed
// by the repair, so in memory where the machine has a file system there.
fs::path StatesParent() {
  std::error_code error;
  if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

// A session over dir on fs, as the program makes it.
struct ProgramRun {
  explicit ProgramRun(const fs::path& dir, FileSystem& fs = PosixFileSystem())
      : session(screen, display, keyboard, printer, clock, dir, fs) {}
  FixedClock clock{"12-22-2026", "10:30:00"};
  Screen screen;
  HeadlessDisplay display;
  ScriptedKeyboard keyboard;
  RecordingPrinter printer;
  Session session;
};

// Types the change and comes back to the main menu to quit. Returns the
// message of the fatal error that ended the run, or "" when it ended well.
std::string MakeChange(ProgramRun& run, const Change& change) {
  change.keys(run.keyboard);
  for (int i = 0; i < 4; ++i) run.keyboard.Press(keys::kEsc);
  run.keyboard.Type("q");
  try {
    RunMainLoop(run.session);
  } catch (const FatalError& e) {
    return e.what();
  }
  return "";
}

// The next start of the program on the files of dir: the start-up repair,
// then the check. Returns the check's problems, one line each.
std::string RepairAndCheck(const fs::path& dir) {
  ProgramRun next(dir);
  next.keyboard.Type(" ");  // for a repair report
  RepairIndexAtStartUp(next.session);
  const CheckReport report = CheckDataDirectory(dir);
  std::string lines;
  for (const Problem& p : report.problems) lines += FormatProblem(p) + "\n";
  return report.Sound() ? "" : lines + "(not sound)";
}

class PowerCut : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "base");
    BuildBase(root_ / "base");
    fs::create_directories(root_ / "run");
    fs::create_directories(root_ / "cut");
  }

  // The change made without a fault on a fresh copy of the base set,
  // through files, which keeps its ops; the files before and after it go to
  // before_ and after_. Returns the fatal error that ended it, if any.
  std::string Record(const Change& change, RecordingFileSystem& files) {
    testing::WriteImages(root_ / "run", kAllFiles, testing::ReadImages(root_ / "base", kAllFiles));
    ProgramRun run(root_ / "run", files);
    run.session.StartUp();
    before_ = testing::ReadImages(root_ / "run", kAllFiles);
    files.Clear();
    const std::string failure = MakeChange(run, change);
    after_ = testing::ReadImages(root_ / "run", kAllFiles);
    if (failure.empty()) {
      EXPECT_TRUE(run.keyboard.Empty()) << "keys left over: the change was not typed as meant";
      EXPECT_NE(run.screen.RowText(3).find("MAIN MENU"), std::string::npos)
          << run.screen.RowText(3);
    }
    return failure;
  }

  // Whether the data files of a repaired state are those before or after.
  void ExpectBeforeOrAfter(const std::string& what) {
    const FileImages now = DataOf(testing::ReadImages(root_ / "cut", kAllFiles));
    if (now == DataOf(before_)) {
      ++undone_;
    } else if (now == DataOf(after_)) {
      ++done_;
    } else {
      std::string files;
      for (const std::string& f : kDataFiles) {
        if (now.count(f) == 0 || (now.at(f) != before_.at(f) && now.at(f) != after_.at(f)))
          files += " " + f;
      }
      if (files.empty()) files = " none alone, but they are not all of the same side";
      ADD_FAILURE() << what << ": the data files are neither as before the change nor as after it;"
                    << " neither before nor after:" << files;
    }
  }

  TempDir root_{StatesParent()};
  FileImages before_;
  FileImages after_;
  int undone_ = 0;
  int done_ = 0;
};

TEST_P(PowerCut, EveryStateACutCanLeaveIsRepairedToBeforeOrAfterTheChange) {
  const Change change = Changes()[static_cast<std::size_t>(GetParam())];
  SCOPED_TRACE(change.name);
  RecordingFileSystem files;
  ASSERT_EQ(Record(change, files), "");
  ASSERT_NE(DataOf(after_), DataOf(before_)) << "the change changed no data file";
  const std::vector<FileOp> ops = files.Ops();
  // A change is complete only when each file it wrote is flushed after its
  // last write: the state after it is then the one a cut leaves.
  EXPECT_EQ(testing::FilesLeftUnsynced(ops), std::vector<std::string>{});

  const CutStates cuts = testing::PowerCutStates(before_, ops);
  ASSERT_GT(cuts.states.size(), 1u);
  for (std::size_t i = 0; i < cuts.states.size(); ++i) {
    const std::string what =
        "state " + std::to_string(i + 1) + " of " + std::to_string(cuts.states.size());
    testing::WriteImages(root_ / "cut", kAllFiles, cuts.states[i]);
    const std::string problems = RepairAndCheck(root_ / "cut");
    EXPECT_EQ(problems, "") << what;
    ExpectBeforeOrAfter(what);
    if (HasFailure()) return;
  }
  std::cout << "[ power cut ] " << change.name << ": " << ops.size() << " ops, " << cuts.moments
            << " moments, at most " << cuts.largestLossSet << " writes to lose at once"
            << (cuts.sampled ? " (sampled)" : "") << ", " << cuts.states.size()
            << " states: " << undone_ << " undone, " << done_ << " done\n";
}

TEST_P(PowerCut, EachWriteAndFlushFailingInTurnEndsTheRunAndTheNextStartFinishesOrUndoesIt) {
  const Change change = Changes()[static_cast<std::size_t>(GetParam())];
  SCOPED_TRACE(change.name);
  RecordingFileSystem files;
  ASSERT_EQ(Record(change, files), "");
  const int writes = files.Changes();
  ASSERT_GT(writes, 0);
  for (int nth = 1; nth <= writes; ++nth) {
    SCOPED_TRACE("EIO at write or flush " + std::to_string(nth) + " of " + std::to_string(writes));
    testing::WriteImages(root_ / "run", kAllFiles, testing::ReadImages(root_ / "base", kAllFiles));
    {
      ProgramRun run(root_ / "run", files);
      run.session.StartUp();
      files.Clear();
      files.FailAt(nth, EIO);
      const std::string failure = MakeChange(run, change);
      files.NoFault();
      // The program's one fatal path, naming the file and the reason.
      EXPECT_NE(failure.find("Input/output error"), std::string::npos) << failure;
      EXPECT_NE(failure.find(root_.path().string() + "/run/VRNX"), std::string::npos) << failure;
    }
    testing::WriteImages(root_ / "cut", kAllFiles, testing::ReadImages(root_ / "run", kAllFiles));
    EXPECT_EQ(RepairAndCheck(root_ / "cut"), "");
    ExpectBeforeOrAfter("after the failure");
    if (HasFailure()) return;
  }
}

TEST(PowerCutStart, TheFirstStartFlushesTheFilesItCreatesAndThenTheirDirectory) {
  TempDir dir;
  RecordingFileSystem files;
  ProgramRun run(dir.path(), files);
  run.session.StartUp();
  std::vector<std::string> created;
  for (const FileOp& op : files.Ops()) {
    if (op.kind == FileOp::Kind::kCreate) created.push_back(op.file);
  }
  EXPECT_EQ(created, (std::vector<std::string>{"VRNXMAIN.IDX", "VRNXMAIN.DAT", "VRNXLOG.DAT",
                                               "VRNXCAMR.DAT"}));
  EXPECT_EQ(testing::FilesLeftUnsynced(files.Ops()), std::vector<std::string>{});
  run.session.ShutDown();
}

// Every file in dir and its folders, by its name there; the index backup
// and the repair's report, which no commit replaces, are left out.
FileImages ReadAllFiles(const fs::path& dir) {
  FileImages images;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().lexically_relative(dir).string();
    if (name == "VRNXMAIN.IDX.bak" || name == "VRNXREPR.TXT") continue;
    images[name] = testing::ReadBytes(entry.path());
  }
  return images;
}

// A change of several files that a run makes: on the files of dir, through fs.
struct CommitChange {
  const char* name;
  std::function<void(const fs::path& dir)> prepare;  // from the base set to the state before
  std::function<void(const fs::path& dir, FileSystem& fs)> make;
  // The next start makes the change again when the cut undid it.
  bool redoneAtNextStart;
};

std::vector<CommitChange> CommitChanges() {
  return {
      {"start-up repair of every data file", [](const fs::path& dir) { DamageEveryFile(dir); },
       [](const fs::path& dir, FileSystem& fs) {
         ProgramRun run(dir, fs);
         run.keyboard.Type(" ");  // for the repair report
         const RepairOutcome outcome = RepairIndexAtStartUp(run.session);
         ASSERT_TRUE(outcome.repaired);
       },
       true},
      {"import of slides, histories and photo facts",
       [](const fs::path& dir) {
         // Slides 00006 and 00007 come in, photographic 00006 with a history
         // and photo facts, and a history of slide 00002, already filed.
         const fs::path csv = dir.parent_path() / "csv";
         fs::create_directories(csv);
         auto write = [&](const char* name, const std::string& text) {
           testing::WriteBytes(csv / name, std::vector<std::uint8_t>(text.begin(), text.end()));
         };
         write("slides.csv",
               "date,subject,media,key_words,title\n"
               "05/91,3,18,BARN,FIRST NEW\n"
               "06/92,1,2,TREE,SECOND NEW\n");
         write("histories.csv",
               "slide,kind,place,street,city,state,zip,event_date,follow_up_date,amount,occasion\n"
               "6,show,gallery,1 main,town,il,62701,4/15/1991,,25,spring\n"
               "2,award,city prize,3 oak,town,il,,05/01/93,,,\n");
         write("photo_facts.csv", "slide,camera,lens\n6,nikon f3,50mm\n");
       },
       [](const fs::path& dir, FileSystem& fs) {
         const fs::path csv = dir.parent_path() / "csv";
         ImportOptions options;
         options.dir = dir;
         options.slides = csv / "slides.csv";
         options.histories = csv / "histories.csv";
         options.photoFacts = csv / "photo_facts.csv";
         options.apply = true;
         options.disk = &fs;
         const FixedClock clock("12-23-2026", "09:00:00");
         const ImportResult result = ImportSpreadsheet(options, clock);
         ASSERT_TRUE(result.applied);
         ASSERT_EQ(result.refused, 0u);
       },
       false},
  };
}

// The histories and photo facts that are live and name slide record n.
int LiveRecordsNaming(const fs::path& dir, std::int64_t n) {
  const DataSet data = LoadDataSet(dir);
  int count = 0;
  for (std::int64_t h = 2; h <= data.histories.LastFiled(); ++h) {
    if (data.histories.IsLiveAt(h) && data.histories.FieldsAt(h).SlideRecordNumber() == n) ++count;
  }
  for (std::int64_t p = 2; p <= data.photos.LastFiled(); ++p) {
    if (data.photos.IsLiveAt(p) && data.photos.FieldsAt(p).SlideRecordNumber() == n) ++count;
  }
  return count;
}

class PowerCutOfACommit : public ::testing::TestWithParam<int> {
 protected:
  TempDir root_{StatesParent()};
};

// Each state a cut during the change can leave, after the next start (the
// journal finished or undone, then the start-up repair), holds the data
// files of before or of after the change, check calls it sound, nothing is
// left staged, and a slide filed next starts with no histories or photo
// facts of its own.
TEST_P(PowerCutOfACommit, EveryStateACutCanLeaveIsTheOldSetOrTheNewOneAtTheNextStart) {
  const CommitChange change = CommitChanges()[static_cast<std::size_t>(GetParam())];
  SCOPED_TRACE(change.name);
  const fs::path run = root_ / "run";
  const fs::path cut = root_ / "cut";
  fs::create_directories(run);
  fs::create_directories(cut);
  BuildBase(run);
  change.prepare(run);
  const FileImages before = ReadAllFiles(run);
  RecordingFileSystem files(run);
  change.make(run, files);
  const FileImages after = ReadAllFiles(run);
  ASSERT_NE(DataOf(before), DataOf(after));
  const std::vector<FileOp> ops = files.Ops();
  EXPECT_EQ(testing::FilesLeftUnsynced(ops), std::vector<std::string>{});
  // The whole commit went through the file system the cuts are built from:
  // the journal written, every data file and the index renamed into place.
  std::set<std::string> renamedTo;
  bool journalWritten = false;
  for (const FileOp& op : ops) {
    if (op.kind == FileOp::Kind::kRename) renamedTo.insert(op.to);
    if (op.kind == FileOp::Kind::kWrite && op.file == "VRNXMAIN.JNL") journalWritten = true;
  }
  EXPECT_TRUE(journalWritten);
  for (const std::string& name : kAllFiles) EXPECT_EQ(renamedTo.count(name), 1u) << name;

  const CutStates cuts = testing::PowerCutStates(before, ops);
  ASSERT_GT(cuts.states.size(), 1u);
  int undone = 0;
  int done = 0;
  for (std::size_t i = 0; i < cuts.states.size(); ++i) {
    const std::string what =
        "state " + std::to_string(i + 1) + " of " + std::to_string(cuts.states.size());
    testing::WriteCutState(cut, cuts, i, files);
    const bool asBefore = DataOf(cuts.states[i]) == DataOf(before);
    // What the next start does first: the journal finished or undone, what
    // was staged before the commit point removed. The commit alone must
    // leave one set or the other, whatever the repair could mend later.
    try {
      RemoveStagingLeftovers(cut);
      const FileImages committed = DataOf(ReadAllFiles(cut));
      EXPECT_TRUE(committed == DataOf(before) || committed == DataOf(after))
          << what << ": once the journal is finished, the data files are a mix of the old set "
          << "and the new one";
    } catch (const FatalError& e) {
      ADD_FAILURE() << what << ": the journal could not be finished: " << e.what();
    }
    std::string problems;
    try {
      problems = RepairAndCheck(cut);
    } catch (const FatalError& e) {
      problems = std::string("the next start failed: ") + e.what();
    }
    EXPECT_EQ(problems, "") << what;
    const FileImages now = ReadAllFiles(cut);
    if (DataOf(now) == DataOf(after)) {
      ++done;
    } else if (DataOf(now) == DataOf(before) && !change.redoneAtNextStart) {
      ++undone;
    } else {
      ADD_FAILURE() << what << ": the data files are neither the old set nor the new one"
                    << (asBefore ? " (the cut left the old set)" : "");
    }
    for (const auto& [name, bytes] : now) {
      EXPECT_EQ(name.rfind(".varnolix-", 0), std::string::npos) << what << ": " << name << " left";
      EXPECT_NE(name, "VRNXMAIN.JNL") << what;
    }
    std::int32_t fresh = 0;
    {
      DataSetBuilder b(cut);
      DataSetBuilder::Slide typed;
      typed.title = "FILED AFTER THE CUT";
      fresh = b.AddSlide(typed);
    }
    EXPECT_EQ(LiveRecordsNaming(cut, fresh), 0) << what << ": the new slide adopted records";
    if (HasFailure()) return;
  }
  std::cout << "[ power cut ] " << change.name << ": " << ops.size() << " ops, " << cuts.moments
            << " moments, at most " << cuts.largestLossSet << " to lose at once"
            << (cuts.sampled ? " (sampled)" : "") << ", " << cuts.states.size()
            << " states: " << undone << " left as before, " << done << " as after\n";
}

INSTANTIATE_TEST_SUITE_P(Commits, PowerCutOfACommit,
                         ::testing::Range(0, static_cast<int>(CommitChanges().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name =
                               CommitChanges()[static_cast<std::size_t>(info.param)].name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

INSTANTIATE_TEST_SUITE_P(Changes, PowerCut, ::testing::Range(0, static_cast<int>(Changes().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = Changes()[static_cast<std::size_t>(info.param)].name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace varnolix
