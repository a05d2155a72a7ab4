/*
 * Checks which paths a RecordFile agrees to open, on real files in a temporary directory. One test
 * puts things that are no regular file, and a dangling link, in the data file's place and expects
 * a FatalError from both ways of opening; the other writes a record to a new file and reads it
 * back through a symbolic link.
 */
#include "platform/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <functional>
#include <string>

#include "platform/fatal_error.h"
#include "support/temp_dir.h"

namespace varnolix {
namespace {

namespace fs = std::filesystem;

// What may stand in a data file's place: the open neither blocks (a FIFO)
// nor creates a file through a dangling link, and the message names the
// file and what is wrong with it.
TEST(RecordFile, OpensOnlyRegularFilesAndNeverCreatesThroughADanglingLink) {
  testing::TempDir dir;
  const fs::path elsewhere = dir.path() / "elsewhere";
  fs::create_directory(elsewhere);
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    // False where the reason concerns creating a file: a read-only open of the dangling link must
    // fail too, but its message need only name the path.
    bool readOnlyToo;
    const char* reason;
  };
  const Case cases[] = {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, true,
       "it is a FIFO (named pipe), not a regular file"},
      {"directory", [](const fs::path& p) { fs::create_directory(p); }, true,
       "it is a directory, not a regular file"},
      {"device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, true,
       "it is a character device"},
      {"dangling", [&](const fs::path& p) { fs::create_symlink(elsewhere / "MAIN.DAT", p); }, false,
       "which does not exist; VARNOLIX does not create files through such a link"},
  };
  for (const Case& c : cases) {
    const fs::path path = dir.path() / (std::string("VRNXMAIN-") + c.what + ".DAT");
    c.make(path);
    for (bool readOnly : {false, true}) {
      RecordFile file;
      // Nobody holds the other end of the FIFO, so an open that waited for one would hang the test
      // here.
      try {
        if (readOnly) {
          file.OpenReadOnly(path, 136);
        } else {
          file.Open(path, 136);
        }
        ADD_FAILURE() << c.what << (readOnly ? " read-only" : "") << " was opened";
      } catch (const FatalError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        if (!readOnly || c.readOnlyToo) {
          EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
      }
      EXPECT_FALSE(file.IsOpen());
    }
  }
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing created through the link";
}

TEST(RecordFile, FollowsALinkToAFileThatExistsAndCreatesAMissingOne) {
  testing::TempDir dir;
  const fs::path target = dir.path() / "real.DAT";
  {
    // The scope ends this RecordFile before the size is taken and the file is opened again.
    RecordFile created;
    created.Open(target, 4);
    const std::array<std::uint8_t, 4> record{1, 2, 3, 4};
    created.Write(2, record);
  }
  // Records count from 1: at 4 bytes each, record 2 takes bytes 4 to 7, so the file has 8 bytes
  // although record 1 was never written.
  EXPECT_EQ(fs::file_size(target), 8u);
  fs::create_symlink(target, dir.path() / "VRNXMAIN.DAT");
  RecordFile linked;
  linked.Open(dir.path() / "VRNXMAIN.DAT", 4);
  std::array<std::uint8_t, 4> read{};
  ASSERT_TRUE(linked.Read(2, read));
  EXPECT_EQ(read, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "VRNXMAIN.DAT"));
}

}  // namespace
}  // namespace varnolix
