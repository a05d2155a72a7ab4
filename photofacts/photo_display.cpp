#include "photofacts/photo_display.h"

#include <string>
#include <vector>

#include "screen/format.h"
#include "shell/session.h"

namespace varnolix {
namespace {

constexpr int kPageLimit = 55;
constexpr int kBlockLines = 10;

// One line built the way the block is laid out: texts at the print position,
// and tabs that move it to a column (counted from 1) of the same line.
class Line {
 public:
  Line& Text(const std::string& text) {
    text_ += text;
    return *this;
  }
  Line& Tab(int col) {
    const auto at = static_cast<std::size_t>(col - 1);
    if (text_.size() < at) text_.resize(at, ' ');
    return *this;
  }
  std::string str() const { return text_; }

 private:
  std::string text_;
};

// A text field at its full width, as the record holds it.
std::string Field(const std::string& value, std::size_t index) {
  return PadTo(value, PhotoFactsRecord::kFacts[index].width);
}

// Numbers carry one blank in front, where a minus sign would stand.
std::string Number(std::int32_t n) {
  return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

std::string HeadingLine(const PhotoFactsRecord& p) {
  return std::string(20, ' ') + "PHOTOFACTS - VRNXCAMR.DAT record #: " + Number(p.RecordNumber);
}

// The eight lines of facts the screen and the paper share.
std::vector<std::string> FactLines(const PhotoFactsRecord& p) {
  auto f = [&p](std::size_t i) { return Field(p.Facts[i], i); };
  return {
      Line().Text("Camera: " + f(0)).Tab(41).Text("Lens: " + f(1)).str(),
      Line().Text("Filter: " + f(2)).Tab(41).Text("Film: " + f(3)).str(),
      Line()
          .Text("f.Stop: " + f(4))
          .Tab(16)
          .Text("Exposure: " + f(5))
          .Tab(41)
          .Text("Zone info: " + f(6))
          .str(),
      Line().Text("Lights: " + f(7)).str(),
      Line()
          .Text("Film developer: " + f(8))
          .Tab(41)
          .Text("Temp: " + f(9))
          .Tab(55)
          .Text("Time: " + f(10))
          .str(),
      Line().Text("Paper: " + f(11)).Tab(46).Text("Paper Dev : " + f(12)).str(),
      Line()
          .Text("Enlarger: " + f(13))
          .Tab(34)
          .Text("f.Stop: " + f(14))
          .Tab(50)
          .Text("Time: " + f(15))
          .str(),
      Line().Text("Comment/ColorSet: " + f(16)).str(),
  };
}

// A printer that cannot take the block costs the print-out, never the run:
// the user is told below the screen's own lines and the caller goes on.
void ReportPrinterFailure(Session& session) {
  Screen& screen = session.ui.screen();
  const int row = screen.CursorRow();
  const int col = screen.CursorCol();
  screen.Normal();
  screen.Locate(24, 1);
  screen.Print(std::string(79, ' '));
  session.ShowMessage(24, 1,
                      "The printer file VRNXPRN.TXT cannot be written: photo facts not printed ");
  session.ui.console.Pause(5);
  screen.Locate(row, col);
}

}  // namespace

void ShowPhotoFacts(Session& session) {
  Screen& screen = session.ui.screen();
  const PhotoFactsRecord& p = session.photo;
  screen.LineEnd();
  screen.PrintLine(HeadingLine(p));
  screen.LineEnd();
  for (const std::string& line : FactLines(p)) screen.PrintLine(line);
}

void PrintPhotoFacts(Session& session) {
  const bool printOut = session.ui.flags.PrintSlidesMode;
  bool printed = true;
  if (printOut) {
    session.ui.screen().PrintLine("Printer has Photo-Facts for Slide # " +
                                  session.slide.SlideNumber);
    if (session.PrinterLineCount > kPageLimit) {
      printed = session.printer.FormFeed();
      session.PrinterLineCount = 0;
    }
  }
  std::vector<std::string> lines{HeadingLine(session.photo)};
  for (std::string& line : FactLines(session.photo)) lines.push_back(std::move(line));
  lines.push_back(std::string(78, '='));
  for (const std::string& line : lines) {
    if (!printed) break;
    printed = session.printer.PrintLine(line);
  }
  if (!printed) ReportPrinterFailure(session);
  if (printOut) session.PrinterLineCount += kBlockLines;
}

}  // namespace varnolix
