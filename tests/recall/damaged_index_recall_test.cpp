// Slide recall on an index damaged in the ways that used to send a walk
// round for ever: the recall ends with the broken-index error naming the
// index file instead of showing the same slides again and again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "index/index_node.h"
#include "platform/fatal_error.h"
#include "recall/recall_fixture.h"
#include "session/session.h"

namespace varnolix {
namespace {

using testing::RecallFixture;

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The root record of index ain, from the header.
int Root(const std::vector<std::uint8_t>& file, int ain) {
  const std::size_t at = 28 + 2 * static_cast<std::size_t>(ain - 1);
  return static_cast<std::int16_t>(file[at] | file[at + 1] << 8);
}

struct DamageCase {
  const char* name;
  char menuKey;  // A: newest year first (L, then back), B: oldest first
  // Changes the bytes of the year index's only node (a leaf of 8 keys
  // 91 + record 2 .. 9), starting at its first byte.
  std::function<void(std::uint8_t* node)> damage;
  const char* says;
};

// The last two bytes of key i: the record number the key carries.
std::uint8_t* SuffixOf(std::uint8_t* node, int i) {
  return node + node[i + 1] - 5;
}

TEST(RecallOnADamagedIndex, EndsWithTheBrokenIndexErrorInsteadOfLooping) {
  const std::vector<DamageCase> cases = {
      // Record 0 in the bytes of the first key, while its pointer still
      // names slide 1's record: the keys stay in order.
      {"first key carries record 0", 'A',
       [](std::uint8_t* node) {
         SuffixOf(node, 1)[0] = 0;
         SuffixOf(node, 1)[1] = 0;
       },
       "does not end with the record number 2 it carries"},
      {"first key carries record 0, walked forward", 'B',
       [](std::uint8_t* node) {
         SuffixOf(node, 1)[0] = 0;
         SuffixOf(node, 1)[1] = 0;
       },
       "does not end with the record number 2 it carries"},
      {"a middle key carries record 0", 'A',
       [](std::uint8_t* node) {
         SuffixOf(node, 4)[0] = 0;
         SuffixOf(node, 4)[1] = 0;
       },
       "out of order"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecallFixture f;
    for (int i = 1; i <= 8; ++i)
      f.FileSlide({"03/91", 3, 18, "STUDY " + std::to_string(i), "BARN"});
    f.session().ShutDown();
    const std::filesystem::path index = f.dir.path() / "VRNXMAIN.IDX";
    std::vector<std::uint8_t> file = ReadAll(index);
    const int root = Root(file, 2);
    std::uint8_t* node = file.data() + static_cast<std::ptrdiff_t>(root - 1) * 256;
    ASSERT_EQ(node[0], 8) << "the year index is one leaf of 8 keys";
    c.damage(node);
    WriteAll(index, file);
    f.Reopen();

    f.keyboard.Type(std::string(1, c.menuKey));
    for (int i = 0; i < 20; ++i) f.keyboard.Type(" ");
    f.keyboard.Press(keys::kEsc);
    try {
      f.RunMainMenuItem(4);
      ADD_FAILURE() << "the recall ended without an error";
    } catch (const BrokenIndexError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("The index file VRNXMAIN.IDX is damaged: record " +
                             std::to_string(root) + ":"),
                std::string::npos)
          << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
    // Every slide shown was shown once: the walk never came back.
    std::vector<std::string> shown = f.SlidesShown();
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
    EXPECT_FALSE(f.keyboard.Empty()) << "the walk used up every key";
  }
}

}  // namespace
}  // namespace varnolix
