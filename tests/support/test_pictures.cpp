/*
 * Makes noisy test pictures with libvips and measures pictures read back from disk. Each public
 * function starts the library itself, so callers need no set-up. Writing reports failure by
 * throwing, while the two measuring functions return a marker value and clear the libvips error
 * text.
 */
#include "support/test_pictures.h"

#include <vips/vips.h>

#include <mutex>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace varnolix::testing {

namespace {

void StartVips() {
  static std::once_flag once;
  // If the start throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    if (vips_init("varnolix_tests") != 0) throw std::runtime_error("libvips did not start");
    // With no operation cache, a file rewritten under the same name is read afresh and not
    // answered from an earlier load.
    vips_cache_set_max(0);
  });
}

std::string Error() {
  // libvips appends messages to one buffer, so it is cleared here to keep this failure's text out
  // of the next one.
  std::string text = vips_error_buffer();
  vips_error_clear();
  return text;
}

// A noisy colour image, so that a JPEG of it is not almost empty.
VipsImage* Colour(int width, int height, int r, int g, int b) {
  VipsImage* noise = nullptr;
  if (vips_gaussnoise(&noise, width, height, "sigma", 20.0, "mean", 0.0, nullptr) != 0)
    throw std::runtime_error(Error());
  VipsImage* bands[3] = {nullptr, nullptr, nullptr};
  const double base[3] = {static_cast<double>(r), static_cast<double>(g), static_cast<double>(b)};
  for (int i = 0; i < 3; ++i) {
    // Adds the band's base value to noise around zero and clips to 0 to 255: with base 200, noise
    // of -15 gives 185 and noise of 70 gives 255. The three bands share the same noise.
    if (vips_linear1(noise, &bands[i], 1.0, base[i], "uchar", TRUE, nullptr) != 0)
      throw std::runtime_error(Error());
  }
  // The derived images hold their own references to their input, so ours can go before any pixel
  // is computed.
  g_object_unref(noise);
  VipsImage* joined = nullptr;
  if (vips_bandjoin(bands, &joined, 3, nullptr) != 0) throw std::runtime_error(Error());
  for (VipsImage* band : bands) g_object_unref(band);
  VipsImage* srgb = nullptr;
  if (vips_copy(joined, &srgb, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) != 0)
    throw std::runtime_error(Error());
  g_object_unref(joined);
  return srgb;
}

}  // namespace

void WritePicture(const std::filesystem::path& file, int width, int height, int r, int g, int b,
                  int orientation) {
  StartVips();
  VipsImage* image = Colour(width, height, r, g, b);
  if (orientation != 0) vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
  const int failed = vips_image_write_to_file(image, file.c_str(), nullptr);
  // Released before the check, so the image is freed when the write failed too.
  g_object_unref(image);
  if (failed != 0) throw std::runtime_error("cannot write " + file.string() + ": " + Error());
}

void WriteTruncatedJpeg(const std::filesystem::path& file, int width, int height) {
  WritePicture(file, width, height);
  std::vector<std::uint8_t> bytes = ReadBytes(file);
  bytes.resize(bytes.size() / 2);
  WriteBytes(file, bytes);
}

std::pair<int, int> PictureSize(const std::filesystem::path& file) {
  StartVips();
  VipsImage* image = vips_image_new_from_file(file.c_str(), nullptr);
  if (image == nullptr) {
    vips_error_clear();
    return {0, 0};
  }
  const std::pair<int, int> size{vips_image_get_width(image), vips_image_get_height(image)};
  g_object_unref(image);
  return size;
}

double PictureMean(const std::filesystem::path& file) {
  StartVips();
  VipsImage* image = vips_image_new_from_file(file.c_str(), nullptr);
  if (image == nullptr) {
    vips_error_clear();
    return -1;
  }
  double mean = -1;
  // Averaging needs every pixel, so errors that opening the file did not show can appear here;
  // they also give -1.
  if (vips_avg(image, &mean, nullptr) != 0) {
    vips_error_clear();
    mean = -1;
  }
  g_object_unref(image);
  return mean;
}

}  // namespace varnolix::testing
