// varnolix-tool import through the real binaries: spreadsheet rows filed into
// an empty directory are what the program then finds, recalls and goes on
// numbering from.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dir_lock.h"
#include "records/file_names.h"
#include "repair/data_set_builder.h"
#include "support/e2e_helpers.h"
#include "support/temp_dir.h"
#include "support/tmux_driver.h"

namespace varnolix {
namespace {

using testing::ReadText;
using testing::TempDir;
// A using-declaration cannot give a function another name, so a constant initialised from it does;
// Tool below does the same.
constexpr auto Step = testing::KeysThenScreen;
using testing::TmuxSession;
using testing::TypeField;
using Key = TmuxSession::Key;
namespace fs = std::filesystem;

using Output = testing::CommandOutput;
constexpr auto Tool = testing::RunToolBinary;

// Follows one slide and one history from CSV files through the tool, then through the program's
// recall screen and its new-slide form, and lastly through the tool's check. CSV files and data
// lie in separate directories, since the test needs the data directory to be empty until the
// import is applied.
TEST(ImportEndToEnd, ImportedSlidesAreRecalledAndNumberedOnByTheProgram) {
  TempDir csv;
  TempDir data;
  // Each temporary stream is closed at the end of its statement, so the file is complete on disk
  // before the tool is run. The key words are quoted because they hold a comma.
  std::ofstream(csv / "slides.csv")
      << "slide_number,date,subject,media,key_words,title,height,width\r\n"
         "91-00007-CR,03/1991,Portrait,18,\"barn, snow\",winter light,8,10\r\n";
  // The history names its slide by the bare sequence 7, which has to be matched to 91-00007-CR in
  // the other file.
  std::ofstream(csv / "histories.csv")
      << "slide,kind,place,street,city,state,zip,event_date,follow_up_date,amount,occasion\r\n"
         "7,show,city gallery,1 main st,springfield,il,62701,04/15/1991,,,spring show\r\n";
  const std::string args = "--dir '" + data.path().string() + "' '" +
                           (csv / "slides.csv").string() + "' --histories '" +
                           (csv / "histories.csv").string() + "'";

  // Without --apply the import reports what it would do and exits with 0, but leaves not one file
  // in the directory.
  const Output dryRun = Tool("import " + args);
  EXPECT_EQ(dryRun.status, 0) << dryRun.text;
  EXPECT_TRUE(fs::is_empty(data.path())) << dryRun.text;
  const Output applied = Tool("import " + args + " --apply --verbose");
  ASSERT_EQ(applied.status, 0) << applied.text;
  EXPECT_NE(applied.text.find("slides.csv line 2: filed slide 91-00007-CR \"WINTER LIGHT\""),
            std::string::npos)
      << applied.text;

  // The program gets no directory argument, so it opens the files in its working directory, the
  // one the tool has just filled.
  TmuxSession::Options options;
  options.workingDirectory = data.path();
  TmuxSession tmux({VARNOLIX_BINARY}, options);
  // No repair report comes first: the files are as the program files them.
  ASSERT_TRUE(tmux.WaitForText("A B C D E F G H Q ==>")) << tmux.ScreenText();

  ASSERT_TRUE(Step(tmux, "d", "SLIDE RECALL/PRINT MENU"));
  ASSERT_TRUE(Step(tmux, "h", "Type in the slide #"));
  // The sequence alone is enough to recall the slide; the year and the letters are not typed.
  TypeField(tmux, "7", 11);
  ASSERT_TRUE(tmux.WaitForText("91-00007-CR")) << tmux.ScreenText();
  EXPECT_TRUE(tmux.WaitForText("WINTER LIGHT")) << tmux.ScreenText();
  EXPECT_TRUE(tmux.WaitForText("BARN, SNOW")) << tmux.ScreenText();
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("SLIDE RECALL/PRINT MENU")) << tmux.ScreenText();
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("A B C D E F G H Q ==>")) << tmux.ScreenText();

  // The next slide typed in gets the sequence after the imported one.
  ASSERT_TRUE(Step(tmux, "a", "Select Option ==>"));
  // The date typed is 05/92 and the imported slide is of 1991, yet the sequence runs on from 7 to
  // 8: it does not start again with a new year.
  testing::TypeSlideForm(tmux, "0592", "2", "tree", "oak", "1");
  ASSERT_TRUE(tmux.WaitForText("92-00008-BA")) << tmux.ScreenText();
  // Escape leaves the form without filing it, so 92-00008-BA was only shown. That is why the check
  // below still counts one live slide.
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("A B C D E F G H Q ==>")) << tmux.ScreenText();
  tmux.SendKeys("q");
  // WaitForExit returns an optional, and an empty one is not equal to 0, so a program that never
  // ends fails here too.
  ASSERT_EQ(tmux.WaitForExit(), 0);

  const Output check = Tool("check --dir '" + data.path().string() + "'");
  EXPECT_EQ(check.status, 0) << check.text;
  EXPECT_NE(check.text.find("1 live slide and 0 deleted, 1 history"), std::string::npos)
      << check.text;
}

// Puts a path in single quotes for the command line given to the tool.
std::string Quote(const fs::path& path) {
  return "'" + path.string() + "'";
}

bool Has(const Output& output, const std::string& text) {
  return output.text.find(text) != std::string::npos;
}

// Imports the same Windows-1252 file first without naming its encoding, which is refused, and then
// with --encoding cp1252. No option ever names the semicolon, so the tool has to find the
// delimiter from the file itself.
TEST(ImportEndToEnd, ExcelFilesAreReadInTheirEncodingAndDelimiter) {
  TempDir csv;
  TempDir data;
  const std::string dir = "--dir " + Quote(data.path()) + " ";
  // Excel's "CSV (Comma delimited)" in a European locale: Windows-1252, ';'.
  std::ofstream(csv / "excel.csv", std::ios::binary)
      << "Date;Subject;Media;Key words;Title;Notes\r\n"
         "5/1991;Portrait;Watercolor;Summer;\xC9t\xE9 \xE0 S\xE8te;\r\n"
         "6/1991;Portrait;Watercolor;Home;Mum\x92s garden;\x93"
         "best\x94\r\n";
  // The column is counted from 1: "5/1991;" takes 7 characters, "Portrait;" 9, "Watercolor;" 11
  // and "Summer;" 7, 34 in all, so the byte 0xC9 stands in column 35. In the literal above, "best"
  // is a string of its own because its b and e are hex digits and would be read as part of the
  // escape \x93.
  const Output refused = Tool("import " + dir + Quote(csv / "excel.csv") + " --apply");
  EXPECT_EQ(refused.status, 1) << refused.text;
  EXPECT_TRUE(Has(refused, "excel.csv: line 2, column 35: the byte 0xC9 is not UTF-8"))
      << refused.text;
  EXPECT_TRUE(Has(refused, "--encoding cp1252")) << refused.text;
  EXPECT_TRUE(fs::is_empty(data.path()));

  const Output dryRun = Tool("import " + dir + Quote(csv / "excel.csv") + " --encoding cp1252");
  EXPECT_EQ(dryRun.status, 0) << dryRun.text;
  // Only the apostrophe in the second title is counted. The curly quotes around "best" stand in
  // the Notes column, which is not used, so the count is 1 and not 2.
  EXPECT_TRUE(Has(dryRun,
                  "excel.csv: would file 2 rows (slides); 1 value with typographic quotes, "
                  "dashes or ellipses typed as ' \" - ...; not used: Notes"))
      << dryRun.text;
  const Output applied =
      Tool("import " + dir + Quote(csv / "excel.csv") + " --encoding cp1252 --apply");
  ASSERT_EQ(applied.status, 0) << applied.text;
  const Output shown = Tool("show " + dir + "1");
  // Output is UTF-8 whatever the file's encoding. The letter 0xE9 is raised to its capital, while
  // 0xE0 and 0xE8 keep their lower case among the capitals.
  EXPECT_TRUE(Has(shown, "\xC3\x89T\xC3\x89 \xC3\xA0 S\xC3\xA8TE")) << shown.text;
  EXPECT_TRUE(Has(Tool("show " + dir + "2"), "MUM'S GARDEN"));

  // A UTF-8 file with one stray byte is refused at that line.
  std::ofstream(csv / "stray.csv", std::ios::binary) << "date,subject,media,key_words,title\n"
                                                        "05/92,1,1,A,CAF\xC3\xA9\n"
                                                        "05/92,1,1,B,CAF\xE9\n";
  const Output stray = Tool("import " + dir + Quote(csv / "stray.csv"));
  EXPECT_EQ(stray.status, 1) << stray.text;
  EXPECT_TRUE(Has(stray, "stray.csv: line 3, column 16: the byte 0xE9")) << stray.text;
}

// Runs one file of two good rows and one bad through the import three times, then imports the
// mended leftover. The steps build on each other: the duplicates of the third run exist only
// because the second filed them.
TEST(ImportEndToEnd, ASecondRunFilesNothingAndSkipRefusedKeepsTheRefusedRows) {
  TempDir csv;
  TempDir data;
  const std::string dir = "--dir " + Quote(data.path()) + " ";
  std::ofstream(csv / "slides.csv") << "date,subject,media,key_words,title\n"
                                       "05/91,3,1,TREE,STUDY\n"
                                       "13/91,3,1,OAK,BAD MONTH\n"
                                       "06/91,3,1,ELM,LATER\n";
  const std::string import = "import " + dir + Quote(csv / "slides.csv") + " --apply";
  // One refused row holds back the whole file, the two good rows included.
  const Output strict = Tool(import);
  EXPECT_EQ(strict.status, 1) << strict.text;
  EXPECT_TRUE(Has(strict, "slides.csv line 3, column \"date\": refused: the date created"))
      << strict.text;
  EXPECT_TRUE(fs::is_empty(data.path()));

  // The status stays 1 although two slides are filed, so a caller can tell that rows were left
  // out. Those rows go to refused-slides.csv beside the source file.
  const Output skipped = Tool(import + " --skip-refused");
  EXPECT_EQ(skipped.status, 1) << skipped.text;
  EXPECT_TRUE(Has(skipped, "import: filed 2 slides")) << skipped.text;
  const std::string refused = ReadText(csv / "refused-slides.csv");
  EXPECT_NE(refused.find("13/91,3,1,OAK,BAD MONTH"), std::string::npos) << refused;

  // Without --skip-refused the rows filed a moment ago are refused as duplicates, so running an
  // import twice does not double the slides.
  const Output again = Tool(import);
  EXPECT_EQ(again.status, 1) << again.text;
  EXPECT_TRUE(Has(again, "refused: a duplicate of slide 91-00001-CA")) << again.text;
  EXPECT_TRUE(Has(again, "nothing is filed")) << again.text;

  std::string mended = refused;
  // The text sought begins with a comma, so the refused file must have a column before the date.
  // If it were not found, replace would throw std::out_of_range.
  mended.replace(mended.find(",13/91,"), 7, ",12/91,");
  std::ofstream(csv / "refused-slides.csv", std::ios::binary) << mended;
  const Output fixed =
      Tool("import " + dir + Quote(csv / "refused-slides.csv") + " --apply --verbose");
  EXPECT_EQ(fixed.status, 0) << fixed.text;
  // The refused row used up no number: TREE took 1, ELM took 2, and the mended OAK row gets 3.
  EXPECT_TRUE(Has(fixed, "filed slide 91-00003-CA \"BAD MONTH\"")) << fixed.text;
  const Output check = Tool("check " + dir);
  EXPECT_EQ(check.status, 0) << check.text;
  EXPECT_TRUE(Has(check, "3 live slides and 0 deleted")) << check.text;
}

// A deleted slide has to survive the trip through CSV as deleted, keeping its place in the
// numbering.
TEST(ImportEndToEnd, AnExportWithDeletedSlidesReimportsThemDeleted) {
  TempDir source;
  TempDir csv;
  TempDir data;
  {
    // The builder lives in a block of its own, so it is destroyed before the tool opens the same
    // directory.
    testing::DataSetBuilder b(source.path());
    b.AddSlide({});
    const std::int32_t gone = b.AddSlide({});
    b.AddHistory(gone, 4, "01/02/92");
    b.DeleteSlide(gone);
  }
  const Output exported =
      Tool("export --all --dir " + Quote(source.path()) + " --out " + Quote(csv.path()));
  ASSERT_EQ(exported.status, 0) << exported.text;
  const std::string dir = "--dir " + Quote(data.path()) + " ";
  const Output imported = Tool("import " + dir + Quote(csv / "slides.csv") + " --histories " +
                               Quote(csv / "histories.csv") + " --apply");
  ASSERT_EQ(imported.status, 0) << imported.text;
  const Output check = Tool("check " + dir);
  EXPECT_EQ(check.status, 0) << check.text;
  // The history belonged to the deleted slide, so none is counted after the import.
  EXPECT_TRUE(Has(check, "1 live slide and 1 deleted, 0 histories")) << check.text;
  EXPECT_EQ(Tool("show " + dir + "2").status, 1) << "the deleted slide stays deleted";

  std::ofstream(csv / "new.csv") << "date,subject,media,key_words,title\n05/93,1,1,A,NEW\n";
  const Output next = Tool("import " + dir + Quote(csv / "new.csv") + " --apply --verbose");
  // The deleted slide still holds sequence 2, so the next one filed gets 3.
  EXPECT_TRUE(Has(next, "filed slide 93-00003-AA \"NEW\"")) << next.text;
}

// Tells the two refusals apart by exit status: 1 for an input that cannot be read, 3 for a
// directory in use.
TEST(ImportEndToEnd, OnlyRegularFilesAreReadAndBeforeTheDirectoryIsLocked) {
  TempDir csv;
  TempDir data;
  const std::string dir = "--dir " + Quote(data.path()) + " ";
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
  // plain open would hang the test.
  ASSERT_EQ(::mkfifo((csv / "fifo.csv").c_str(), 0600), 0);
  fs::create_directory(csv / "folder.csv");
  {
    // The inner block closes the stream, so the header is written out before the file is resized.
    std::ofstream huge(csv / "huge.csv");
    huge << "date,subject,media,key_words,title\n";
  }
  // One megabyte over the limit of 256.
  fs::resize_file(csv / "huge.csv", 257ull * 1024 * 1024);  // sparse: no room taken
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"fifo.csv", "is not a regular file"},
      {"folder.csv", "is not a regular file"},
      {"huge.csv", "is larger than 256 MB"},
  };
  // The program holds the directory: a file the import cannot read is
  // refused all the same, as it is read before the lock is asked for.
  DirLock held;
  ASSERT_TRUE(held.TryLock(data.path(), kDataFileNames));
  for (const Case& c : cases) {
    const Output refused = Tool("import " + dir + Quote(csv / c.file) + " --apply");
    // Status 1 and not 3 shows that the file was read before the lock was tried.
    EXPECT_EQ(refused.status, 1) << c.file << ": " << refused.text;
    EXPECT_TRUE(Has(refused, c.reason)) << c.file << ": " << refused.text;
  }
  // Reading /dev/zero never reaches an end, so it has to be refused by its type, not by its size.
  const Output device = Tool("import " + dir + "--histories /dev/zero");
  EXPECT_EQ(device.status, 1) << device.text;
  EXPECT_TRUE(Has(device, "is not a regular file")) << device.text;

  std::ofstream(csv / "good.csv") << "date,subject,media,key_words,title\n05/91,1,1,A,B\n";
  // There is no --apply here: even a dry run needs the lock.
  const Output inUse = Tool("import " + dir + Quote(csv / "good.csv"));
  EXPECT_EQ(inUse.status, 3) << inUse.text;
  held.Unlock();
  // The same command now succeeds, so the lock alone had stopped it.
  EXPECT_EQ(Tool("import " + dir + Quote(csv / "good.csv")).status, 0);
}

}  // namespace
}  // namespace varnolix
