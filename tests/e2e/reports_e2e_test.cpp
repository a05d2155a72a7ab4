// The PDF reports and the search through the real varnolix-tool, on works a
// user filed from a spreadsheet with accents: what poppler reads back from
// the PDF files, and what find prints.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/e2e_helpers.h"
#include "support/temp_dir.h"

namespace varnolix {
namespace {

using testing::CommandOutput;
using testing::RunShell;
using testing::RunToolBinary;
using testing::TempDir;

// Single quotes make the shell pass the path on as one argument, even with spaces in it; the path
// itself must hold no single quote.
std::string Quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

TEST(ReportsEndToEnd, AUserFilesWorksThenFindsThemAndPrintsReports) {
  TempDir dir;
  {
    // The inner block closes both streams, so the files are complete on disk before the tool reads
    // them.
    std::ofstream slides(dir / "slides.csv");
    // Row order gives the sequence number and the subject and media give the letters: row 1, with
    // 1991, 3 and 18, becomes 91-00001-CR, and row 3, with 2 and 2, becomes 90-00003-BB.
    slides << "date,subject,media,key_words,title,height,width\n"
              "03/1991,3,18,\"SNOW, BARN\",Winter light,8,10\n"
              "04/1989,1,1,\"SEA, CLIFF\",Étretat falaise,24,30\n"
              "05/1990,2,2,HOMMAGE,Hommage à Cézanne,16,20\n";
    std::ofstream histories(dir / "histories.csv");
    // The slide column holds the sequence number, so the show belongs to Winter light and the sale
    // to Hommage à Cézanne. The second slide gets no history.
    histories
        << "slide,kind,place,street,city,state,zip,event_date,follow_up_date,amount,occasion\n"
           "1,show,Galerie Lumière,1 Main St,Québec,QC,,04/15/1995,,25,Salon d'hiver\n"
           "3,sale,Jane Doe,2 Oak St,Paris,FR,,06/20/1995,,\"$1,200\",\n";
  }
  const std::string d = " --dir " + Quoted(dir.path());
  const CommandOutput imported =
      RunToolBinary("import" + d + " " + Quoted(dir / "slides.csv") + " --histories " +
                    Quoted(dir / "histories.csv") + " --apply");
  ASSERT_EQ(imported.status, 0) << imported.text;

  // Typed without accent or capitals, the word must still match the city Québec of the show. The è
  // of LUMIèRE stays small because code page 437 has no capital for it.
  CommandOutput found = RunToolBinary("find" + d + " quebec");
  EXPECT_EQ(found.status, 0) << found.text;
  EXPECT_NE(found.text.find("91-00001-CR WINTER LIGHT"), std::string::npos) << found.text;
  EXPECT_NE(found.text.find("out at GALERIE LUMIèRE since 04/15/1995"), std::string::npos)
      << found.text;
  // CEZ has to match inside CÉZANNE. The whole output is compared, so the header, the CRLF line
  // ends, the ISO date and the empty last column are all fixed here.
  found = RunToolBinary("find" + d + " --format csv CEZ");
  EXPECT_EQ(found.text,
            "slide_number,title,fields,matched,state,place,since,until\r\n"
            "90-00003-BB,HOMMAGE à CÉZANNE,1,title,gone,JANE DOE,1995-06-20,\r\n");

  const std::filesystem::path pdf = dir / "consignment.pdf";
  // The place is given without its accent and in small letters, yet the sheet must print it as
  // filed.
  const CommandOutput report =
      RunToolBinary("report consignment" + d + " --place 'galerie lumiere' --title 'Anna Müller'" +
                    " --out " + Quoted(pdf));
  ASSERT_EQ(report.status, 0) << report.text;
  EXPECT_NE(report.text.find("1 page, 1 work"), std::string::npos) << report.text;
  // The final dash sends the text to standard output, where it can be searched.
  const CommandOutput text = RunShell("pdftotext -enc UTF-8 " + Quoted(pdf) + " -");
  for (const char* part : {"Anna Müller", "Consignment sheet", "GALERIE LUMIèRE", "WINTER LIGHT",
                           "1 MAIN ST, QUÉBEC, QC", "Page 1 of 1"}) {
    EXPECT_NE(text.text.find(part), std::string::npos) << part << "\n" << text.text;
  }
  // Hommage à Cézanne was sold and is not out at the gallery, so it must not appear on the sheet.
  EXPECT_EQ(text.text.find("HOMMAGE"), std::string::npos) << text.text;

  const CommandOutput sales = RunToolBinary("report sales" + d + " --out " + Quoted(dir / "s.pdf"));
  ASSERT_EQ(sales.status, 0) << sales.text;
  // The amount was read as "$1,200", quoted in the CSV because of its comma, and is printed with
  // cents.
  const CommandOutput salesText = RunShell("pdftotext -enc UTF-8 " + Quoted(dir / "s.pdf") + " -");
  EXPECT_NE(salesText.text.find("$1,200.00"), std::string::npos) << salesText.text;

  // A year that is no number must end with status 2 before any PDF is created.
  const CommandOutput wrong =
      RunToolBinary("report sales" + d + " --out " + Quoted(dir / "w.pdf") + " --year nineteen");
  EXPECT_EQ(wrong.status, 2) << wrong.text;
  EXPECT_FALSE(std::filesystem::exists(dir / "w.pdf"));
}

}  // namespace
}  // namespace varnolix
