// The photo-facts block below a slide on the screen, and on paper with the
// page control of the print-out menu.

#include "photofacts/photo_display.h"

#include <gtest/gtest.h>

#include <string>

#include "photo_fixture.h"
#include "platform/text.h"
#include "support/screen_compare.h"

namespace varnolix {
namespace {

using testing::CellsText;
using testing::CompareWithSavedScreen;
using testing::PhotoFixture;
using testing::SampleFacts;
using testing::TrimmedRow;

// Photo record 5 with the sample facts filled in. kBlock below spells out how this very record is
// drawn, so the two must change together.
PhotoFactsRecord FullRecord() {
  PhotoFactsRecord p;
  p.RecordNumber = 5;
  p.SlideRecordNumber = 3;
  p.SlideNumber = "89-00002-CR";
  p.Facts = SampleFacts();
  // As the record comes from the disk: every text at its full width.
  return PhotoFactsRecord::DecodeFrom(p.Encode());
}

// The block as a reader sees it: labels at their columns, each fact at its
// full width after its label.
const char* const kBlock[] = {
    "",
    "                    PHOTOFACTS - VRNXCAMR.DAT record #:  5",
    "",
    "Camera: HASSELBLAD 500C                 Lens: 80mm Planar",
    "Filter: YELLOW 8                        Film: ILFORD FP4",
    "f.Stop: f/11   Exposure: 1/60           Zone info: ZONE V SKIN",
    "Lights: NORTH WINDOW",
    "Film developer: D-76 1:1                Temp: 20C     Time: 9 min",
    "Paper: ILFORD MG IV                          Paper Dev : DEKTOL 1:2",
    "Enlarger: BESELER 23C            f.Stop: f/8     Time: 12 s + 4 s burn",
    "Comment/ColorSet: SELENIUM TONED 1:20, 3 MIN",
};

TEST(PhotoDisplay, BlockBelowTheSlideLines) {
  PhotoFixture f;
  Session& s = f.session();
  s.photo = FullRecord();
  f.screen.Clear();
  f.screen.Locate(7, 1);
  ShowPhotoFacts(s);
  // The eleven lines start at the cursor's row, 7 to 17, which leaves the cursor at the start of
  // row 18.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(TrimmedRow(f.screen, 7 + i), kBlock[i]) << "row " << 7 + i;
  EXPECT_EQ(f.screen.CursorRow(), 18);
  EXPECT_EQ(f.screen.CursorCol(), 1);
  // Facts keep their trailing blanks: the last cell of the widest lines.
  EXPECT_EQ(CellsText(f.screen, 12, 76, 3), "   ") << "Zone info: ends at column 78";
  EXPECT_EQ(CompareWithSavedScreen(f.screen, "photo_display_block"), "");
}

TEST(PhotoDisplay, BlankAndDeletedRecordsShowTheFullBlock) {
  PhotoFixture f;
  Session& s = f.session();
  // Encoding and decoding an empty record gives the fields as they would be read from the disk,
  // not as default strings in memory.
  s.photo = PhotoFactsRecord::DecodeFrom(PhotoFactsRecord{}.Encode());
  f.screen.Clear();
  f.screen.Locate(7, 1);
  ShowPhotoFacts(s);
  EXPECT_EQ(TrimmedRow(f.screen, 8), "                    PHOTOFACTS - VRNXCAMR.DAT record #:  0");
  EXPECT_EQ(TrimmedRow(f.screen, 17), "Comment/ColorSet:");
  // Labels must stay at their columns even when the facts are blank. On row 12, "f.Stop: " takes
  // columns 1 to 8 and "Exposure: " starts at 16, whatever the fact between them holds. The labels
  // are compared with their trailing blank, which TrimmedRow would cut off.
  const struct {
    int row, col;
    const char* label;
  } labels[] = {{10, 1, "Camera: "},      {10, 41, "Lens: "},           {11, 1, "Filter: "},
                {11, 41, "Film: "},       {12, 1, "f.Stop: "},          {12, 16, "Exposure: "},
                {12, 41, "Zone info: "},  {13, 1, "Lights: "},          {14, 1, "Film developer: "},
                {14, 41, "Temp: "},       {14, 55, "Time: "},           {15, 1, "Paper: "},
                {15, 46, "Paper Dev : "}, {16, 1, "Enlarger: "},        {16, 34, "f.Stop: "},
                {16, 50, "Time: "},       {17, 1, "Comment/ColorSet: "}};
  for (const auto& l : labels) {
    EXPECT_EQ(CellsText(f.screen, l.row, l.col, static_cast<int>(std::string(l.label).size())),
              l.label)
        << l.row << "," << l.col;
  }
}

// Paper gets no blank lines: the heading, the eight fact lines kBlock[3] to kBlock[10] and a
// closing rule make ten lines. The page counts expected below rest on that ten.
std::vector<std::string> PrintedBlock() {
  std::vector<std::string> lines{"                    PHOTOFACTS - VRNXCAMR.DAT record #:  5"};
  for (int i = 3; i < 11; ++i) lines.push_back(kBlock[i]);
  lines.push_back(std::string(78, '='));
  return lines;
}

// Printed lines keep the facts' trailing blanks; compare them without.
std::vector<std::string> Trimmed(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    out.push_back(TrimRight(line));
  }
  return out;
}

TEST(PhotoDisplay, PrintedFromTheDisplayWithoutPageControl) {
  PhotoFixture f;
  Session& s = f.session();
  s.photo = FullRecord();
  s.page.StartAfresh();
  // 57 lines would force a new page under page control, so the missing form feed and the unchanged
  // count show that the display does not use it.
  s.page.Count(57);
  f.screen.Clear();
  PrintPhotoFacts(s, false);
  EXPECT_EQ(Trimmed(f.printer.Lines()), PrintedBlock());
  // The comparison above trims the lines, so the full width has to be checked on the line as
  // printed.
  EXPECT_EQ(f.printer.Lines()[1].size(), 63u) << "Lens at its full 17 cells, from column 47";
  EXPECT_EQ(f.printer.FormFeeds(), 0);
  EXPECT_EQ(s.page.Lines(), 57);
  EXPECT_EQ(TrimmedRow(f.screen, 1), "") << "no screen message outside the print-out menu";
}

TEST(PhotoDisplay, PrintOutMenuStartsANewPageAfter55Lines) {
  struct Case {
    int counted;
    bool newPage;
    int countAfter;
  };
  // The limit is tested before printing and against the lines already counted: 55 still prints on
  // the same page and ends at 65, past the limit, while 56 starts a new page and counts only the
  // ten new lines.
  for (const Case& c : {Case{55, false, 65}, Case{56, true, 10}, Case{0, false, 10}}) {
    SCOPED_TRACE(c.counted);
    PhotoFixture f;
    Session& s = f.session();
    s.photo = FullRecord();
    s.slide.SlideNumber = "89-00002-CR";
    s.page.StartAfresh();
    s.page.Count(c.counted);
    f.screen.Clear();
    f.screen.Locate(3, 1);
    PrintPhotoFacts(s, true);
    EXPECT_EQ(TrimmedRow(f.screen, 3), "Printer has Photo-Facts for Slide # 89-00002-CR");
    EXPECT_EQ(f.screen.CursorRow(), 4);
    std::vector<std::string> expected = PrintedBlock();
    // The form feed reaches the printer as an entry of its own ahead of the heading.
    if (c.newPage) expected.insert(expected.begin(), "\f");
    EXPECT_EQ(Trimmed(f.printer.Lines()), expected);
    EXPECT_EQ(s.page.Lines(), c.countAfter);
  }
}

TEST(PhotoDisplay, AFailingPrinterIsReportedAndTheCallerGoesOn) {
  for (bool printOut : {false, true}) {
    SCOPED_TRACE(printOut ? "print-out menu" : "display");
    PhotoFixture f;
    Session& s = f.session();
    s.photo = FullRecord();
    s.page.StartAfresh();
    // 58 is past the limit, so the print-out menu case also goes through the page change while the
    // printer fails.
    s.page.Count(58);
    f.printer.SetFailing(true);
    f.screen.Clear();
    f.screen.Locate(5, 1);
    PrintPhotoFacts(s, printOut);
    EXPECT_EQ(TrimmedRow(f.screen, 24),
              "The printer file VRNXPRN.TXT cannot be written: photo facts not printed");
    EXPECT_EQ(f.keyboard.Pauses(), 1);
    // The error message must not leave its own colour behind for whatever the caller writes next.
    EXPECT_EQ(f.screen.Foreground(), 7);
    // The menu moves the cursor down one row, just as it does when printing works; the display
    // leaves it alone.
    EXPECT_EQ(f.screen.CursorRow(), printOut ? 6 : 5) << "output goes on where it was";
    // The page count goes on as if the block had been printed: a new page with ten lines for the
    // menu, and no change for the display.
    EXPECT_EQ(s.page.Lines(), printOut ? 10 : 58);
  }
}

}  // namespace
}  // namespace varnolix
