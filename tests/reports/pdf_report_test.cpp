/*
 * Runs the report command on a small data set and examines the PDF files it writes with the
 * poppler programs, which must be on the path. ReportFixture builds the works and their histories;
 * its Report method runs the tool and returns the text of the PDF, which the tests search for
 * expected and forbidden parts. Where text is not enough, the first page is rendered and its
 * pixels counted, or the embedded pictures are listed. Later tests cover pictures, refused output
 * paths, and the functions that read and write names and amounts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "repair/data_set_builder.h"
#include "reports/pdf_reports.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"
#include "tool/tool_cli.h"
#include "tool/tool_run.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::TempDir;
using testing::ToolRun;
constexpr auto Tool = testing::RunToolCaptured;

// What a command printed on its standard output.
std::string Output(const std::string& command) {
  std::string text;
  // The command goes through the shell, so paths must be quoted by the caller. Error output is
  // dropped and the exit status is not looked at: a program that fails or is not installed shows
  // up as empty or short text, which the expectations of the tests then miss.
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  ::pclose(pipe);
  return text;
}

// Single quotes keep the shell from splitting a path at spaces or expanding it. The path must hold
// no single quote of its own, since that would end the quoting.
std::string Quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

// The text of a PDF file as poppler reads it, in reading order.
std::string PdfText(const std::filesystem::path& pdf) {
  // The final "-" sends the text to standard output, and the encoding must be UTF-8 for parts such
  // as "ÉTRETAT" in the tests to compare equal.
  return Output("pdftotext -enc UTF-8 " + Quoted(pdf) + " -");
}

// How many pixels of the first page, rendered at 40 dots per inch, have
// the colour asked for; -1 when the page could not be rendered.
template <typename Colour>
long PixelsOfFirstPage(const std::filesystem::path& pdf, Colour colour) {
  // With -singlefile, pdftoppm adds just ".ppm" to this stem and no page number, so the name of
  // the picture is known beforehand and it lands beside the PDF.
  const std::filesystem::path stem = pdf.parent_path() / "page";
  Output("pdftoppm -r 40 -f 1 -l 1 -singlefile " + Quoted(pdf) + " " + Quoted(stem));
  std::ifstream in(stem.string() + ".ppm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0, max = 0;
  in >> magic >> width >> height >> max;
  // One whitespace byte parts the header from the pixels. It must be taken here, since >> stops
  // before it and every colour would otherwise be shifted by one byte.
  in.get();
  // A file that was not written leaves the magic empty and the sizes at 0, so it ends here too.
  if (magic != "P6" || width <= 0 || height <= 0) return -1;
  // Three bytes for each pixel, red, green and blue. A letter page of 612 x 792 points is 340 x
  // 440 pixels at 40 dots per inch, which makes 448,800 bytes.
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  long count = 0;
  for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
    if (colour(pixels[i], pixels[i + 1], pixels[i + 2])) ++count;
  }
  return count;
}

// How many pixels of the first page are not white.
long InkedPixels(const std::filesystem::path& pdf) {
  return PixelsOfFirstPage(pdf, [](unsigned char r, unsigned char g, unsigned char b) {
    // One channel under 200 is enough to count as ink, so coloured areas count as well as black
    // text, while very pale shades do not.
    return r < 200 || g < 200 || b < 200;
  });
}

// The date decides the start of the slide number and the medium its end: "03/89" gives
// 89-00002-CR, and "03/92" with medium 1 gives 92-00007-CA.
DataSetBuilder::Slide Typed(const char* title, const char* date, int media = 18) {
  DataSetBuilder::Slide s;
  s.title = title;
  s.dateCreated = date;
  s.media = media;
  return s;
}

// The works of one artist (code page 437: 0x82 é, 0x90 É):
//   88-00001-CR WINTER LIGHT  (1988) shown at CITY GALLERY 04/15/90, never
//                             closed: out there
//   89-00002-CR ÉTRETAT       (1989) shown at City Gallery too, typed so
//   90-00003-CR OLD MILL      (1990) sent to NORTH JURY 05/01/90, no return
//   91-00004-CR RED BARN      (1991) sold to JANE DOE 06/20/90 for 1200,
//                             an award FIRST PRIZE of STATE COUNCIL 07/01/90
//   91-00005-CR BLUE DOOR     (1991) sold 02/01/91 for 125.50
//   92-00006-CR GIFT WORK     (1992) given to MUSEUM 01/01/91, valued 800
//   92-00007-CA STILL STUDIO  (1992, medium 1) in the studio, entry fee 35 at
//                             a show that closed 02/01/92
struct ReportFixture {
  TempDir dir;
  ReportFixture() {
    DataSetBuilder b(dir.path());
    // The works take their running numbers from the order of the AddSlide calls, so a new work
    // belongs at the end or the numbers the tests expect will move. The second argument of
    // AddHistory is the kind: 1 submission, 2 show, 3 sale, 4 gift, 5 award.
    b.AddHistory(b.AddSlide(Typed("WINTER LIGHT", "03/88")), 2, "04/15/90", "CITY GALLERY",
                 "SUMMER SHOW");
    b.AddHistory(b.AddSlide(Typed("\x90TRETAT", "03/89")), 2, "04/16/90", "City Gallery",
                 "SUMMER SHOW");
    b.AddHistory(b.AddSlide(Typed("OLD MILL", "03/90")), 1, "05/01/90", "NORTH JURY", "OPEN CALL");
    const auto barn = b.AddSlide(Typed("RED BARN", "03/91"));
    SetAmount(b, b.AddHistory(barn, 3, "06/20/90", "JANE DOE", ""), "1200");
    b.AddHistory(barn, 5, "07/01/90", "STATE COUNCIL", "FIRST PRIZE");
    SetAmount(b,
              b.AddHistory(b.AddSlide(Typed("BLUE DOOR", "03/91")), 3, "02/01/91", "JOHN ROE", ""),
              "125.50");
    SetAmount(b, b.AddHistory(b.AddSlide(Typed("GIFT WORK", "03/92")), 4, "01/01/91", "MUSEUM", ""),
              "800");
    const auto still = b.AddHistory(b.AddSlide(Typed("STILL STUDIO", "03/92", 1)), 2, "01/01/92",
                                    "HARBOR HALL", "WINTER SHOW");
    // The follow-up date closes the show, which brings the work back to the studio. Without it the
    // work would still be out, and the price list and --available would have nothing to show.
    b.SetFollowUpDate(still, "02/01/92");
    SetAmount(b, still, "35");
  }
  // AddHistory takes no amount, so the record is read, given the amount as text and written back
  // under the same number.
  static void SetAmount(DataSetBuilder& b, std::int32_t history, const char* amount) {
    HistoryRecord h = b.ReadHistory(history);
    h.Amount = amount;
    b.WriteHistory(history, h);
  }
  std::filesystem::path Pdf() const { return dir / "report.pdf"; }
  // The report's text, after the tool wrote it with the arguments.
  std::string Report(std::vector<std::string> args) {
    // Here the options come before the name of the report, while other tests put the name first;
    // the tool has to take both orders.
    std::vector<std::string> all{"report", "--dir", dir.path().string(), "--out", Pdf().string()};
    all.insert(all.end(), args.begin(), args.end());
    const ToolRun r = Tool(all);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot stand in
    // a function that returns a string. After a failure the text is still read, so further
    // expectations may fail as a consequence.
    EXPECT_EQ(r.status, kToolOk) << r.err;
    return PdfText(Pdf());
  }
};

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(PdfReport, TheInventoryListsEveryLiveWorkWithTheHeadingOnEveryPage) {
  ReportFixture f;
  const std::string text = f.Report({"inventory", "--title", "Anna Müller"});
  for (const char* part :
       {"Anna Müller", "Inventory", "Page 1 of 1", "88-00001-CR", "WINTER LIGHT", "ÉTRETAT",
        "STILL STUDIO", "1992", "Photo,Color", "8 x 10 in.", "out at CITY GALLERY since 04/15/1990",
        "sold to JANE DOE on 06/20/1990", "in the studio"}) {
    EXPECT_TRUE(Holds(text, part)) << part << "\n" << text;
  }
  // The limit also catches a page that could not be rendered, for which the count is -1.
  EXPECT_GT(InkedPixels(f.Pdf()), 500);

  // Both ends of the range count: RED BARN is of 1991 and GIFT WORK of 1992. STILL STUDIO is of
  // 1992 as well but drops out by its medium, WINTER LIGHT by its year.
  const std::string selected =
      f.Report({"inventory", "--year", "1991-1992", "--media", "photo, color"});
  EXPECT_TRUE(Holds(selected, "RED BARN") && Holds(selected, "GIFT WORK")) << selected;
  EXPECT_FALSE(Holds(selected, "WINTER LIGHT") || Holds(selected, "STILL STUDIO")) << selected;

  const std::string available = f.Report({"inventory", "--available"});
  EXPECT_TRUE(Holds(available, "STILL STUDIO")) << available;
  EXPECT_FALSE(Holds(available, "RED BARN") || Holds(available, "OLD MILL")) << available;
}

TEST(PdfReport, ManyWorksFillNumberedPagesOfTheChosenPaper) {
  TempDir dir;
  {
    // The inner block ends the builder's life before the tool reads the folder.
    DataSetBuilder b(dir.path());
    for (int i = 0; i < 120; ++i) b.AddSlide(Typed("WORK", "03/91"));
  }
  const std::filesystem::path pdf = dir / "all.pdf";
  const ToolRun r = Tool({"report", "inventory", "--dir", dir.path().string(), "--out",
                          pdf.string(), "--paper", "letter"});
  ASSERT_EQ(r.status, kToolOk) << r.err;
  const std::string text = PdfText(pdf);
  const std::string info = Output("pdfinfo " + Quoted(pdf));
  EXPECT_TRUE(Holds(info, "612 x 792 pts")) << info;
  // The 6 is the length of "Pages:"; stoul skips the spaces after it and stops at the end of the
  // number.
  const std::size_t pages = std::stoul(info.substr(info.find("Pages:") + 6));
  // At least three pages, so that the loop below sees a page between the first and the last. It is
  // an ASSERT because the loop relies on the count.
  ASSERT_GE(pages, 3u) << info;
  EXPECT_TRUE(Holds(r.out, std::to_string(pages) + " pages, 120 works")) << r.out;
  for (std::size_t page = 1; page <= pages; ++page) {
    EXPECT_TRUE(Holds(text, "Page " + std::to_string(page) + " of " + std::to_string(pages)))
        << page;
  }
  EXPECT_TRUE(Holds(text, "91-00120-CR"));
}

TEST(PdfReport, ThePriceListHasTheWorksInTheStudioAndTheirAmountsOnlyWhenAsked) {
  ReportFixture f;
  std::string text = f.Report({"price-list"});
  // A4 in points, the paper used when --paper is not given.
  EXPECT_TRUE(Holds(Output("pdfinfo " + Quoted(f.Pdf())), "595.276 x 841.89 pts"));
  EXPECT_TRUE(Holds(text, "STILL STUDIO") && Holds(text, "Watercolor")) << text;
  // The three works are out, sold and given away. The amount is that of STILL STUDIO, which is
  // listed, but without --amounts its figure must not appear.
  for (const char* absent : {"WINTER LIGHT", "RED BARN", "GIFT WORK", "$35.00"}) {
    EXPECT_FALSE(Holds(text, absent)) << absent << "\n" << text;
  }
  text = f.Report({"price-list", "--amounts"});
  EXPECT_TRUE(Holds(text, "$35.00") && Holds(text, "entry fee, 01/01/1992")) << text;
}

TEST(PdfReport, TheConsignmentSheetHasOnlyTheWorksOutAtThatPlace) {
  ReportFixture f;
  // The place is typed in small letters with extra spaces and must still match both spellings in
  // the data, "CITY GALLERY" and "City Gallery". OLD MILL is out too, but at another place.
  const std::string text = f.Report({"consignment", "--place", "city   gallery"});
  for (const char* part :
       {"Works out at CITY GALLERY", "WINTER LIGHT", "ÉTRETAT", "04/15/1990", "04/16/1990",
        "no return date", "Received by (name)", "Signature", "2 works received"}) {
    EXPECT_TRUE(Holds(text, part)) << part << "\n" << text;
  }
  for (const char* absent : {"OLD MILL", "NORTH JURY", "RED BARN", "STILL STUDIO"}) {
    EXPECT_FALSE(Holds(text, absent)) << absent << "\n" << text;
  }
  EXPECT_GT(InkedPixels(f.Pdf()), 500);
}

TEST(PdfReport, TheExhibitionRecordGroupsEachPlaceAndOccasionOnceByYearNewestFirst) {
  ReportFixture f;
  const std::string text = f.Report({"exhibitions"});
  // The line end after the year looks for the heading of a year, not for a year with more text
  // behind it on the line.
  const std::size_t y1992 = text.find("1992\n");
  const std::size_t y1990 = text.find("1990\n");
  ASSERT_NE(y1992, std::string::npos) << text;
  ASSERT_NE(y1990, std::string::npos) << text;
  EXPECT_LT(y1992, y1990);
  // CITY GALLERY's summer show (typed twice, in two cases) is one entry with
  // both works.
  const std::size_t gallery = text.find("CITY GALLERY");
  ASSERT_NE(gallery, std::string::npos) << text;
  EXPECT_EQ(text.find("City Gallery"), std::string::npos) << text;
  // Searching on from just after the first hit shows that the place is printed once. Grouping by
  // the exact text would have given a second entry for the other spelling.
  EXPECT_EQ(text.find("CITY GALLERY", gallery + 1), std::string::npos) << text;
  for (const char* part : {"WINTER LIGHT", "ÉTRETAT", "NORTH JURY", "OPEN CALL", "FIRST PRIZE",
                           "HARBOR HALL", "Award", "Submission"}) {
    EXPECT_TRUE(Holds(text, part)) << part << "\n" << text;
  }
  for (const char* absent : {"JANE DOE", "MUSEUM"}) EXPECT_FALSE(Holds(text, absent)) << absent;
}

TEST(PdfReport, TheSalesAreTotalledByYearWithoutTheGifts) {
  ReportFixture f;
  std::string text = f.Report({"sales"});
  // The total of all years is 1,200.00 + 125.50 = 1,325.50. The gift is listed with its value in
  // brackets but added to no total.
  for (const char* part :
       {"1990", "1991", "JANE DOE", "RED BARN", "$1,200.00", "JOHN ROE", "$125.50", "MUSEUM",
        "($800.00)", "Total 1990", "Total 1991", "All years", "$1,325.50"}) {
    EXPECT_TRUE(Holds(text, part)) << part << "\n" << text;
  }
  EXPECT_FALSE(Holds(text, "$925.50")) << text;  // a gift's valuation is not a sale
  // The two sums that would appear if the gift were counted: 125.50 + 800.00 = 925.50 for 1991,
  // and 2,125.50 for all years.
  EXPECT_FALSE(Holds(text, "$2,125.50")) << text;
  // The year is that of the sale, not of the work: RED BARN was made in 1991 but sold in 1990, so
  // JANE DOE is absent. With a single year the line for all years is left out.
  text = f.Report({"sales", "--year", "1991"});
  EXPECT_TRUE(Holds(text, "$125.50") && Holds(text, "Total 1991")) << text;
  EXPECT_FALSE(Holds(text, "JANE DOE") || Holds(text, "All years")) << text;
}

TEST(PdfReport, AReportThatFindsNothingSaysSoOnItsPage) {
  ReportFixture f;
  // An empty report is still a success: Report expects kToolOk, and the page carries the message.
  // The find command, in contrast, returns kToolProblems when it finds nothing.
  const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
      {{"consignment", "--place", "NOWHERE"}, "Nothing to show: no work is out at NOWHERE."},
      {{"sales", "--year", "2001"}, "Nothing to show: no sale or gift is filed"},
      {{"exhibitions", "--year", "1980-1985"}, "Nothing to show: no show, submission or award"},
      {{"inventory", "--subject", "12"}, "Nothing to show: no work is subject"},
  };
  for (const auto& [args, says] : cases) {
    const std::string text = f.Report(args);
    EXPECT_TRUE(Holds(text, says)) << says << "\n" << text;
    EXPECT_TRUE(Holds(text, "Page 1 of 1")) << text;
  }
}

TEST(PdfReport, WrongUsageIsExitStatusTwoAndWritesNothing) {
  ReportFixture f;
  const std::string dir = f.dir.path().string();
  const std::string out = f.Pdf().string();
  // Several cases use an option that is right elsewhere: --amounts belongs to the price list,
  // --available to the inventory, --place to the consignment sheet, where it is required. Others
  // give a value out of range, such as subject 13 where 12 is accepted, a range of years that runs
  // backwards, or a value for a plain switch.
  const std::vector<std::vector<std::string>> wrong = {
      {"report", "--dir", dir, "--out", out},
      {"report", "catalog", "--dir", dir, "--out", out},
      {"report", "inventory", "--dir", dir},
      {"report", "inventory", "--dir", dir, "--out", out, "--paper", "a3"},
      {"report", "inventory", "--dir", dir, "--out", out, "--year", "88"},
      {"report", "inventory", "--dir", dir, "--out", out, "--year", "1995-1990"},
      {"report", "inventory", "--dir", dir, "--out", out, "--subject", "13"},
      {"report", "inventory", "--dir", dir, "--out", out, "--media", "clay"},
      {"report", "inventory", "--dir", dir, "--out", out, "--amounts"},
      {"report", "sales", "--dir", dir, "--out", out, "--available"},
      {"report", "consignment", "--dir", dir, "--out", out},
      {"report", "inventory", "--dir", dir, "--out", out, "--place", "X"},
      {"report", "inventory", "--dir", dir, "--out", out, "--format", "csv"},
      {"report", "inventory", "--dir", dir, "--out", out, "--amounts=yes"},
      {"where", "--dir", dir, "--title", "X"},
  };
  for (const auto& args : wrong) {
    const ToolRun r = Tool(args);
    EXPECT_EQ(r.status, kToolUsage) << args.back() << "\n" << r.out;
    EXPECT_NE(r.err.find("Usage: varnolix-tool"), std::string::npos) << r.err;
  }
  // Looked at once after all the cases, so a file left by any of them would fail the test.
  EXPECT_FALSE(std::filesystem::exists(f.Pdf()));
}

// How many pictures the PDF file holds.
int PdfImages(const std::filesystem::path& pdf) {
  const std::string list = Output("pdfimages -list " + Quoted(pdf));
  int lines = 0;
  for (char c : list) lines += c == '\n';
  // With no pictures the two heading lines remain and the result is 0. When pdfimages prints
  // nothing the result is -2, so a failed run cannot pass for a file without pictures.
  return lines - 2;  // the heading and the rule under it
}

// How many pixels of the first page are the reddish brown of the test
// pictures.
long BrownPixels(const std::filesystem::path& pdf) {
  return PixelsOfFirstPage(pdf, [](unsigned char r, unsigned char g, unsigned char b) {
    // The test pictures are painted 200, 80, 40. The limits leave room for the small shifts of
    // JPEG compression and scaling, and the blue picture of 20, 20, 200 falls outside them.
    return r > 150 && g < 120 && b < 90;
  });
}

TEST(PdfReport, TheListsOfWorksShowEachWorksFirstPictureAndNameADamagedOne) {
  ReportFixture f;
  const std::filesystem::path images = f.dir / "images";
  std::filesystem::create_directory(images);
  // A picture belongs to a work by the start of its file name, either the running number or the
  // whole slide number. STILL STUDIO has two, and "studio" sorts before "z detail", so the brown
  // one is the first.
  testing::WritePicture(images / "00007 studio.jpg", 400, 300, 200, 80, 40);  // STILL STUDIO
  testing::WritePicture(images / "00007 z detail.png", 300, 300, 20, 20, 200);
  testing::WritePicture(images / "92-00006-CR.png", 300, 400, 200, 80, 40);  // GIFT WORK
  testing::WriteTruncatedJpeg(images / "00003.jpg", 400, 300);               // OLD MILL

  const std::string dir = f.dir.path().string();
  const std::string out = f.Pdf().string();
  ToolRun r = Tool({"report", "inventory", "--dir", dir, "--out", out});
  ASSERT_EQ(r.status, kToolOk) << r.err;
  // Four files but two pictures: the second one of STILL STUDIO is not used, and the cut-off JPEG
  // of OLD MILL is named on the error output without failing the report.
  EXPECT_EQ(PdfImages(f.Pdf()), 2);
  EXPECT_GT(BrownPixels(f.Pdf()), 20);
  EXPECT_NE(r.err.find("00003.jpg"), std::string::npos) << r.err;
  EXPECT_TRUE(Holds(PdfText(f.Pdf()), "OLD MILL"));  // listed all the same

  r = Tool({"report", "price-list", "--dir", dir, "--out", out});
  ASSERT_EQ(r.status, kToolOk) << r.err;
  EXPECT_EQ(PdfImages(f.Pdf()), 1);  // the one work in the studio, its first picture only
  EXPECT_GT(BrownPixels(f.Pdf()), 20);

  // Another folder, without pictures; and a report that shows none.
  std::filesystem::create_directory(f.dir / "none");
  r = Tool(
      {"report", "inventory", "--dir", dir, "--out", out, "--images", (f.dir / "none").string()});
  ASSERT_EQ(r.status, kToolOk) << r.err;
  EXPECT_EQ(PdfImages(f.Pdf()), 0);
  // Works without a picture cause no message, and the damaged file is not mentioned because
  // --images replaces the folder it lies in.
  EXPECT_TRUE(r.err.empty()) << r.err;
  r = Tool({"report", "sales", "--dir", dir, "--out", out});
  ASSERT_EQ(r.status, kToolOk) << r.err;
  EXPECT_EQ(PdfImages(f.Pdf()), 0);
}

TEST(PdfReport, AReportIsNeverWrittenOverAFileOfTheData) {
  ReportFixture f;
  const std::vector<std::uint8_t> slides = testing::ReadBytes(f.dir / "VRNXMAIN.DAT");
  // A link with a harmless name that leads to a data file: comparing names alone would not notice
  // it.
  std::filesystem::create_symlink(f.dir / "VRNXLOG.DAT", f.dir / "log.pdf");
  for (const std::filesystem::path& out :
       {f.dir / "VRNXMAIN.DAT", f.dir / "vrnxmain.dat", f.dir / "log.pdf"}) {
    const ToolRun r =
        Tool({"report", "inventory", "--dir", f.dir.path().string(), "--out", out.string()});
    EXPECT_EQ(r.status, kToolProblems) << out;
    EXPECT_NE(r.err.find("the report is not written over it"), std::string::npos) << r.err;
  }
  // The refusal has to come before the file is opened for writing, or its bytes would already be
  // gone.
  EXPECT_EQ(testing::ReadBytes(f.dir / "VRNXMAIN.DAT"), slides);
  const ToolRun check = Tool({"check", "--dir", f.dir.path().string()});
  EXPECT_EQ(check.status, kToolOk) << check.out;
}

TEST(PdfReport, SubjectsAndMediaAreNamedByNumberOrByName) {
  EXPECT_EQ(SubjectNamed("3"), 3);
  EXPECT_EQ(SubjectNamed("portrait"), 3);
  // Names are compared without regard to case, spaces and punctuation, but must be complete:
  // "photo" alone names no medium. Numbers out of range give no value.
  EXPECT_EQ(MediaNamed("Photo, Color"), 18);
  EXPECT_EQ(MediaNamed("PHOTOCOLOR"), 18);
  EXPECT_EQ(MediaNamed("0"), std::nullopt);
  EXPECT_EQ(MediaNamed("21"), std::nullopt);
  EXPECT_EQ(MediaNamed("photo"), std::nullopt);
  // Amounts are whole cents, so sums stay exact. One decimal means tenths, 125.5 being 12550
  // cents; three decimals are refused, not rounded, and an empty text is no amount instead of 0.
  EXPECT_EQ(AmountInCents("$1,200"), 120000);
  EXPECT_EQ(AmountInCents("125.5"), 12550);
  EXPECT_EQ(AmountInCents("  25 "), 2500);
  EXPECT_EQ(AmountInCents("12.345"), std::nullopt);
  EXPECT_EQ(AmountInCents("ABC"), std::nullopt);
  EXPECT_EQ(AmountInCents(""), std::nullopt);
  EXPECT_EQ(DollarText(132550), "$1,325.50");
  // Cents are padded to two digits and a zero stands before the point.
  EXPECT_EQ(DollarText(5), "$0.05");
  EXPECT_EQ(DollarText(100000000), "$1,000,000.00");
}

}  // namespace
}  // namespace varnolix
