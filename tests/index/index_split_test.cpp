#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/index_check.h"
#include "index/index_engine.h"
#include "index_test_support.h"
#include "repair/index_entries.h"

namespace varnolix {
namespace {

using index_test::EngineFixture;
using index_test::Int16At;
using index_test::NodeAt;
using index_test::Record;
using index_test::Stored;

std::vector<std::string> NoProblems() {
  return {};
}

// Ten-character titles TITLE-0001 .. : stored keys of 12 bytes, 15 bytes of
// node each, so an empty leaf takes 14 of them (220 bytes) and the 15th splits it.
std::string Title(int i) {
  std::string n = "000" + std::to_string(i);
  return "TITLE-" + n.substr(n.size() - 4);
}

TEST(IndexSplit, FirstRootSplitLeavesTwoLinkedLeavesUnderARootWithOneKey) {
  EngineFixture f;
  for (int i = 1; i <= 14; ++i) f.Insert(5, Title(i), 100 + i);
  ASSERT_EQ(Int16At(Record(f.FilePath(), 1), 18), 3) << "one node so far";
  f.Insert(5, Title(15), 115);

  const std::vector<std::uint8_t> header = Record(f.FilePath(), 1);
  EXPECT_EQ(Int16At(header, 28 + 2 * 4), 4) << "ROOT(5) names the new root";
  EXPECT_EQ(Int16At(header, 18), 5) << "three nodes: records 2, 3 and 4";

  // The new root: one separator S (the first key of the right half, TITLE-0008
  // with record 108) between the left child 2 and the right child 3.
  const std::string s = Stored(Title(8), 108);
  std::vector<std::uint8_t> root = {1, 6, 20, 2, 0};
  root.insert(root.end(), s.begin(), s.end());
  for (int b : {3, 0, 0, 0, 0, 0, 0, 0}) root.push_back(static_cast<std::uint8_t>(b));
  const std::vector<std::uint8_t> rootRecord = Record(f.FilePath(), 4);
  EXPECT_EQ(std::vector<std::uint8_t>(rootRecord.begin(),
                                      rootRecord.begin() + static_cast<long>(root.size())),
            root);

  // Left half: keys 1..7 in the old record; right half: keys 8..15 in the new one.
  const std::vector<std::uint8_t> left = Record(f.FilePath(), 2);
  EXPECT_EQ(left[0], 7);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(left[static_cast<std::size_t>(i)], 12 + 14 * (i - 1)) << i;
  EXPECT_EQ(Int16At(left, 9), -1) << "AO of a split leaf";
  EXPECT_EQ(std::string(left.begin() + 11, left.begin() + 23), Stored(Title(1), 101));
  EXPECT_EQ(Int16At(left, 23), 101);
  const std::size_t leftTrailer = 12 + 14 * 7 - 1;
  EXPECT_EQ(Int16At(left, leftTrailer), 0);      // LPT
  EXPECT_EQ(Int16At(left, leftTrailer + 2), 4);  // UPT
  EXPECT_EQ(Int16At(left, leftTrailer + 4), 3);  // RPT

  const std::vector<std::uint8_t> right = Record(f.FilePath(), 3);
  EXPECT_EQ(right[0], 8);
  EXPECT_EQ(right[1], 13);
  EXPECT_EQ(Int16At(right, 10), -1);
  EXPECT_EQ(std::string(right.begin() + 12, right.begin() + 24), s);
  const std::size_t rightTrailer = 13 + 14 * 8 - 1;
  EXPECT_EQ(Int16At(right, rightTrailer), 2);
  EXPECT_EQ(Int16At(right, rightTrailer + 2), 4);
  EXPECT_EQ(Int16At(right, rightTrailer + 4), 0);
  EXPECT_EQ(std::string(right.begin() + 12 + 14 * 7, right.begin() + 24 + 14 * 7),
            Stored(Title(15), 115));

  EXPECT_EQ(CheckIndexFile(f.FilePath()), NoProblems());
}

struct FitCase {
  const char* what;
  std::vector<int> textLengths;
  int nodes;  // node records afterwards
};

class IndexFitRule : public testing::TestWithParam<FitCase> {};

TEST_P(IndexFitRule, InsertionFitsUpTo230UsedBytes) {
  EngineFixture f;
  const FitCase& c = GetParam();
  int used = 10;
  for (std::size_t i = 0; i < c.textLengths.size(); ++i) {
    std::string text(static_cast<std::size_t>(c.textLengths[i]), 'A');
    text[0] = static_cast<char>('A' + i);
    f.Insert(5, text, 2);
    used += c.textLengths[i] + 5;
  }
  EXPECT_EQ(Int16At(Record(f.FilePath(), 1), 18) - 2, c.nodes)
      << c.what << ", " << used << " bytes";
  EXPECT_EQ(CheckIndexFile(f.FilePath()), NoProblems());
}

INSTANTIATE_TEST_SUITE_P(
    IndexFit, IndexFitRule,
    testing::Values(FitCase{"exactly 230", {50, 50, 50, 50}, 1},
                    FitCase{"231", {50, 50, 50, 51}, 3}, FitCase{"229", {50, 50, 50, 49}, 1},
                    FitCase{"230 from twenty short keys", std::vector<int>(20, 6), 1},
                    FitCase{"231 from short keys",
                            {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7},
                            3}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::to_string(info.index); });

TEST(IndexSplit, ReinsertingAKeyEqualToAStaleSeparatorKeepsTheParentInOrder) {
  EngineFixture f;
  for (int i = 1; i <= 15; ++i) f.Insert(5, Title(i), 100 + i);
  // Root 4 holds S = TITLE-0008/108, the first key of the right leaf 3.
  ASSERT_EQ(NodeAt(f.FilePath(), 4).Key(1), Stored(Title(8), 108));
  ASSERT_EQ(f.Delete(5, Title(8), 108).LOCATE, 1);
  EXPECT_EQ(NodeAt(f.FilePath(), 4).Key(1), Stored(Title(8), 108)) << "the separator stays";
  // Fill the right leaf so that the stale key no longer fits, then re-insert
  // it: the split it causes sends a new separator up past the equal one.
  for (int i = 16; NodeAt(f.FilePath(), 3).Fits(12); ++i) {
    f.Insert(5, Title(i), 100 + i);
  }
  ASSERT_EQ(Int16At(Record(f.FilePath(), 1), 18), 5) << "the right leaf is full but not yet split";
  EXPECT_EQ(f.Insert(5, Title(8), 108).LOCATE, 0);
  const IndexNode root = NodeAt(f.FilePath(), 4);
  ASSERT_EQ(root.Count(), 2);
  EXPECT_EQ(root.Key(1), Stored(Title(8), 108));
  EXPECT_LT(root.Key(1), root.Key(2));
  EXPECT_EQ(CheckIndexFile(f.FilePath()), NoProblems());
  f.Get(5, Title(8));
  EXPECT_EQ(f.req.KEY, Title(8));
  EXPECT_EQ(f.req.IndexRecNo, 108);
}

TEST(IndexSplit, InternalSplitGivesTheMovedChildrenTheirNewParent) {
  EngineFixture f;
  // Long keys make internal nodes split after a few dozen insertions.
  auto text = [](int i) {
    std::string n = "0000" + std::to_string(i);
    return n.substr(n.size() - 5) + std::string(45, 'x');
  };
  int i = 0;
  while (f.Engine().Counters().requests < 2000) {
    ++i;
    f.Insert(5, text(i), i);
    const IndexNode root = NodeAt(f.FilePath(), Int16At(Record(f.FilePath(), 1), 28 + 2 * 4));
    if (root.IsLeaf()) continue;
    const IndexNode child = NodeAt(f.FilePath(), root.AO());
    if (!child.IsLeaf()) break;  // three levels: an internal node has split
  }
  const IndexNode root = NodeAt(f.FilePath(), Int16At(Record(f.FilePath(), 1), 28 + 2 * 4));
  ASSERT_FALSE(NodeAt(f.FilePath(), root.AO()).IsLeaf());
  const std::int16_t rightHalf = root.RightPointer(root.Count());
  const IndexNode right = NodeAt(f.FilePath(), rightHalf);
  for (int k = 1; k <= right.Count(); ++k) {
    EXPECT_EQ(NodeAt(f.FilePath(), right.RightPointer(k)).UPT(), rightHalf) << "child " << k;
  }
  EXPECT_EQ(CheckIndexFile(f.FilePath()), NoProblems());
  for (int k = 1; k <= i; ++k) {
    f.Get(5, text(k));
    ASSERT_EQ(f.req.KEY, text(k));
    ASSERT_EQ(f.req.IndexRecNo, k);
  }
}

TEST(IndexSplit, LongKeysNextToShortOnesNeverOverflowANode) {
  EngineFixture f;
  // The node of the split-size case in the node tests: 230 used bytes
  // whose plain split would leave 268 bytes on the right.
  const std::vector<std::string> texts = {"B" + std::string(36, 'b'), "C" + std::string(74, 'c'),
                                          "D" + std::string(74, 'd'), "E" + std::string(12, 'e')};
  for (const std::string& t : texts) f.Insert(5, t, 1);
  ASSERT_EQ(NodeAt(f.FilePath(), 2).UsedSize(), 230);
  f.Insert(5, "F" + std::string(74, 'f'), 1);
  EXPECT_EQ(NodeAt(f.FilePath(), 2).Count(), 2);
  EXPECT_EQ(NodeAt(f.FilePath(), 3).Count(), 3);
  EXPECT_EQ(NodeAt(f.FilePath(), 3).UsedSize(), 188);
  EXPECT_EQ(NodeAt(f.FilePath(), 4).Key(1), Stored(texts[2], 1));
  EXPECT_EQ(CheckIndexFile(f.FilePath()), NoProblems());
}

TEST(IndexSplit, DeletionWritesExactlyOneNode) {
  EngineFixture f;
  for (int i = 1; i <= 60; ++i) f.Insert(5, Title(i), i + 1);
  const std::uint64_t nodes = static_cast<std::uint64_t>(Int16At(Record(f.FilePath(), 1), 18));
  f.Engine().ResetCounters();
  for (int i = 1; i <= 60; i += 3) ASSERT_EQ(f.Delete(5, Title(i), i + 1).LOCATE, 1);
  EXPECT_EQ(f.Engine().Counters().nodeWrites, 20u);
  EXPECT_EQ(f.Engine().Counters().headerWrites, 0u);
  EXPECT_EQ(static_cast<std::uint64_t>(Int16At(Record(f.FilePath(), 1), 18)), nodes);
  EXPECT_EQ(CheckIndexFile(f.FilePath()), NoProblems());
}

// Internal nodes split by older versions kept the separator as their first
// key, their AO a stale copy that routes nothing. Trees holding such nodes
// stay sound for the check, the walks, the entry reader and new splits.
TEST(IndexSplit, AnInternalNodeThatBeginsWithItsSeparatorStaysSound) {
  EngineFixture f;
  for (int i = 1; i <= 600; ++i) f.Insert(1, "SEQ" + std::to_string(1000 + i), i + 1);
  f.Close();
  const int root = Int16At(Record(f.FilePath(), 1), 28);
  const IndexNode top = NodeAt(f.FilePath(), root);
  ASSERT_GE(top.Count(), 1);
  const int right = top.RightPointer(1);
  const IndexNode node = NodeAt(f.FilePath(), right);
  ASSERT_FALSE(node.IsLeaf());
  ASSERT_NE(node.Key(1), top.Key(1)) << "the engine's own split routes through AO";
  IndexNode older;
  older.SetAO(NodeAt(f.FilePath(), top.AO()).AO());  // a node reached elsewhere
  ASSERT_TRUE(older.InsertAt(1, top.Key(1), node.AO()));
  for (int i = 1; i <= node.Count(); ++i)
    ASSERT_TRUE(older.InsertAt(i + 1, node.Key(i), node.RightPointer(i)));
  older.SetLPT(node.LPT());
  older.SetUPT(node.UPT());
  older.SetRPT(node.RPT());
  index_test::PutNode(f.FilePath(), right, older);
  EXPECT_EQ(CheckIndexFile(f.FilePath()), NoProblems());
  EXPECT_EQ(ReadIndexEntries(f.FilePath()).entries.size(), 600u);

  f.Reopen();
  EXPECT_EQ(f.WalkForward(1).size(), 600u);
  EXPECT_EQ(f.WalkBackward(1).size(), 600u);
  for (int i = 601; i <= 1400; ++i)
    ASSERT_EQ(f.Insert(1, "SEQ" + std::to_string(1000 + i), i + 1).IndexStatus, 0);
  for (int i = 1; i <= 1400; i += 7)
    EXPECT_EQ(f.Get(1, "SEQ" + std::to_string(1000 + i)).IndexRecNo, i + 1) << i;
  EXPECT_EQ(f.WalkForward(1).size(), 1400u);
  f.Close();
  EXPECT_EQ(CheckIndexFile(f.FilePath()), NoProblems());
  EXPECT_EQ(ReadIndexEntries(f.FilePath()).entries.size(), 1400u);
}

}  // namespace
}  // namespace varnolix
