#pragma once

#include <filesystem>
#include <utility>

namespace varnolix::testing {

// Pictures for the tests, written with libvips: a width x height image of
// one colour (r, g, b), its kind taken from the extension (.jpg, .png,
// .tif, .webp). A JPEG may carry an EXIF orientation (1 to 8, 0 none).
void WritePicture(const std::filesystem::path& file, int width, int height, int r = 200, int g = 80,
                  int b = 40, int orientation = 0);

// A JPEG cut after its first half: its header reads, its pixels do not.
void WriteTruncatedJpeg(const std::filesystem::path& file, int width, int height);

// The width and height of a picture, or (0, 0) when it cannot be read.
std::pair<int, int> PictureSize(const std::filesystem::path& file);

// The mean of the picture's pixels over all bands, 0 to 255; -1 when it
// cannot be read.
double PictureMean(const std::filesystem::path& file);

}  // namespace varnolix::testing
