// What the maintenance work costs on a large collection: 30,000 slides with
// three key words each, 30,000 histories, photo facts for the photographic
// slides. Times, once the records are written and the index built:
//   check      varnolix-tool check (everything read and compared)
//   start-up   the look at the files every start makes when nothing is wrong
//   export     CSV and JSON Lines, live records
//   rebuild    varnolix-tool rebuild-index
// and prints the sizes involved. A plain program, not a timed test.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLIX_BENCH=ON
//   cmake --build build/bench --target maintenance_bench && build/bench/bench/maintenance_bench

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "maintenance/data_set.h"
#include "maintenance/export.h"
#include "maintenance/index_repair.h"
#include "maintenance/integrity_check.h"
#include "platform/clock.h"
// The same writer the tests prepare their data sets with: records through
// the codecs, keys through the index engine and the key catalogue.
#include "tests/maintenance/data_set_builder.h"

namespace varnolix {
namespace {

namespace fs = std::filesystem;
constexpr int kSlides = 30000;
constexpr int kHistories = 30000;

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of a few runs, so that a cold cache does not count.
double Best(int runs, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(work));
  return best;
}

void Build(const fs::path& dir) {
  std::mt19937 random(20261222);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<std::string> words;
  for (int i = 0; i < 400; ++i) words.push_back("WORD" + std::to_string(i));
  testing::DataSetBuilder b(dir);
  std::vector<std::int32_t> slides;
  for (int i = 0; i < kSlides; ++i) {
    testing::DataSetBuilder::Slide typed;
    typed.dateCreated = "0" + std::to_string(1 + pick(9)) + "/" + std::to_string(70 + pick(30));
    typed.subject = 1 + pick(12);
    typed.media = 1 + pick(20);
    typed.title =
        "STUDY OF " + words[static_cast<std::size_t>(pick(400))] + " " + std::to_string(i);
    typed.keyWords = words[static_cast<std::size_t>(pick(400))] + ", " +
                     words[static_cast<std::size_t>(pick(400))] + ", " +
                     words[static_cast<std::size_t>(pick(400))];
    // The records only: a collection this size does not fit the index in
    // the order of filing (see the rebuild's insertion order), so the index
    // is built by the rebuild below.
    const std::int32_t n = b.AddSlide(typed, {0, true});
    slides.push_back(n);
    if (typed.media >= 17) b.AddPhoto(n, "NIKON F3", true, {0, true});
  }
  for (int i = 0; i < kHistories; ++i) {
    const std::string date = "0" + std::to_string(1 + pick(9)) + "/1" + std::to_string(pick(9)) +
                             "/" + std::to_string(70 + pick(30));
    b.AddHistory(slides[static_cast<std::size_t>(pick(kSlides))], 1 + pick(5), date, "CITY GALLERY",
                 "SPRING SHOW", {0, true});
  }
}

std::uintmax_t Size(const fs::path& file) {
  return fs::file_size(file);
}

}  // namespace
}  // namespace varnolix

int main(int argc, char** argv) {
  using namespace varnolix;
  const fs::path dir =
      argc > 1 ? fs::path(argv[1])
               : fs::temp_directory_path() / ("vrnx-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);

  FixedClock clock("12-22-2026", "10:30:00");
  const double build = Seconds([&] { Build(dir); });
  RepairOutcome first;
  const double index = Seconds([&] { first = RepairDataDirectory(dir, clock, true); });
  std::printf("data set: %d slides, %d histories in %s\n", kSlides, kHistories, dir.c_str());
  std::printf(
      "  VRNXMAIN.DAT %ju bytes, VRNXLOG.DAT %ju, VRNXCAMR.DAT %ju, VRNXMAIN.IDX %ju (%ju nodes)\n",
      Size(dir / "VRNXMAIN.DAT"), Size(dir / "VRNXLOG.DAT"), Size(dir / "VRNXCAMR.DAT"),
      Size(dir / "VRNXMAIN.IDX"), Size(dir / "VRNXMAIN.IDX") / 256 - 1);
  std::printf("  records written in %.2f s; index of %zu entries built by a rebuild in %.2f s\n",
              build, first.rebuild.entries, index);

  CheckReport report;
  const double check = Best(3, [&] { report = CheckDataDirectory(dir); });
  std::printf("check:          %.3f s  (%s, %zu index entries)\n", check,
              report.Sound() ? "sound" : "PROBLEMS", report.counts.indexEntries);
  for (const Problem& p : report.problems) std::printf("  %s\n", FormatProblem(p).c_str());

  bool repaired = true;
  const double startUp =
      Best(3, [&] { repaired = RepairDataDirectory(dir, clock, false).repaired; });
  std::printf("start-up look:  %.3f s  (%s)\n", startUp, repaired ? "REPAIRED" : "nothing to do");

  const double load = Best(3, [&] { (void)LoadDataSet(dir); });
  std::printf("  of which reading the data files: %.3f s\n", load);

  for (ExportFormat format : {ExportFormat::kCsv, ExportFormat::kJsonLines}) {
    ExportOptions options;
    options.format = format;
    options.outDir = dir / "export";
    std::vector<ExportedFile> files;
    const double seconds = Best(3, [&] { files = ExportDataSet(LoadDataSet(dir), options); });
    std::uintmax_t bytes = 0;
    for (const ExportedFile& f : files) bytes += Size(f.path);
    std::printf("export %-6s   %.3f s  (%ju bytes in %zu files)\n",
                format == ExportFormat::kCsv ? "csv:" : "jsonl:", seconds, bytes, files.size());
  }

  RepairOutcome outcome;
  const double rebuild = Seconds([&] { outcome = RepairDataDirectory(dir, clock, true); });
  std::printf("rebuild-index:  %.2f s  (%zu entries, %ju nodes)\n", rebuild,
              outcome.rebuild.entries, Size(dir / "VRNXMAIN.IDX") / 256 - 1);
  const CheckReport after = CheckDataDirectory(dir);
  std::printf("check after the rebuild: %s\n", after.Sound() ? "sound" : "PROBLEMS");

  if (argc <= 1) fs::remove_all(dir);
  return report.Sound() && after.Sound() ? 0 : 1;
}
