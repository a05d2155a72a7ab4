/*
 * Exports small data sets to CSV and JSON lines and has python3 read the files back, so the
 * results are judged by a reader that shares no code with the exporter. A builder writes the data
 * set into a temporary directory, the set is loaded and exported to a subdirectory "out", and a
 * script run there prints what it finds. Values that may hold commas or bytes outside ASCII travel
 * back as hex. The clock's day is passed in as an option, so the whereabouts columns come out the
 * same on any date.
 */
#include "export/export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "records/century_window.h"
#include "repair/data_set.h"
#include "repair/data_set_builder.h"
#include "support/temp_dir.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::TempDir;
namespace fs = std::filesystem;

// Runs python3 on a script; returns what it printed.
std::string Python(const std::string& script, const fs::path& dir) {
  const fs::path file = dir / "read.py";
  // The stream is a temporary that closes at the end of this statement, so the script is wholly on
  // disk before python3 starts. Each call overwrites the script of the one before.
  std::ofstream(file) << script;
  // Standard error joins the output, so a Python traceback ends up in the text the caller compares
  // and shows in the failure message.
  const std::string command = "python3 '" + file.string() + "' 2>&1";
  std::string output;
  // If no pipe can be opened the result is an empty string, and the caller's expectations fail on
  // it.
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    ::pclose(pipe);
  }
  return output;
}

// Each row as Python's csv module reads it (strict, UTF-8), one line per row
// with each field as the hex of its UTF-8 bytes, fields separated by commas.
std::vector<std::vector<std::string>> ReadCsvWithPython(const fs::path& csv, const fs::path& work) {
  // Hex keeps a comma inside a value apart from the commas between fields: "8" prints as 38, and
  // the comma in "BARN, SNOW" as 2c. With strict=True a malformed row raises an error and is not
  // quietly accepted.
  const std::string out = Python(
      "import csv\n"
      "with open(r'" +
          csv.string() +
          "', newline='', encoding='utf-8') as f:\n"
          "    for row in csv.reader(f, strict=True):\n"
          "        print(','.join(v.encode('utf-8').hex() for v in row))\n",
      work);
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> row;
    std::string field;
    // getline gives no last field when the text ends in the separator, so "38," would lose its
    // empty second field. With one more comma it yields "38" and "".
    std::istringstream fields(line + ",");
    while (std::getline(fields, field, ',')) {
      std::string text;
      // Two digits make one byte, so "c3a9" becomes the two UTF-8 bytes of e acute. Text that does
      // not begin with a hex digit, such as the first word of a traceback, makes stoi throw, which
      // fails the test.
      for (std::size_t i = 0; i + 1 < field.size(); i += 2) {
        text += static_cast<char>(std::stoi(field.substr(i, 2), nullptr, 16));
      }
      // An odd count of digits cannot be whole bytes; the marker matches no expected value and
      // shows the raw field.
      if (field.size() % 2 != 0) text = "<not hex: " + field + ">";
      row.push_back(text);
    }
    rows.push_back(row);
  }
  return rows;
}

// A title with a comma, a quote and code page 437 characters (0x82 is e
// acute, 0xE1 sharp s, 0x14 the pilcrow the screen shows for code 20).
const std::string kOddTitle =
    "ETUDE, \"NO. 2\" CAF\x82 STRA\xE1"
    "E \x14";

// A plain export of this set has two slides, one history and one photo row; one with `all` has
// three slides and two histories.
class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    DataSetBuilder b(dir.path());
    // One object serves all three slides, so a field not set again carries over: record 3 keeps
    // the key words of record 2, and record 4 the media 5 of record 3.
    DataSetBuilder::Slide typed;
    typed.title = kOddTitle;
    typed.keyWords = "BARN, SNOW";
    typed.media = 18;
    b.AddSlide(typed);  // record 2
    typed.title = "GONE";
    typed.media = 5;
    b.AddSlide(typed);  // record 3, deleted below
    typed.title = "SUMMER";
    typed.keyWords = "";
    typed.height = "";
    b.AddSlide(typed);  // record 4
    b.AddHistory(2, 3, "06/01/92", "MRS. O'HARA, COLLECTOR", "SOLD \"AS IS\"");
    b.AddHistory(3, 1);
    b.AddPhoto(2, "NIKON F3");
    // Deleted last, after its history is filed, so that the set holds a deleted history as well as
    // a deleted slide.
    b.DeleteSlide(3);
  }

  // Loads the set anew on each call and exports into the same "out", so a second call in one test
  // meets the files of the first.
  std::vector<ExportedFile> Run(ExportFormat format, bool all, bool bom = false) {
    ExportOptions options;
    options.format = format;
    options.all = all;
    options.bom = bom;
    options.today = "12-24-2026";
    options.outDir = dir / "out";
    return ExportDataSet(LoadDataSet(dir.path()), options);
  }

  TempDir dir;
};

TEST_F(Export, CsvReadsBackWithPythonToExactlyTheStoredValues) {
  const std::vector<ExportedFile> files = Run(ExportFormat::kCsv, false);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].path, dir / "out" / "slides.csv");
  // The count leaves out the header, hence 2 here against 3 rows below.
  EXPECT_EQ(files[0].records, 2u);

  const auto slides = ReadCsvWithPython(files[0].path, dir.path());
  ASSERT_EQ(slides.size(), 3u) << "header and the two live slides";
  const std::vector<std::string> header = {
      "record",  "slide_number", "date_created", "height",           "width",
      "subject", "subject_name", "media",        "media_name",       "key_words",
      "title",   "photo_record", "year",         "date_created_iso", "state",
      "place",   "since"};
  // The checks by column number below rest on this order: 3 is the height, 9 the key words, 10 the
  // title.
  EXPECT_EQ(slides[0], header);
  const std::vector<std::string> first = {"2",
                                          "91-00001-CR",
                                          "03/91",
                                          "8",
                                          "10",
                                          "3",
                                          "Portrait",
                                          "18",
                                          "Photo,Color",
                                          "BARN, SNOW",
                                          Cp437ToUtf8(kOddTitle),
                                          "2",
                                          "1991",
                                          "1991-03",
                                          "gone",
                                          "MRS. O'HARA, COLLECTOR",
                                          "1992-06-01"};
  // The values after photo_record are worked out: 03/91 gives 1991 and 1991-03, and the history of
  // type 3, a sale dated 06/01/92, makes the slide "gone" since 1992-06-01.
  EXPECT_EQ(slides[1], first);
  // Spelt out without Cp437ToUtf8, since a wrong mapping there could turn up alike in the export
  // and in the expected row above.
  EXPECT_EQ(slides[1][10], "ETUDE, \"NO. 2\" CAF\u00e9 STRA\u00dfE \u00b6");
  // Record 3 is deleted, so record 4 follows record 2 directly.
  EXPECT_EQ(slides[2][0], "4");
  EXPECT_EQ(slides[2][3], "") << "a blank height is an empty field";
  EXPECT_EQ(slides[2][9], "");

  const auto histories = ReadCsvWithPython(files[1].path, dir.path());
  ASSERT_EQ(histories.size(), 2u) << "the deleted slide's history is left out";
  EXPECT_EQ(histories[0][7], "place");
  EXPECT_EQ(histories[1][4], "sale");
  EXPECT_EQ(histories[1][7], "MRS. O'HARA, COLLECTOR");
  EXPECT_EQ(histories[1][12], "06/01/92");
  EXPECT_EQ(histories[1][15], "SOLD \"AS IS\"");

  const auto photos = ReadCsvWithPython(files[2].path, dir.path());
  ASSERT_EQ(photos.size(), 2u);
  EXPECT_EQ(photos[1][3], "NIKON F3");
  EXPECT_EQ(photos[1][4], "50mm f/1.4");
}

// The columns a spreadsheet needs besides the stored fields, read back with
// Python: four-digit years and ISO dates by the century window of the
// clock's year (2026: 00 to 36 are 20xx, 37 to 99 are 19xx), and the slide's
// title on each history row; the whereabouts of each slide on the clock's
// day.
TEST(ExportColumns, YearsAndIsoDatesFollowTheCenturyWindowAndHistoriesCarryTheTitle) {
  TempDir dir;
  {
    DataSetBuilder b(dir.path());
    struct Case {
      const char* created;
      const char* eventDate;
      const char* followUp;
    };
    // Each slide gets one history with these dates.
    const Case cases[] = {
        {"12/99", "12/31/99", "07/01/00"},
        {"01/00", "02/29/00", "02/29/01"},  // 2000 is a leap year, 2001 is not
        {"06/26", "06/15/26", ""},          // still out
        {"01/37", "12/01/26", "01/15/27"},  // a show into next year: out today
        {"06/36", "03/01/36", "03/02/36"},  // the window's last year
    };
    // AddSlide and AddHistory return the record numbers that tie each history to its slide and
    // each follow-up date to its history.
    for (const Case& c : cases) {
      DataSetBuilder::Slide typed;
      typed.dateCreated = c.created;
      typed.title = std::string("TITLE ") + c.created;
      const std::int32_t slide = b.AddSlide(typed);
      b.SetFollowUpDate(b.AddHistory(slide, 2, c.eventDate), c.followUp);
    }
  }
  ExportOptions options;
  options.outDir = dir / "out";
  // The day lies between 12/01/26 and 01/15/27, so the 01/37 slide is out, while the 06/36 slide,
  // whose event is in 2036, is still in the studio.
  options.today = "12-25-2026";
  options.bom = true;
  const auto files = ExportDataSet(LoadDataSet(dir.path()), options);

  // utf-8-sig takes the byte-order mark off; plain utf-8 would keep it in
  // the first column's name.
  const std::string out = Python(
      "import csv\n"
      "for name in ['slides', 'histories']:\n"
      "    raw = open(r'" +
          (dir / "out").string() +
          "/' + name + '.csv', 'rb').read()\n"
          "    print(raw[:3] == b'\\xef\\xbb\\xbf')\n"
          "    with open(r'" +
          (dir / "out").string() +
          "/' + name + '.csv', newline='', encoding='utf-8-sig') as f:\n"
          "        for row in csv.DictReader(f, strict=True):\n"
          "            if name == 'slides':\n"
          "                print(row['date_created'], row['year'], row['date_created_iso'], "
          "row['state'], row['place'] or '-', row['since'] or '-')\n"
          "            else:\n"
          "                print(row['title'], row['year'], row['event_date_iso'], "
          "row['follow_up_date_iso'] or '-')\n",
      dir.path());
  // Each "True" reports the byte-order mark of one file. On history rows the year is the event's,
  // not the slide's: "TITLE 01/37" has 2026 though its slide has 1937. The impossible 02/29/01
  // gives an empty ISO date, printed as "-" like a blank one.
  EXPECT_EQ(out,
            "True\n"
            "12/99 1999 1999-12 in studio - -\n"
            "01/00 2000 2000-01 in studio - -\n"
            "06/26 2026 2026-06 out CITY GALLERY 2026-06-15\n"
            "01/37 1937 1937-01 out CITY GALLERY 2026-12-01\n"
            "06/36 2036 2036-06 in studio - -\n"
            "True\n"
            "TITLE 12/99 1999 1999-12-31 2000-07-01\n"
            "TITLE 01/00 2000 2000-02-29 -\n"
            "TITLE 06/26 2026 2026-06-15 -\n"
            "TITLE 01/37 2026 2026-12-01 2027-01-15\n"
            "TITLE 06/36 2036 2036-03-01 2036-03-02\n");
  EXPECT_EQ(files[1].records, 5u);
}

TEST_F(Export, AllAddsTheDeletedRecordsWithAFlag) {
  const std::vector<ExportedFile> files = Run(ExportFormat::kCsv, true);
  const auto slides = ReadCsvWithPython(files[0].path, dir.path());
  ASSERT_EQ(slides.size(), 4u);
  // The flag is an extra last column, so the column numbers used for a plain export still hold.
  EXPECT_EQ(slides[0].back(), "deleted");
  EXPECT_EQ(slides[1].back(), "false");
  // Deleted records stay in record order, between 2 and 4, and are not gathered at the end.
  EXPECT_EQ(slides[2][0], "3");
  EXPECT_EQ(slides[2][10], "GONE");
  EXPECT_EQ(slides[2].back(), "true");
  const auto histories = ReadCsvWithPython(files[1].path, dir.path());
  ASSERT_EQ(histories.size(), 3u);
  EXPECT_EQ(histories[2].back(), "true");
}

TEST_F(Export, JsonLinesReadBackWithPython) {
  const std::vector<ExportedFile> files = Run(ExportFormat::kJsonLines, true);
  EXPECT_EQ(files[0].path, dir / "out" / "slides.jsonl");
  // Each line is parsed by itself as a whole JSON value. The type name is printed because JSON,
  // unlike CSV, tells the number 2 from the text "2".
  const std::string out = Python(
      "import json\n"
      "rows = [json.loads(l) for l in open(r'" +
          files[0].path.string() +
          "', encoding='utf-8')]\n"
          "print(len(rows))\n"
          "print(rows[0]['title'].encode('utf-8').hex())\n"
          "print(type(rows[0]['record']).__name__, rows[0]['record'], rows[0]['deleted'], "
          "rows[1]['deleted'])\n"
          "print(rows[0]['key_words'])\n",
      dir.path());
  std::string hex;
  // The bytes must be unsigned: a UTF-8 byte such as 0xC3 in a signed char would be negative and
  // index before the table. It gives "c3", in lower case as Python's hex() writes it.
  for (unsigned char c : Cp437ToUtf8(kOddTitle)) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  EXPECT_EQ(out, "3\n" + hex + "\nint 2 False True\nBARN, SNOW\n");
}

TEST_F(Export, ReplacesAnEarlierExportAndLeavesNoPartFiles) {
  Run(ExportFormat::kCsv, true);
  // The second export is the smaller one: a file left from the first would show 4 rows, and one
  // appended to would show more than the 3 expected.
  Run(ExportFormat::kCsv, false);
  const auto slides = ReadCsvWithPython(dir / "out" / "slides.csv", dir.path());
  EXPECT_EQ(slides.size(), 3u);
  for (const auto& entry : fs::directory_iterator(dir / "out")) {
    EXPECT_NE(entry.path().extension(), ".part") << entry.path();
  }
}

}  // namespace
}  // namespace varnolix
