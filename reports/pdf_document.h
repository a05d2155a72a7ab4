#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varnolix {

// Printed reports as PDF files, laid out with pango on cairo in DejaVu Sans
// (found through fontconfig). Every text given here is UTF-8.

enum class Paper { kA4, kLetter };

// What every page carries: the heading (the artist's title, or the report's
// name alone), the report's name and the date; "Page N of M" at the foot.
struct PdfHeading {
  std::string title;
  std::string report;
  std::string date;
};

// One column of a row: its width in points (1/72 inch) and whether its text
// stands at its right edge (amounts). A text too long for its column is cut
// and ends in an ellipsis.
struct PdfColumn {
  double width = 0;
  bool right = false;
};

// The pages of one report as they are drawn, top to bottom: each call puts
// its text below the last one and begins a new page when the rest of this
// one is too short.
class PdfPages {
 public:
  struct Impl;
  explicit PdfPages(Impl& impl) : impl_(impl) {}

  // The width of the text area, in points.
  double Width() const;
  // A heading within the report (a year, a place), bold; it is never the
  // last line of a page.
  void Section(const std::string& text);
  // One line of cells in columns from the left margin on; bold for a
  // column heading or a total. keep: how many rows, this one included, stay
  // together on one page (a work's block).
  void Row(const std::vector<PdfColumn>& columns, const std::vector<std::string>& cells,
           bool bold = false, int keep = 1);
  // A bold row of column headings, drawn now and again at the top of every
  // page after this one.
  void ColumnHeadings(const std::vector<PdfColumn>& columns, const std::vector<std::string>& cells);
  // A picture (a baseline JPEG file, embedded as it is) at the left margin,
  // fitted into a square of side points, beside the rows that follow until
  // EndBlock. False, with nothing drawn, when the file is no JPEG it can read.
  bool Picture(const std::filesystem::path& jpeg, double side);
  // The rows beside a picture are done: what follows goes below both.
  void EndBlock();
  // A paragraph, wrapped to the text width.
  void Paragraph(const std::string& text, bool italic = false);
  // Blank space of this many points.
  void Space(double points);
  // A line to sign on, with its label under it, for each label, side by side.
  void Signatures(const std::vector<std::string>& labels);

 private:
  Impl& impl_;
};

// Writes the PDF file at path with the pages draw makes; draw runs twice, the
// first time to count the pages. The file is written beside its name and
// renamed into place when complete. Returns the number of pages; FatalError
// when the file cannot be written.
int WritePdf(const std::filesystem::path& path, Paper paper, const PdfHeading& heading,
             const std::function<void(PdfPages&)>& draw);

}  // namespace varnolix
