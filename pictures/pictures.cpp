#include "pictures/pictures.h"

#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace varnolix {

namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return std::string(text);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The five-digit running number a name begins with, or "" when it begins
// otherwise (fewer digits, or a sixth digit after the fifth).
std::string LeadingSequence(std::string_view stem) {
  if (stem.size() < 5) return "";
  for (std::size_t i = 0; i < 5; ++i)
    if (!IsDigit(stem[i])) return "";
  if (stem.size() > 5 && IsDigit(stem[5])) return "";
  return std::string(stem.substr(0, 5));
}

// The running number of a stored slide number yy-nnnnn-SM, or "".
std::string SequenceOf(std::string_view slideNumber) {
  if (slideNumber.size() < 8 || slideNumber[2] != '-') return "";
  const std::string_view seq = slideNumber.substr(3, 5);
  for (char c : seq)
    if (!IsDigit(c)) return "";
  return std::string(seq);
}

void DropMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// libvips keeps its own process-wide state: it is started once, with one
// thread for each operation, its cache of operations off (every image is read once, and a cache of
// them would hold memory for nothing) and its warnings kept off the terminal (what goes wrong with
// a picture comes back as its problem).
bool StartVips() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    started = vips_init("varnolix") == 0;
    if (!started) return;
    vips_cache_set_max(0);
    // One thread inside each operation: the thumbnails are made several at
    // once (Thumbnails), one per core, and libvips' own pool of threads for
    // each of them besides would only make them wait for each other.
    vips_concurrency_set(1);
    g_log_set_handler("VIPS",
                      static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                      DropMessage, nullptr);
  });
  return started;
}

// The message libvips left for this failure, on one line. libvips keeps one
// error buffer for all threads: the text may hold another thread's message
// too, which only makes it longer.
std::string VipsMessage() {
  std::string text = vips_error_buffer();
  vips_error_clear();
  for (char& c : text)
    if (c == '\n') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text.empty() ? "not a picture that can be read" : text;
}

std::uint64_t Fnv1a(std::uint64_t hash, std::string_view bytes) {
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

// True when a JPEG file has its end-of-image marker (FF D9) in its last
// 64 KB and second half (a camera may append data after it; an EXIF
// thumbnail near the start has one of its own). The marker never appears in
// the coded pixels, where FF is followed by 00 or a restart marker. libvips
// reports a cut-off file when it decodes every pixel, but not always when
// it shrinks on load, which reads less of them.
bool JpegHasEnd(const std::filesystem::path& image, std::uintmax_t size) {
  const std::uintmax_t window = std::min<std::uintmax_t>(65536, size / 2 + 2);
  std::FILE* file = std::fopen(image.c_str(), "rb");
  if (file == nullptr) return false;
  std::string tail(window, '\0');
  const bool read = std::fseek(file, static_cast<long>(size - window), SEEK_SET) == 0 &&
                    std::fread(tail.data(), 1, window, file) == window;
  std::fclose(file);
  return read && tail.find("\xFF\xD9") != std::string::npos;
}

bool IsJpegName(const std::filesystem::path& image) {
  const std::string ext = Upper(image.extension().string());
  return ext == ".JPG" || ext == ".JPEG";
}

// Releases a VipsImage on every path.
struct ImageRef {
  VipsImage* image = nullptr;
  ImageRef() = default;
  ImageRef(const ImageRef&) = delete;
  ImageRef& operator=(const ImageRef&) = delete;
  ~ImageRef() {
    if (image) g_object_unref(image);
  }
  void Reset(VipsImage* next) {
    if (image) g_object_unref(image);
    image = next;
  }
};

// Makes the thumbnail of image at tmp; an empty string when done, else why not.
std::string MakeThumbnail(const std::filesystem::path& image, std::uintmax_t size, int maxSide,
                          const std::filesystem::path& tmp) {
  if (!StartVips()) return "libvips could not be started";
  if (IsJpegName(image) && size >= 2 && !JpegHasEnd(image, size)) return "the file is cut short";
  ImageRef current;
  // fail_on: a damaged file is an error, not a picture half grey.
  if (vips_thumbnail(image.c_str(), &current.image, maxSide, "height", maxSide, "size",
                     VIPS_SIZE_DOWN, "fail_on", VIPS_FAIL_ON_WARNING, nullptr) != 0)
    return VipsMessage();
  if (vips_image_hasalpha(current.image)) {
    VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
    VipsImage* flat = nullptr;
    const int failed = vips_flatten(current.image, &flat, "background", white, nullptr);
    vips_area_unref(VIPS_AREA(white));
    if (failed != 0) return VipsMessage();
    current.Reset(flat);
  }
  const VipsInterpretation kind = vips_image_get_interpretation(current.image);
  if (kind != VIPS_INTERPRETATION_sRGB && kind != VIPS_INTERPRETATION_B_W) {
    VipsImage* srgb = nullptr;
    if (vips_colourspace(current.image, &srgb, VIPS_INTERPRETATION_sRGB, nullptr) != 0)
      return VipsMessage();
    current.Reset(srgb);
  }
  if (vips_image_get_format(current.image) != VIPS_FORMAT_UCHAR) {
    VipsImage* bytes = nullptr;
    if (vips_cast_uchar(current.image, &bytes, nullptr) != 0) return VipsMessage();
    current.Reset(bytes);
  }
  if (vips_jpegsave(current.image, tmp.c_str(), "Q", 85, "strip", TRUE, nullptr) != 0)
    return VipsMessage();
  return "";
}

}  // namespace

const std::vector<std::string>* PictureFolder::Of(std::int32_t record) const {
  for (const SlidePictures& s : slides)
    if (s.record == record) return s.files.empty() ? nullptr : &s.files;
  return nullptr;
}

bool IsPictureFileName(const std::string& name) {
  const std::string ext = Upper(std::filesystem::path(name).extension().string());
  return ext == ".JPG" || ext == ".JPEG" || ext == ".PNG" || ext == ".TIF" || ext == ".TIFF" ||
         ext == ".WEBP";
}

PictureFolder FindPictures(const std::filesystem::path& dir,
                           const std::vector<PictureSlide>& slides) {
  PictureFolder folder;
  folder.dir = dir;
  folder.slides.reserve(slides.size());
  std::map<std::string, std::size_t> byNumber;
  std::map<std::string, std::size_t> bySequence;
  for (std::size_t i = 0; i < slides.size(); ++i) {
    folder.slides.push_back({slides[i].record, {}});
    const std::string number = Upper(TrimRight(slides[i].slideNumber));
    if (!number.empty()) byNumber.emplace(number, i);
    const std::string seq = SequenceOf(number);
    if (!seq.empty()) bySequence.emplace(seq, i);
  }

  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    if (std::filesystem::exists(dir, ec))
      folder.problems.push_back(dir.string() + ": not a folder");
    return folder;
  }
  folder.present = true;
  std::vector<std::string> names;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) {
    folder.problems.push_back(dir.string() + ": cannot be read: " + ec.message());
    return folder;
  }
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) {
      folder.problems.push_back(dir.string() + ": cannot be read: " + ec.message());
      break;
    }
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || !IsPictureFileName(name)) continue;
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string stem = Upper(std::filesystem::path(name).stem().string());
    std::optional<std::size_t> slide;
    if (auto n = byNumber.find(stem); n != byNumber.end()) {
      slide = n->second;
    } else if (const std::string seq = LeadingSequence(stem); !seq.empty()) {
      if (auto s = bySequence.find(seq); s != bySequence.end()) slide = s->second;
    }
    if (slide)
      folder.slides[*slide].files.push_back(name);
    else
      folder.orphans.push_back(name);
  }
  return folder;
}

ThumbnailResult Thumbnail(const std::filesystem::path& image, int maxSide,
                          const std::filesystem::path& cacheDir) {
  ThumbnailResult result;
  const std::string name = image.filename().string();
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(image, ec);
  if (ec) {
    result.problem = name + ": cannot be read: " + ec.message();
    return result;
  }
  const auto mtime = std::filesystem::last_write_time(image, ec);
  if (ec) {
    result.problem = name + ": cannot be read: " + ec.message();
    return result;
  }
  const std::filesystem::path absolute = std::filesystem::absolute(image, ec);
  std::uint64_t key = 14695981039346656037ULL;
  key = Fnv1a(key, (ec ? image : absolute).string());
  key = Fnv1a(key, std::string(1, '\0') + std::to_string(size));
  key = Fnv1a(key, std::string(1, '\0') + std::to_string(mtime.time_since_epoch().count()));
  key = Fnv1a(key, std::string(1, '\0') + std::to_string(maxSide));
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
  result.path = cacheDir / (std::string(hex) + ".jpg");
  if (std::filesystem::is_regular_file(result.path, ec)) return result;

  std::filesystem::create_directories(cacheDir, ec);
  if (ec) {
    result.problem = cacheDir.string() + ": cannot be made: " + ec.message();
    result.path.clear();
    return result;
  }
  // Written under a name of its own and renamed into place: a thumbnail in
  // the cache is always whole, whoever else makes the same one meanwhile.
  const std::filesystem::path tmp =
      cacheDir /
      (std::string(".") + hex + "-" +
       std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + ".tmp.jpg");
  const std::string problem = MakeThumbnail(image, size, maxSide, tmp);
  if (!problem.empty()) {
    std::filesystem::remove(tmp, ec);
    result.problem = name + ": damaged or not a picture: " + problem;
    result.path.clear();
    return result;
  }
  std::filesystem::rename(tmp, result.path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    result.problem = result.path.string() + ": cannot be written: " + ec.message();
    result.path.clear();
    return result;
  }
  result.made = true;
  return result;
}

std::vector<ThumbnailResult> Thumbnails(const std::vector<ThumbnailJob>& jobs,
                                        const std::filesystem::path& cacheDir, unsigned threads) {
  std::vector<ThumbnailResult> results(jobs.size());
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, jobs.size()));
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++)
      results[i] = Thumbnail(jobs[i].image, jobs[i].maxSide, cacheDir);
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return results;
}

}  // namespace varnolix
