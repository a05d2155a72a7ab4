/*
 * Lays out a report as PDF pages by running the caller's draw function twice. The first pass goes
 * to a surface that throws its bytes away and yields the number of pages; the second writes the
 * file with "Page 1 of 3" in the foot. The page methods share one position, y, and ask for room
 * before they place anything, which closes a full page and opens the next. The draw function must
 * therefore make the same calls in both passes. The file grows under a temporary name and takes
 * its real one only when complete.
 */
#include "reports/pdf_document.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "platform/fatal_error.h"

namespace varnolix {

namespace {

// On A4 the body runs from 94 down to 841.89 - 48 - 28 = 765.89 points, which holds 51 rows of 13
// points, or 50 below repeated column headings.
constexpr double kMargin = 48;   // points, on every side
constexpr double kBodySize = 9;  // points
constexpr double kLine = 13;     // the height of a row
constexpr double kHeadingSize = 15;
constexpr double kTop = kMargin + 46;  // where the body begins, below the heading
constexpr double kFoot = 28;           // the foot's height above the bottom margin
constexpr double kSectionSize = 11;
constexpr double kSectionLine = 18;  // a section heading's line

struct PaperSize {
  double width, height;
};
PaperSize SizeOf(Paper paper) {
  // A4 is 210 x 297 mm, letter 8.5 x 11 inches.
  return paper == Paper::kA4 ? PaperSize{595.276, 841.890} : PaperSize{612, 792};
}

// The width and height of a JPEG image, from its start-of-frame marker.
struct JpegSize {
  int width = 0, height = 0;
};
// Walks the segments of the file from marker to marker without decoding the image. Gives nothing
// when the bytes do not start as a JPEG, end too early or state a size of zero.
std::optional<JpegSize> JpegSizeOf(const std::string& bytes) {
  auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  if (bytes.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return std::nullopt;
  std::size_t i = 2;
  // The margin of 9 bytes keeps every read below, up to i + 8, inside the string.
  while (i + 9 < bytes.size()) {
    if (at(i) != 0xFF) return std::nullopt;
    const std::uint8_t marker = at(i + 1);
    // A marker may be preceded by extra FF bytes, so the walk moves on by one byte and looks
    // again.
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    const std::size_t length = static_cast<std::size_t>(at(i + 2)) << 8 | at(i + 3);
    // SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // After marker and length comes one byte of sample precision, then height and width, high
      // byte first. The bytes 04 38 give 4 * 256 + 56 = 1080.
      const int height = at(i + 5) << 8 | at(i + 6);
      const int width = at(i + 7) << 8 | at(i + 8);
      if (width <= 0 || height <= 0) return std::nullopt;
      return JpegSize{width, height};
    }
    // Compressed data follows the start of scan, so no further segments can be walked. A length
    // counts its own two bytes; below 2 it is invalid.
    if (marker == 0xDA || length < 2) return std::nullopt;
    // The length leaves out the two marker bytes, so they are added here.
    i += 2 + length;
  }
  return std::nullopt;
}

// Called by cairo once it no longer needs the JPEG bytes, which it may hold longer than Picture
// runs.
void FreeBytes(void* data) {
  delete static_cast<std::string*>(data);
}

// Reports success for every write, so the counting pass goes through as if a file were written.
cairo_status_t Discard(void*, const unsigned char*, unsigned int) {
  return CAIRO_STATUS_SUCCESS;
}

struct FontDeleter {
  void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};
struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};

}  // namespace

// The state of one pass. It borrows cr and heading, which must outlive it, and owns the layout and
// font, which are reused for every text. Since there is one layout, Height, TextLength and Show
// refer to whatever Set was given last.
struct PdfPages::Impl {
  Impl(cairo_t* cr, PaperSize size, const PdfHeading& heading, int total)
      : cr(cr),
        size(size),
        heading(heading),
        total(total),
        layout(pango_cairo_create_layout(cr)),
        font(pango_font_description_from_string("DejaVu Sans")) {}

  cairo_t* cr;
  PaperSize size;
  const PdfHeading& heading;
  int total;  // 0 while counting
  // While counting, only what decides where the pages break is laid out: the
  // rows and headings have fixed heights, so nothing of them is drawn.
  bool Counting() const { return total == 0; }
  std::unique_ptr<PangoLayout, LayoutDeleter> layout;
  std::unique_ptr<PangoFontDescription, FontDeleter> font;
  int page = 0;  // drawn so far, the one in hand included
  double y = 0;
  bool pageOpen = false;
  // The column headings every new page begins with; none when empty.
  std::vector<PdfColumn> headingColumns;
  std::vector<std::string> headingCells;
  // The bottom of the picture the rows in hand stand beside.
  double blockBottom = 0;

  double Bottom() const { return size.height - kMargin - kFoot; }
  double TextWidth() const { return size.width - 2 * kMargin; }

  // Sets the layout to text in size points, weight and style, width points
  // wide (0: no limit), cut with an ellipsis or wrapped.
  void Set(const std::string& text, double points, bool bold, bool italic, double width,
           bool wrap) {
    // An absolute size makes one unit of text one PDF point; a plain font size would be scaled by
    // Pango's screen resolution. Pango counts in 1/1024, so 9 points are passed as 9216.
    pango_font_description_set_absolute_size(font.get(), points * PANGO_SCALE);
    pango_font_description_set_weight(font.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font.get(), italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout.get(), font.get());
    pango_layout_set_width(layout.get(), width > 0 ? static_cast<int>(width * PANGO_SCALE) : -1);
    pango_layout_set_ellipsize(layout.get(), wrap ? PANGO_ELLIPSIZE_NONE : PANGO_ELLIPSIZE_END);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT);
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  }
  double Height() const {
    int w = 0, h = 0;
    pango_layout_get_size(layout.get(), &w, &h);
    return static_cast<double>(h) / PANGO_SCALE;
  }
  double TextLength() const {
    int w = 0, h = 0;
    pango_layout_get_size(layout.get(), &w, &h);
    return static_cast<double>(w) / PANGO_SCALE;
  }
  void Show(double x, double top) {
    cairo_move_to(cr, x, top);
    pango_cairo_show_layout(cr, layout.get());
  }

  void Rule(double top, double width) {
    cairo_set_line_width(cr, 0.6);
    cairo_move_to(cr, kMargin, top);
    cairo_line_to(cr, kMargin + width, top);
    cairo_stroke(cr);
  }

  void BeginPage() {
    ++page;
    blockBottom = 0;
    pageOpen = true;
    y = kTop;
    // The headings are drawn before the return for counting because they move y down a line, and
    // the count must include that.
    if (!headingCells.empty()) DrawRow(headingColumns, headingCells, true);
    if (Counting()) return;
    cairo_set_source_rgb(cr, 0, 0, 0);
    const bool titled = !heading.title.empty();
    Set(titled ? heading.title : heading.report, kHeadingSize, true, false, TextWidth(), false);
    Show(kMargin, kMargin);
    Set(titled ? heading.report + "  \u00b7  " + heading.date : heading.date, kBodySize, false,
        false, TextWidth(), false);
    Show(kMargin, kMargin + 21);
    Rule(kMargin + 36, TextWidth());
    const std::string number =
        "Page " + std::to_string(page) + " of " + std::to_string(total > 0 ? total : page);
    // Set without a width limit so that its true length can be measured and the number ends at the
    // right margin.
    Set(number, 8, false, false, 0, false);
    Show(size.width - kMargin - TextLength(), size.height - kMargin - 10);
  }
  // A row at y, which goes down a line.
  void DrawRow(const std::vector<PdfColumn>& columns, const std::vector<std::string>& cells,
               bool bold) {
    // y moves before the return so that both passes break pages at the same rows; the cells are
    // then drawn one line higher, at the old position. Each text is cut to its column, and cells
    // without a column are left out.
    y += kLine;
    if (Counting()) return;
    double x = kMargin;
    for (std::size_t i = 0; i < columns.size() && i < cells.size(); ++i) {
      const double width = columns[i].width - 6;  // a gap before the next column
      Set(cells[i], kBodySize, bold, false, width, false);
      Show(columns[i].right ? x + width - TextLength() : x, y - kLine);
      x += columns[i].width;
    }
  }

  void EndPage() {
    if (!pageOpen) return;
    cairo_show_page(cr);
    pageOpen = false;
  }
  // Room for height more points on this page, or a new page.
  void Need(double height) {
    // Something taller than a whole page still gets a fresh page and runs past its bottom, since
    // the room is not checked again. BeginPage also clears blockBottom, so a picture left on the
    // previous page no longer holds back the rows.
    if (pageOpen && y + height <= Bottom()) return;
    EndPage();
    BeginPage();
  }
};

double PdfPages::Width() const {
  return impl_.TextWidth();
}

void PdfPages::Section(const std::string& text) {
  // A heading with at least two rows after it.
  const bool first = impl_.pageOpen && impl_.y == kTop;
  // The 60 points cover the gap of 8, the heading's 18 and two rows of 13, which make 52.
  impl_.Need(kLine * 4 + 8);
  if (impl_.y > kTop && !first) impl_.y += 8;
  if (!impl_.Counting()) {
    impl_.Set(text, kSectionSize, true, false, impl_.TextWidth(), false);
    impl_.Show(kMargin, impl_.y);
  }
  impl_.y += kSectionLine;
}

// Here keep is the number of rows, this one included, that must still fit on the page. Passing 3
// asks for 39 points but draws one row, so the two that follow can stay with it.
void PdfPages::Row(const std::vector<PdfColumn>& columns, const std::vector<std::string>& cells,
                   bool bold, int keep) {
  impl_.Need(kLine * keep);
  impl_.DrawRow(columns, cells, bold);
}

void PdfPages::ColumnHeadings(const std::vector<PdfColumn>& columns,
                              const std::vector<std::string>& cells) {
  impl_.Need(kLine * 2);
  impl_.DrawRow(columns, cells, true);
  // Stored only after the row is drawn. Stored earlier, a page begun by Need would already carry
  // these headings, and they would appear twice.
  impl_.headingColumns = columns;
  impl_.headingCells = cells;
}

// Places the picture at the left margin in a square of the given side and leaves y at its top, so
// that rows can be set beside it; EndBlock then moves below it. A file that cannot be read or
// measured, or is over 4096 pixels on a side, returns false without moving anything.
bool PdfPages::Picture(const std::filesystem::path& jpeg, double side) {
  std::ifstream in(jpeg, std::ios::binary);
  auto bytes = std::make_unique<std::string>(std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>());
  const std::optional<JpegSize> size = JpegSizeOf(*bytes);
  if (!in.good() && !in.eof()) return false;
  if (!size || size->width > 4096 || size->height > 4096) return false;
  impl_.Need(side + 4);
  // Set after Need, because a new page resets it to 0.
  impl_.blockBottom = impl_.y + side + 4;
  if (impl_.Counting()) return true;
  // An image surface of the picture's size, whose pixels the PDF never
  // uses: it carries the JPEG bytes, which the PDF holds as they are.
  cairo_surface_t* image =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, size->width, size->height);
  // From here the string belongs to cairo, which frees it through FreeBytes. If the call fails,
  // cairo has not taken it and it is deleted here.
  std::string* data = bytes.release();
  if (cairo_surface_set_mime_data(image, CAIRO_MIME_TYPE_JPEG,
                                  reinterpret_cast<const unsigned char*>(data->data()),
                                  data->size(), FreeBytes, data) != CAIRO_STATUS_SUCCESS) {
    delete data;
    cairo_surface_destroy(image);
    return false;
  }
  // The longer side fills the square and the shorter one is centred. A picture of 1600 x 1200 in a
  // side of 100 is scaled by 0.0625 to 100 x 75 and starts 12.5 points lower.
  const double scale = side / std::max(size->width, size->height);
  cairo_save(impl_.cr);
  cairo_translate(impl_.cr, kMargin + (side - size->width * scale) / 2,
                  impl_.y + (side - size->height * scale) / 2);
  cairo_scale(impl_.cr, scale, scale);
  cairo_set_source_surface(impl_.cr, image, 0, 0);
  cairo_paint(impl_.cr);
  // Brings back the scale and also the colour source, so that later text is not painted with the
  // picture.
  cairo_restore(impl_.cr);
  cairo_surface_destroy(image);
  return true;
}

void PdfPages::EndBlock() {
  // Three rows beside a picture of side 100 end at 39 points, so y moves on to 104. Rows that
  // reach further down keep their place.
  if (impl_.y < impl_.blockBottom) impl_.y = impl_.blockBottom;
  impl_.blockBottom = 0;
}

void PdfPages::Paragraph(const std::string& text, bool italic) {
  impl_.Set(text, kBodySize, false, italic, impl_.TextWidth(), true);
  impl_.Need(impl_.Height() + 4);
  if (!impl_.Counting()) impl_.Show(kMargin, impl_.y);
  impl_.y += impl_.Height() + 4;
}

void PdfPages::Space(double points) {
  impl_.Need(0);
  impl_.y += points;
}

void PdfPages::Signatures(const std::vector<std::string>& labels) {
  // Also keeps the division and the unsigned size() - 1 below from meeting zero labels.
  if (labels.empty()) return;
  impl_.Need(60);
  impl_.y += 34;
  const double gap = 24;
  // The lines share the width with gaps of 24 between them. On A4 two labels get (499.276 - 24) /
  // 2 = 237.638 points each.
  const double width =
      (impl_.TextWidth() - gap * static_cast<double>(labels.size() - 1)) / labels.size();
  double x = kMargin;
  cairo_set_line_width(impl_.cr, 0.6);
  for (const std::string& label : labels) {
    cairo_move_to(impl_.cr, x, impl_.y);
    cairo_line_to(impl_.cr, x + width, impl_.y);
    cairo_stroke(impl_.cr);
    impl_.Set(label, 8, false, false, width, false);
    impl_.Show(x, impl_.y + 3);
    x += width + gap;
  }
  impl_.y += 20;
}

namespace {

// One pass over the pages onto surface; returns their number.
int DrawPass(cairo_surface_t* surface, PaperSize size, const PdfHeading& heading, int total,
             const std::function<void(PdfPages&)>& draw) {
  cairo_t* cr = cairo_create(surface);
  int pages = 0;
  {
    // The inner scope releases the layout and font before the cairo context they were made from is
    // destroyed.
    PdfPages::Impl impl(cr, size, heading, total);
    PdfPages pdfPages(impl);
    // Opened before the caller draws, so even an empty report has one page. The count is then at
    // least 1, which matters because a total of 0 would make the second pass count again.
    impl.BeginPage();
    draw(pdfPages);
    impl.EndPage();
    pages = impl.page;
  }
  cairo_destroy(cr);
  // Finishing writes out what is left, so that a failed write shows in the surface status WritePdf
  // reads.
  cairo_surface_finish(surface);
  return pages;
}

}  // namespace

int WritePdf(const std::filesystem::path& path, Paper paper, const PdfHeading& heading,
             const std::function<void(PdfPages&)>& draw) {
  const PaperSize size = SizeOf(paper);
  cairo_surface_t* counting =
      cairo_pdf_surface_create_for_stream(Discard, nullptr, size.width, size.height);
  const int pages = DrawPass(counting, size, heading, 0, draw);
  cairo_surface_destroy(counting);

  // Lies beside the target, so the rename stays within one folder and an earlier file at path
  // remains until the new one is complete.
  std::filesystem::path partial = path;
  partial += ".partial";
  cairo_surface_t* surface = cairo_pdf_surface_create(partial.c_str(), size.width, size.height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE,
                                 (heading.title.empty() ? heading.report : heading.title).c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "varnolix-tool");
  DrawPass(surface, size, heading, pages, draw);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  std::error_code error;
  if (status != CAIRO_STATUS_SUCCESS) {
    std::filesystem::remove(partial, error);
    throw FatalError("cannot write " + path.string() + ": " + cairo_status_to_string(status));
  }
  std::filesystem::rename(partial, path, error);
  if (error) {
    // Kept as text first, because the removal below overwrites error with its own outcome.
    const std::string why = error.message();
    std::filesystem::remove(partial, error);
    throw FatalError("cannot write " + path.string() + ": " + why);
  }
  return pages;
}

}  // namespace varnolix
