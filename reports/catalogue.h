#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pictures/pictures.h"
#include "records/century_window.h"
#include "repair/data_set.h"

namespace varnolix {

// The catalogue: a static web site of the works, opened from the file system
// in any browser with nothing fetched from the network. index.html shows
// every work chosen as a card (its picture or a placeholder, title, slide
// number, year, medium, size and whereabouts) with a search box and filters
// that narrow the cards as one types; works/NAME.html one page per work
// with its pictures, every field, its photo facts and its histories; one
// style sheet with a print form (a contact sheet, a work to a page). Every
// text of the records is HTML-escaped, every file name URL-encoded.
// The longer side of a card's thumbnail, and of a work page's picture.
inline constexpr int kCatalogueCardSide = 360;
inline constexpr int kCatalogueLargeSide = 1600;

struct CatalogueOptions {
  std::filesystem::path outDir;
  // The pictures of the works (pictures/pictures.h); their thumbnails are
  // kept in its cache folder and copied into outDir/pictures.
  std::filesystem::path imagesDir;
  std::string title = "Catalogue of works";
  // Which works: in the studio only, years created (full years, inclusive),
  // a subject and a medium (their numbers; 0 any).
  bool availableOnly = false;
  int yearFrom = 0;
  int yearTo = 0;
  int subject = 0;
  int media = 0;
  int day = 0;  // the day of the whereabouts, yyyymmdd
  // Threads for the thumbnails (0: one per core).
  unsigned threads = 0;
};

struct CatalogueResult {
  std::size_t works = 0;     // cards written
  std::size_t pictures = 0;  // pictures shown
  std::size_t thumbnailsMade = 0;
  // Pictures that could not be shown, one line each (the file and why).
  std::vector<std::string> problems;
};

// Writes the catalogue of data into options.outDir (created when missing);
// files of an earlier catalogue there are replaced. FatalError when a file
// cannot be written.
CatalogueResult WriteCatalogue(const DataSet& data, const CatalogueOptions& options,
                               const CenturyWindow& window);

// A subject or medium as a user names it: its number, or its name without
// regard to case, blanks and commas ("photo color" for "Photo,Color"). 0
// when the text names none of the list (first entry unused).
int ListEntryNamed(const std::string& text, bool media);

// The live slides of data as the pictures are matched to them.
std::vector<PictureSlide> PictureSlidesOf(const DataSet& data);

}  // namespace varnolix
