// What the two long jobs of the recall menus cost on a large collection
// (30,000 slides), in the real program in an 80 x 25 pseudo-terminal:
//
//   print-out   slide print-out menu item B, all slides into VRNXPRN.TXT
//               (bar 0.5 s)
//   text scan   slide recall menu item G with a text no slide holds: the
//               scan of the whole slide file with its progress line
//               (bar 0.1 s)
//
// Each from the key that starts it until the program asks again; every job
// runs at least five times and the median and the spread are printed. The
// program to run can be given, so that two builds can be set side by side on
// one data set. A plain program, not a timed test.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLIX_BENCH=ON
//   cmake --build build/bench --target recall_bench varnolix
//   build/bench/bench/recall_bench [--runs N] [--program PATH] [DIR]
//
// With DIR the data set is kept there (and re-used when it is already
// there); without, it is made in the temporary directory and removed.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/repair/data_set_builder.h"

namespace {

namespace fs = std::filesystem;
using varnolix::testing::DataSetBuilder;
using BenchClock = std::chrono::steady_clock;

constexpr int kSlides = 30000;

double Since(BenchClock::time_point start) {
  return std::chrono::duration<double>(BenchClock::now() - start).count();
}

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what);
}

// The program in a pseudo-terminal; WaitFor reads everything it writes.
class Pty {
 public:
  Pty(const std::string& program, const fs::path& dir) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) Fail("forkpty");
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::setenv("TERM", "xterm", 1);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Pty() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  void WaitFor(const std::string& text, double timeout = 600) {
    const BenchClock::time_point start = BenchClock::now();
    for (;;) {
      const std::size_t at = seen_.find(text, from_);
      if (at != std::string::npos) {
        from_ = at + text.size();
        return;
      }
      if (Since(start) > timeout) Fail("no \"" + text + "\" on the screen");
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 100) > 0) {
        char buffer[65536];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) Fail("the program ended while waiting for \"" + text + "\"");
        seen_.append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
  // Forgets what was drawn so far: the next wait looks only at what follows.
  void Drain() {
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) break;
      char buffer[65536];
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
    }
    seen_.clear();
    from_ = 0;
  }
  void Send(const std::string& keys) {
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      Fail("write to the terminal");
    }
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string seen_;
  std::size_t from_ = 0;
};

double PrintOutOnce(const std::string& program, const fs::path& dir) {
  fs::remove(dir / "VRNXPRN.TXT");
  Pty t(program, dir);
  t.WaitFor("==>");
  t.Send("f");
  t.WaitFor("SLIDE PRINT-OUT MENU");
  t.WaitFor("==>");
  t.Drain();
  const BenchClock::time_point start = BenchClock::now();
  t.Send("b");
  t.WaitFor("SLIDE PRINT-OUT MENU");
  const double seconds = Since(start);
  t.Send("\x1b");
  t.WaitFor("==>");
  t.Send("q");
  return seconds;
}

double TextScanOnce(const std::string& program, const fs::path& dir) {
  Pty t(program, dir);
  t.WaitFor("==>");
  t.Send("d");
  t.WaitFor("SLIDE RECALL/PRINT MENU");
  t.WaitFor("==>");
  t.Send("g");
  t.WaitFor("ENTER");
  t.Send("QQXZ");
  t.Drain();
  const BenchClock::time_point start = BenchClock::now();
  t.Send("\r");
  t.WaitFor("No match was found");
  const double seconds = Since(start);
  t.Send("\x1b");
  return seconds;
}

void Report(const char* job, std::vector<double> seconds, double bar) {
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds[seconds.size() / 2];
  std::printf("%-24s %8.4f s  [%.4f .. %.4f]  bar %.2f s: %s\n", job, median, seconds.front(),
              seconds.back(), bar, median <= bar ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    int runs = 5;
    std::string program = VARNOLIX_PROGRAM;
    fs::path dir;
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--runs" && i + 1 < argc) {
        runs = std::max(5, std::atoi(argv[++i]));
      } else if (arg == "--program" && i + 1 < argc) {
        program = argv[++i];
      } else {
        dir = arg;
      }
    }
    const bool keep = !dir.empty();
    if (!keep) dir = fs::temp_directory_path() / ("recall_bench." + std::to_string(::getpid()));
    fs::create_directories(dir);
    if (!fs::exists(dir / "VRNXMAIN.DAT")) {
      const BenchClock::time_point start = BenchClock::now();
      DataSetBuilder b(dir);
      for (int i = 0; i < kSlides; ++i) {
        DataSetBuilder::Slide typed;
        typed.dateCreated = (i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) + "/" +
                            std::to_string(70 + i % 30);
        typed.subject = 1 + i % 12;
        typed.media = 1 + i % 20;
        typed.title = "STUDY NUMBER " + std::to_string(i);
        typed.keyWords = "BARN, SNOW, WINTER LIGHT " + std::to_string(i % 97);
        b.AddSlide(typed);
      }
      std::printf("data set of %d slides written in %.1f s\n", kSlides, Since(start));
    }
    std::printf("program: %s\ndata: %s; median of %d runs [fastest .. slowest]\n", program.c_str(),
                dir.c_str(), runs);
    std::vector<double> print;
    std::vector<double> scan;
    for (int i = 0; i < runs; ++i) print.push_back(PrintOutOnce(program, dir));
    Report("print-out of all slides", print, 0.5);
    for (int i = 0; i < runs; ++i) scan.push_back(TextScanOnce(program, dir));
    Report("text scan, no hit", scan, 0.1);
    if (!keep) fs::remove_all(dir);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "recall_bench: %s\n", error.what());
    return 1;
  }
}
