#include "platform/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace varnolix {
namespace {

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The printer file is read with today's tools: code page 437 text in it is
// UTF-8, while the page layout (tabs, form feeds, line ends) stays as bytes.
TEST(FilePrinter, WritesCodePageTextAsUtf8) {
  testing::TempDir dir;
  FilePrinter printer(dir.path() / "VRNXPRN.TXT");

  ASSERT_TRUE(printer.PrintLine("Title: HOMMAGE \x85 C\x90ZANNE"));
  ASSERT_TRUE(printer.PrintLine("\xC9\xCD\xBB\tx"));
  ASSERT_TRUE(printer.FormFeed());
  ASSERT_TRUE(printer.PrintLine(""));

  EXPECT_EQ(FileBytes(printer.Path()), "Title: HOMMAGE à CÉZANNE\n╔═╗\tx\n\f\n");
}

TEST(FilePrinter, ReportsAFileItCannotWrite) {
  testing::TempDir dir;
  FilePrinter printer(dir.path() / "missing" / "VRNXPRN.TXT");

  EXPECT_FALSE(printer.PrintLine("x"));
  EXPECT_FALSE(printer.FormFeed());
}

// A print-out run opens the file once; each line is in the file as soon as
// it is printed, so a run ended by a kill leaves what was printed.
TEST(FilePrinter, KeepsTheFileForARunAndWritesEachLineThrough) {
  testing::TempDir dir;
  FilePrinter printer(dir.path() / "VRNXPRN.TXT");
  std::string expected;
  for (int i = 1; i <= 40; ++i) {
    const std::string line = "line " + std::to_string(i);
    ASSERT_TRUE(printer.PrintLine(line));
    expected += line + "\n";
    ASSERT_EQ(FileBytes(printer.Path()), expected) << "after line " << i;
  }
  EXPECT_EQ(printer.Opens(), 1);
  printer.EndPrintOut();
  ASSERT_TRUE(printer.FormFeed());
  printer.EndPrintOut();
  EXPECT_EQ(printer.Opens(), 2);
  EXPECT_EQ(FileBytes(printer.Path()), expected + "\f");
}

// Only a regular file is printed to: a FIFO must not block the program, and
// a symbolic link is followed only to a file that exists.
TEST(FilePrinter, PrintsOnlyToARegularFileAndNeverThroughADanglingLink) {
  testing::TempDir dir;
  const std::filesystem::path elsewhere = dir.path() / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "it is a FIFO"},
      {"a directory", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
       "it is a directory"},
      {"a dangling link",
       [&](const std::filesystem::path& p) {
         std::filesystem::create_symlink(elsewhere / "PRN.TXT", p);
       },
       "which does not exist"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = dir.path() / (std::string("VRNXPRN-") + c.what);
    c.make(path);
    FilePrinter printer(path);
    EXPECT_FALSE(printer.PrintLine("x")) << c.what;
    EXPECT_NE(printer.LastError().find(path.string()), std::string::npos) << printer.LastError();
    EXPECT_NE(printer.LastError().find(c.reason), std::string::npos) << printer.LastError();
  }
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "nothing created through the link";

  // A link to a file that exists is followed.
  std::ofstream(elsewhere / "PRN.TXT") << "before\n";
  FilePrinter linked(dir.path() / "VRNXPRN.TXT");
  std::filesystem::create_symlink(elsewhere / "PRN.TXT", linked.Path());
  ASSERT_TRUE(linked.PrintLine("after"));
  linked.EndPrintOut();
  EXPECT_EQ(FileBytes(elsewhere / "PRN.TXT"), "before\nafter\n");
}

}  // namespace
}  // namespace varnolix
