// What a search and the PDF reports cost on a large collection (30,000
// slides with three key words each, 30,000 histories at 400 places in 100
// cities): find in process (the data set already read, and read each time)
// and varnolix-tool find as a whole process, against the bar of 0.1 s; and
// varnolix-tool report for an inventory of every work and a price list.
// Every job runs several times; the median and the spread (fastest, slowest)
// are printed. A plain program, not a timed test.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLIX_BENCH=ON
//   cmake --build build/bench --target find_bench varnolix-tool
//   build/bench/bench/find_bench [DIR]
//
// With DIR the data set is kept there (and re-used when it is already
// there); without, it is made in the temporary directory and removed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "repair/data_set.h"
#include "repair/data_set_builder.h"
#include "reports/find_report.h"
#include "reports/search_fold.h"

namespace fs = std::filesystem;
using namespace varnolix;

namespace {

constexpr int kSlides = 30000;
constexpr int kHistories = 30000;

void Build(const fs::path& dir) {
  std::mt19937 random(20261225);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<std::string> words;
  for (int i = 0; i < 400; ++i) words.push_back("WORD" + std::to_string(i));
  // Titles and places with accents, in code page 437 (0x90 É, 0x82 é).
  const std::vector<std::string> subjects = {"\x90TRETAT", "C\x90ZANNE", "BARN",  "HARBOR",
                                             "MILL",       "WINTER",     "LIGHT", "GARDEN",
                                             "STUDY",      "NUDE"};
  testing::DataSetBuilder b(dir);
  std::vector<std::int32_t> slides;
  for (int i = 0; i < kSlides; ++i) {
    testing::DataSetBuilder::Slide typed;
    typed.dateCreated = "0" + std::to_string(1 + pick(9)) + "/" + std::to_string(70 + pick(30));
    typed.subject = 1 + pick(12);
    typed.media = 1 + pick(20);
    typed.title = subjects[static_cast<std::size_t>(pick(10))] + " " +
                  subjects[static_cast<std::size_t>(pick(10))] + " " + std::to_string(i);
    typed.keyWords = words[static_cast<std::size_t>(pick(400))] + ", " +
                     words[static_cast<std::size_t>(pick(400))] + ", " +
                     words[static_cast<std::size_t>(pick(400))];
    slides.push_back(b.AddSlide(typed, {0, true}));
  }
  for (int i = 0; i < kHistories; ++i) {
    const std::string date = "0" + std::to_string(1 + pick(9)) + "/1" + std::to_string(pick(9)) +
                             "/" + std::to_string(70 + pick(30));
    const std::int32_t h = b.AddHistory(slides[static_cast<std::size_t>(pick(kSlides))],
                                        1 + pick(5), date, "GALERIE " + std::to_string(pick(400)),
                                        "SALON " + std::to_string(pick(50)), {0, true});
    HistoryRecord r = b.ReadHistory(h);
    r.City = "CIT\x90 " + std::to_string(pick(100));
    b.WriteHistory(h, r);
  }
}

struct Figures {
  double median, fastest, slowest;
};

Figures Time(int runs, const std::function<void()>& job) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    job();
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return {seconds[seconds.size() / 2], seconds.front(), seconds.back()};
}

void Print(const std::string& job, const Figures& f, const std::string& more = "") {
  std::printf("%-44s %8.4f s  (%.4f .. %.4f)%s\n", job.c_str(), f.median, f.fastest, f.slowest,
              more.c_str());
}

std::string Quoted(const fs::path& p) {
  return "'" + p.string() + "'";
}

}  // namespace

int main(int argc, char** argv) {
  const bool keep = argc > 1;
  const fs::path dir = keep ? fs::path(argv[1]) : fs::temp_directory_path() / "varnolix-find-bench";
  if (!keep) fs::remove_all(dir);
  fs::create_directories(dir);
  if (!fs::exists(dir / "VRNXMAIN.DAT")) {
    Build(dir);
    const std::string rebuild =
        "'" VARNOLIX_TOOL "' --dir " + Quoted(dir) + " rebuild-index >/dev/null";
    if (std::system(rebuild.c_str()) != 0) return 1;
  }
  std::printf("%d slides, %d histories in %s\n", kSlides, kHistories, dir.c_str());
  const DataSet data = LoadDataSet(dir, false);
  for (const char* words :
       {"etretat", "cezanne light", "galerie 12", "cite 7 salon 3", "word1", "12345", "nothing"}) {
    std::size_t hits = 0;
    const Figures f = Time(21, [&] { hits = FindSlides(data, FoldedWords(words)).size(); });
    Print(std::string("find in process: ") + words, f, "  " + std::to_string(hits) + " hits");
  }
  Print("find in process, files read each time: etre", Time(21, [&] {
          const DataSet fresh = LoadDataSet(dir, false);
          FindSlides(fresh, FoldedWords("etre"));
        }));
  const std::string tool = "'" VARNOLIX_TOOL "' --dir " + Quoted(dir);
  for (const char* words : {"etre", "cezanne light", "galerie 12"}) {
    Print(std::string("varnolix-tool find ") + words + " >/dev/null", Time(9, [&] {
            const std::string command = tool + " find " + words + " >/dev/null";
            if (std::system(command.c_str()) > 256) std::abort();
          }));
  }
  for (const char* kind : {"inventory", "price-list", "exhibitions", "sales"}) {
    const fs::path pdf = dir / (std::string(kind) + ".pdf");
    const Figures f = Time(3, [&] {
      const std::string command =
          tool + " report " + kind + " --out " + Quoted(pdf) + " >/dev/null";
      if (std::system(command.c_str()) != 0) std::abort();
    });
    Print(std::string("varnolix-tool report ") + kind, f,
          "  " + std::to_string(fs::file_size(pdf) / 1024) + " KB");
  }
  if (!keep) fs::remove_all(dir);
  return 0;
}
