// What filing and deleting cost with every flush the program makes, on the
// disk of the data directory: slides filed through the slide form, histories
// through the history form, slides deleted through the utility menu, each
// typed as a user types it (scripted keys, a headless screen) and timed from
// the first key to the last, so that the form handling is counted with the
// writes and flushes. Every round starts on a fresh directory holding
// kBaseSlides slides; each phase's time is divided by the changes it made,
// and the median and spread over the rounds are printed. A plain program,
// not a timed test.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLIX_BENCH=ON
//   cmake --build build/bench --target filing_bench
//   build/bench/bench/filing_bench [--rounds N] [--changes N] [PARENT]
//
// The directories are made under PARENT (by default the temporary
// directory): a file system in memory there measures no flush at all.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "session/session.h"
#include "shell/main_loop.h"
#include "tests/repair/data_set_builder.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/headless_display.h"
#include "tests/support/recording_printer.h"
#include "tests/support/scripted_keyboard.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace varnolix;
using BenchClock = std::chrono::steady_clock;

constexpr int kBaseSlides = 1000;

void TypeInto(ScriptedKeyboard& keyboard, const std::string& keys, std::size_t width) {
  keyboard.Type(keys);
  if (keys.size() < width) keyboard.Press(keys::kEnter);
}

// Runs the main loop on dir with the keys `type` gives, then Esc and quit;
// returns the seconds it took.
double Timed(const fs::path& dir, const std::function<void(ScriptedKeyboard&)>& type) {
  FixedClock clock{"12-22-2026", "10:30:00"};
  Screen screen;
  HeadlessDisplay display;
  ScriptedKeyboard keyboard;
  RecordingPrinter printer;
  Session session(screen, display, keyboard, printer, clock, dir);
  session.StartUp();
  type(keyboard);
  for (int i = 0; i < 4; ++i) keyboard.Press(keys::kEsc);
  keyboard.Type("q");
  const auto start = BenchClock::now();
  RunMainLoop(session);
  const double seconds = std::chrono::duration<double>(BenchClock::now() - start).count();
  session.ShutDown();
  if (!keyboard.Empty()) {
    std::fprintf(stderr, "keys were left over: the phase was not typed as meant\n");
    std::exit(1);
  }
  return seconds;
}

struct Phase {
  const char* name;
  std::function<void(ScriptedKeyboard&, int changes)> type;
  std::vector<double> perChange;  // milliseconds, one per round
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  int changes = 200;
  fs::path parent = fs::temp_directory_path();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (arg == "--changes" && i + 1 < argc) {
      changes = std::atoi(argv[++i]);
    } else {
      parent = arg;
    }
  }

  std::vector<Phase> phases = {
      {"file a slide",
       [](ScriptedKeyboard& k, int n) {
         k.Type("a");
         for (int i = 0; i < n; ++i) {
           k.Type("3 91");
           TypeInto(k, "", 4);
           TypeInto(k, "", 4);
           TypeInto(k, "3", 2);
           TypeInto(k, "bench, words", 50);
           TypeInto(k, "slide " + std::to_string(i), 50);
           TypeInto(k, "5", 2);
           k.Type("f");
         }
       },
       {}},
      {"file a history",
       [](ScriptedKeyboard& k, int n) {
         k.Type("b");
         for (int i = 0; i < n; ++i) {
           // Awards: no question about where the work is comes between.
           k.Type("e");
           TypeInto(k, std::to_string(1 + i % kBaseSlides), 11);
           TypeInto(k, "a gallery", 38);
           TypeInto(k, "12 main st", 26);
           TypeInto(k, "dayton", 19);
           TypeInto(k, "oh", 13);
           TypeInto(k, "45501", 5);
           TypeInto(k, "041591", 6);
           TypeInto(k, "", 6);
           TypeInto(k, "", 8);
           TypeInto(k, "spring show", 38);
           k.Type("f");
         }
       },
       {}},
      {"delete a slide",
       [](ScriptedKeyboard& k, int n) {
         k.Type("h");
         for (int i = 0; i < n; ++i) {
           k.Type("a");
           TypeInto(k, std::to_string(1 + i), 11);
           k.Type("dy");
         }
       },
       {}},
  };

  for (int round = 0; round < rounds; ++round) {
    testing::TempDir dir(parent);
    {
      testing::DataSetBuilder base(dir.path());
      for (int i = 0; i < kBaseSlides; ++i) {
        testing::DataSetBuilder::Slide slide;
        slide.media = 5;
        slide.title = "BASE " + std::to_string(i);
        base.AddSlide(slide);
      }
    }
    for (Phase& phase : phases) {
      const double seconds =
          Timed(dir.path(), [&](ScriptedKeyboard& k) { phase.type(k, changes); });
      phase.perChange.push_back(seconds * 1000.0 / changes);
    }
  }

  std::printf("filing_bench: %d rounds, %d changes a phase, %d slides to start with, under %s\n",
              rounds, changes, kBaseSlides, parent.c_str());
  std::printf("| phase | ms per change, median [fastest .. slowest] |\n|---|---|\n");
  for (Phase& phase : phases) {
    std::sort(phase.perChange.begin(), phase.perChange.end());
    std::printf("| %s | %.3f [%.3f .. %.3f] |\n", phase.name,
                phase.perChange[phase.perChange.size() / 2], phase.perChange.front(),
                phase.perChange.back());
  }
  return 0;
}
