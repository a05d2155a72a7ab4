/*
 * Checks where each work is on a given day, as the where and show commands report it. WhereFixture
 * writes six slides whose histories lead to the states in studio, out and gone; its Where method
 * runs the command on that folder with further arguments. The tests compare whole outputs, so
 * column widths, sort order and wording are all fixed here, and a change to the layout has to be
 * made in these texts as well. Most of them pass the day with --on, because without it the answer
 * depends on the day of the run.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "repair/data_set_builder.h"
#include "support/temp_dir.h"
#include "tool/tool_cli.h"
#include "tool/tool_run.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::TempDir;

using testing::ToolRun;
constexpr auto Tool = testing::RunToolCaptured;

DataSetBuilder::Slide Typed(const char* title, const char* date = "03/88") {
  DataSetBuilder::Slide s;
  s.title = title;
  s.dateCreated = date;
  return s;
}

// Six works with lives that cover every state:
//   88-00001-CR RED BARN      sent to ART FAIR JURY 02/01/90, back 03/15/90;
//                             shown at CITY GALLERY from 04/15/90, never
//                             closed; sold to JANE DOE 06/20/90 (at the show);
//                             an award in between
//   88-00002-CR WINTER LIGHT  shown at HARBOR HALL 12/20/99 to 01/05/00
//   88-00003-CR OLD MILL      sent to NORTH JURY 05/01/88, never returned
//   88-00004-CR BLUE DOOR     its only history, a sale, deleted
//   88-00005-CR (deleted slide, shown at CITY GALLERY)
//   88-00006-CR GIFT WORK     given to MUSEUM 01/01/95
struct WhereFixture {
  TempDir dir;
  WhereFixture() {
    DataSetBuilder b(dir.path());
    const auto barn = b.AddSlide(Typed("RED BARN"));
    // SetFollowUpDate works on the number that AddHistory returns and sets the day the work came
    // back. A submission or show without it stays open.
    b.SetFollowUpDate(b.AddHistory(barn, 1, "02/01/90", "ART FAIR JURY", "SPRING SALON"),
                      "03/15/90");
    b.AddHistory(barn, 2, "04/15/90", "CITY GALLERY", "SUMMER SHOW");
    // An award does not move the work: on 05/01/1990 the tests still expect it at CITY GALLERY.
    b.AddHistory(barn, 5, "05/01/90", "STATE COUNCIL", "FIRST PRIZE");
    b.AddHistory(barn, 3, "06/20/90", "JANE DOE", "");
    const auto light = b.AddSlide(Typed("WINTER LIGHT"));
    // The years 99 and 00 must be read as 1999 and 2000; taken as 1900, the return would lie
    // before the start of the show.
    b.SetFollowUpDate(b.AddHistory(light, 2, "12/20/99", "HARBOR HALL", "WINTER SHOW"), "01/05/00");
    b.AddHistory(b.AddSlide(Typed("OLD MILL")), 1, "05/01/88", "NORTH JURY", "OPEN CALL");
    // With its one sale deleted, the work counts as in the studio on every day asked for.
    b.DeleteHistory(b.AddHistory(b.AddSlide(Typed("BLUE DOOR")), 3, "01/01/89", "JOHN ROE", ""));
    // The deleted slide keeps its number 5, so GIFT WORK becomes 88-00006-CR.
    const auto gone = b.AddSlide(Typed("DELETED ONE"));
    b.AddHistory(gone, 2, "01/01/89", "CITY GALLERY", "");
    b.DeleteSlide(gone);
    b.AddHistory(b.AddSlide(Typed("GIFT WORK")), 4, "01/01/95", "MUSEUM", "");
  }
  // The arguments are added after the folder, so a test can choose the day, the filter and the
  // format.
  ToolRun Where(std::vector<std::string> more) {
    std::vector<std::string> args{"where", "--dir", dir.path().string()};
    args.insert(args.end(), more.begin(), more.end());
    return Tool(args);
  }
};

TEST(WhereReport, TextListsEveryLiveWorkByStateThenNumber) {
  WhereFixture f;
  const ToolRun r = f.Where({"--on", "07/01/1990"});
  ASSERT_EQ(r.status, kToolOk) << r.err;
  // The states come in the order in studio, out, gone, and within a state the slide number
  // decides, which puts 88-00001-CR last. GIFT WORK is still in the studio, since it is given away
  // in 1995.
  EXPECT_EQ(r.out,
            "Whereabouts on 07/01/1990: 5 slides\n"
            "SLIDE       TITLE           STATE     PLACE           SINCE      UNTIL\n"
            "88-00002-CR WINTER LIGHT    in studio\n"
            "88-00004-CR BLUE DOOR       in studio\n"
            "88-00006-CR GIFT WORK       in studio\n"
            "88-00003-CR OLD MILL        out       NORTH JURY      05/01/1988 no return date\n"
            "88-00001-CR RED BARN        gone      JANE DOE        06/20/1990\n");
  // The row of OLD MILL with "no return date" is the widest and fills the 79 columns exactly: 12 +
  // 16 + 10 + 16 + 11 + 14. Any wider column would break the limit.
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

TEST(WhereReport, StatesFollowTheDay) {
  WhereFixture f;
  struct Case {
    const char* day;
    const char* barn;   // the row of 88-00001-CR from the title on
    const char* light;  // the row of 88-00002-CR
  };
  // The days lie at the edges of the histories. 01/31/1990 is the day before the first submission
  // starts; 03/15/1990 is the day of return, which still counts as out; 01/06/2000 is the day
  // after WINTER LIGHT's return, when it is in the studio again. On 12/31/1999 the show runs
  // across the turn of the century.
  const Case cases[] = {
      {"01/31/1990", "RED BARN        in studio", "WINTER LIGHT    in studio"},
      {"03/15/1990", "RED BARN        out       ART FAIR JURY   02/01/1990 03/15/1990",
       "WINTER LIGHT    in studio"},
      {"05/01/1990", "RED BARN        out       CITY GALLERY    04/15/1990 no return date",
       "WINTER LIGHT    in studio"},
      {"12/31/1999", "RED BARN        gone      JANE DOE        06/20/1990",
       "WINTER LIGHT    out       HARBOR HALL     12/20/1999 01/05/2000"},
      {"01/06/2000", "RED BARN        gone      JANE DOE        06/20/1990",
       "WINTER LIGHT    in studio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    const ToolRun r = f.Where({"--on", c.day});
    ASSERT_EQ(r.status, kToolOk) << r.err;
    // The line end is part of the search, so the row must stop where the expected text does and
    // have no further column.
    EXPECT_NE(r.out.find("88-00001-CR " + std::string(c.barn) + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("88-00002-CR " + std::string(c.light) + "\n"), std::string::npos) << r.out;
  }
}

TEST(WhereReport, OutOldestFirstAvailableAndCsv) {
  WhereFixture f;
  // In this command --out is a switch that takes no path. It sorts by the day the work left: OLD
  // MILL of 1988 comes before WINTER LIGHT of 1999, although its number is higher.
  ToolRun r = f.Where({"--out", "--on", "01/01/2000"});
  ASSERT_EQ(r.status, kToolOk) << r.err;
  EXPECT_EQ(r.out,
            "Whereabouts on 01/01/2000: 2 slides\n"
            "SLIDE       TITLE           STATE     PLACE           SINCE      UNTIL\n"
            "88-00003-CR OLD MILL        out       NORTH JURY      05/01/1988 no return date\n"
            "88-00002-CR WINTER LIGHT    out       HARBOR HALL     12/20/1999 01/05/2000\n");

  // The day can also be joined to its option with "=". BLUE DOOR alone is left: WINTER LIGHT is
  // out until 01/05/2000, and the other works are out, sold or given away.
  r = f.Where({"--available", "--on=01/01/2000"});
  ASSERT_EQ(r.status, kToolOk) << r.err;
  EXPECT_EQ(r.out,
            "Whereabouts on 01/01/2000: 1 slide\n"
            "SLIDE       TITLE           STATE     PLACE           SINCE      UNTIL\n"
            "88-00004-CR BLUE DOOR       in studio\n");

  r = f.Where({"--on", "01/01/2000", "--format", "csv"});
  ASSERT_EQ(r.status, kToolOk) << r.err;
  // CSV has dates as year-month-day, lines ending in CR LF, and an empty field where the text form
  // says "no return date". Without --out the order is by state and number again, so 88-00002-CR
  // precedes 88-00003-CR.
  EXPECT_EQ(r.out,
            "slide_number,title,state,place,since,until\r\n"
            "88-00004-CR,BLUE DOOR,in studio,,,\r\n"
            "88-00002-CR,WINTER LIGHT,out,HARBOR HALL,1999-12-20,2000-01-05\r\n"
            "88-00003-CR,OLD MILL,out,NORTH JURY,1988-05-01,\r\n"
            "88-00001-CR,RED BARN,gone,JANE DOE,1990-06-20,\r\n"
            "88-00006-CR,GIFT WORK,gone,MUSEUM,1995-01-01,\r\n");
}

// The day takes the short forms a user types too; a two-digit year is read
// with the window (so 05 is 2005 in any year from 1996 to 2094).
TEST(WhereReport, TheDayMayBeTypedWithoutLeadingZerosOrWithTwoDigits) {
  WhereFixture f;
  const ToolRun full = f.Where({"--on", "01/01/2005"});
  ASSERT_EQ(full.status, kToolOk) << full.err;
  // This output is the reference for the loop below, so the test stops here if it is not the right
  // day.
  ASSERT_NE(full.out.find("Whereabouts on 01/01/2005: 5 slides\n"), std::string::npos) << full.out;
  // Month and day may each lose their zero when the year has four digits. A year of two digits
  // needs both zeros, and "1/1/90" is listed as wrong usage below.
  for (const char* typed : {"1/1/2005", "01/1/2005", "1/01/2005", "01/01/05"}) {
    const ToolRun r = f.Where({"--on", typed});
    EXPECT_EQ(r.status, kToolOk) << typed << ": " << r.err;
    EXPECT_EQ(r.out, full.out) << typed;
  }
  // The two-digit years 99 and 00 fall either side of the turn of the century.
  EXPECT_NE(f.Where({"--on=12/31/99"}).out.find("WINTER LIGHT    out"), std::string::npos);
  // Read as 01/06/2000, this is the day after the show closed.
  EXPECT_NE(f.Where({"--on=01/06/00"}).out.find("WINTER LIGHT    in studio"), std::string::npos);
}

// A title or place too long for its column ends in an ellipsis mark, so that
// it is not taken for a whole text; one that fits is shown as it is.
TEST(WhereReport, ACutTitleOrPlaceEndsInAnEllipsisMark) {
  TempDir dir;
  {
    DataSetBuilder b(dir.path());
    b.AddSlide(Typed("WINTER LIGHT ON"));  // exactly the column's 15
    const auto longer = b.AddSlide(Typed("WINTER LIGHT ON THE BARN"));
    b.AddHistory(longer, 2, "04/15/90", "MUSEUM OF MODERN ART", "SHOW");
  }
  const ToolRun r = Tool({"where", "--on", "05/01/1990", "--dir", dir.path().string()});
  ASSERT_EQ(r.status, kToolOk) << r.err;
  // A cut text keeps 14 letters and the mark takes the 15th column: "WINTER LIGHT O" and "MUSEUM
  // OF MODE" are 14 long. The first title has exactly 15 and stays whole.
  EXPECT_EQ(r.out,
            "Whereabouts on 05/01/1990: 2 slides\n"
            "SLIDE       TITLE           STATE     PLACE           SINCE      UNTIL\n"
            "88-00001-CR WINTER LIGHT ON in studio\n"
            "88-00002-CR WINTER LIGHT O\u2026 out       MUSEUM OF MODE\u2026 04/15/1990 "
            "no return date\n");
  // The CSV form has the whole texts.
  const ToolRun csv =
      Tool({"where", "--on", "05/01/1990", "--format", "csv", "--dir", dir.path().string()});
  EXPECT_NE(csv.out.find("WINTER LIGHT ON THE BARN,out,MUSEUM OF MODERN ART,"), std::string::npos)
      << csv.out;
}

TEST(WhereReport, ShowPrintsTheRecordTodayAndTheHistoryInDateOrder) {
  WhereFixture f;
  // The command shows the state of the current day, so the expected heading takes it from the same
  // clock, with slashes for dashes. The sale lies in the past, so the state below the heading does
  // not change with the day.
  std::string today = SystemClock().Date();
  for (char& c : today) c = c == '-' ? '/' : c;
  // The whole slide number, the running number and the running number with its zeros all name the
  // same slide.
  for (const char* name : {"88-00001-CR", "1", "00001"}) {
    const ToolRun r = Tool({"show", name, "--dir", f.dir.path().string()});
    ASSERT_EQ(r.status, kToolOk) << r.err;
    // The fixture sets only title, date, kind, place and occasion; size, subject, key words,
    // address and the amount of 25 come from the builder's defaults. The label of the amount
    // follows the kind of history, the return line appears where a follow-up date is set, and the
    // sale has no occasion line because its text is empty.
    EXPECT_EQ(r.out,
              "Slide 88-00001-CR  RED BARN\n"
              "Date created 03/1988   Size 8 x 10 in.\n"
              "Subject 3 Portrait   Media 18 Photo,Color\n"
              "Key words BARN, SNOW\n"
              "Whereabouts on " +
                  today +
                  ":\n"
                  "  sold to JANE DOE on 06/20/1990\n"
                  "\n"
                  "Histories: 4\n"
                  "\n"
                  "02/01/1990  submission  ART FAIR JURY\n"
                  "          1 MAIN ST, SPRINGFIELD, IL 62701\n"
                  "          returned 03/15/1990   entry fee 25\n"
                  "          SPRING SALON\n"
                  "\n"
                  "04/15/1990  show        CITY GALLERY\n"
                  "          1 MAIN ST, SPRINGFIELD, IL 62701\n"
                  "          entry fee 25\n"
                  "          SUMMER SHOW\n"
                  "\n"
                  "05/01/1990  award       STATE COUNCIL\n"
                  "          1 MAIN ST, SPRINGFIELD, IL 62701\n"
                  "          award amount 25\n"
                  "          FIRST PRIZE\n"
                  "\n"
                  "06/20/1990  sale        JANE DOE\n"
                  "          1 MAIN ST, SPRINGFIELD, IL 62701\n"
                  "          sale price 25\n");
  }
  const ToolRun none = Tool({"show", "88-00005-CR", "--dir", f.dir.path().string()});
  // A deleted slide is answered as one that does not exist. That is a problem with the data asked
  // for and not wrong usage, so the status differs from the cases of the next test.
  EXPECT_EQ(none.status, kToolProblems);
  EXPECT_NE(none.err.find("no slide 88-00005-CR"), std::string::npos) << none.err;
}

TEST(WhereReport, WrongUsageOfWhereAndShow) {
  WhereFixture f;
  const std::string dir = f.dir.path().string();
  // A day must have a real month and day, so 02/30/2000 is refused, and no part may be empty, too
  // long or followed by another slash. --out and --available exclude each other, check takes no
  // --on, and show takes exactly one slide.
  const std::vector<std::vector<std::string>> cases = {
      {"where", "--on", "13/01/1990", "--dir", dir},
      {"where", "--on", "1/1/90", "--dir", dir},
      {"where", "--format", "jsonl", "--dir", dir},
      {"where", "--out", "--available", "--dir", dir},
      {"where", "--on", "01/01/199", "--dir", dir},
      {"where", "--on", "02/30/2000", "--dir", dir},
      {"where", "--on", "/1/2000", "--dir", dir},
      {"where", "--on", "1//2000", "--dir", dir},
      {"where", "--on", "001/01/2000", "--dir", dir},
      {"where", "--on", "01/01/2000/", "--dir", dir},
      {"check", "--on", "01/01/1990", "--dir", dir},
      {"show", "--dir", dir},
      {"show", "1", "2", "--dir", dir},
  };
  for (const auto& args : cases) {
    const ToolRun r = Tool(args);
    EXPECT_EQ(r.status, kToolUsage) << args[0] << " " << args[1];
    EXPECT_NE(r.err.find("Usage: varnolix-tool"), std::string::npos);
  }
}

}  // namespace
}  // namespace varnolix
