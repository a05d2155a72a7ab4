/*
 * Exercises the spreadsheet import from CSV bytes up to the command-line tool. The fixture tests
 * build a data set in temporary directories, import CSV files into a target directory, then
 * compare the per-row report, the loaded records and the raw bytes of the directory with what is
 * expected. A data set exported, imported and exported again closes the loop. The plain tests at
 * the end call the parser and the code page conversion directly, without any data set.
 */
#include "import/import.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "export/export.h"
#include "import/import_csv.h"
#include "platform/clock.h"
#include "platform/fatal_error.h"
#include "repair/data_set.h"
#include "repair/data_set_builder.h"
#include "repair/integrity_check.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "tool/tool_cli.h"
#include "tool/tool_run.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::DirectoryBytes;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;
namespace fs = std::filesystem;

constexpr auto& kFiles = testing::kDataSetFiles;

// The rows of an exported CSV with the columns that name record numbers
// taken out: a re-import files the same records at other record numbers
// when the source had deleted ones.
std::vector<std::vector<std::string>> RowsWithoutRecordNumbers(const fs::path& csv) {
  const CsvTable table = ParseCsv(ReadText(csv));
  // Columns are chosen by header name and remembered by index, so the filter holds wherever the
  // record number columns stand in a file. Row 0 of the result is the filtered header, which makes
  // a renamed or reordered column show up as a difference too.
  std::vector<std::size_t> keep;
  std::vector<std::vector<std::string>> rows(1);
  for (std::size_t i = 0; i < table.header.size(); ++i) {
    const std::string& name = table.header[i];
    if (name == "record" || name == "slide_record" || name == "photo_record") continue;
    keep.push_back(i);
    rows[0].push_back(name);
  }
  for (const CsvRow& row : table.rows) {
    std::vector<std::string> kept;
    // The checked access makes a row with fewer fields than the header throw and fail the test,
    // instead of reading past the end.
    for (std::size_t i : keep) kept.push_back(table.Fields(row).at(i));
    rows.push_back(kept);
  }
  return rows;
}

// Gives each test its own source, target and CSV directories, so tests can't see each other's
// files. The clock is fixed, so nothing an import takes from it changes between runs.
class Import : public ::testing::Test {
 protected:
  // Four slides, the second deleted (a gap in the sequences), with
  // histories of every kind and photo facts; texts with commas, quotes and
  // code page 437 letters.
  void BuildSource() {
    DataSetBuilder b(source.path());
    // One Slide value is reused for all four slides, so a field stays as last set until it is
    // changed: LAST still has the key words of the first slide and the height and width given for
    // SUMMER.
    DataSetBuilder::Slide typed;
    typed.title = "ETUDE, \"NO. 2\" CAF\x90";
    typed.keyWords = "BARN, SNOW";
    typed.media = 18;
    const std::int32_t first = b.AddSlide(typed);
    typed.title = "GONE";
    typed.media = 5;
    // This slide takes sequence 2. Its deletion below is what leaves the gap between 00001 and
    // 00003 in the exported numbers.
    const std::int32_t gone = b.AddSlide(typed);
    typed.title = "SUMMER";
    typed.dateCreated = "12/99";
    typed.subject = 12;
    typed.media = 20;
    typed.height = "";
    typed.width = "12.5";
    const std::int32_t third = b.AddSlide(typed);
    typed.title = "LAST";
    typed.dateCreated = "01/00";
    typed.subject = 1;
    typed.media = 1;
    b.AddSlide(typed);
    // The third argument pairs are dates and places; the second argument runs from 1 to 5 so that
    // each history kind occurs once: submission, show, sale, gift, award.
    b.AddHistory(first, 1, "04/15/91", "CITY GALLERY", "SPRING SHOW");
    b.SetFollowUpDate(b.AddHistory(first, 2, "05/01/91", "MUSEUM, EAST WING", ""), "06/30/91");
    b.AddHistory(first, 3, "07/04/91", "MRS. O'HARA", "SOLD \"AS IS\"");
    b.AddHistory(gone, 4, "01/02/92");
    // The year 2000 had a February 29 and 1900 did not, so this date is only a real one when the
    // year 00 is read as 2000.
    b.AddHistory(third, 5, "02/29/00", "ART SOCIETY", "FIRST PRIZE");
    // Only the slides with media 18 and 20 get photo facts. Media 1, used by LAST, is a
    // watercolour, and the import refuses photo facts for it.
    b.AddPhoto(first, "NIKON F3");
    b.AddPhoto(third, "LEICA M6");
    b.DeleteSlide(gone);
  }

  void ExportFrom(const fs::path& dir, const fs::path& out) {
    ExportOptions options;
    options.outDir = out;
    // Both exports of a round trip get the same date, so nothing that depends on it can make them
    // differ.
    options.today = "12-24-2026";
    ExportDataSet(LoadDataSet(dir), options);
  }

  // Names all three files, so each must exist in the given directory, even if it has no more than
  // a header. Tests that import slides alone fill in their own options.
  ImportOptions Files(const fs::path& csvDir, bool apply) {
    ImportOptions options;
    options.dir = target.path();
    options.slides = csvDir / "slides.csv";
    options.histories = csvDir / "histories.csv";
    options.photoFacts = csvDir / "photo_facts.csv";
    options.apply = apply;
    return options;
  }

  FixedClock clock{"12-24-2026", "10:30:00"};
  TempDir source;
  TempDir target;
  TempDir csv;
};

TEST_F(Import, AnExportReimportsIntoAnEmptyDirectoryAsTheSameRecords) {
  BuildSource();
  ExportFrom(source.path(), csv / "first");

  const ImportResult result = ImportSpreadsheet(Files(csv / "first", true), clock);
  ASSERT_EQ(result.refused, 0u) << result.rows.front().text;
  EXPECT_TRUE(result.applied);
  // Four slides less the deleted one leave 3, and five histories less its one leave 4. Both photo
  // facts belong to live slides.
  EXPECT_EQ(result.slides, 3u);
  EXPECT_EQ(result.histories, 4u) << "the deleted slide's history is not exported";
  EXPECT_EQ(result.photoFacts, 2u);

  const CheckReport check = CheckDataDirectory(target.path());
  EXPECT_TRUE(check.Sound()) << (check.problems.empty() ? "" : FormatProblem(check.problems[0]));
  EXPECT_EQ(check.counts.liveSlides, 3);

  // The second export is taken from the imported records, so a value lost or altered on the way in
  // shows up as a difference between the two files.
  ExportFrom(target.path(), csv / "second");
  for (const char* name : {"slides.csv", "histories.csv", "photo_facts.csv"}) {
    EXPECT_EQ(RowsWithoutRecordNumbers(csv / "second" / name),
              RowsWithoutRecordNumbers(csv / "first" / name))
        << name;
  }
  // The slide numbers keep their sequences, the gap of the deleted slide
  // included, and the next new slide comes after the highest.
  const DataSet imported = LoadDataSet(target.path());
  // Slide records start at 2 here, so the three live slides fill records 2, 3 and 4 without a
  // hole, while their sequences are 1, 3 and 4.
  EXPECT_EQ(imported.slides.At(2).SlideNumber, "91-00001-CR");
  EXPECT_EQ(imported.slides.At(3).SlideNumber, "99-00003-LT");
  EXPECT_EQ(imported.slides.At(4).SlideNumber, "00-00004-AA");
  // Two separate counters that happen to meet at 5: the highest sequence kept is 00004, and the
  // last record used is 4.
  EXPECT_EQ(imported.slides.header.NextSlideSequence, 5);
  EXPECT_EQ(imported.slides.header.NextRecordNumber, 5);
  // The directory holds the four files and nothing left of the scratch copy.
  EXPECT_EQ(DirectoryBytes(target.path()).size(), 4u);
}

TEST_F(Import, OneBadRowFilesNothingAndNamesTheRowAndTheReason) {
  struct Case {
    const char* row;  // the third of four slide rows
    const char* reason;
  };
  // Each row spoils just one field, so the reason can come from nowhere else. The numeric cases
  // sit just outside their ranges: month 13 of 12, subject 13 of 12.
  const Case cases[] = {
      {"13/91,3,1,TREE,STUDY", "the date created \"13/91\" is no month 1 to 12"},
      {"05/91,3,CRAYON,TREE,STUDY", "the media \"CRAYON\" is no media number (1 to 20) or name"},
      {"05/91,3,1,TREE,", "the title is missing"},
      {"05/91,Landscape,1,,STUDY", "the key words are missing"},
      {"05/91,13,1,TREE,STUDY", "the subject \"13\" is no subject number (1 to 12) or name"},
  };
  {
    // The target starts with one slide, so the byte comparison covers files with content that a
    // half-done import could have changed.
    DataSetBuilder b(target.path());
    b.AddSlide({});
  }
  const auto before = DirectoryBytes(target.path());
  for (const Case& c : cases) {
    // The three good rows also vary the accepted forms: a year of four digits, a year without a
    // month, and subject and media by name or by number. A single refusal in the result shows that
    // these forms pass.
    WriteText(csv / "slides.csv", std::string("date,subject,media,key_words,title\r\n") +
                                      "05/1991,Portrait,Watercolor,BARN,WINTER\r\n" +
                                      "1992,3,18,TREE,\"STUDY, TWO\"\r\n" + c.row + "\r\n" +
                                      "06/93,1,1,X,LAST\r\n");
    ImportOptions options;
    options.dir = target.path();
    options.slides = csv / "slides.csv";
    // Apply is on, so it is the refused row and not a dry run that keeps the directory as it was.
    options.apply = true;
    const ImportResult result = ImportSpreadsheet(options, clock);
    EXPECT_FALSE(result.applied) << c.row;
    ASSERT_EQ(result.refused, 1u) << c.row;
    // Good rows are reported along with the bad one, in file order, so the third slide row is at
    // index 2.
    ASSERT_EQ(result.rows.size(), 4u);
    EXPECT_TRUE(result.rows[2].refused) << c.row;
    EXPECT_EQ(result.rows[2].line, 4u) << c.row;
    EXPECT_NE(result.rows[2].text.find(c.reason), std::string::npos) << result.rows[2].text;
    EXPECT_EQ(DirectoryBytes(target.path()), before) << c.row;
  }
}

TEST_F(Import, HistoryAndPhotoRowsAreCheckedAsTheFormsCheckThem) {
  {
    DataSetBuilder b(target.path());
    DataSetBuilder::Slide typed;
    b.AddSlide(typed);  // 91-00001-CR, a photographic medium
    typed.media = 1;
    b.AddSlide(typed);  // 91-00002-CA, a watercolour
  }
  // A header without rows is a valid slides file and adds nothing to the report, so the results
  // below begin with the histories.
  WriteText(csv / "slides.csv", "date,subject,media,key_words,title\n");
  // Slides are named here by bare sequence or by full number. A full number must match in every
  // part: 92-00002-CA finds sequence 2 but is refused for its year. An empty zip code and a zip
  // code of 0 both pass, while 627 is too short.
  WriteText(csv / "histories.csv",
            "slide,kind,place,street,city,state,zip,event_date,follow_up_date,amount,occasion\n"
            "1,show,gallery,1 main,town,il,62701,4/15/1991,,25,spring\n"  // filed
            "91-00002-CA,4,friend,2 elm,town,il,0,05/01/91,,0,\n"         // filed
            "92-00002-CA,4,friend,2 elm,town,il,,05/01/91,,,\n"           // another slide
            "7,sale,buyer,3 oak,town,il,,05/01/91,,300,\n"                // no slide 7
            "1,loan,buyer,3 oak,town,il,,05/01/91,,300,\n"                // no such kind
            "1,sale,,3 oak,town,il,,05/01/91,,300,\n"                     // no place
            "1,sale,buyer,3 oak,town,il,627,05/01/91,,300,\n"             // short zip
            "1,sale,buyer,3 oak,town,il,,13/01/91,,300,\n"                // month 13
            "1,show,buyer,3 oak,town,il,,05/01/91,5/40/91,,\n");          // day 40
  WriteText(csv / "photo_facts.csv",
            "slide,camera,lens\n"
            "00001,nikon f3,50mm f/1.4\n"  // filed; the lens keeps its case
            "2,nikon f3,\n"                // a watercolour
            "1,leica,\n");                 // photo facts already filed above
  // Rows are checked against the rows before them even with apply off: the last photo row is
  // refused because the first one already gave slide 1 its photo facts.
  const ImportResult result = ImportSpreadsheet(Files(csv.path(), false), clock);
  // Nine history rows followed by three photo rows; the report keeps the order of the files and of
  // the rows in them.
  ASSERT_EQ(result.rows.size(), 12u);
  const std::vector<std::string> expected = {
      "show of slide 91-00001-CR: \"GALLERY\" 04/15/1991",
      "gift of slide 91-00002-CA: \"FRIEND\" 05/01/1991",
      "the slide \"92-00002-CA\" is filed as 91-00002-CA",
      "there is no slide filed with the number \"7\"",
      "the kind \"loan\" is none of submission, show, sale, gift, award (or 1 to 5)",
      "the place is missing",
      "the zip code \"627\" is shorter than 5 digits",
      "the event date \"13/01/91\" is no date mm/dd/yy",
      "the follow-up date \"5/40/91\" is no date mm/dd/yy",
      "photo facts of slide 91-00001-CR",
      "slide 91-00002-CA is not of a photographic medium",
      "slide 91-00001-CR already has photo facts",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(result.rows[i].text, expected[i]) << i;
    // Accepted are indexes 0 and 1, the first two histories, and index 9, the first photo row.
    EXPECT_EQ(result.rows[i].refused, i >= 2 && i != 9) << i;
    EXPECT_EQ(result.rows[i].line, i < 9 ? i + 2 : i - 7) << i;
  }
}

TEST_F(Import, AKeptSlideNumberMustBeFreeAndTheCounterGoesOnAfterTheHighest) {
  {
    DataSetBuilder b(target.path());
    b.AddSlide({});  // 91-00001-CR
  }
  // The two letters at the end stand for subject and media by their place in the alphabet: subject
  // 3 gives C and media 1 gives A. The third row differs from the filed 91-00001-CR in its last
  // letter, yet the sequence alone decides that it is taken.
  WriteText(csv / "slides.csv",
            "slide_number,date,subject,media,key_words,title\n"
            "91-00007-CA,05/91,3,1,A,SEVENTH\n"
            ",05/91,3,1,B,NEXT\n"
            "91-00001-CA,05/91,3,1,C,TAKEN\n"
            "92-00009-CA,05/91,3,1,D,WRONG YEAR\n");
  ImportOptions options;
  options.dir = target.path();
  options.slides = csv / "slides.csv";
  // Apply is left unset, so this call files nothing. The second import relies on that, as it
  // expects its first slide at record 3.
  ImportResult result = ImportSpreadsheet(options, clock);
  ASSERT_EQ(result.rows.size(), 4u);
  EXPECT_EQ(result.rows[0].text, "slide 91-00007-CA \"SEVENTH\"");
  // Every kept sequence counts, the refused one too: NEXT gets the number it
  // will have once the file is mended.
  EXPECT_EQ(result.rows[1].text, "slide 91-00010-CA \"NEXT\"");
  EXPECT_EQ(result.rows[2].text,
            "the slide number \"91-00001-CA\" is in use: sequence 00001 is taken");
  EXPECT_EQ(result.rows[3].text,
            "the slide number \"92-00009-CA\" does not agree with the date, subject and media, "
            "which make 91-00009-CA");

  // A bare sequence is enough to keep a number: 5 is completed from the date, subject and media to
  // 91-00005-CA. The row without a number then gets 6, and the unused sequences 2 to 4 are not
  // filled.
  WriteText(csv / "slides.csv",
            "slide_number,date,subject,media,key_words,title\n"
            "5,05/91,3,1,A,FIFTH\n"
            ",05/91,3,1,B,NEXT\n");
  options.apply = true;
  result = ImportSpreadsheet(options, clock);
  ASSERT_EQ(result.refused, 0u);
  const DataSet data = LoadDataSet(target.path());
  // Record 2 holds the slide that was there before, so the imported ones follow at 3 and 4.
  EXPECT_EQ(data.slides.At(3).SlideNumber, "91-00005-CA");
  EXPECT_EQ(data.slides.At(4).SlideNumber, "91-00006-CA");
  EXPECT_EQ(data.slides.header.NextSlideSequence, 7);
  EXPECT_TRUE(CheckDataDirectory(target.path()).Sound());
}

TEST_F(Import, WithoutApplyTheToolWritesNothingAndSaysWhatItWouldFile) {
  BuildSource();
  ExportFrom(source.path(), csv.path());
  {
    DataSetBuilder b(target.path());
    b.AddSlide({});
  }
  const auto before = DirectoryBytes(target.path());
  std::ostringstream out, err;
  // The test below replaces the target directory by its position, index 3, so a change in the
  // order of these arguments must be carried over there.
  const std::vector<std::string> dryRun = {"import",
                                           "--verbose",
                                           "--dir",
                                           target.path().string(),
                                           (csv / "slides.csv").string(),
                                           "--histories",
                                           (csv / "histories.csv").string()};
  // The exported slides keep their numbers, and the target already has
  // sequence 00001: that row is refused, the others would be filed.
  EXPECT_EQ(RunTool(dryRun, out, err), kToolProblems) << err.str();
  EXPECT_NE(out.str().find("slides.csv line 2, column \"slide_number\": refused: the slide number "
                           "\"91-00001-CR\" is in use"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("slides.csv line 3: would file slide 99-00003-LT \"SUMMER\""),
            std::string::npos)
      << out.str();
  // The count covers both files, so the histories add no refusal of their own.
  EXPECT_NE(out.str().find("import: 1 row refused; nothing is filed"), std::string::npos)
      << out.str();
  EXPECT_EQ(DirectoryBytes(target.path()), before);

  // Into an empty directory every row goes; still nothing is written.
  TempDir empty;
  std::vector<std::string> intoEmpty = dryRun;
  intoEmpty[3] = empty.path().string();
  // The stream is emptied before each further run; otherwise a search could find text printed by
  // an earlier one.
  out.str("");
  EXPECT_EQ(RunTool(intoEmpty, out, err), kToolOk) << out.str() << err.str();
  // The photo facts file was not named on the command line, hence the 0, although the export wrote
  // one.
  EXPECT_NE(out.str().find("import: would file 3 slides, 4 histories, 0 photo facts records; "
                           "nothing is written without --apply"),
            std::string::npos)
      << out.str();
  EXPECT_TRUE(fs::is_empty(empty.path()));

  // The same arguments with the switch added must file the very numbers that the dry run
  // announced.
  intoEmpty.push_back("--apply");
  out.str("");
  EXPECT_EQ(RunTool(intoEmpty, out, err), kToolOk) << out.str() << err.str();
  EXPECT_NE(out.str().find("import: filed 3 slides, 4 histories"), std::string::npos) << out.str();
  EXPECT_TRUE(CheckDataDirectory(empty.path()).Sound());
}

TEST(ImportCsv, ReadsTheEncodingAndDelimiterOfTheFileIntoUtf8Fields) {
  struct Case {
    const char* name;
    std::string bytes;
    CsvReadOptions options;
    std::vector<std::string> fields;  // of the one data row, UTF-8
  };
  // No delimiter is given, so it is taken from the header line, as in the cases with default
  // options.
  const CsvReadOptions cp1252{CsvEncoding::kCp1252, std::nullopt};
  // The byte 0x92 tells the encodings apart: in Windows-1252 it is the curly apostrophe U+2019, in
  // Latin-1 the control character U+0092. In the last case the header holds both ';' and ','; the
  // given ';' wins and leaves "B,C" as one field.
  const Case cases[] = {
      {"UTF-8 with a byte-order mark and CRLF",
       "\xEF\xBB\xBFtitle,x\r\nCAF\xC3\xA9,1\r\n",
       {},
       {"CAF\xC3\xA9", "1"}},
      {"Excel's CSV (Comma delimited): Windows-1252",
       "title,x\r\n\xC9t\xE9 \xE0 S\xE8te,Mum\x92s garden\r\n",
       cp1252,
       {"\xC3\x89t\xC3\xA9 \xC3\xA0 S\xC3\xA8te", "Mum\xE2\x80\x99s garden"}},
      {"Latin-1", "title,x\n\xE9,\x92\n", {CsvEncoding::kLatin1, {}}, {"\xC3\xA9", "\xC2\x92"}},
      {"code page 437", "title,x\nCAF\x82,1\n", {CsvEncoding::kCp437, {}}, {"CAF\xC3\xA9", "1"}},
      {"quoted delimiter and quote, no line end at the end",
       "title,x\n\"A, \"\"B\"\"\",2",
       {},
       {"A, \"B\"", "2"}},
      {"European Excel: ';' in the header", "title;x\n\"A; B\";1,5\n", {}, {"A; B", "1,5"}},
      {"tab-separated", "title\tx\nA, B\t2\n", {}, {"A, B", "2"}},
      {"--delimiter against the header's look", "title;x,y\nA;B,C\n", {{}, ';'}, {"A", "B,C"}},
  };
  for (const Case& c : cases) {
    const CsvTable table = ParseCsv(c.bytes, c.options);
    ASSERT_EQ(table.header.size(), 2u) << c.name;
    // Comparing the first name exactly also shows that the byte-order mark is not kept as part of
    // it.
    EXPECT_EQ(table.header[0], "title") << c.name;
    ASSERT_EQ(table.rows.size(), 1u) << c.name;
    EXPECT_EQ(table.rows[0].line, 2u) << c.name;
    EXPECT_EQ(table.Fields(table.rows[0]), c.fields) << c.name;
    EXPECT_EQ(table.rows[0].problem, "") << c.name;
  }
  EXPECT_NE(ParseCsv("title,x\n\"ABC,1\n").rows.at(0).problem.find("not closed"),
            std::string::npos);
}

TEST(ImportCsv, QuotesLineEndsAndEmptyFieldsSplitIntoTheRowsASpreadsheetMeant) {
  struct Row {
    // The line on which the row starts in the file, not its place among the rows.
    std::size_t line;
    std::vector<std::string> fields;
    std::string problem;
    bool operator==(const Row&) const = default;
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> header;
    std::vector<Row> rows;
  };
  const std::string open = "a quoted field is not closed";
  const Case cases[] = {
      {"doubled quotes, also as a whole field",
       "a,b\n\"say \"\"hi\"\"\",\"\"\"\"\"\"\n",
       {"a", "b"},
       {{2, {"say \"hi\"", "\"\""}, ""}}},
      {"CRLF, CR alone and LF line ends",
       "a,b\r\n1,2\r3,4\n5,6\r\n",
       {"a", "b"},
       {{2, {"1", "2"}, ""}, {3, {"3", "4"}, ""}, {4, {"5", "6"}, ""}}},
      {"line breaks inside quotes stay in the field and count as lines",
       "a,b\n\"one\ntwo\r\nthree\",x\nnext,y\n",
       {"a", "b"},
       {{2, {"one\ntwo\r\nthree", "x"}, ""}, {5, {"next", "y"}, ""}}},
      {"a quote inside an unquoted field and text after a closing quote are kept",
       "a,b,c\nab\"c,\"q\"tail\"x,\"\"z\n",
       {"a", "b", "c"},
       {{2, {"ab\"c", "qtail\"x", "z"}, ""}}},
      {"empty fields, the last one too, and a short row",
       "a,b,c\n,,\n1,,\n2\n,x,\n",
       {"a", "b", "c"},
       {{3, {"1", "", ""}, ""}, {4, {"2"}, ""}, {5, {"", "x", ""}, ""}}},
      {"no line end at the end, after a delimiter", "a,b\n1,", {"a", "b"}, {{2, {"1", ""}, ""}}},
      {"blank rows, of blanks and of delimiters, are skipped",
       "a\n\n   \n\r\nz\n",
       {"a"},
       {{5, {"z"}, ""}}},
      {"a quote left open takes the rest of the file",
       "a,b\n1,\"open\n2,3\n",
       {"a", "b"},
       {{2, {"1", "open\n2,3\n"}, open}}},
      {"a doubled quote at the very end does not close the field",
       "a\n\"x\"\"",
       {"a"},
       {{2, {"x\""}, open}}},
      {"a lone quote at the very end", "a,b\n1,\"", {"a", "b"}, {{2, {"1", ""}, open}}},
      {"a row of blanks and empty quotes is skipped, a row with a word is not",
       "a,b\n  ,\"\"\nend,\"  \"\n",
       {"a", "b"},
       {{3, {"end", "  "}, ""}}},
      {"header fields quoted and trimmed",
       "\" a,1 \", b \n1,2",
       {"a,1", "b"},
       {{2, {"1", "2"}, ""}}},
      {"only a header, without a line end", "a,b", {"a", "b"}, {}},
      {"nothing at all", "", {}, {}},
  };
  for (const Case& c : cases) {
    // An open quote or an empty file doesn't throw: the first is reported in the row's problem,
    // the second gives an empty header and no rows.
    const CsvTable table = ParseCsv(c.bytes);
    EXPECT_EQ(table.header, c.header) << c.name;
    std::vector<Row> rows;
    for (const CsvRow& row : table.rows) rows.push_back({row.line, table.Fields(row), row.problem});
    EXPECT_EQ(rows, c.rows) << c.name;
  }
}

TEST(ImportCsv, AFileThatIsNotUtf8IsRefusedAtItsFirstBadByte) {
  try {
    ParseCsv("title,x\nok,1\n\"a\nb\",2\nab\xE9 c,3\n");
    FAIL() << "a stray byte was read";
  } catch (const FatalError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("line 5, column 3: the byte 0xE9 is not UTF-8"), std::string::npos)
        << message;
    EXPECT_NE(message.find("--encoding cp1252"), std::string::npos) << message;
  }
}

TEST(ImportCsv, ColumnNamesMatchWithoutCaseBlanksDashesAndUnderscores) {
  const CsvTable table = ParseCsv("Key words, Date Created ,F-Stop,SLIDE_NUMBER\n");
  EXPECT_EQ(table.Column("key_words"), 0u);
  EXPECT_EQ(table.Column("date_created"), 1u);
  EXPECT_EQ(table.Column("f_stop"), 2u);
  // The name asked for is simplified just like the header, so a blank here matches the underscore
  // there.
  EXPECT_EQ(table.Column("slide number"), 3u);
  EXPECT_EQ(table.Column("title"), std::nullopt);
  // Only the lookup ignores case and separators; the stored header keeps its spelling, with the
  // outer blanks trimmed.
  EXPECT_EQ(table.header[1], "Date Created");
}

TEST(ImportCsv, FieldsBecomeCodePage437AsTheKeyboardWouldTypeThem) {
  struct Case {
    std::string utf8;
    std::string cp437;
    bool replaced;
    std::string problem;
  };
  // Letters that exist in code page 437 are converted without setting the replaced flag; curly
  // quotes, long dashes and the ellipsis become plain characters and set it. Some literals are
  // split because a hex escape would otherwise take the digits after it as part of itself.
  const Case cases[] = {
      {"Caf\xC3\xA9 \xC3\xB1 \xC3\x87 \xC2\xA3", "Caf\x82 \xA4 \x80 \x9C", false, ""},
      {"Mum\xE2\x80\x99s \xE2\x80\x98new\xE2\x80\x99", "Mum's 'new'", true, ""},
      {"\xE2\x80\x9CSun\xE2\x80\x9D", "\"Sun\"", true, ""},
      {"1990\xE2\x80\x93"
       "91 \xE2\x80\x94 end\xE2\x80\xA6",
       "1990-91 - end...", true, ""},
      {"\xE2\x82\xAC"
       "5",
       "", false, "\"\xE2\x82\xAC\" (U+20AC)"},
      {"sun \xF0\x9F\x8C\x9E", "", false, "(U+1F31E)"},
      {"two\nlines", "", false, "line break"},
      {"a\tb", "", false, "control character 9"},
  };
  for (const Case& c : cases) {
    const Cp437Field field = ToCodePage437(c.utf8);
    // A field with a problem is checked for its message alone, so the empty text and the false
    // flag in those cases are placeholders and not expectations.
    if (c.problem.empty()) {
      EXPECT_EQ(field.problem, "") << c.utf8;
      EXPECT_EQ(field.text, c.cp437) << c.utf8;
      EXPECT_EQ(field.replaced, c.replaced) << c.utf8;
    } else {
      EXPECT_NE(field.problem.find(c.problem), std::string::npos)
          << c.utf8 << ": " << field.problem;
    }
  }
}

}  // namespace
}  // namespace varnolix
