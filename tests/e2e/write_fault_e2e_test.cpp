// Write faults through the real program: each change a user makes (a slide
// filed, a history filed, an edit of each slide field, the media changed
// from photographic to 5, a slide deleted) is made again and again on the
// same data set, and in turn each of its writes (pwrite or fdatasync) fails:
// once with EIO, once by a kill at that write. The next start must leave a
// set that `check` calls sound, and the data files must be wholly as they
// were before the change or wholly as the change leaves them when nothing
// fails (the run without a fault gives that state). Nothing else is touched.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "maintenance/data_set_builder.h"
#include "support/e2e_helpers.h"
#include "support/temp_dir.h"
#include "support/tmux_driver.h"
#include "support/write_tracer.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::ReadBytes;
using testing::TempDir;
using testing::TmuxSession;
using testing::TypeField;
using testing::WriteBytes;
using Key = TmuxSession::Key;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kDataFiles[] = {"VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"};
constexpr const char* kAllFiles[] = {"VRNXMAIN.IDX", "VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"};

enum class Fault { kNone, kEio, kKill };

const char* FaultName(Fault f) {
  return f == Fault::kEio ? "EIO" : f == Fault::kKill ? "kill" : "none";
}

// Five slides: 1 (record 2) and 2 (record 3) with two histories each; slide
// 3 (record 4) photographic (18) with photo facts and a history; slides 4
// and 5 plain.
void BuildBase(const fs::path& dir) {
  DataSetBuilder b(dir);
  for (int i = 1; i <= 5; ++i) {
    DataSetBuilder::Slide typed;
    typed.title = "STUDY " + std::to_string(i);
    typed.media = i == 3 ? 18 : 5;
    const std::int32_t n = b.AddSlide(typed);
    if (i <= 3) b.AddHistory(n, 1 + i);
    if (i <= 2) b.AddHistory(n, 2, "06/01/92", "TOWN HALL");
  }
  b.AddPhoto(4);
}

using Shot = testing::CommandOutput;

Shot ToolCheck(const fs::path& dir) {
  return testing::RunToolBinary("check --dir '" + dir.string() + "'");
}

// Sends the key that makes the change with the program traced, and makes its
// `nth` write (pwrite64 or fdatasync, counted from the key on) fail: with
// EIO (the call is skipped and returns -EIO, the program goes on) or with
// SIGKILL at its entry. Returns how many writes were seen: fewer than nth
// when the change finished first. kNone counts every write of the change.
int FaultAt(TmuxSession& program, const std::string& key, int nth, Fault fault) {
  // The change's writes come within milliseconds; a quiet spell afterwards
  // (the program polls its keyboard) ends the count.
  const testing::WriteTraceTiming timing{1500ms, 300ms, false};
  const testing::WriteTrace trace =
      testing::TraceWrites(program, key, timing, [&](int count, testing::WriteCall) {
        if (count != nth || fault == Fault::kNone) return testing::WriteAnswer::kGoOn;
        return fault == Fault::kKill ? testing::WriteAnswer::kKill
                                     : testing::WriteAnswer::kFailWithEio;
      });
  if (!trace.traced) ADD_FAILURE() << "cannot trace the program";
  return trace.calls;
}

// One change, typed up to the key that makes it.
struct Change {
  const char* name;
  std::function<bool(TmuxSession&)> prepare;  // false: the screen was not as expected
  std::string key;
};

bool Shows(TmuxSession& program, const char* text) {
  if (program.WaitForText(text)) return true;
  ADD_FAILURE() << "no \"" << text << "\" on the screen:\n" << program.ScreenText();
  return false;
}

// The slide form of slide `sequence` opened for editing, the cursor in field
// `field` (1 date ... 7 media), where `keys` are typed; then back to the
// command field.
std::function<bool(TmuxSession&)> EditField(std::string sequence, int field, std::string keys,
                                            std::size_t width) {
  return [=](TmuxSession& program) {
    program.SendKeys("d");
    if (!Shows(program, "SLIDE RECALL/PRINT MENU")) return false;
    program.SendKeys("h");
    if (!Shows(program, "Type in the slide #")) return false;
    TypeField(program, sequence, 11);
    if (!Shows(program, "<E> to edit")) return false;
    program.SendKeys("e");
    if (!Shows(program, "Editing slide entry: <F> to file changes")) return false;
    program.SendKey(Key::kHome);
    for (int i = 1; i < field; ++i) program.SendKey(Key::kEnter);
    TypeField(program, keys, width);
    program.SendKey(Key::kEnd);
    return true;
  };
}

std::vector<Change> Changes() {
  return {
      {"file a slide",
       [](TmuxSession& program) {
         program.SendKeys("a");
         if (!Shows(program, "Select Option ==>")) return false;
         program.SendKeys("3 91");
         TypeField(program, "", 4);
         TypeField(program, "", 4);
         TypeField(program, "3", 2);
         TypeField(program, "fault, test", 50);
         TypeField(program, "a new slide", 50);
         TypeField(program, "5", 2);
         return Shows(program, "Slide # 91-00006-CE");
       },
       "f"},
      {"file a history",
       [](TmuxSession& program) {
         program.SendKeys("b");
         if (!Shows(program, "HISTORY ENTRY MENU")) return false;
         program.SendKeys("a");
         if (!Shows(program, "S U B M I S S I O N S")) return false;
         TypeField(program, "4", 11);
         if (!Shows(program, "TITLE:")) return false;
         TypeField(program, "a gallery", 38);
         TypeField(program, "12 main st", 26);
         TypeField(program, "dayton", 19);
         TypeField(program, "oh", 13);
         TypeField(program, "45501", 5);
         TypeField(program, "041591", 6);
         TypeField(program, "", 6);
         TypeField(program, "", 8);
         TypeField(program, "spring show", 38);
         return Shows(program, "SPRING SHOW");
       },
       "f"},
      {"edit the year of the photographic slide", EditField("3", 1, "0592", 5), "f"},
      {"edit the height", EditField("1", 2, "12", 4), "f"},
      {"edit the width", EditField("1", 3, "14", 4), "f"},
      {"edit the subject", EditField("2", 4, "07", 2), "f"},
      {"edit the key words", EditField("2", 5, "new, words", 50), "f"},
      {"edit the title", EditField("1", 6, "a new title", 50), "f"},
      {"edit the media of a plain slide", EditField("2", 7, "06", 2), "f"},
      {"edit the media from photographic to 5", EditField("3", 7, "05", 2), "f"},
      {"delete a slide with histories and photo facts",
       [](TmuxSession& program) {
         program.SendKeys("h");
         if (!Shows(program, "UTILITY MENU")) return false;
         program.SendKeys("a");
         if (!Shows(program, "Type in the slide #")) return false;
         TypeField(program, "3", 11);
         if (!Shows(program, "To start deletion of this slide, hit <D>")) return false;
         program.SendKeys("d");
         return Shows(program, "LAST CHANCE!!!");
       },
       "y"},
  };
}

class WriteFault : public ::testing::TestWithParam<int> {
 protected:
  // Starts the program on dir and brings it to the main menu, answering a
  // repair report; returns whether it got there.
  static bool ToMainMenu(TmuxSession& program) {
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string screen = program.ScreenText();
      if (screen.find("Hit any key to go on to the main menu") != std::string::npos) {
        program.SendKeys(" ");
        return program.WaitForText("Q) QUIT THIS PROGRAM");
      }
      if (screen.find("Q) QUIT THIS PROGRAM") != std::string::npos) return true;
      if (program.Exited()) return false;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // The change on a fresh copy of the base set, its nth write failing.
  // Returns the writes seen.
  int Run(const fs::path& dir, const Change& change, int nth, Fault fault) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* f : kAllFiles) WriteBytes(dir / f, base_[f]);
    TmuxSession::Options options;
    options.workingDirectory = dir;
    int seen = 0;
    {
      TmuxSession program({VARNOLIX_BINARY}, options);
      if (!ToMainMenu(program) || !change.prepare(program)) {
        ADD_FAILURE() << "could not type the change\n" << program.ScreenText();
        return 0;
      }
      seen = FaultAt(program, change.key, nth, fault);
      if (fault == Fault::kNone || seen < nth) {
        // Done as the user sees it: back out to the main menu and quit.
        for (int i = 0; i < 4 && !program.WaitForText("Q) QUIT THIS PROGRAM", 300ms); ++i) {
          program.SendKey(Key::kEscape);
        }
        program.SendKeys("q");
        EXPECT_EQ(program.WaitForExit(), 0) << program.ScreenText();
      } else if (fault == Fault::kEio) {
        // The failed write is the program's one fatal path: a message and
        // status 1, never a crash.
        const std::optional<int> status = program.WaitForExit();
        EXPECT_EQ(status, 1) << program.ScreenText();
      } else {
        program.WaitForExit();
      }
    }
    // The next start, then check.
    {
      TmuxSession program({VARNOLIX_BINARY}, options);
      EXPECT_TRUE(ToMainMenu(program)) << program.ScreenText();
      program.SendKeys("q");
      EXPECT_EQ(program.WaitForExit(), 0) << program.ScreenText();
    }
    const Shot check = ToolCheck(dir);
    EXPECT_EQ(check.status, 0) << check.text;
    return seen;
  }

  std::map<std::string, std::vector<std::uint8_t>> Files(const fs::path& dir) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const char* f : kDataFiles) files[f] = ReadBytes(dir / f);
    return files;
  }

  std::map<std::string, std::vector<std::uint8_t>> base_;
};

TEST_P(WriteFault, EachWriteOfTheChangeFailsInTurnAndTheNextStartLeavesItWhollyDoneOrUndone) {
  const Change change = Changes()[static_cast<std::size_t>(GetParam())];
  SCOPED_TRACE(change.name);
  TempDir root;
  BuildBase(root.path());
  for (const char* f : kAllFiles) base_[f] = ReadBytes(root / f);
  std::map<std::string, std::vector<std::uint8_t>> before;
  for (const char* f : kDataFiles) before[f] = base_[f];

  const fs::path dir = root / "run";
  const int writes = Run(dir, change, 1 << 20, Fault::kNone);
  ASSERT_FALSE(HasFailure());
  ASSERT_GT(writes, 0) << "the change wrote nothing";
  const auto after = Files(dir);
  ASSERT_NE(after, before) << "the change changed no data file";

  int undone = 0;
  int done = 0;
  for (Fault fault : {Fault::kEio, Fault::kKill}) {
    for (int nth = 1; nth <= writes; ++nth) {
      SCOPED_TRACE(std::string(FaultName(fault)) + " at write " + std::to_string(nth) + " of " +
                   std::to_string(writes));
      Run(dir, change, nth, fault);
      const auto now = Files(dir);
      if (now == before) {
        ++undone;
      } else if (now == after) {
        ++done;
      } else {
        for (const char* f : kDataFiles) {
          EXPECT_TRUE(now.at(f) == before.at(f) || now.at(f) == after.at(f))
              << f << " is neither as before the change nor as after it";
        }
        ADD_FAILURE() << "the data files are a mixture of before and after the change";
      }
      if (HasFailure()) return;
    }
  }
  std::cout << "[ write faults ] " << change.name << ": " << writes << " writes, " << undone
            << " faults left it undone, " << done << " done\n";
}

INSTANTIATE_TEST_SUITE_P(Changes, WriteFault,
                         ::testing::Range(0, static_cast<int>(Changes().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = Changes()[static_cast<std::size_t>(info.param)].name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace varnolix
