#include "index/index_bulk_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "index/index_check.h"
#include "index/index_request.h"
#include "index/index_test_support.h"
#include "platform/clock.h"
#include "platform/fatal_error.h"
#include "support/fixed_clock.h"

namespace varnolix {
namespace {

using index_test::Int16At;
using index_test::NodeAt;
using index_test::Record;
using index_test::TempDir;

std::string StoredKey(const std::string& text, int record) {
  std::string key = text.substr(0, std::min(text.size(), text.find_last_not_of(' ') + 1));
  key += static_cast<char>(static_cast<std::uint16_t>(record) >> 8);
  key += static_cast<char>(record & 0xFF);
  return key;
}

// The keys of index ain in leaf-chain order, from its leftmost leaf on.
std::vector<std::string> LeafKeys(const std::filesystem::path& path, int ain) {
  int r = Int16At(Record(path, 1), 28 + 2 * static_cast<std::size_t>(ain - 1));
  while (r != 0 && !NodeAt(path, r).IsLeaf()) r = NodeAt(path, r).AO();
  std::vector<std::string> keys;
  for (int hops = 0; r != 0 && hops < 10000; ++hops) {
    const IndexNode leaf = NodeAt(path, r);
    for (int i = 1; i <= leaf.Count(); ++i) keys.emplace_back(leaf.Key(i));
    r = leaf.RPT();
  }
  return keys;
}

// Keys that agree in their first eight bytes and differ after, texts that
// are proper prefixes of others, record numbers whose high byte sorts above
// or among the text's characters, trailing blanks and entries given twice
// must come out in the engine's byte order, each once, in a sound tree.
TEST(BulkBuild, StoresEveryKeyOnceInByteOrderWhateverItsPrefix) {
  struct Case {
    std::string text;
    int record;
  };
  std::vector<Case> cases = {{"LANDSCAPE WITH BARN", 7},
                             {"LANDSCAPE WITH BARN", 3},
                             {"LANDSCAPE WITH BOAT", 2},
                             {"LANDSCAPE", 0x4100},
                             {"LANDSCAPE", 0x2000},
                             {"LANDSCAPE W", 5},
                             {"LANDSCAP", 0x4500},
                             {"LANDSCAP", 0x4400},
                             {"LANDSCAPE   ", 9},
                             {"LANDSCAPE WITH BARN", 7},
                             {"AB", 0x4300},
                             {"ABC", 1},
                             {"ABCDEFGH", 2},
                             {"ABCDEFGHI", 2},
                             {"ABCDEFG", 0x4800},
                             {"", 4},
                             {"ABCDEFGH", 0x7FFF},
                             {"ZZ", 1}};
  // Enough filler to need several leaves and an internal level.
  for (int i = 0; i < 400; ++i) {
    cases.push_back({"LANDSCAPE NUMBER " + std::to_string(1000 + i * 7 % 400), 2 + i});
  }
  std::vector<BulkEntry> entries;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    entries.push_back({13, c.text, static_cast<std::int16_t>(c.record)});
    entries.push_back({5, c.text, static_cast<std::int16_t>(c.record)});
    expected.push_back(StoredKey(c.text, c.record));
  }
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  });
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());

  TempDir dir;
  const auto path = dir.Path() / "VRNXMAIN.IDX";
  FixedClock clock{"03-15-1991", "10:20:30"};
  const BulkBuildResult built = BuildIndexFile(path, entries, clock);
  EXPECT_EQ(built.entries, 2 * expected.size());
  EXPECT_EQ(CheckIndexFile(path), std::vector<std::string>{});
  EXPECT_EQ(LeafKeys(path, 13), expected);
  EXPECT_EQ(LeafKeys(path, 5), expected);
  EXPECT_GT(index_test::Levels(path, 5), 1);
}

TEST(BulkBuild, RefusesWhatTheEngineRefusesAndNamesIt) {
  TempDir dir;
  FixedClock clock{"03-15-1991", "10:20:30"};
  const auto path = dir.Path() / "VRNXMAIN.IDX";
  // Plain views into texts that outlive the table: no string is built inside
  // its initialiser.
  const std::string tooLong(kMaxKeyText + 1, 'X');
  struct Case {
    std::int16_t ain;
    std::string_view text;
    std::int16_t record;
    std::string_view message;
  };
  const Case cases[] = {
      {17, "BARN", 2, "Index number 17 is outside 1..16"},
      {0, "BARN", 2, "Index number 0 is outside 1..16"},
      {5, "BARN", 0, "The index engine refuses the entry BARN of index 5 for record 0"},
      {5, tooLong, 2, "of index 5 for record 2"},
  };
  for (const Case& c : cases) {
    std::vector<BulkEntry> entries(2);
    entries[0] = {1, "00001", 2};
    entries[1] = {c.ain, std::string(c.text), c.record};
    try {
      BuildIndexFile(path, std::move(entries), clock);
      ADD_FAILURE() << c.message;
    } catch (const FatalError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace varnolix
