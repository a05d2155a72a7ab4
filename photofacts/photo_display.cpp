/*
 * Turns the record in the session's photo buffer into fixed-column text and sends it to the screen
 * or to the printer. One routine lays out the facts for both, so the two copies cannot drift
 * apart. The caller must have read the record into the buffer first; the print-out mode also takes
 * the slide number from the slide buffer. A printer failure ends in a message on the screen and is
 * not passed back to the caller.
 */
#include "photofacts/photo_display.h"

#include <string>
#include <vector>

#include "screen/format.h"
#include "screen/text_line.h"
#include "session/session.h"

namespace varnolix {
namespace {

constexpr int kPageLimit = 55;
// One heading, eight lines of facts and the closing rule: 1 + 8 + 1. It must change with the lines
// PrintPhotoFacts builds, or the page count drifts from the paper.
constexpr int kBlockLines = 10;

// A text field at its full width, as the record holds it.
std::string Field(const std::string& value, std::size_t index) {
  return PadTo(value, PhotoFactsRecord::kFacts[index].width);
}

std::string HeadingLine(const PhotoFactsRecord& p) {
  return std::string(20, ' ') + "PHOTOFACTS - VRNXCAMR.DAT record #: " + NumberText(p.RecordNumber);
}

// The eight lines of facts the screen and the paper share.
std::vector<std::string> FactLines(const PhotoFactsRecord& p) {
  // One index picks both the fact and its width. Short and long facts take the same room, so the
  // Tab columns below do not depend on what was typed.
  auto f = [&p](std::size_t i) { return Field(p.Facts[i], i); };
  return {
      TextLine().Add("Camera: " + f(0)).Tab(41).Add("Lens: " + f(1)).str(),
      TextLine().Add("Filter: " + f(2)).Tab(41).Add("Film: " + f(3)).str(),
      TextLine()
          .Add("f.Stop: " + f(4))
          .Tab(16)
          .Add("Exposure: " + f(5))
          .Tab(41)
          .Add("Zone info: " + f(6))
          .str(),
      TextLine().Add("Lights: " + f(7)).str(),
      TextLine()
          .Add("Film developer: " + f(8))
          .Tab(41)
          .Add("Temp: " + f(9))
          .Tab(55)
          .Add("Time: " + f(10))
          .str(),
      TextLine().Add("Paper: " + f(11)).Tab(46).Add("Paper Dev : " + f(12)).str(),
      TextLine()
          .Add("Enlarger: " + f(13))
          .Tab(34)
          .Add("f.Stop: " + f(14))
          .Tab(50)
          .Add("Time: " + f(15))
          .str(),
      TextLine().Add("Comment/ColorSet: " + f(16)).str(),
  };
}

// A printer that cannot take the block costs the print-out, never the run:
// the user is told below the screen's own lines and the caller goes on.
void ReportPrinterFailure(Session& session) {
  Screen& screen = session.ui.screen();
  // Taken before anything is drawn: the message moves the cursor, and the caller's next output
  // must go on from here.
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

void PrintPhotoFacts(Session& session, bool printOut) {
  bool printed = true;
  if (printOut) {
    session.ui.screen().PrintLine("Printer has Photo-Facts for Slide # " +
                                  session.slide.SlideNumber);
    // The page is checked once ahead of the block, not between its lines. A failed feed leaves
    // printed false, which skips every line below.
    printed = session.page.FeedWhenPast(session.printer, kPageLimit);
  }
  std::vector<std::string> lines{HeadingLine(session.photo)};
  for (std::string& line : FactLines(session.photo)) lines.push_back(std::move(line));
  lines.push_back(std::string(78, '='));
  for (const std::string& line : lines) {
    if (!printed) break;
    printed = session.printer.PrintLine(line);
  }
  if (!printed) ReportPrinterFailure(session);
  if (printOut) session.page.Count(kBlockLines);
}

}  // namespace varnolix
