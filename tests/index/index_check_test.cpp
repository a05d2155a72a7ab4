/*
 * Checks that CheckIndexFile reports many kinds of structural damage. A healthy file is written
 * through the engine, closed and confirmed to give no problems; then a case from the table changes
 * a byte, a node or the header directly on disk, and the check runs again. A case passes when at
 * least one reported problem contains its text, so further messages caused by the same damage do
 * not matter. The record numbers the cases aim at are read off the tree before the damage. The
 * last test covers the limit on how many problems are listed.
 */
#include "index/index_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "index_test_support.h"

namespace varnolix {
namespace {

using index_test::EngineFixture;
using index_test::Int16At;
using index_test::NodeAt;
using index_test::PatchByte;
using index_test::PatchHeader;
using index_test::PutNode;
using index_test::Record;

// Keeps the last five characters of the zero-padded number: 7 becomes 00007 and 600 becomes 00600.
// The fixed width makes byte order agree with numeric order up to 99999.
std::string Sequence(int i) {
  std::string s = "0000" + std::to_string(i);
  return s.substr(s.size() - 5);
}

// The node with one right pointer replaced.
IndexNode WithPointer(const IndexNode& node, int key, std::int16_t pointer) {
  IndexNode out;
  out.SetAO(node.AO());
  // Keys count from 1. A key number outside 1..Count() matches no entry and gives a plain copy.
  for (int i = 1; i <= node.Count(); ++i) {
    EXPECT_TRUE(out.InsertAt(i, node.Key(i), i == key ? pointer : node.RightPointer(i)));
  }
  out.SetLPT(node.LPT());
  out.SetUPT(node.UPT());
  out.SetRPT(node.RPT());
  return out;
}

// Record numbers taken from the healthy tree; they are not refreshed once the damage is done.
struct Shape {
  std::filesystem::path path;
  int root;
  int firstInternal;
  int secondInternal;
};

struct CheckCase {
  const char* name;
  std::function<void(const Shape&)> damage;
  const char* says;
};

class IndexCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(IndexCheck, FindsTheDamage) {
  EngineFixture f;
  // Enough keys for three levels: the root's AO and its first right pointer must lead to internal
  // nodes, not leaves.
  for (int i = 1; i <= 600; ++i) f.Insert(1, Sequence(i), i + 1);
  // Index 13 must outgrow one leaf, because a case below takes the AO of its root as a leaf.
  for (int i = 1; i <= 50; ++i) f.Insert(13, "WORD" + std::to_string(i), i + 1);
  f.Close();
  ASSERT_EQ(CheckIndexFile(f.FilePath()), std::vector<std::string>{});
  Shape shape{f.FilePath(), Int16At(Record(f.FilePath(), 1), 28), 0, 0};
  const IndexNode root = NodeAt(f.FilePath(), shape.root);
  shape.firstInternal = root.AO();
  shape.secondInternal = root.RightPointer(1);
  GetParam().damage(shape);
  const std::vector<std::string> problems = CheckIndexFile(f.FilePath());
  bool named = false;
  for (const std::string& p : problems)
    named = named || p.find(GetParam().says) != std::string::npos;
  EXPECT_TRUE(named) << testing::PrintToString(problems);
}

INSTANTIATE_TEST_SUITE_P(
    IndexCheck, IndexCheck,
    testing::Values(
        CheckCase{
            "keys out of order",
            [](const Shape& s) { PatchByte(s.path, 2, NodeAt(s.path, 2).Position(1) - 1, '9'); },
            "index 1, record 2: keys 1 and 2 are out of order (90001"},
        CheckCase{"key above the range of its leaf",
                  [](const Shape& s) {
                    // The fourth character of the last key is raised: 00011 becomes 00091, beyond
                    // what the parent allows this leaf. The \x00\x0C in the message is record
                    // number 12, high byte first.
                    const IndexNode leaf = NodeAt(s.path, 2);
                    PatchByte(s.path, 2, leaf.Position(leaf.Count()) - 1 + 3, '9');
                  },
                  "key 11 (00091\\x00\\x0C) is outside the range"},
        CheckCase{"wrong parent",
                  [](const Shape& s) {
                    IndexNode leaf = NodeAt(s.path, 2);
                    leaf.SetUPT(999);
                    PutNode(s.path, 2, leaf);
                  },
                  "record 2: UPT is 999"},
        CheckCase{"broken leaf chain",
                  [](const Shape& s) {
                    IndexNode leaf = NodeAt(s.path, 3);
                    leaf.SetLPT(0);
                    PutNode(s.path, 3, leaf);
                  },
                  "level 2: record 3 has LPT 0 where 2 belongs"},
        CheckCase{"node reached twice",
                  [](const Shape& s) {
                    // Keys 1 and 2 now share a child, so the descent meets that node twice.
                    const IndexNode node = NodeAt(s.path, s.firstInternal);
                    PutNode(s.path, s.firstInternal, WithPointer(node, 2, node.RightPointer(1)));
                  },
                  "is reached a second time"},
        CheckCase{"node of no index",
                  [](const Shape& s) {
                    // The same change as in the case before, read for its other effect: the child
                    // that key 2 used to have hangs from nothing.
                    const IndexNode node = NodeAt(s.path, s.firstInternal);
                    PutNode(s.path, s.firstInternal, WithPointer(node, 2, node.RightPointer(1)));
                  },
                  "is allocated but belongs to no index"},
        CheckCase{"allocated record past the end",
                  [](const Shape& s) {
                    // The file keeps its length, so the one record the counter now adds does not
                    // exist.
                    PatchHeader(s.path, [](IndexHeader& h) { h.NextFreeNode += 1; });
                  },
                  "is allocated but missing from the file"},
        CheckCase{"internal key above the keys of its child",
                  [](const Shape& s) {
                    const IndexNode node = NodeAt(s.path, s.secondInternal);
                    // The last digit of its first key raised to 9: the first
                    // keys of that key's child fall below it.
                    PatchByte(s.path, s.secondInternal, node.Position(1) - 1 + 4, '9');
                  },
                  "is outside the range its parent gives the node"},
        CheckCase{"internal node routing keys through AO to a node reached elsewhere",
                  [](const Shape& s) {
                    IndexNode node = NodeAt(s.path, s.secondInternal);
                    node.SetAO(node.RightPointer(1));
                    PutNode(s.path, s.secondInternal, node);
                  },
                  "is reached a second time"},
        CheckCase{"leaf above the others",
                  [](const Shape& s) {
                    // A leaf of index 13, hung one level too high into index 1.
                    const int words = Int16At(Record(s.path, 1), 28 + 2 * 12);
                    // The leaves of index 1 lie two levels below the root; the leaf put right of
                    // key 1 lies only one below.
                    const IndexNode root = NodeAt(s.path, s.root);
                    PutNode(s.path, s.root, WithPointer(root, 1, NodeAt(s.path, words).AO()));
                  },
                  "leaf at depth 1 where the other leaves are at 2"},
        CheckCase{"entry without a record number",
                  [](const Shape& s) {
                    // Only the pointer becomes 0; the record number inside the key's own bytes
                    // stays.
                    const IndexNode leaf = NodeAt(s.path, 2);
                    PutNode(s.path, 2, WithPointer(leaf, 4, 0));
                  },
                  "record 2: key 4 carries record number 0"},
        CheckCase{"node that does not decode", [](const Shape& s) { PatchByte(s.path, 2, 0, 250); },
                  "record 2: key count 250"},
        CheckCase{"header without its signature",
                  [](const Shape& s) { PatchByte(s.path, 1, 108, 0); }, "signature is missing"}),
    [](const testing::TestParamInfo<CheckCase>& info) {
      std::string name = info.param.name;
      // Test names may hold only letters, digits and underscores, so "wrong parent" becomes
      // wrong_parent.
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(IndexCheckLimit, StopsListingAfterTheLimit) {
  EngineFixture f;
  for (int i = 1; i <= 300; ++i) f.Insert(1, Sequence(i), i + 1);
  f.Close();
  PatchHeader(f.FilePath(), [](IndexHeader& h) { h.ROOT[0] = 0; });  // every node orphaned
  const std::vector<std::string> problems = CheckIndexFile(f.FilePath(), 5);
  // Five problems and the closing note make six.
  ASSERT_EQ(problems.size(), 6u);
  EXPECT_EQ(problems.back(), "more problems were left out");
}

}  // namespace
}  // namespace varnolix
