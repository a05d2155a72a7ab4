#include "index/index_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "index_test_support.h"

namespace varnolix {
namespace {

std::vector<std::uint8_t> Prefix(const IndexNode& node, std::size_t count) {
  return std::vector<std::uint8_t>(node.Bytes().begin(),
                                   node.Bytes().begin() + static_cast<long>(count));
}

TEST(IndexNode, EmptyNodeHasItsTrailerAtBytesFourToNine) {
  IndexNode node;
  EXPECT_EQ(Prefix(node, 10), (std::vector<std::uint8_t>{0, 5, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(node.UsedSize(), 10);
  EXPECT_TRUE(node.IsLeaf());
}

TEST(IndexNode, InsertionLaysOutPositionsKeysAndPointers) {
  IndexNode node;
  node.SetLPT(0x0102);
  node.SetUPT(0x0304);
  node.SetRPT(0x0506);
  ASSERT_TRUE(node.InsertAt(1, "ABC", 7));
  // count, p1 = 6, p2 = 11, AO, A B C, pointer 7, then the trailer moved along.
  EXPECT_EQ(Prefix(node, 17),
            (std::vector<std::uint8_t>{1, 6, 11, 0, 0, 'A', 'B', 'C', 7, 0, 2, 1, 4, 3, 6, 5, 0}));
  // A key placed before it shifts the table by one byte and the old key by
  // the new key's length plus three.
  ASSERT_TRUE(node.InsertAt(1, "AB", 0x0201));
  EXPECT_EQ(Prefix(node, 22),
            (std::vector<std::uint8_t>{2,   7,   11, 16, 0, 0, 'A', 'B', 1, 2, 'A',
                                       'B', 'C', 7,  0,  2, 1, 4,   3,   6, 5, 0}));
  EXPECT_EQ(node.LeftPointer(2), 0x0201);
  EXPECT_EQ(node.RightPointer(2), 7);
  EXPECT_EQ(node.LPT(), 0x0102);
  EXPECT_EQ(node.UPT(), 0x0304);
  EXPECT_EQ(node.RPT(), 0x0506);
}

TEST(IndexNode, RemovingTheOnlyKeyMovesTheTrailerBackAndKeepsAo) {
  IndexNode node;
  node.SetAO(-1);
  node.SetLPT(11);
  node.SetUPT(12);
  node.SetRPT(13);
  ASSERT_TRUE(node.InsertAt(1, "KEY", 9));
  node.RemoveAt(1);
  EXPECT_EQ(Prefix(node, 10), (std::vector<std::uint8_t>{0, 5, 0xFF, 0xFF, 11, 0, 12, 0, 13, 0}));
}

TEST(IndexNode, RemovalRebuildsTheNodeAsIfTheRestWereInsertedInOrder) {
  IndexNode node;
  node.SetRPT(44);
  for (const char* key : {"AA", "BBBB", "C", "DDD"}) {
    ASSERT_TRUE(node.InsertAt(node.Count() + 1, key, static_cast<std::int16_t>(key[0])));
  }
  node.RemoveAt(2);
  IndexNode expected;
  expected.SetRPT(44);
  for (const char* key : {"AA", "C", "DDD"}) {
    ASSERT_TRUE(expected.InsertAt(expected.Count() + 1, key, static_cast<std::int16_t>(key[0])));
  }
  EXPECT_EQ(Prefix(node, 255), Prefix(expected, 255));
}

TEST(IndexNode, InsertionThatWouldPassTheNodeAreaIsRefused) {
  IndexNode node;
  ASSERT_TRUE(node.InsertAt(1, std::string(120, 'A'), 1));
  ASSERT_TRUE(node.InsertAt(2, std::string(119, 'B'), 2));  // 10 + 123 + 122 = 255 bytes
  EXPECT_EQ(node.UsedSize(), 255);
  const std::vector<std::uint8_t> before = Prefix(node, 256);
  EXPECT_FALSE(node.InsertAt(3, "", 3));
  EXPECT_EQ(Prefix(node, 256), before);
}

TEST(IndexNode, SearchGivesPositionAndPointerToFollow) {
  IndexNode node;
  node.SetAO(100);
  ASSERT_TRUE(node.InsertAt(1, "B", 101));
  ASSERT_TRUE(node.InsertAt(2, "D", 102));
  ASSERT_TRUE(node.InsertAt(3, "F", 103));
  struct Case {
    std::string key;
    bool found;
    int ikn;
    int dx;
  };
  const std::vector<Case> cases = {
      {"A", false, 1, 100},
      {"B", true, 1, 101},
      {"C", false, 2, 101},
      {"D", true, 2, 102},
      {"E", false, 3, 102},
      {"F", true, 3, 103},
      {"G", false, 4, 103},
      {"", false, 1, 100},
      {"BA", false, 2, 101},                    // a key after its own prefix
      {std::string(1, '\xC0'), false, 4, 103},  // bytes compare unsigned
  };
  for (const Case& c : cases) {
    const IndexNode::SearchResult r = node.Search(c.key);
    EXPECT_EQ(r.found, c.found) << c.key;
    EXPECT_EQ(r.ikn, c.ikn) << c.key;
    EXPECT_EQ(r.dx, c.dx) << c.key;
  }
  const IndexNode empty;
  EXPECT_EQ(empty.Search("X").ikn, 1);
  EXPECT_FALSE(empty.Search("X").found);
}

TEST(IndexNode, RecordsThatCannotBeNodesAreNamed) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> patch;  // byte, value
    const char* problem;                     // empty: a sound node
  };
  const std::vector<Case> cases = {
      {"sound node", {}, ""},
      {"count past the node area", {{0, 250}}, "key count 250"},
      {"first position not after AO", {{1, 9}}, "first key position is 9"},
      {"position table running backwards", {{3, 10}}, "key 2"},
      {"trailer past the node area", {{4, 252}}, "runs past the node area"},
      {"internal node without keys",
       {{0, 0}, {1, 5}, {2, 7}, {3, 0}},
       "internal node without keys"},
      {"empty leaf after a split", {{0, 0}, {1, 5}, {2, 0xFF}, {3, 0xFF}}, ""},
      {"trailer ending on byte 254", {{4, 250}}, ""},
  };
  IndexNode base;
  ASSERT_TRUE(base.InsertAt(1, "AB", 1));
  ASSERT_TRUE(base.InsertAt(2, "CD", 2));
  ASSERT_TRUE(base.InsertAt(3, "EF", 3));
  for (const Case& c : cases) {
    std::array<std::uint8_t, 256> record;
    std::copy(base.Bytes().begin(), base.Bytes().end(), record.begin());
    for (auto [byte, value] : c.patch)
      record[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(value);
    const auto problem = IndexNode::Problem(record);
    if (std::string(c.problem).empty()) {
      EXPECT_FALSE(problem) << c.what << ": " << problem.value_or("");
    } else {
      ASSERT_TRUE(problem) << c.what;
      EXPECT_NE(problem->find(c.problem), std::string::npos) << c.what << ": " << *problem;
    }
  }
}

// Keys of the given stored lengths, ascending, each with pointer = its index.
IndexNode NodeOfLengths(const std::vector<int>& lengths) {
  IndexNode node;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    std::string key(static_cast<std::size_t>(lengths[i]), 'a');
    key[0] = static_cast<char>('B' + i);
    EXPECT_TRUE(node.InsertAt(node.Count() + 1, key, static_cast<std::int16_t>(i + 1)));
  }
  return node;
}

TEST(IndexNode, SplitStartsTheRightHalfBeforeTheFirstKeyPastPosition128) {
  // Fourteen keys of 12 bytes: p_i = 19 + 14 (i - 1), so p9 = 131 is the first
  // past 128 and key 8 opens the right half.
  const IndexNode node = NodeOfLengths(std::vector<int>(14, 12));
  ASSERT_EQ(node.UsedSize(), 220);
  const std::string key = std::string("Z") + std::string(11, 'a');
  const auto halves = SplitNode(node, key, 99);
  ASSERT_TRUE(halves);
  EXPECT_EQ(halves->left.Count(), 7);
  EXPECT_EQ(halves->right.Count(), 8);
  EXPECT_EQ(halves->separator, std::string(node.Key(8)));
  EXPECT_EQ(halves->right.Key(8), key);
  EXPECT_EQ(halves->left.AO(), -1);
  EXPECT_EQ(halves->right.AO(), -1);

  // A key below the separator goes into the left half at its place.
  const std::string low = std::string("C") + "b";
  const auto other = SplitNode(node, low, 98);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->left.Count(), 8);
  EXPECT_EQ(other->left.Key(3), low);
  EXPECT_EQ(other->left.RightPointer(3), 98);
}

struct InternalSplitCase {
  const char* what;
  std::vector<int> lengths;  // stored key lengths of the full node
  std::string key;           // the separator that does not fit
  bool lastOfLevel;          // RPT 0
  bool firstOfLevel;         // LPT 0
  int leftCount;             // the right half has the rest, less the separator
};

// An internal node gives its separator up to the parent: the left half keeps
// the old AO, the right half routes the keys below its first through the
// separator's own child.
TEST(IndexNode, InternalSplitMovesTheSeparatorUp) {
  const std::string high = std::string("Z") + std::string(11, 'a');
  const std::string low = std::string("A") + std::string(11, 'a');
  const std::string highLong = std::string("Z") + std::string(51, 'a');
  const InternalSplitCase cases[] = {
      {"the middle by bytes", std::vector<int>(14, 12), high, false, false, 7},
      {"a key past the end of the last node keeps two keys on the right", std::vector<int>(14, 12),
       high, true, false, 12},
      {"a key before the start of the first node keeps two keys on the left",
       std::vector<int>(14, 12), low, false, true, 2},
      {"four keys of 50 characters and one more: two and two", std::vector<int>(4, 52), highLong,
       true, false, 2},
  };
  for (const InternalSplitCase& c : cases) {
    IndexNode node = NodeOfLengths(c.lengths);
    node.SetAO(77);
    if (!c.lastOfLevel) node.SetRPT(40);
    if (!c.firstOfLevel) node.SetLPT(41);
    const auto halves = SplitNode(node, c.key, 99);
    ASSERT_TRUE(halves) << c.what;
    const int n = node.Count();
    EXPECT_EQ(halves->left.Count(), c.leftCount) << c.what;
    EXPECT_EQ(halves->right.Count(), n - c.leftCount) << c.what;
    EXPECT_EQ(halves->left.AO(), 77) << c.what;
    // The keys in order with their pointers, the new one at its place.
    std::vector<std::pair<std::string, int>> all;
    for (int i = 1; i <= n; ++i) all.emplace_back(node.Key(i), node.RightPointer(i));
    all.emplace_back(c.key, 99);
    std::sort(all.begin(), all.end());
    const auto& moved = all[static_cast<std::size_t>(c.leftCount)];
    EXPECT_EQ(halves->separator, moved.first) << c.what;
    EXPECT_EQ(halves->right.AO(), moved.second) << c.what;
    for (int i = 1; i <= halves->left.Count(); ++i) {
      EXPECT_EQ(halves->left.Key(i), all[static_cast<std::size_t>(i - 1)].first) << c.what;
    }
    for (int i = 1; i <= halves->right.Count(); ++i) {
      const auto& e = all[static_cast<std::size_t>(c.leftCount + i)];
      EXPECT_EQ(halves->right.Key(i), e.first) << c.what;
      EXPECT_EQ(halves->right.RightPointer(i), e.second) << c.what;
    }
  }
}

struct SplitSizeCase {
  const char* what;
  std::vector<int> lengths;  // stored key lengths of the full node
  int keyLength;             // stored length of the key that does not fit (sorts last)
  int leftCount;
  int rightCount;
  int rightSize;
};

class IndexNodeSplitSize : public testing::TestWithParam<SplitSizeCase> {};

TEST_P(IndexNodeSplitSize, HalvesStayInsideTheNodeArea) {
  const SplitSizeCase& c = GetParam();
  const IndexNode node = NodeOfLengths(c.lengths);
  std::string key(static_cast<std::size_t>(c.keyLength), 'z');
  key[0] = 'Z';
  const auto halves = SplitNode(node, key, 500);
  ASSERT_TRUE(halves);
  EXPECT_EQ(halves->left.Count(), c.leftCount);
  EXPECT_EQ(halves->right.Count(), c.rightCount);
  EXPECT_EQ(halves->right.UsedSize(), c.rightSize);
  EXPECT_LE(halves->left.UsedSize(), IndexNode::kNodeArea);
  EXPECT_EQ(halves->separator, std::string(halves->right.Key(1)));
}

INSTANTIATE_TEST_SUITE_P(IndexNodeSplit, IndexNodeSplitSize,
                         testing::Values(
                             // p = 9, 50, 129, 171, 225: key 2 opens the right half, which then
                             // holds 251 bytes: above 230, inside the node area, kept as it is.
                             SplitSizeCase{"right half above 230", {39, 77, 40, 52}, 60, 1, 4, 251},
                             // The same split with a longest key would need 268 bytes; the right
                             // half starts one key later instead.
                             SplitSizeCase{"right half past 255", {39, 77, 77, 15}, 77, 2, 3, 188}),
                         [](const testing::TestParamInfo<SplitSizeCase>& info) {
                           std::string name = info.param.what;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace varnolix
