#include "platform/printer.h"

#include <gtest/gtest.h>

#include <fstream>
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

}  // namespace
}  // namespace varnolix
