#pragma once

// pictures/: the photos and scans of the works that the user keeps in a
// folder beside the data files, matched to slides by their file names, and
// their thumbnails (made with libvips, kept in a cache folder). It uses
// records and the folders below it, and knows nothing of a data set: the
// caller names the slides.
//
// A file belongs to a slide when its name without the extension (case
// ignored) is the slide number (91-00012-CR.jpg) or begins with the slide's
// five-digit running number, followed by nothing or by a character that is
// no digit (00012.jpg, 00012 winter light.png). The running number stays
// when a slide is renumbered, so a name made of it keeps matching.
// JPEG, PNG, TIFF and WebP files are looked at (.jpg .jpeg .png .tif .tiff
// .webp); other files and hidden ones are not.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varnolix {

// The folder of pictures beside the data files, and the cache folder of
// thumbnails inside it.
inline constexpr const char* kPicturesFolderName = "images";
inline constexpr const char* kThumbnailFolderName = ".thumbnails";

// A slide the pictures are matched to: its record and its slide number as
// stored (trailing blanks allowed).
struct PictureSlide {
  std::int32_t record = 0;
  std::string slideNumber;
};

// The pictures of one slide, file names (not paths) in name order; the first
// is its picture.
struct SlidePictures {
  std::int32_t record = 0;
  std::vector<std::string> files;
};

struct PictureFolder {
  std::filesystem::path dir;
  bool present = false;  // false: the folder does not exist
  // One entry per slide given, in the order given (files empty for a slide
  // without a picture).
  std::vector<SlidePictures> slides;
  // Pictures that match no slide given, in name order.
  std::vector<std::string> orphans;
  // What could not be read (the folder or an entry of it), one line each.
  std::vector<std::string> problems;

  // The pictures of the slide at record, or nothing when it has none.
  const std::vector<std::string>* Of(std::int32_t record) const;
};

// True for the file names of the kinds of pictures looked at.
bool IsPictureFileName(const std::string& name);

// The pictures of dir matched to the slides. A missing folder is no
// problem: it holds no pictures.
PictureFolder FindPictures(const std::filesystem::path& dir,
                           const std::vector<PictureSlide>& slides);

// A thumbnail made, or why not.
struct ThumbnailResult {
  std::filesystem::path path;  // the thumbnail, when made or found in the cache
  bool made = false;           // true when it was made now, false when taken from the cache
  std::string problem;         // empty when the thumbnail is there
};

// A JPEG of the picture at image, its longer side at most maxSide pixels
// (never enlarged), turned upright by its EXIF orientation and flattened on
// white, kept in cacheDir (created when missing) under a name made of the
// image's path, size, modification time and maxSide: an image that changes
// gets a new thumbnail, an unchanged one is taken from the cache. A file
// that is damaged or is no picture gives a problem naming it, never a
// thumbnail made of what could be read.
ThumbnailResult Thumbnail(const std::filesystem::path& image, int maxSide,
                          const std::filesystem::path& cacheDir);

// One thumbnail asked for.
struct ThumbnailJob {
  std::filesystem::path image;
  int maxSide = 0;
};

// The thumbnails of jobs, made in parallel by `threads` threads (0: one per
// core), results in the order of the jobs.
std::vector<ThumbnailResult> Thumbnails(const std::vector<ThumbnailJob>& jobs,
                                        const std::filesystem::path& cacheDir,
                                        unsigned threads = 0);

}  // namespace varnolix
