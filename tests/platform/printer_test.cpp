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
// no symbolic link is followed, whether its target exists or not, so that a
// print-out never lands in some other file (as root: any file of the system).
TEST(FilePrinter, PrintsOnlyToARegularFileAndNeverThroughALink) {
  testing::TempDir dir;
  const std::filesystem::path elsewhere = dir.path() / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  const std::filesystem::path target = elsewhere / "passwd";
  std::ofstream(target) << "root:x:0:0\n";
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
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
       "it is a symbolic link to"},
      {"a link to a file",
       [&](const std::filesystem::path& p) { std::filesystem::create_symlink(target, p); },
       "it is a symbolic link to"},
      {"a relative link to a file",
       [&](const std::filesystem::path& p) {
         std::filesystem::create_symlink("elsewhere/passwd", p);
       },
       "it is a symbolic link to"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = dir.path() / (std::string("VRNXPRN-") + c.what);
    c.make(path);
    FilePrinter printer(path);
    EXPECT_FALSE(printer.PrintLine("x")) << c.what;
    EXPECT_FALSE(printer.FormFeed()) << c.what;
    EXPECT_NE(printer.LastError().find(path.string()), std::string::npos) << printer.LastError();
    EXPECT_NE(printer.LastError().find(c.reason), std::string::npos) << printer.LastError();
    EXPECT_EQ(printer.Opens(), 0) << c.what;
  }
  EXPECT_EQ(FileBytes(target), "root:x:0:0\n") << "the link's target is untouched";
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "PRN.TXT")) << "nothing created through a link";
}

}  // namespace
}  // namespace varnolix
