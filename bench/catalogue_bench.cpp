// What the catalogue costs: the whole site of 30,000 slides and 30,000
// histories without pictures, and 1,000 pictures of 4000 x 3000 pixels, the
// first run (every thumbnail made, one thread per core, and one thread for
// comparison on a part of them) and a second run with nothing changed.
// A plain program; the pictures are made in a temporary directory.

#include <sys/resource.h>
#include <vips/vips.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pictures/pictures.h"
#include "records/century_window.h"
#include "repair/data_set.h"
#include "repair/data_set_builder.h"
#include "reports/catalogue.h"
#include "support/temp_dir.h"

namespace varnolix {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSlides = 30000;
constexpr int kHistories = 30000;
constexpr int kPictures = 1000;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time of the process so far (user and system), in seconds:
// beside the time on the clock it says how many cores a run kept busy.
double CpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

void Build(const fs::path& dir) {
  std::mt19937 random(20261225);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  testing::DataSetBuilder b(dir);
  std::vector<std::int32_t> slides;
  for (int i = 0; i < kSlides; ++i) {
    testing::DataSetBuilder::Slide typed;
    typed.dateCreated = "0" + std::to_string(1 + pick(9)) + "/" + std::to_string(70 + pick(30));
    typed.subject = 1 + pick(12);
    typed.media = 1 + pick(20);
    typed.title = "STUDY OF WORD" + std::to_string(pick(400)) + " " + std::to_string(i);
    typed.keyWords = "WORD" + std::to_string(pick(400)) + ", WORD" + std::to_string(pick(400));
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

// A 4000 x 3000 JPEG of a colour gradient with some grain, as a scanned
// slide might be; variant makes each of a few different.
void WriteLargePicture(const fs::path& file, int variant) {
  VipsImage* xyz = nullptr;
  VipsImage* noise = nullptr;
  if (vips_xyz(&xyz, 4000, 3000, nullptr) != 0 ||
      vips_gaussnoise(&noise, 4000, 3000, "sigma", 6.0, "mean", 0.0, nullptr) != 0)
    throw std::runtime_error(vips_error_buffer());
  VipsImage* bands[2] = {nullptr, nullptr};
  vips_extract_band(xyz, &bands[0], 0, nullptr);
  vips_extract_band(xyz, &bands[1], 1, nullptr);
  VipsImage* r = nullptr;
  VipsImage* g = nullptr;
  VipsImage* bl = nullptr;
  VipsImage* sum = nullptr;
  vips_linear1(bands[0], &r, 255.0 / 4000, 10.0 * variant, nullptr);
  vips_linear1(bands[1], &g, 255.0 / 3000, 0, nullptr);
  vips_add(r, g, &sum, nullptr);
  vips_linear1(sum, &bl, 0.5, 0, nullptr);
  VipsImage* rgb0[3] = {r, g, bl};
  VipsImage* joined = nullptr;
  VipsImage* grain = nullptr;
  VipsImage* bytes = nullptr;
  vips_bandjoin(rgb0, &joined, 3, nullptr);
  vips_add(joined, noise, &grain, nullptr);
  vips_cast_uchar(grain, &bytes, nullptr);
  VipsImage* srgb = nullptr;
  vips_copy(bytes, &srgb, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
  if (vips_jpegsave(srgb, file.c_str(), "Q", 90, nullptr) != 0)
    throw std::runtime_error(vips_error_buffer());
  for (VipsImage* i : {xyz, noise, bands[0], bands[1], r, g, bl, sum, joined, grain, bytes, srgb})
    g_object_unref(i);
}

int Main() {
  if (vips_init("catalogue_bench") != 0) throw std::runtime_error("libvips did not start");
  const CenturyWindow window("12-25-2026");
  testing::TempDir work;
  const fs::path data = work / "data";
  fs::create_directories(data);
  Build(data);
  const DataSet set = LoadDataSet(data);
  std::cout << "catalogue of " << kSlides << " slides and " << kHistories
            << " histories, no pictures:\n";
  for (int run = 0; run < 3; ++run) {
    CatalogueOptions options;
    options.outDir = work / "site";
    options.imagesDir = data / "images";
    options.day = 20261225;
    const auto start = Clock::now();
    const CatalogueResult result = WriteCatalogue(set, options, window);
    std::cout << "  run " << run + 1 << ": " << Since(start) << " s (" << result.works
              << " works, index.html " << fs::file_size(options.outDir / "index.html") / 1024
              << " KB)" << std::endl;
  }

  // 1,000 pictures: four different ones, each copied 250 times under the
  // names of the first 1,000 slides.
  const fs::path images = data / "images";
  fs::create_directories(images);
  const auto made = Clock::now();
  std::vector<fs::path> originals;
  for (int v = 0; v < 4; ++v) {
    originals.push_back(work / ("original-" + std::to_string(v) + ".jpg"));
    WriteLargePicture(originals.back(), v);
  }
  for (int i = 0; i < kPictures; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%05d.jpg", i + 1);
    fs::copy_file(originals[static_cast<std::size_t>(i % 4)], images / name);
  }
  std::cout << kPictures << " pictures of 4000 x 3000 (" << fs::file_size(originals[0]) / 1024
            << " KB each) made in " << Since(made) << " s" << std::endl;

  // One thread, on the first 100 pictures only, for comparison.
  {
    std::vector<ThumbnailJob> jobs;
    for (int i = 0; i < 100; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%05d.jpg", i + 1);
      jobs.push_back({images / name, kCatalogueCardSide});
      jobs.push_back({images / name, kCatalogueLargeSide});
    }
    const fs::path cache = work / "one-thread-cache";
    const auto start = Clock::now();
    Thumbnails(jobs, cache, 1);
    const double seconds = Since(start);
    std::cout << "one thread, 100 pictures (200 thumbnails): " << seconds << " s, " << seconds / 100
              << " s a picture\n";
  }
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (const char* label : {"first run (every thumbnail made)", "second run (nothing changed)"}) {
    CatalogueOptions options;
    options.outDir = work / "site-pictures";
    options.imagesDir = images;
    options.day = 20261225;
    const auto start = Clock::now();
    const double cpu = CpuSeconds();
    const CatalogueResult result = WriteCatalogue(set, options, window);
    const double seconds = Since(start);
    std::cout << label << ", " << cores << " threads: " << seconds << " s, "
              << (CpuSeconds() - cpu) / seconds << " cores busy on average (" << result.pictures
              << " pictures, " << result.thumbnailsMade << " thumbnails made, "
              << result.problems.size() << " problems)" << std::endl;
  }
  return 0;
}

}  // namespace
}  // namespace varnolix

int main() {
  try {
    return varnolix::Main();
  } catch (const std::exception& e) {
    std::cerr << "catalogue_bench: " << e.what() << "\n";
    return 1;
  }
}
