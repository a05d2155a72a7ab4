// What a spreadsheet really saves, imported: other encodings and delimiters,
// loose column names, the values as a spreadsheet writes them, and runs that
// must neither double nor reuse anything.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "export/export.h"
#include "import/import.h"
#include "import/import_csv.h"
#include "platform/fatal_error.h"
#include "platform/text.h"
#include "repair/data_set.h"
#include "repair/data_set_builder.h"
#include "repair/index_repair.h"
#include "repair/integrity_check.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "tool/tool_run.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::DirectoryBytes;
using testing::ReadBytes;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;
namespace fs = std::filesystem;

// Gives the first problem the integrity check finds, or an empty string, so that a failing
// comparison prints the problem itself.
std::string Sound(const fs::path& dir) {
  const CheckReport check = CheckDataDirectory(dir);
  return check.problems.empty() ? "" : FormatProblem(check.problems.front());
}

// Works on two temporary directories: data, which starts empty and receives the data set, and csv,
// which holds the input files. The import creates the data set itself when there is none, so a
// test can start from nothing.
class Spreadsheet : public ::testing::Test {
 protected:
  // Writes the text to slides.csv, replacing that of an earlier call, and imports it. The caller's
  // function runs last, so it can override what is set here, as one test does with the directory.
  // With apply false the rows are still reported.
  ImportResult Run(const std::string& slides, bool apply,
                   const std::function<void(ImportOptions&)>& more = {}) {
    WriteText(csv / "slides.csv", slides);
    ImportOptions options;
    options.dir = data.path();
    options.slides = csv / "slides.csv";
    options.apply = apply;
    if (more) more(options);
    return ImportSpreadsheet(options, clock);
  }

  // The first refusal, or "" when there is none.
  static std::string Refusal(const ImportResult& result) {
    for (const ImportLine& line : result.rows)
      if (line.refused) return line.text;
    return "";
  }

  FixedClock clock{"12-25-2026", "10:30:00"};
  TempDir data;
  TempDir csv;
};

TEST_F(Spreadsheet, ExcelsWindows1252FileIsRefusedUntilItsEncodingIsNamed) {
  // The semicolons and the header Key words are understood without an option; the encoding is the
  // one thing the second run adds. 0xC9 is É in Windows-1252, but in UTF-8 it must be followed by
  // a continuation byte, and t is none.
  const std::string bytes =
      "Date;Subject;Media;Key words;Title\r\n"
      "05/1991;Portrait;Watercolor;Summer;\xC9t\xE9 \xE0 S\xE8te\r\n"
      "06/1991;Portrait;Watercolor;Home;Mum\x92s garden\r\n";
  try {
    Run(bytes, true);
    FAIL() << "a Windows-1252 file was read as UTF-8";
  } catch (const FatalError& e) {
    // Lines count from the header as 1, and the column is the byte's place in the line: 8 + 9 + 11
    // + 7 = 35 characters, semicolons included, come before it.
    EXPECT_NE(std::string(e.what()).find("slides.csv: line 2, column 36: the byte 0xC9"),
              std::string::npos)
        << e.what();
  }
  // The refusal came although apply was set, so it must happen before any data file is created.
  EXPECT_TRUE(fs::is_empty(data.path()));

  const ImportResult result =
      Run(bytes, true, [](ImportOptions& o) { o.csv.encoding = CsvEncoding::kCp1252; });
  ASSERT_EQ(Refusal(result), "");
  ASSERT_TRUE(result.applied);
  ASSERT_EQ(result.files.size(), 1u);
  // Byte 0x92 is a curly apostrophe, which is stored as a plain one and counted; the accented
  // letters are in code page 437 and are not.
  EXPECT_EQ(result.files[0].replaced, 1u) << "the apostrophe of Mum's";
  const DataSet filed = LoadDataSet(data.path());
  // The form's capitals: code page 437 has É for é but none for à and è.
  EXPECT_EQ(Trim(filed.slides.At(2).Title), "\x90T\x90 \x85 S\x8ATE");
  EXPECT_EQ(Trim(filed.slides.At(3).Title), "MUM'S GARDEN");
  EXPECT_EQ(Sound(data.path()), "");
}

TEST_F(Spreadsheet, UnusedColumnsAreNotReadAndAreListedOnce) {
  // Column names match whatever their case and punctuation, as in KEY-WORDS. The quoted note holds
  // a line break and an emoji that code page 437 does not have, which does no harm in a column
  // that is ignored.
  const ImportResult result =
      Run("Date Created,Subject,Media,KEY-WORDS,Title,Notes,Hieght\r\n"
          "05/91,3,1,TREE,STUDY,\"two\nlines \xF0\x9F\x8C\x9E\",8\r\n"
          "06/91,3,1,TREE,OTHER,,\r\n",
          false);
  EXPECT_EQ(Refusal(result), "");
  EXPECT_EQ(result.slides, 2u);
  ASSERT_EQ(result.files.size(), 1u);
  EXPECT_EQ(result.files[0].notUsed, (std::vector<std::string>{"Notes", "Hieght"}));
}

TEST_F(Spreadsheet, RowsThatCannotBeReadAreRefusedNamingTheColumn) {
  struct Case {
    const char* row;
    const char* column;  // "" for the whole row
    const char* reason;
  };
  // The unquoted comma in the first row makes six values for five columns, so no single column can
  // be named. The euro sign is not in code page 437, and the brace is refused although it is plain
  // ASCII.
  const Case cases[] = {
      {"05/91,3,1,TREE,STUDY, TWO", "", "more values than the header has columns"},
      {"05/91,3,1,TREE,\xE2\x82\xAC 5", "title", "\"\xE2\x82\xAC\" (U+20AC)"},
      {"05/91,Seascape,1,TREE,STUDY", "subject",
       "is no subject number (1 to 12) or name: 1 Still Life, 2 Landscape, 3 Portrait"},
      {"05/91,3,Crayon,TREE,STUDY", "media", "17 Photo,B&W, 18 Photo,Color"},
      {"05/91,3,1,TREE,{STUDY}", "title", "holds \"{\", which the form does not take"},
      {"05/1925,3,1,TREE,STUDY", "date", "has the year 1925, which two digits cannot keep"},
  };
  for (const Case& c : cases) {
    const ImportResult result =
        Run(std::string("date,subject,media,key_words,title\n") + c.row + "\n", false);
    ASSERT_EQ(result.rows.size(), 1u) << c.row;
    EXPECT_TRUE(result.rows[0].refused) << c.row;
    EXPECT_EQ(result.rows[0].column, c.column) << c.row;
    EXPECT_NE(result.rows[0].text.find(c.reason), std::string::npos) << result.rows[0].text;
  }
}

TEST_F(Spreadsheet, ValuesAreReadAsASpreadsheetWritesThem) {
  struct Case {
    const char* column;
    const char* value;
    const char* stored;  // the slide's or the history's field as filed
  };
  // Missing parts are filled in: 3/91 gets a leading zero and 1991 alone becomes January. Names
  // match in either case, and the space in Photo, Color does not matter. 1937 is the earliest year
  // that two digits can keep on the fixed date.
  const Case slideCases[] = {
      {"date", "3/91", "03/91"},
      {"date", "3/1991", "03/91"},
      {"date", "1991", "01/91"},
      {"date", "2001-05", "05/01"},
      {"date", "12/1937", "12/37"},
      {"subject", "still life", "1"},
      {"subject", "FIGURES", "7"},
      {"media", "Photo, Color", "18"},
      {"title", "Hommage \xC3\xA0 C\xC3\xA9zanne", "HOMMAGE \x85 C\x90ZANNE"},
  };
  for (const Case& c : slideCases) {
    // A row that would be accepted as it is; the case replaces one value in it. The map sorts the
    // columns by name, so their order in the file also differs from that in the other tests.
    std::map<std::string, std::string> row = {{"date", "05/91"},
                                              {"subject", "3"},
                                              {"media", "1"},
                                              {"key_words", "TREE"},
                                              {"title", "STUDY"}};
    row[c.column] = c.value;
    std::string header, values;
    for (const auto& [name, value] : row) {
      header += (header.empty() ? "" : ",") + name;
      values += (values.empty() ? "" : ",") + ("\"" + value + "\"");
    }
    // A new directory for each case puts the slide at record 2 and keeps a row from counting as a
    // duplicate of an earlier one.
    TempDir into;
    ImportResult result = Run(header + "\n" + values + "\n", true,
                              [&into](ImportOptions& o) { o.dir = into.path(); });
    ASSERT_EQ(Refusal(result), "") << c.value;
    const SlideRecord slide = LoadDataSet(into.path()).slides.At(2);
    const std::string stored = std::string(c.column) == "date"      ? Trim(slide.DateCreated)
                               : std::string(c.column) == "subject" ? std::to_string(slide.Subject)
                               : std::string(c.column) == "media"   ? std::to_string(slide.Media)
                                                                    : Trim(slide.Title);
    EXPECT_EQ(stored, c.stored) << c.value;
  }

  // Currency signs, a space after them and grouping commas go, while a typed .00 stays. Without
  // its commas $12,345,678 is exactly the eight characters of the field, and 0 is stored as blank.
  const Case historyCases[] = {
      {"event_date", "3/1/91", "03/01/91"},
      {"event_date", "3/1/1991", "03/01/91"},
      {"event_date", "2001-05-17", "05/17/01"},
      {"event_date_iso", "2001-05-17", "05/17/01"},
      {"amount", "$1,200", "1200"},
      {"amount", "1,200.00", "1200.00"},
      {"amount", "$ 25", "25"},
      {"amount", "$12,345,678", "12345678"},  // the largest the field holds
      {"amount", "0", ""},                    // no amount
  };
  for (const Case& c : historyCases) {
    TempDir into;
    {
      DataSetBuilder b(into.path());
      b.AddSlide({});
    }
    // Chooses the header as well as the value: the ISO case goes under event_date_iso, the others
    // under event_date. Amount cases use a plain date, so that the amount alone is tested.
    const std::string dateColumn =
        std::string(c.column) == "event_date_iso" ? "event_date_iso" : "event_date";
    const std::string date =
        std::string(c.column).rfind("event_date", 0) == 0 ? c.value : "04/01/91";
    const std::string amount = std::string(c.column) == "amount" ? c.value : "";
    // Slide 1 is the sequence number of the slide just added, whose record number is 2.
    WriteText(csv / "h.csv", "slide,kind,place,street,city,state," + dateColumn +
                                 ",amount\n1,sale,buyer,1 main,town,il,\"" + date + "\",\"" +
                                 amount + "\"\n");
    ImportOptions options;
    options.dir = into.path();
    options.histories = csv / "h.csv";
    options.apply = true;
    const ImportResult result = ImportSpreadsheet(options, clock);
    ASSERT_EQ(Refusal(result), "") << c.value;
    const HistoryRecord h = LoadDataSet(into.path()).histories.At(2);
    EXPECT_EQ(Trim(std::string(c.column) == "amount" ? h.Amount : h.EventDate), c.stored)
        << c.value;
  }
}

// Commas are taken out only where they group the digits by threes; an
// amount whose digits do not fit the field's eight characters is refused.
TEST_F(Spreadsheet, AmountsThatAreNoMoneyAsWrittenAreRefused) {
  struct Case {
    const char* amount;
    const char* reason;
  };
  // The first three break the grouping: four digits before the comma, four after it, two after it.
  // The last is grouped properly, but its nine digits are one more than the field holds.
  const Case cases[] = {
      {"1234,567", "holds \",\""},
      {"1,2345", "holds \",\""},
      {"1,20", "holds \",\""},
      {"$123,456,789", "is longer than its 8 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    TempDir into;
    {
      DataSetBuilder b(into.path());
      b.AddSlide({});
    }
    WriteText(csv / "h.csv", std::string("slide,kind,place,street,city,state,event_date,amount\n"
                                         "1,sale,buyer,1 main,town,il,04/01/91,\"") +
                                 c.amount + "\"\n");
    ImportOptions options;
    options.dir = into.path();
    options.histories = csv / "h.csv";
    const ImportResult result = ImportSpreadsheet(options, clock);
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_TRUE(result.rows[0].refused);
    EXPECT_EQ(result.rows[0].column, "amount");
    EXPECT_NE(result.rows[0].text.find(c.reason), std::string::npos) << result.rows[0].text;
  }
}

TEST_F(Spreadsheet, AFourDigitYearIsKeptOnlyWhenTwoDigitsReadItBack) {
  // On 12/25/2026 two digits read as 1937 to 2036.
  WriteText(csv / "h.csv",
            "slide,kind,place,street,city,state,event_date\n"
            "1,show,gallery,1 main,town,il,1/2/1925\n"
            "1,show,gallery,1 main,town,il,2040-03-01\n"
            "1,show,gallery,1 main,town,il,01/15/2027\n");
  // Histories are resolved against slides of the same run, even without applying it: slide 1 is
  // the row KEPT. Refused rows use up no number, so NEXT YEAR gets 00002 although it is the fourth
  // row. A slide number reads as year, sequence, and a letter each for subject and media: 3 is C
  // and 1 is A.
  const ImportResult result =
      Run("date,subject,media,key_words,title\n"
          "05/1925,3,1,A,EARLY\n"
          "05/1937,3,1,B,KEPT\n"
          "2040-01,3,1,C,LATE\n"
          "12/2027,3,1,D,NEXT YEAR\n",
          false, [this](ImportOptions& o) { o.histories = csv / "h.csv"; });
  struct Expected {
    const char* column;
    const char* text;  // the refusal, or the slide or history as filed
    bool refused;
  };
  // Slide rows come first, then history rows, in file order. 2027 lies after the fixed date but
  // inside the hundred years, so it is taken.
  const Expected expected[] = {
      {"date", "has the year 1925, which two digits cannot keep: they are read as 1937 to 2036",
       true},
      {"", "slide 37-00001-CA \"KEPT\"", false},
      {"date", "has the year 2040, which two digits cannot keep: they are read as 1937 to 2036",
       true},
      {"", "slide 27-00002-CA \"NEXT YEAR\"", false},
      {"event_date", "the event date \"1/2/1925\" has the year 1925", true},
      {"event_date", "the event date \"2040-03-01\" has the year 2040", true},
      {"", "show of slide 37-00001-CA: \"GALLERY\" 01/15/2027", false},
  };
  ASSERT_EQ(result.rows.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(result.rows[i].refused, expected[i].refused) << i << ": " << result.rows[i].text;
    EXPECT_EQ(result.rows[i].column, expected[i].column) << i;
    EXPECT_NE(result.rows[i].text.find(expected[i].text), std::string::npos)
        << i << ": " << result.rows[i].text;
  }
  EXPECT_EQ(result.rows[0].line, 2u);
  EXPECT_EQ(result.rows[2].line, 4u);
}

TEST_F(Spreadsheet, TheSameImportTwiceFilesNothingTheSecondTime) {
  const std::string slides =
      "date,subject,media,key_words,title\n"
      "05/91,3,18,TREE,STUDY\n"
      "06/91,3,18,OAK,LATER\n";
  WriteText(csv / "h.csv",
            "slide_title,kind,place,street,city,state,event_date\n"
            "study,show,gallery,1 main,town,il,04/01/92\n");
  const auto withHistories = [this](ImportOptions& o) { o.histories = csv / "h.csv"; };
  ImportResult first = Run(slides, true, withHistories);
  ASSERT_EQ(Refusal(first), "");
  ASSERT_EQ(first.slides, 2u);
  ASSERT_EQ(first.histories, 1u);
  const auto before = DirectoryBytes(data.path());

  const ImportResult second = Run(slides, true, withHistories);
  EXPECT_FALSE(second.applied);
  // Two slides and one history; the history is checked against the filed ones although its slide's
  // row was refused too.
  EXPECT_EQ(second.refused, 3u);
  EXPECT_NE(second.rows[0].text.find("a duplicate of slide 91-00001-CR"), std::string::npos)
      << second.rows[0].text;
  EXPECT_NE(second.rows[2].text.find("a duplicate of a show of slide 91-00001-CR"),
            std::string::npos)
      << second.rows[2].text;
  EXPECT_EQ(DirectoryBytes(data.path()), before);

  // A row equal to an earlier row of the same file is a duplicate too, and
  // --allow-duplicates files both.
  const std::string twice =
      "date,subject,media,key_words,title\n05/92,1,1,A,TWIN\n05/92,1,1,A,TWIN\n";
  // No slide numbered 00003 is filed yet: it is the number planned for the first TWIN in this same
  // file. As apply is false, the next run can use the same rows again from the same start.
  EXPECT_NE(Refusal(Run(twice, false)).find("a duplicate of slide 92-00003-AA"), std::string::npos);
  const ImportResult allowed = Run(twice, true, [](ImportOptions& o) { o.allowDuplicates = true; });
  EXPECT_EQ(Refusal(allowed), "");
  EXPECT_EQ(allowed.slides, 2u);
  EXPECT_EQ(Sound(data.path()), "");
}

TEST_F(Spreadsheet, AnExportOfDeletedSlidesKeepsThemDeletedAndTheirNumbersUnused) {
  TempDir source;
  {
    DataSetBuilder b(source.path());
    DataSetBuilder::Slide typed;
    typed.title = "KEPT";
    const std::int32_t kept = b.AddSlide(typed);
    typed.title = "GONE";
    const std::int32_t gone = b.AddSlide(typed);
    b.AddHistory(kept, 2, "04/15/91", "CITY GALLERY", "SPRING SHOW");
    b.AddHistory(gone, 4, "01/02/92");
    // Deleting the slide is expected to take its history with it, so history record 3 is checked
    // as deleted below.
    b.DeleteSlide(gone);
  }
  ExportOptions exportOptions;
  exportOptions.outDir = csv / "export";
  // Deleted records must be in the export as well for the import to bring them back as deleted.
  exportOptions.all = true;
  exportOptions.today = "12-25-2026";
  ExportDataSet(LoadDataSet(source.path()), exportOptions);

  ImportOptions options;
  options.dir = data.path();
  options.slides = csv / "export" / "slides.csv";
  options.histories = csv / "export" / "histories.csv";
  options.apply = true;
  const ImportResult result = ImportSpreadsheet(options, clock);
  ASSERT_EQ(Refusal(result), "");
  ASSERT_TRUE(result.applied);
  EXPECT_EQ(Sound(data.path()), "");
  DataSet imported = LoadDataSet(data.path());
  EXPECT_TRUE(imported.slides.IsLiveAt(2));
  EXPECT_TRUE(imported.slides.IsDeletedAt(3));
  EXPECT_EQ(imported.slides.At(3).SlideNumber, "91-00002-CR");
  EXPECT_TRUE(imported.histories.IsDeletedAt(3));
  EXPECT_EQ(imported.histories.At(3).SlideRecordNumber, 3);
  // Sequence 2 belongs to the deleted slide and is not given out again, so the next is 3 and,
  // below, the new slide at record 4 gets 00003.
  EXPECT_EQ(imported.slides.header.NextSlideSequence, 3);

  // The next new slide goes on past the deleted one.
  const ImportResult next = Run("date,subject,media,key_words,title\n05/93,1,1,A,NEW\n", true);
  ASSERT_EQ(Refusal(next), "");
  EXPECT_EQ(LoadDataSet(data.path()).slides.At(4).SlideNumber, "93-00003-AA");
}

TEST_F(Spreadsheet, SkipRefusedFilesTheGoodRowsAndTheMendedRefusedFileImports) {
  // Month 13 refuses the middle row. Its title has a comma, which tests the quoting when the row
  // is written out again.
  const ImportResult result =
      Run("Date,Subject,Media,Key words,Title\n"
          "05/91,3,1,TREE,GOOD\n"
          "13/91,3,1,TREE,\"BAD, MONTH\"\n"
          "06/91,3,1,OAK,ALSO GOOD\n",
          true, [](ImportOptions& o) { o.skipRefused = true; });
  ASSERT_TRUE(result.applied);
  EXPECT_EQ(result.slides, 2u);
  EXPECT_EQ(result.refused, 1u);
  const fs::path refused = csv / "refused-slides.csv";
  ASSERT_EQ(result.files.at(0).refusedFile, refused);
  const std::string text = ReadText(refused);
  // The refused file repeats the original header spelling, with a reason column in front, so it
  // can be imported again without renaming anything.
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "reason,Date,Subject,Media,Key words,Title\r\n");
  EXPECT_NE(text.find("\"column \"\"Date\"\": the date created \"\"13/91\"\" is no month"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(",13/91,3,1,TREE,\"BAD, MONTH\"\r\n"), std::string::npos) << text;
  EXPECT_EQ(Sound(data.path()), "");

  // The user mends the month and imports the refused file as it is.
  std::string mended = text;
  // The commas on both sides make the search hit the value and not the reason, where 13/91 stands
  // between quotes.
  mended.replace(mended.find(",13/91,"), 7, ",12/91,");
  WriteText(refused, mended);
  ImportOptions again;
  again.dir = data.path();
  again.slides = refused;
  again.apply = true;
  const ImportResult fixed = ImportSpreadsheet(again, clock);
  EXPECT_EQ(Refusal(fixed), "");
  EXPECT_EQ(fixed.slides, 1u);
  EXPECT_EQ(fixed.files.at(0).notUsed, (std::vector<std::string>{"reason"}));
  EXPECT_EQ(Trim(LoadDataSet(data.path()).slides.At(4).Title), "BAD, MONTH");

  // Without --skip-refused it stays all or nothing.
  const auto before = DirectoryBytes(data.path());
  const ImportResult strict =
      Run("date,subject,media,key_words,title\n05/95,3,1,A,NEW\n13/95,3,1,A,X\n", true);
  EXPECT_FALSE(strict.applied);
  EXPECT_EQ(DirectoryBytes(data.path()), before);
}

TEST_F(Spreadsheet, HistoriesNameASlideByTitleAndClashesAreWarnings) {
  {
    DataSetBuilder b(data.path());
    DataSetBuilder::Slide typed;
    typed.title = "ONE OF A KIND";
    b.AddSlide(typed);
    typed.title = "TWIN";
    b.AddSlide(typed);
    // The title is still TWIN, so records 3 and 4 share it and differ in their key words.
    typed.keyWords = "OTHER";
    b.AddSlide(typed);
  }
  // The first row's sale is what the second row's warning is about, so a row is also checked
  // against earlier rows of the run. Without a slide column, the title must point to exactly one
  // slide.
  WriteText(csv / "h.csv",
            "slide_title,kind,place,street,city,state,event_date\n"
            "One of a kind,sale,buyer,1 main,town,il,03/01/92\n"
            "one of a kind,show,gallery,2 elm,town,il,04/01/92\n"
            "twin,show,gallery,2 elm,town,il,04/01/92\n"
            "nothing,show,gallery,2 elm,town,il,04/01/92\n");
  ImportOptions options;
  options.dir = data.path();
  options.histories = csv / "h.csv";
  const ImportResult result = ImportSpreadsheet(options, clock);
  std::vector<std::string> seen;
  for (const ImportLine& line : result.rows)
    seen.push_back(std::string(line.refused   ? "refused "
                               : line.warning ? "warning "
                                              : "") +
                   line.text);
  // Four rows give five lines, since the warning gets a line of its own after the show it
  // concerns. Titles are compared without regard to case but quoted as typed.
  const std::vector<std::string> expected = {
      "sale of slide 91-00001-CR: \"BUYER\" 03/01/1992",
      "show of slide 91-00001-CR: \"GALLERY\" 04/01/1992",
      "warning Slide 91-00001-CR was sold 03/01/92 to BUYER. (the history form would ask before "
      "filing it)",
      "refused 2 slides have the title \"twin\" (91-00002-CR, 91-00003-CR): name the slide by its "
      "number",
      "refused no slide is filed with the title \"nothing\"",
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(result.files.at(0).warnings, 1u);
}

TEST_F(Spreadsheet, TheIndexOfAnImportIsTheOneRebuildIndexWritesFromAllRecords) {
  {
    DataSetBuilder b(data.path());
    DataSetBuilder::Slide typed;
    for (int i = 0; i < 40; ++i) {
      typed.title = "FILED " + std::to_string(i);
      b.AddHistory(b.AddSlide(typed), 2, "04/15/91", "CITY GALLERY", "SPRING SHOW");
    }
  }
  std::string rows = "date,subject,media,key_words,title\n";
  // Numbered titles keep the rows from being duplicates, while seven changing key words and TREE
  // in all of them give many index entries with equal keys.
  for (int i = 0; i < 300; ++i)
    rows += "05/92,2,18,\"WORD" + std::to_string(i % 7) + ", TREE\",IMPORTED " + std::to_string(i) +
            "\n";
  const ImportResult result = Run(rows, true);
  ASSERT_EQ(Refusal(result), "");
  ASSERT_EQ(result.slides, 300u);
  EXPECT_EQ(Sound(data.path()), "");

  // The same records given to rebuild-index make the same tree.
  TempDir copy;
  for (const char* name : testing::kDataSetFiles) fs::copy_file(data / name, copy / name);
  // Rebuilds the copy's index from the copied records, so the two index files come from the same
  // data by different routes.
  RepairDataDirectory(copy.path(), clock, true);
  const auto imported = ReadBytes(data / "VRNXMAIN.IDX");
  const auto rebuilt = ReadBytes(copy / "VRNXMAIN.IDX");
  // Must stop the test on a mismatch, because std::equal is given no end for the second range and
  // would read past it if the rebuilt file were shorter.
  ASSERT_EQ(imported.size(), rebuilt.size());
  // Past the header record (which holds the time of the build) byte for byte.
  EXPECT_TRUE(std::equal(imported.begin() + 256, imported.end(), rebuilt.begin() + 256));
}

}  // namespace
}  // namespace varnolix
