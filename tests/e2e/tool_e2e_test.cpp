// varnolix-tool and the start-up repair through the real binaries: the tool
// on files the program's way of filing produced, refused while the program
// runs; the program rebuilding a lost index before its main menu; and the
// program killed at random moments while it files, after which the next
// start and the tool's check must find every filed record and no problem.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "index/key_catalogue.h"
#include "repair/data_set.h"
#include "repair/data_set_builder.h"
#include "repair/index_entries.h"
#include "support/e2e_helpers.h"
#include "support/temp_dir.h"
#include "support/tmux_driver.h"
#include "support/write_tracer.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::TempDir;
using testing::TmuxSession;
using Key = TmuxSession::Key;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Output = testing::CommandOutput;
constexpr auto Shell = testing::RunShell;
constexpr auto Tool = testing::RunToolBinary;

std::string Quoted(const fs::path& p) {
  return "'" + p.string() + "'";
}

void BuildSet(const fs::path& dir, int slides = 12) {
  DataSetBuilder b(dir);
  for (int i = 1; i <= slides; ++i) {
    DataSetBuilder::Slide typed;
    typed.title = "STUDY " + std::to_string(i);
    typed.media = i % 4 == 0 ? 17 : 1 + i % 16;
    const std::int32_t n = b.AddSlide(typed);
    if (i % 2 == 0) b.AddHistory(n, 1 + i % 5);
    if (typed.media == 17) b.AddPhoto(n);
  }
  b.DeleteSlide(3);
}

TEST(ToolEndToEnd, ChecksRebuildsAndExportsRealFiles) {
  TempDir dir;
  BuildSet(dir.path());
  const std::string d = " --dir " + Quoted(dir.path());

  Output check = Tool("check" + d);
  EXPECT_EQ(check.status, 0) << check.text;
  EXPECT_EQ(check.text.rfind("check: no problems: 11 live slides and 1 deleted", 0), 0u)
      << check.text;

  for (const char* command : {"check", "rebuild-index", "export"}) {
    const Output help = Tool(std::string(command) + " --help");
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_NE(help.text.find(std::string("Usage: varnolix-tool ") + command), std::string::npos)
        << help.text;
  }
  EXPECT_EQ(Tool("verify" + d).status, 2);

  DataSetBuilder(dir.path()).Request("D", kTitleIndex, "STUDY 7", 8);
  check = Tool("check" + d);
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.text.find("VRNXMAIN.DAT record 8: missing entry: index 5 \"STUDY 7\""),
            std::string::npos)
      << check.text;

  const std::vector<char> before = [&] {
    std::ifstream in(dir / "VRNXMAIN.IDX", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }();
  const Output rebuild = Tool("rebuild-index" + d);
  EXPECT_EQ(rebuild.status, 0) << rebuild.text;
  std::ifstream bak(dir / "VRNXMAIN.IDX.bak", std::ios::binary);
  EXPECT_EQ(std::vector<char>(std::istreambuf_iterator<char>(bak), {}), before);
  check = Tool("check" + d);
  EXPECT_EQ(check.status, 0) << check.text;

  const Output exported = Tool("export" + d + " --out " + Quoted(dir / "out"));
  EXPECT_EQ(exported.status, 0) << exported.text;
  const Output read = Shell(
      "python3 -c \"import csv,sys; rows=list(csv.DictReader(open(sys.argv[1], newline='', "
      "encoding='utf-8'))); "
      "print(len(rows), rows[6]['title'], rows[6]['record'])\" " +
      Quoted(dir / "out" / "slides.csv"));
  EXPECT_EQ(read.text, "11 STUDY 8 9\n");
}

TEST(ToolEndToEnd, RefusesTheDirectoryWhileTheProgramRunsInIt) {
  TempDir dir;
  BuildSet(dir.path());
  TmuxSession::Options options;
  options.workingDirectory = dir.path();
  TmuxSession program({VARNOLIX_BINARY}, options);
  ASSERT_TRUE(program.WaitForText("Q) QUIT THIS PROGRAM")) << program.ScreenText();
  for (const char* command : {"check", "rebuild-index", "export"}) {
    const Output refused = Tool(std::string(command) + " --dir " + Quoted(dir.path()));
    EXPECT_EQ(refused.status, 3) << command << ": " << refused.text;
    EXPECT_NE(refused.text.find("in use by VARNOLIX"), std::string::npos) << refused.text;
  }
  EXPECT_FALSE(fs::exists(dir / "VRNXMAIN.IDX.bak"));
  program.SendKeys("q");
  ASSERT_TRUE(program.WaitForExit().has_value());
  EXPECT_EQ(Tool("check --dir " + Quoted(dir.path())).status, 0);
}

TEST(ToolEndToEnd, TheProgramRebuildsALostIndexBeforeItsMainMenu) {
  TempDir dir;
  BuildSet(dir.path());
  fs::remove(dir / "VRNXMAIN.IDX");
  TmuxSession::Options options;
  options.workingDirectory = dir.path();
  TmuxSession program({VARNOLIX_BINARY}, options);
  ASSERT_TRUE(program.WaitForText("Hit any key to go on to the main menu")) << program.ScreenText();
  const std::string report = program.ScreenText();
  EXPECT_NE(report.find("THE INDEX FILE VRNXMAIN.IDX WAS REPAIRED"), std::string::npos) << report;
  EXPECT_NE(report.find("Why: the index file VRNXMAIN.IDX was missing."), std::string::npos)
      << report;
  program.SendKeys(" ");
  ASSERT_TRUE(program.WaitForText("Q) QUIT THIS PROGRAM")) << program.ScreenText();
  program.SendKeys("q");
  ASSERT_EQ(program.WaitForExit(), 0);
  const Output check = Tool("check --dir " + Quoted(dir.path()));
  EXPECT_EQ(check.status, 0) << check.text;
}

// A data file far longer than the 32767 records any VARNOLIX file can hold
// (here a 2.7 GB sparse file) is damage found from its length: under an
// address-space limit the tool and the program say so and end cleanly,
// instead of reading it into memory until the allocation fails (an abort,
// exit 134), and nothing is changed.
TEST(ToolEndToEnd, AFileLongerThanAnyVarnolixFileIsDamageFoundBeforeItIsRead) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer reserves more address space than any such limit: the
  // programs run without one (an attempt to read the file still fails the
  // test: the sanitizer reports the allocation).
  constexpr const char* kAddressLimit = "--as=unlimited";
#else
  constexpr const char* kAddressLimit = "--as=1000000000";
#endif
  constexpr std::uintmax_t kHuge = 2'700'000'000;
  for (const char* name : {"VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    BuildSet(dir.path());
    fs::resize_file(dir / name, kHuge);
    std::map<std::string, std::vector<std::uint8_t>> before;
    for (const char* other : {"VRNXMAIN.IDX", "VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"}) {
      if (std::string(other) != name) before[other] = testing::ReadBytes(dir / other);
    }
    const std::string expected = std::string(name) +
                                 " is 2700000000 bytes long, more than the "
                                 "32767 records";
    const std::string limited = std::string("prlimit ") + kAddressLimit + " '" +
                                VARNOLIX_TOOL_BINARY + "' --dir " + Quoted(dir.path());
    for (const char* command : {" check", " rebuild-index", " export --out export"}) {
      const Output out = Shell(limited + command);
      EXPECT_EQ(out.status, 1) << command << "\n" << out.text;
      EXPECT_NE(out.text.find(expected), std::string::npos) << command << "\n" << out.text;
    }

    TmuxSession::Options options;
    options.workingDirectory = dir.path();
    TmuxSession program({"prlimit", kAddressLimit, VARNOLIX_BINARY}, options);
    EXPECT_EQ(program.WaitForExit(), 1) << program.ScreenText();
    EXPECT_NE(program.ScreenText().find(expected), std::string::npos) << program.ScreenText();
    EXPECT_EQ(program.TtyAfter(), program.TtyBefore());

    EXPECT_EQ(fs::file_size(dir / name), kHuge);
    for (const auto& [other, bytes] : before) EXPECT_EQ(testing::ReadBytes(dir / other), bytes);
  }
}

TEST(ToolEndToEnd, ABrokenIndexEndingIsRepairedAtTheNextStart) {
  TempDir dir;
  // Enough slides for the title index to have leaves below its root: the
  // running program holds the roots in memory, and the damage below must be
  // one it reads from the file.
  BuildSet(dir.path(), 60);
  TmuxSession::Options options;
  options.workingDirectory = dir.path();
  {
    TmuxSession program({VARNOLIX_BINARY}, options);
    ASSERT_TRUE(program.WaitForText("Q) QUIT THIS PROGRAM")) << program.ScreenText();
    // Slide 7's title key goes missing while the program runs (a start finds
    // and mends such a hole before the menu), so deleting the slide must end
    // the program.
    DataSetBuilder(dir.path()).Request("D", kTitleIndex, "STUDY 7", 8);
    program.SendKeys("h");
    ASSERT_TRUE(program.WaitForText("UTILITY MENU")) << program.ScreenText();
    program.SendKeys("a");
    ASSERT_TRUE(program.WaitForText("Type in the slide #")) << program.ScreenText();
    program.SendKeys("7");
    program.SendKey(Key::kEnter);
    ASSERT_TRUE(program.WaitForText("To start deletion of this slide, hit <D>"))
        << program.ScreenText();
    program.SendKeys("d");
    ASSERT_TRUE(program.WaitForText("LAST CHANCE!!!")) << program.ScreenText();
    program.SendKeys("y");
    ASSERT_TRUE(program.WaitForText("DELETE FAIL IN slideFdelBPT AIN=5 hit a key"))
        << program.ScreenText();
    program.SendKeys(" ");
    EXPECT_EQ(program.WaitForExit(), 1) << program.ScreenText();
  }
  EXPECT_TRUE(fs::exists(dir / "VRNXMAIN.IDX.REPAIR"));

  TmuxSession program({VARNOLIX_BINARY}, options);
  ASSERT_TRUE(program.WaitForText("Hit any key to go on to the main menu")) << program.ScreenText();
  const std::string report = program.ScreenText();
  EXPECT_NE(
      report.find("the last run ended because the index and the data disagreed (DELETE FAIL IN"),
      std::string::npos)
      << report;
  program.SendKeys(" ");
  ASSERT_TRUE(program.WaitForText("Q) QUIT THIS PROGRAM")) << program.ScreenText();
  program.SendKeys("q");
  ASSERT_EQ(program.WaitForExit(), 0);
  EXPECT_FALSE(fs::exists(dir / "VRNXMAIN.IDX.REPAIR"));
  const Output check = Tool("check --dir " + Quoted(dir.path()));
  EXPECT_EQ(check.status, 0) << check.text;
  // The deletion had not reached the slide's mark: the slide is still there,
  // found again by its title.
  const DataSet data = LoadDataSet(dir.path());
  EXPECT_EQ(data.slides.At(8).RecordNumber, 8);
  const IndexContents index = ReadIndexEntries(dir / "VRNXMAIN.IDX");
  EXPECT_TRUE(std::binary_search(index.entries.begin(), index.entries.end(),
                                 IndexEntry{kTitleIndex, "STUDY 7", 8}));
}

// The kill test. Each round starts the program on the same directory, lets it
// repair what the last round left, quits it and runs the tool's check; then
// starts it again and has it file slides, file histories or delete a slide,
// confirming each change the way a user sees it done (the form comes back
// empty, the menu comes back), until the program is killed (SIGKILL) in the
// middle of the last one. Every change seen done must be there afterwards:
// filed records live and in the index, deleted slides and their histories
// deleted; and the check must find nothing wrong.
class KillEndToEnd : public ::testing::Test {
 protected:
  enum class Action { kFileSlides, kFileHistories, kDeleteSlide };

  // Where the kill landed.
  enum class Landed {
    kBeforeWrite,  // at the entry of a pwrite: the writes before it are on file
    kBeforeFlush,  // at an fdatasync: everything of the change was written
    kByTime,       // not traced: a kill timed by the clock, or while typing
  };

  struct SeenSlide {
    std::string title;
    std::string sequence;  // five digits
    // Deleted as the user saw it; or a deletion was killed, so either way.
    bool deleted = false;
    bool uncertain = false;
  };
  struct SeenHistory {
    std::string place;
    std::string sequence;  // of its slide
  };

  KillEndToEnd() { options_.workingDirectory = dir_.path(); }

  // Starts the program and brings it to the main menu, answering the repair
  // report if one comes; returns the report's text ("" when none).
  std::string StartToMainMenu(TmuxSession& program) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string screen = program.ScreenText();
      if (screen.find("Hit any key to go on to the main menu") != std::string::npos) {
        program.SendKeys(" ");
        EXPECT_TRUE(program.WaitForText("Q) QUIT THIS PROGRAM")) << program.ScreenText();
        return screen;
      }
      if (screen.find("Q) QUIT THIS PROGRAM") != std::string::npos) return "";
      if (program.Exited()) break;
      std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "no main menu:\n" << program.ScreenText();
    return "";
  }

  void Field(TmuxSession& program, const std::string& keys, std::size_t width) {
    if (!keys.empty()) program.SendKeys(keys);
    if (keys.size() < width) program.SendKey(Key::kEnter);
  }

  // Types one slide into the empty slide form, up to its command field.
  void TypeSlide(TmuxSession& program, const std::string& title) {
    program.SendKeys("3 91");
    Field(program, "", 4);
    Field(program, "", 4);
    Field(program, "3", 2);
    Field(program, "kill, test", 50);
    Field(program, title, 50);
    Field(program, "1", 2);
  }

  // Types one history of the slide into the award form, up to its
  // command field.
  bool TypeHistory(TmuxSession& program, const std::string& sequence, const std::string& place) {
    Field(program, sequence, 11);
    if (!Expect(program, program.WaitForText("TITLE:"), "slide of the history")) return false;
    Field(program, place, 38);
    Field(program, "12 main st", 26);
    Field(program, "dayton", 19);
    Field(program, "oh", 13);
    Field(program, "45501", 5);
    Field(program, "041591", 6);
    Field(program, "", 6);
    Field(program, "", 8);
    Field(program, "spring show", 38);
    return true;
  }

  static bool Expect(TmuxSession& program, bool shown, const char* what) {
    if (!shown) ADD_FAILURE() << "no " << what << " on the screen:\n" << program.ScreenText();
    return shown;
  }

  // Sends the key that makes the change and kills the program at the entry
  // of its `writes`-th pwrite or fdatasync from then on, so that the kill
  // lands between two writes of the change. A filing writes the record, one
  // index node per key and the header within a millisecond: a kill timed by
  // the clock would practically never land inside it (the key takes longer
  // than that to arrive). The program is traced for these moments only;
  // where tracing is not allowed the kill comes after a few milliseconds.
  Landed KillDuring(TmuxSession& program, const std::string& key, int writes) {
    const pid_t pid = program.ProgramPid();
    if (pid <= 0) {
      ADD_FAILURE() << "no program";
      return Landed::kByTime;
    }
    // A count past the change's last write ends with the program idle again.
    const testing::WriteTrace trace = testing::KillAtWrite(program, key, writes, 1s);
    if (!trace.traced) {
      untraced_ = true;
      program.SendKeys(key);
      std::this_thread::sleep_for(std::chrono::microseconds(100 * writes));
      ::kill(pid, SIGKILL);
      return Landed::kByTime;
    }
    return trace.calls == writes && trace.last == testing::WriteCall::kPwrite
               ? Landed::kBeforeWrite
               : Landed::kBeforeFlush;
  }

  std::vector<SeenSlide*> LiveSlides() {
    std::vector<SeenSlide*> live;
    for (SeenSlide& s : slides_) {
      if (!s.deleted && !s.uncertain) live.push_back(&s);
    }
    return live;
  }

  // Makes `count` changes of the action's kind, each confirmed as the user
  // sees it done, then one more during which the program is killed
  // (KillDuring; writes 0: killed while it is still being typed).
  Landed Act(TmuxSession& program, Action action, int count, int writes, int round,
             std::mt19937& random) {
    const std::string tag = "R" + std::to_string(round) + "N";
    if (action == Action::kFileSlides) {
      program.SendKeys("a");
      if (!Expect(program, program.WaitForText("Select Option ==>"), "slide form"))
        return Landed::kByTime;
      for (int k = 0; k <= count; ++k) {
        SeenSlide slide{"KILL " + tag + std::to_string(k), "", false, false};
        TypeSlide(program, slide.title);
        if (k == count && writes == 0) break;
        if (!Expect(program, program.WaitForText("Slide # 91-"), "slide number"))
          return Landed::kByTime;
        const std::string heading = program.Capture()[1];
        const std::size_t at = heading.find("Slide # 91-");
        slide.sequence = heading.substr(at + 11, 5);
        if (k == count) return KillDuring(program, "f", writes);
        program.SendKeys("f");
        if (!Expect(program, program.WaitForRow(2, kEmptySlideHeading), "empty form"))
          return Landed::kByTime;
        slides_.push_back(slide);
      }
    } else if (action == Action::kFileHistories) {
      program.SendKeys("b");
      if (!Expect(program, program.WaitForText("HISTORY ENTRY MENU"), "history menu"))
        return Landed::kByTime;
      for (int k = 0; k <= count; ++k) {
        const std::vector<SeenSlide*> live = LiveSlides();
        if (live.empty()) break;
        SeenHistory history{"PLACE " + tag + std::to_string(k),
                            live[random() % live.size()]->sequence};
        // Awards: they never clash with where a work is, so no question
        // comes between the command letter and the writes being counted.
        program.SendKeys("e");
        if (!Expect(program, program.WaitForText("A W A R D S"), "history form")) {
          return Landed::kByTime;
        }
        if (!TypeHistory(program, history.sequence, history.place)) return Landed::kByTime;
        if (k == count && writes == 0) break;
        if (!Expect(program, program.WaitForText("SPRING SHOW"), "typed history"))
          return Landed::kByTime;
        if (k == count) return KillDuring(program, "f", writes);
        program.SendKeys("f");
        if (!Expect(program, program.WaitForText("HISTORY ENTRY MENU"), "history menu"))
          return Landed::kByTime;
        histories_.push_back(history);
      }
    } else {
      program.SendKeys("h");
      if (!Expect(program, program.WaitForText("UTILITY MENU"), "utility menu"))
        return Landed::kByTime;
      for (int k = 0; k <= count; ++k) {
        std::vector<SeenSlide*> live = LiveSlides();
        // The first slide stays, so that there is always one to file for.
        if (live.size() < 2) break;
        live.erase(live.begin());
        SeenSlide& slide = *live[random() % live.size()];
        program.SendKeys("a");
        if (!Expect(program, program.WaitForText("Type in the slide #"), "slide # prompt"))
          return Landed::kByTime;
        Field(program, slide.sequence, 11);
        if (!Expect(program, program.WaitForText("To start deletion of this slide, hit <D>"),
                    "slide")) {
          return Landed::kByTime;
        }
        program.SendKeys("d");
        if (!Expect(program, program.WaitForText("LAST CHANCE!!!"), "last chance"))
          return Landed::kByTime;
        if (k == count) {
          slide.uncertain = true;
          if (writes == 0) break;
          return KillDuring(program, "y", writes);
        }
        program.SendKeys("y");
        if (!Expect(program, program.WaitForText("UTILITY MENU"), "utility menu"))
          return Landed::kByTime;
        slide.deleted = true;
      }
    }
    program.Signal(SIGKILL);
    return Landed::kByTime;
  }

  // Everything seen done is so in the data files and the index.
  void ExpectEverythingSeenIsThere() {
    const DataSet data = LoadDataSet(dir_.path());
    const IndexContents index = ReadIndexEntries(dir_ / "VRNXMAIN.IDX");
    auto indexed = [&](std::int16_t ain, const std::string& text, std::int64_t n) {
      return std::binary_search(index.entries.begin(), index.entries.end(),
                                IndexEntry{ain, text, static_cast<std::int32_t>(n)});
    };
    std::map<std::string, const SeenSlide*> bySequence;
    for (const SeenSlide& seen : slides_) {
      bySequence[seen.sequence] = &seen;
      if (seen.uncertain) continue;
      bool found = false;
      for (std::int64_t n = 2; n <= data.slides.LastFiled() && !found; ++n) {
        const SlideRecord& s = data.slides.At(n);
        if (s.Title.compare(0, seen.title.size(), seen.title) != 0) continue;
        found = seen.deleted ? s.RecordNumber == 0 && indexed(kKeyWordIndex, "*D*", n)
                             : IsLive(s, n) && indexed(kTitleIndex, seen.title, n);
      }
      EXPECT_TRUE(found) << "slide " << seen.title
                         << (seen.deleted ? " was seen deleted" : " was seen filed")
                         << " but is not so";
    }
    for (const SeenHistory& seen : histories_) {
      const SeenSlide* slide = bySequence[seen.sequence];
      if (slide->uncertain) continue;
      bool found = false;
      for (std::int64_t n = 2; n <= data.histories.LastFiled() && !found; ++n) {
        const HistoryRecord& h = data.histories.At(n);
        if (h.Place.compare(0, seen.place.size(), seen.place) != 0) continue;
        found = slide->deleted ? h.RecordNumber == 0
                               : IsLive(h, n) && indexed(kHistorySlideIndex, seen.sequence, n);
      }
      EXPECT_TRUE(found) << "history " << seen.place << " of slide " << seen.sequence
                         << " is not as it was seen";
    }
  }

  static constexpr const char* kEmptySlideHeading =
      "║                   S L I D E S  - - - - - -  Slide #                         ║";

  TempDir dir_;
  TmuxSession::Options options_;
  std::vector<SeenSlide> slides_;
  std::vector<SeenHistory> histories_;
  // Whether a kill could not trace the program's writes and was timed.
  bool untraced_ = false;
};

TEST_F(KillEndToEnd, EveryChangeSeenDoneSurvivesAndTheNextStartLeavesNoProblem) {
  // A fixed seed makes every run try the same kills; VARNOLIX_KILL_SEED tries
  // others (a failure prints the seed it ran with).
  const char* given = std::getenv("VARNOLIX_KILL_SEED");
  const unsigned seed = given ? static_cast<unsigned>(std::stoul(given)) : 20261225u;
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  constexpr int kRounds = 24;
  int kills = 0;
  int repairs = 0;
  int midFiling = 0;
  int beforeWrite = 0;
  int beforeFlush = 0;
  // Whether the last kill fell between a filed record's write and its
  // header's: the next start must then say it took the record in.
  bool expectTakenIn = false;
  auto nextStart = [&](const char* when) {
    SCOPED_TRACE(when);
    TmuxSession program({VARNOLIX_BINARY}, options_);
    const std::string report = StartToMainMenu(program);
    if (!report.empty()) ++repairs;
    if (expectTakenIn) {
      EXPECT_NE(report.find("taken in"), std::string::npos) << report;
    }
    program.SendKeys("q");
    EXPECT_EQ(program.WaitForExit(), 0) << program.ScreenText();
    const Output check = Tool("check --dir " + Quoted(dir_.path()));
    EXPECT_EQ(check.status, 0) << check.text << "\nreport of the start:\n" << report;
    ExpectEverythingSeenIsThere();
  };
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round > 0) nextStart("the start after the kill");
    if (HasFailure()) return;
    TmuxSession program({VARNOLIX_BINARY}, options_);
    ASSERT_TRUE(program.WaitForText("Q) QUIT THIS PROGRAM")) << program.ScreenText();
    // Round 0 files the slides the others work on before its kill.
    const unsigned pick = random() % 5;
    const Action action = round == 0 || pick < 2 ? Action::kFileSlides
                          : pick < 4             ? Action::kFileHistories
                                                 : Action::kDeleteSlide;
    const int count = round == 0 ? 2 : static_cast<int>(random() % 3);
    // The n-th write of the change: a slide writes its record, one index node
    // per key (more when a node splits) and its header, about ten writes; a
    // history five; a deletion some ten for the slide and four per history.
    // Then come the four flushes. Now and then a kill while still typing.
    const int limit = action == Action::kFileSlides      ? 12
                      : action == Action::kFileHistories ? 7
                                                         : 20;
    const int writes = random() % 8 == 0 ? 0 : 1 + static_cast<int>(random() % limit);
    const Landed landed = Act(program, action, count, writes, round, random);
    ASSERT_TRUE(program.WaitForExit().has_value());
    ++kills;
    beforeWrite += landed == Landed::kBeforeWrite ? 1 : 0;
    beforeFlush += landed == Landed::kBeforeFlush ? 1 : 0;
    expectTakenIn = action != Action::kDeleteSlide && landed == Landed::kBeforeWrite && writes >= 2;
    if (expectTakenIn) ++midFiling;
  }
  nextStart("the start after the last kill");
  std::size_t deleted = 0;
  for (const SeenSlide& s : slides_) deleted += s.deleted ? 1 : 0;
  std::cout << "[ kill test ] seed " << seed << ": " << kills << " kills, " << beforeWrite
            << " before a write and " << beforeFlush << " at a flush, " << midFiling
            << " between a filed record and its header, " << repairs << " start-up repairs; "
            << slides_.size() << " slides and " << histories_.size() << " histories seen filed, "
            << deleted << " slides seen deleted\n";
  EXPECT_EQ(kills, kRounds);
  // Each start after a kill found the set sound (the check above); these say
  // that the kills were of every kind the rounds are for.
  EXPECT_GE(slides_.size(), 6u);
  EXPECT_GE(histories_.size(), 3u);
  EXPECT_GE(deleted, 2u);
  if (untraced_) {
    std::cout << "[ kill test ] the writes could not be traced: the kills were timed\n";
    return;
  }
  EXPECT_GE(beforeWrite, 8) << "kills between two writes of a change";
  EXPECT_GE(midFiling, 6) << "kills between a filed record and its header";
  EXPECT_GE(beforeFlush, 2) << "kills at a flush";
  EXPECT_GE(repairs, 6) << "starts that repaired what a kill left";
}

}  // namespace
}  // namespace varnolix
