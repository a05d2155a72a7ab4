// Damaged index files, made by changing bytes of real files the engine
// wrote: every request that meets the damage stops with a FatalError that
// names the file and the record, and writes nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "index/index_check.h"
#include "index/index_engine.h"
#include "index/index_header.h"
#include "index_test_support.h"
#include "platform/fatal_error.h"
#include "repair/index_entries.h"

namespace varnolix {
namespace {

using index_test::EngineFixture;
using index_test::Int16At;
using index_test::NodeAt;
using index_test::PatchByte;
using index_test::PatchHeader;
using index_test::PutNode;
using index_test::ReadFileBytes;
using index_test::Record;
using index_test::WriteFileBytes;

std::string Sequence(int i) {
  std::string s = "0000" + std::to_string(i);
  return s.substr(s.size() - 5);
}

// Index 1 holds 00001 .. 00600 in three levels: the root, internal nodes and
// leaves of 11 keys (record 2 is the first leaf).
struct Tree {
  // Builds the tree through the open engine, then reads the root of index 1 from offset 28 of the
  // header record. The root's AO is its leftmost child, an internal node because the tree has
  // three levels.
  explicit Tree(EngineFixture& f) : path(f.FilePath()) {
    for (int i = 1; i <= 600; ++i) f.Insert(1, Sequence(i), i + 1);
    root = Int16At(Record(path, 1), 28);
    internal = NodeAt(path, root).AO();
  }
  std::filesystem::path path;
  int root;
  int internal;  // the leftmost internal node below the root
};

// One kind of damage, the request that must run into it, and a part of the message that must come
// back. The request has to reach the damaged record, so the two are chosen together.
struct DamageCase {
  const char* name;
  // Damages the file (closed) and returns the record the message must name.
  std::function<int(Tree&)> damage;
  std::function<void(EngineFixture&)> request;
  const char* says;
};

// Gives the forward walk over index 1 the signature that the request field of a case expects.
void Walk(EngineFixture& f) {
  f.WalkForward(1);
}

// A walk along "N" (or "P") that gives up, as a failure, after more steps
// than the index has entries, so that a looping engine fails the test
// instead of hanging it.
void BoundedWalk(EngineFixture& f, const char* start, const char* step) {
  // The index holds 600 entries, so 2000 steps are out of reach for a walk that ends. A FatalError
  // from the engine passes through to the test, which expects it.
  int steps = 0;
  for (f.Run(start, 1); f.req.LOCATE == 1; f.Run(step, 1)) {
    if (++steps > 2000) {
      ADD_FAILURE() << "the walk along " << step << " did not end";
      return;
    }
  }
}

// The record of the leaf `hops` steps right of record 2, the first leaf.
int LeafAfterFirst(const std::filesystem::path& path, int hops) {
  // Zero hops give record 2 itself and two hops the third leaf. The chain must be at least that
  // long, since the end of it is not tested for.
  int r = 2;
  for (int i = 0; i < hops; ++i) r = NodeAt(path, r).RPT();
  return r;
}

// Overwrites key i of node r with the same key text and another record number.
void PatchKeySuffix(const std::filesystem::path& path, int r, int i, int record) {
  // The record number stands high byte first: 300 would be written as 1 and 44. Positions count
  // from 1 and PatchByte offsets from 0, hence the 5: if key i + 1 starts at position 20, the two
  // bytes are at positions 16 and 17, which are offsets 15 and 16. The pointer the entry carries
  // is left alone.
  const IndexNode node = NodeAt(path, r);
  // The key's last two bytes are at positions p(i+1) - 4 and p(i+1) - 3.
  const int suffixByte = node.Position(i + 1) - 5;
  PatchByte(path, r, suffixByte, record >> 8);
  PatchByte(path, r, suffixByte + 1, record & 0xFF);
}

// The table is built on the first call and shared afterwards, so it exists by the time the
// instantiation below asks for it.
const std::vector<DamageCase>& Cases() {
  static const std::vector<DamageCase> cases = {
      {"leaf count past the node area",
       [](Tree& t) {
         // Byte 0 of a node is its key count; 250 keys cannot fit into one record.
         PatchByte(t.path, 2, 0, 250);
         return 2;
       },
       Walk, "key count 250"},
      {"leaf positions running backwards",
       [](Tree& t) {
         // Byte 3 holds the position of key 3, which is also where the entry of key 2 ends. Set to
         // 1, it makes that entry end before it starts.
         PatchByte(t.path, 2, 3, 1);
         return 2;
       },
       [](EngineFixture& f) { f.Get(1, "00003"); }, "ends before its pointer"},
      {"trailer past the node area",
       [](Tree& t) {
         // The byte after the positions of the n keys tells where the trailer starts; 251 leaves
         // no room for it. The key 00001A sorts between 00001 and 00002, so the insertion has to
         // read this leaf.
         const int n = NodeAt(t.path, 2).Count();
         PatchByte(t.path, 2, n + 1, 251);
         return 2;
       },
       [](EngineFixture& f) { f.Insert(1, "00001A", 5); }, "runs past the node area"},
      {"internal node without keys",
       [](Tree& t) {
         // An AO other than 0 makes the node internal, although it has no key to route by.
         IndexNode empty;
         empty.SetAO(2);
         PutNode(t.path, t.internal, empty);
         return t.internal;
       },
       Walk, "internal node without keys"},
      {"child pointer outside the file",
       [](Tree& t) {
         // AO stays good and the right pointers all lead outside the file. The key 00599 lies to
         // the right of a root key, so the descent must take one of them.
         IndexNode root = NodeAt(t.path, t.root);
         IndexNode patched;
         patched.SetAO(root.AO());
         for (int i = 1; i <= root.Count(); ++i) {
           EXPECT_TRUE(patched.InsertAt(i, root.Key(i), 30000));
         }
         PutNode(t.path, t.root, patched);
         return t.root;
       },
       [](EngineFixture& f) { f.Insert(1, "00599", 999); },
       "child pointer 30000 is not a node record"},
      {"child pointer back to the root",
       [](Tree& t) {
         // The descent for 00001 goes from the root to this node and through its AO back to the
         // root, which would never end without a check of the path. Keys and right pointers stay
         // as they were.
         IndexNode node = NodeAt(t.path, t.internal);
         IndexNode patched;
         patched.SetAO(static_cast<std::int16_t>(t.root));
         for (int i = 1; i <= node.Count(); ++i)
           EXPECT_TRUE(patched.InsertAt(i, node.Key(i), node.RightPointer(i)));
         patched.SetRPT(node.RPT());
         patched.SetUPT(node.UPT());
         PutNode(t.path, t.internal, patched);
         return t.internal;
       },
       [](EngineFixture& f) { f.Get(1, "00001"); }, "leads back to a node on the path"},
      {"leaf sibling naming itself",
       [](Tree& t) {
         // The walk reads the 11 keys of the first leaf and then meets the pointer that would keep
         // it there.
         IndexNode leaf = NodeAt(t.path, 2);
         leaf.SetRPT(2);
         PutNode(t.path, 2, leaf);
         return 2;
       },
       Walk, "names the node itself"},
      {"leaf sibling on another level",
       [](Tree& t) {
         // The target exists and decodes, but it is an internal node where the chain must lead to
         // a leaf.
         IndexNode leaf = NodeAt(t.path, 2);
         leaf.SetRPT(static_cast<std::int16_t>(t.internal));
         PutNode(t.path, 2, leaf);
         return 2;
       },
       Walk, "leads to a node of another level"},
      {"left sibling outside the file",
       [](Tree& t) {
         // Record 3 is the second leaf and starts with 00012. Stepping back from that key is what
         // makes the engine follow LPT.
         IndexNode leaf = NodeAt(t.path, 3);
         leaf.SetLPT(-7);
         PutNode(t.path, 3, leaf);
         return 3;
       },
       [](EngineFixture& f) {
         f.Get(1, "00012");
         f.Run("P", 1);
       },
       "sibling pointer -7 is not a node record"},
      {"leaf key naming another record than it carries",
       [](Tree& t) {
         // The key bytes now end in record number 0 while the pointer still says 2. The order of
         // the keys is intact, so only a comparison of the two can notice it. The backward walk
         // reaches this key last.
         PatchKeySuffix(t.path, 2, 1, 0);
         return 2;
       },
       [](EngineFixture& f) { BoundedWalk(f, "L", "P"); },
       "key 1 does not end with the record number 2 it carries"},
      {"leaf keys out of order",
       [](Tree& t) {
         // Key 2 (00002) becomes 00000, below key 1.
         const IndexNode leaf = NodeAt(t.path, 2);
         PatchByte(t.path, 2, leaf.Position(2) - 1 + 4, '0');
         return 2;
       },
       [](EngineFixture& f) { f.Get(1, "00005"); }, "keys 1 and 2 are out of order"},
      {"right sibling leading back to the first leaf",
       [](Tree& t) {
         // The walk passes 00001 to 00033 in three leaves and is then led back to 00001. The
         // target is a sound leaf, so the damage shows only in the keys not rising any more.
         const int third = LeafAfterFirst(t.path, 2);
         IndexNode leaf = NodeAt(t.path, third);
         leaf.SetRPT(2);
         PutNode(t.path, third, leaf);
         return third;
       },
       [](EngineFixture& f) { BoundedWalk(f, "F", "N"); },
       "leads back to a key the walk has passed"},
      {"left sibling leading forward",
       [](Tree& t) {
         // Walking back, the engine leaves the second leaf at 00012 and is led to the fourth,
         // whose keys it has already passed. The mirror image of the case before.
         const int second = LeafAfterFirst(t.path, 1);
         IndexNode leaf = NodeAt(t.path, second);
         leaf.SetLPT(static_cast<std::int16_t>(LeafAfterFirst(t.path, 3)));
         PutNode(t.path, second, leaf);
         return second;
       },
       [](EngineFixture& f) { BoundedWalk(f, "L", "P"); },
       "leads back to a key the walk has passed"},
      {"children swapped under their separators",
       [](Tree& t) {
         // The right pointers of keys 1 and 2 change places while the keys stay. The search for
         // 00013 belongs in the second leaf, 00012 to 00022, but arrives in the third, which
         // starts at 00023. Both leaves are sound in themselves; only the bounds passed down from
         // the parent give the swap away.
         const IndexNode node = NodeAt(t.path, t.internal);
         IndexNode patched;
         patched.SetAO(node.AO());
         for (int i = 1; i <= node.Count(); ++i) {
           const int from = i == 1 ? 2 : i == 2 ? 1 : i;
           EXPECT_TRUE(patched.InsertAt(i, node.Key(i), node.RightPointer(from)));
         }
         patched.SetRPT(node.RPT());
         patched.SetUPT(node.UPT());
         PutNode(t.path, t.internal, patched);
         return node.RightPointer(2);  // now reached under key 1
       },
       [](EngineFixture& f) {
         // Under key 1 of the leftmost internal node: the keys of its second leaf.
         f.Get(1, Sequence(13));
       },
       "outside the range the parent"},
      {"file cut short",
       [](Tree& t) {
         // Records are 256 bytes and count from 1, so the size divided by 256 is the number of the
         // last one. It is taken before the cut, which leaves that record with 156 bytes.
         std::vector<std::uint8_t> file = ReadFileBytes(t.path);
         const int last = static_cast<int>(file.size() / 256);
         file.resize(file.size() - 100);
         WriteFileBytes(t.path, file);
         return last;
       },
       [](EngineFixture& f) { f.Run("L", 1); }, "missing"},
  };
  return cases;
}

class IndexDamage : public testing::TestWithParam<DamageCase> {};

// The order matters: the tree is proved sound, the file is closed, damaged behind the engine's
// back and opened again, so that the request meets the bytes on disk.
TEST_P(IndexDamage, RequestStopsNamingTheRecordAndWritesNothing) {
  EngineFixture f;
  Tree tree(f);
  ASSERT_EQ(CheckIndexFile(f.FilePath()), std::vector<std::string>{});
  f.Close();
  const int record = GetParam().damage(tree);
  f.Reopen();
  // Taken after the file is open again, so the comparison at the end covers the request alone.
  const std::vector<std::uint8_t> before = ReadFileBytes(f.FilePath());
  try {
    GetParam().request(f);
    FAIL() << "no FatalError";
  } catch (const FatalError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("VRNXMAIN.IDX"), std::string::npos) << message;
    // The colon keeps record 2 from matching a message about record 25.
    EXPECT_NE(message.find("record " + std::to_string(record) + ":"), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
  }
  EXPECT_EQ(ReadFileBytes(f.FilePath()), before);
  // The checks of the tool and the start-up see the damage too: the
  // structure check, or the reading of the entries (a key whose bytes name
  // another record than its pointer).
  EXPECT_TRUE(!CheckIndexFile(f.FilePath()).empty() ||
              !ReadIndexEntries(f.FilePath(), false).problems.empty());
}

INSTANTIATE_TEST_SUITE_P(IndexDamage, IndexDamage, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                           // The test framework accepts only letters, digits and underscores in a
                           // name, so blanks are replaced.
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// The 23 keys split the root, which leaves the first leaf with a right neighbour. A later split of
// that leaf has to deal with the neighbour its RPT names, and must stop before anything reaches
// the disk.
TEST(IndexDamage, SplitThatMeetsABadRightSiblingWritesNothing) {
  EngineFixture f;
  for (int i = 1; i <= 23; ++i) f.Insert(1, Sequence(i), i + 1);
  // Fill the first leaf (keys 00001 .. 00011 after the root split) to the brim.
  for (int r = 100; NodeAt(f.FilePath(), 2).Fits(7); ++r) f.Insert(1, "00005", r);
  f.Close();
  IndexNode leaf = NodeAt(f.FilePath(), 2);
  leaf.SetRPT(31000);
  PutNode(f.FilePath(), 2, leaf);
  f.Reopen();
  const std::vector<std::uint8_t> before = ReadFileBytes(f.FilePath());
  // A key of 7 bytes, five of text and two of record number, no longer fits, so this insertion
  // must split the leaf.
  EXPECT_THROW(f.Insert(1, "00005", 9000), FatalError);
  EXPECT_EQ(ReadFileBytes(f.FilePath()), before);
  // The engine's memory of the header was put back with the file.
  f.Insert(2, "91", 2);
  // The first key of index 2 needs a new root leaf. Its number, in the root slot at offset 30,
  // must be the one the old header had next in line; a number used up by the failed split would
  // show here.
  EXPECT_EQ(Int16At(Record(f.FilePath(), 1), 28 + 2), Int16At(before, 18));
}

// Twelve internal nodes and a leaf make 13 levels, while the engine stops at 11. No node repeats
// on the way down, so a check for circles alone would not end the descent.
TEST(IndexDamage, TreeDeeperThanElevenLevelsIsRefused) {
  EngineFixture f;
  f.Close();
  // Records 2 .. 13 are internal nodes each leading to the next; 14 is a leaf.
  for (int r = 2; r <= 13; ++r) {
    IndexNode node;
    // AO and the right pointer lead to the same child, so the path goes to the full depth
    // whichever side of the key a mode takes.
    node.SetAO(static_cast<std::int16_t>(r + 1));
    EXPECT_TRUE(node.InsertAt(1, index_test::Stored("M", 5), static_cast<std::int16_t>(r + 1)));
    node.SetUPT(static_cast<std::int16_t>(r == 2 ? 0 : r - 1));
    PutNode(f.FilePath(), r, node);
  }
  IndexNode leaf;
  EXPECT_TRUE(leaf.InsertAt(1, index_test::Stored("M", 5), 5));
  leaf.SetUPT(13);
  PutNode(f.FilePath(), 14, leaf);
  // The header must pass the checks made on opening: the root exists and the counter stands just
  // past record 14.
  PatchHeader(f.FilePath(), [](IndexHeader& h) {
    h.ROOT[0] = 2;
    h.NextFreeNode = 15;
  });
  f.Reopen();
  const std::vector<std::uint8_t> before = ReadFileBytes(f.FilePath());
  for (const char* mode : {"G", "F", "L", "I"}) {
    // The fields are set anew for each mode, since a request may change them.
    f.req.IKEY = "N";  // past key 1 at every level, as "I" goes
    f.req.NKEY = "N";
    f.req.IndexRecNo = 6;
    try {
      f.Run(mode, 1);
      ADD_FAILURE() << mode << ": no FatalError";
    } catch (const FatalError& e) {
      EXPECT_NE(std::string(e.what()).find("deeper than 11 levels"), std::string::npos)
          << mode << ": " << e.what();
    }
  }
  EXPECT_EQ(ReadFileBytes(f.FilePath()), before);
}

// Emptied leaves stay in the chain. With its last leaf pointing back to record 2 there is no key
// left to compare, so the walk has to notice the circle by other means than key order.
TEST(IndexDamage, EmptyLeavesLinkedInACircleStopTheWalk) {
  EngineFixture f;
  for (int i = 1; i <= 60; ++i) f.Insert(2, Sequence(i), i + 1);
  for (int i = 1; i <= 60; ++i) f.Delete(2, Sequence(i), i + 1);
  f.Close();
  int last = 2;
  while (NodeAt(f.FilePath(), last).RPT() != 0) last = NodeAt(f.FilePath(), last).RPT();
  IndexNode tail = NodeAt(f.FilePath(), last);
  tail.SetRPT(2);
  PutNode(f.FilePath(), last, tail);
  f.Reopen();
  EXPECT_THROW(f.Run("F", 2), FatalError);
  EXPECT_THROW(f.Get(2, "00001"), FatalError);
}

// A change to the decoded header and the text the refusal must contain.
struct HeaderCase {
  const char* name;
  std::function<void(IndexHeader&)> change;
  const char* says;
};

// ROOT counts from 0, so ROOT[4] belongs to index 5. The signature stays intact in these cases;
// the counters alone must make Reopen fail, before a request is made.
TEST(IndexDamage, HeaderWithTheSignatureButImpossibleCountersStopsTheOpen) {
  const std::vector<HeaderCase> cases = {
      {"root outside", [](IndexHeader& h) { h.ROOT[4] = 9999; }, "root of index 5 is record 9999"},
      {"root the header", [](IndexHeader& h) { h.ROOT[0] = 1; }, "root of index 1 is record 1"},
      {"shared root", [](IndexHeader& h) { h.ROOT[2] = h.ROOT[1]; }, "share root record"},
      {"next free node negative", [](IndexHeader& h) { h.NextFreeNode = -3; }, "next free node -3"},
      {"free list outside", [](IndexHeader& h) { h.FreeListHead = 500; }, "free list head 500"},
  };
  for (const HeaderCase& c : cases) {
    // Each case starts from a new file with two indexes in use, so that index 3 has a real root to
    // share with index 2.
    EngineFixture f;
    f.Insert(1, "00001", 2);
    f.Insert(2, "91", 2);
    f.Close();
    PatchHeader(f.FilePath(), c.change);
    const std::vector<std::uint8_t> before = ReadFileBytes(f.FilePath());
    try {
      f.Reopen();
      ADD_FAILURE() << c.name << ": opened";
    } catch (const FatalError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("VRNXMAIN.IDX is damaged: record 1:"), std::string::npos) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
    }
    // A refused open must leave the file as it found it.
    EXPECT_EQ(ReadFileBytes(f.FilePath()), before) << c.name;
  }
}

}  // namespace
}  // namespace varnolix
