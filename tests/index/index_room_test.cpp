// The index file names node records with int16s: near the last record, an
// insertion that could need more nodes than are left is refused whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "index/index_check.h"
#include "index/index_engine.h"
#include "index/key_catalogue.h"
#include "index_test_support.h"

namespace varnolix {
namespace {

using index_test::EngineFixture;
using index_test::Int16At;
using index_test::NodeAt;
using index_test::PatchHeader;
using index_test::ReadFileBytes;
using index_test::Record;

void SetNextFreeNode(EngineFixture& f, int next) {
  f.Close();
  PatchHeader(f.FilePath(),
              [&](IndexHeader& h) { h.NextFreeNode = static_cast<std::int16_t>(next); });
  f.Reopen();
}

TEST(IndexRoom, RoomIsElevenNodesPerKey) {
  EngineFixture f;
  EXPECT_TRUE(f.Engine().HasRoomFor(2000));
  const int lastNode = 32766;
  SetNextFreeNode(f, lastNode - 22 + 1);  // 22 node records left
  EXPECT_TRUE(f.Engine().HasRoomFor(0));
  EXPECT_TRUE(f.Engine().HasRoomFor(2));
  EXPECT_FALSE(f.Engine().HasRoomFor(3));
  EXPECT_FALSE(f.Engine().HasRoomFor(-1));
  EXPECT_EQ(f.Engine().RoomHint(),
            "Its node records are used up: varnolix-tool rebuild-index frees room.");
  f.Close();
  EXPECT_FALSE(f.Engine().HasRoomFor(1)) << "no room in a closed file";
}

TEST(IndexRoom, InsertionThatCouldPassTheLastNodeRecordIsRefusedWhole) {
  EngineFixture f;
  // A full root leaf: the next key into it needs a split and a new root.
  f.Insert(5, "TITLE-0999", 2);
  for (int i = 0; NodeAt(f.FilePath(), 2).Fits(12); ++i)
    f.Insert(5, "TITLE-" + std::to_string(1000 + i), 2);
  SetNextFreeNode(f, 32766);  // one node record left
  const std::vector<std::uint8_t> before = ReadFileBytes(f.FilePath());
  EXPECT_EQ(f.Insert(5, "TITLE-9999", 2).IndexStatus, kIndexStatusFull);
  EXPECT_EQ(f.req.LOCATE, 0);
  EXPECT_EQ(ReadFileBytes(f.FilePath()), before);
  EXPECT_EQ(f.Insert(5, "TITLE-1000", 2).LOCATE, 1) << "a key already stored needs no room";
  EXPECT_EQ(f.Insert(6, "00001", 2).IndexStatus, 0) << "a new index needs only its root";
  EXPECT_EQ(Int16At(Record(f.FilePath(), 1), 18), 32767);

  // No node left: nothing that allocates is done, the rest goes on.
  const std::vector<std::uint8_t> full = ReadFileBytes(f.FilePath());
  EXPECT_EQ(f.Insert(7, "X", 2).IndexStatus, kIndexStatusFull);
  EXPECT_EQ(f.Get(8, "X").KEY, "");
  EXPECT_EQ(f.Delete(9, "X", 2).LOCATE, 0);
  EXPECT_EQ(ReadFileBytes(f.FilePath()), full);
  EXPECT_EQ(f.Get(5, "TITLE-1001").KEY, "TITLE-1001");
  EXPECT_EQ(f.Delete(5, "TITLE-1001", 2).LOCATE, 1);
  EXPECT_EQ(f.Insert(5, "TITLE-1001", 2).IndexStatus, 0) << "the room it freed in the leaf";
}

TEST(IndexRoom, SplitThatUsesTheLastTwoNodeRecordsIsAllowed) {
  EngineFixture f;
  f.Insert(5, "TITLE-0999", 2);
  for (int i = 0; NodeAt(f.FilePath(), 2).Fits(12); ++i)
    f.Insert(5, "TITLE-" + std::to_string(1000 + i), 2);
  SetNextFreeNode(f, 32765);
  EXPECT_EQ(f.Insert(5, "TITLE-9999", 2).IndexStatus, 0);
  const std::vector<std::uint8_t> header = Record(f.FilePath(), 1);
  EXPECT_EQ(Int16At(header, 18), 32767);
  EXPECT_EQ(Int16At(header, 28 + 2 * 4), 32766) << "the new root";
  EXPECT_EQ(f.Get(5, "TITLE-9999").IndexRecNo, 2);
  EXPECT_FALSE(f.Engine().HasRoomFor(1));
}

TEST(IndexRoom, UpdateSlideKeysRefusesASlideWithoutRoomForAllItsKeys) {
  EngineFixture f;
  SetNextFreeNode(f, 32766 - 11 * 7 + 2);  // room for six keys; the slide has seven
  const std::vector<std::uint8_t> before = ReadFileBytes(f.FilePath());
  std::string list;
  const SlideKeyFields slide{SlideNumberKey("00001", "91"), 3, 18, "WINTER LIGHT", "BARN, SNOW"};
  EXPECT_EQ(UpdateSlideKeys(f.Engine(), f.req, slide, 2, {}, list), std::string(kIndexFullLine));
  EXPECT_EQ(ReadFileBytes(f.FilePath()), before);
  const SlideKeyFields smaller{SlideNumberKey("00001", "91"), 3, 18, "WINTER LIGHT", "BARN"};
  EXPECT_EQ(UpdateSlideKeys(f.Engine(), f.req, smaller, 2, {}, list), std::nullopt);
  EXPECT_EQ(UpdateSlideKeys(f.Engine(), f.req, smaller, 2, {.DeleteMode = 1}, list), std::nullopt)
      << "removals need no room";
}

// A tree of index 5 with 11 levels, as a file written before the splits
// kept three children in every internal node could hold: the nodes on its
// rightmost path full of 50-character titles, every other internal node with
// two children, one title in each other leaf.
class DeepTree {
 public:
  static std::string Title(int i) {
    std::string n = "00000" + std::to_string(i);
    return index_test::Stored(n.substr(n.size() - 6) + std::string(44, 'T'), 2);
  }

  // Writes the file; returns the first title past every key of the tree.
  int Write(const std::filesystem::path& path) {
    const int root = Build(IndexEngine::kMaxLevels - 1, 0, true);
    for (std::vector<int>& row : levels_) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        IndexNode& node = nodes_[static_cast<std::size_t>(row[i] - 2)];
        node.SetLPT(static_cast<std::int16_t>(i == 0 ? 0 : row[i - 1]));
        node.SetRPT(static_cast<std::int16_t>(i + 1 == row.size() ? 0 : row[i + 1]));
      }
    }
    std::vector<std::uint8_t> file(256 * (nodes_.size() + 1));
    IndexHeader header;
    header.Initialise("03-15-1991");
    header.NextFreeNode = static_cast<std::int16_t>(nodes_.size() + 2);
    header.ROOT[4] = static_cast<std::int16_t>(root);
    header.EncodeTo(std::span(file.data(), 256));
    for (std::size_t i = 0; i < nodes_.size(); ++i)
      std::copy(nodes_[i].Bytes().begin(), nodes_[i].Bytes().end(), file.begin() + 256 * (i + 1));
    index_test::WriteFileBytes(path, file);
    return next_;
  }

 private:
  // A subtree of the given height over the next titles; its root's record.
  int Build(int height, int depth, bool full) {
    const int record = static_cast<int>(nodes_.size()) + 2;
    nodes_.emplace_back();
    if (levels_.size() <= static_cast<std::size_t>(depth)) levels_.resize(depth + 1);
    levels_[static_cast<std::size_t>(depth)].push_back(record);
    IndexNode node;
    if (height == 0) {
      for (int k = 0; k < (full ? 4 : 1); ++k) EXPECT_TRUE(node.InsertAt(k + 1, Title(next_++), 2));
      node.SetAO(-1);
    } else {
      const int children = full ? 5 : 2;
      for (int c = 0; c < children; ++c) {
        const std::string first = Title(next_);
        const int child = Build(height - 1, depth + 1, full && c == children - 1);
        nodes_[static_cast<std::size_t>(child - 2)].SetUPT(static_cast<std::int16_t>(record));
        if (c == 0) {
          node.SetAO(static_cast<std::int16_t>(child));
        } else {
          EXPECT_TRUE(node.InsertAt(c, first, static_cast<std::int16_t>(child)));
        }
      }
    }
    const std::int16_t upt = nodes_[static_cast<std::size_t>(record - 2)].UPT();
    node.SetUPT(upt);
    nodes_[static_cast<std::size_t>(record - 2)] = node;
    return record;
  }

  std::vector<IndexNode> nodes_;
  std::vector<std::vector<int>> levels_;
  int next_ = 0;
};

TEST(IndexRoom, ATreeAtTheDeepestLevelLeavesNoRoom) {
  EngineFixture f;
  f.Close();
  const int past = DeepTree().Write(f.FilePath());
  ASSERT_EQ(CheckIndexFile(f.FilePath()), std::vector<std::string>{});
  f.Reopen();
  ASSERT_EQ(index_test::Levels(f.FilePath(), 5), IndexEngine::kMaxLevels);
  EXPECT_FALSE(f.Engine().HasRoomFor(1)) << "the open measures every tree";
  EXPECT_EQ(f.Engine().RoomHint(),
            "Index 5 has reached its 11 levels: varnolix-tool rebuild-index frees room.");
  EXPECT_EQ(f.Insert(1, "00001", 2).IndexStatus, 0) << "requests that need no new level go on";

  // A title past the last one splits every node of the rightmost path: the
  // root's split would add a twelfth level, so it is refused whole.
  const std::vector<std::uint8_t> before = ReadFileBytes(f.FilePath());
  const std::string title = DeepTree::Title(past);
  EXPECT_EQ(f.Insert(5, title.substr(0, title.size() - 2), 2).IndexStatus, kIndexStatusFull);
  EXPECT_EQ(ReadFileBytes(f.FilePath()), before);
  const std::string first = DeepTree::Title(0);
  EXPECT_EQ(f.Get(5, first.substr(0, first.size() - 2)).IndexRecNo, 2);
}

// The orders in which 50-character titles (the longest key text) arrive.
enum class Order { kAscending, kDescending, kRandom, kOneTitle };

struct FillCase {
  const char* name;
  Order order;
};

void PrintTo(const FillCase& c, std::ostream* out) {
  *out << c.name;
}

class IndexFill : public ::testing::TestWithParam<FillCase> {};

// Keys of the longest kind leave room for four in a node. Whatever their
// order, the tree stays shallow enough that only the node records can run
// out: the file is refused only when it is really full.
TEST_P(IndexFill, LongTitlesAreRefusedOnlyWhenTheNodeRecordsRunOut) {
  EngineFixture f;
  constexpr int kTitles = 160000;
  std::vector<int> order(kTitles);
  for (int i = 0; i < kTitles; ++i) order[static_cast<std::size_t>(i)] = i;
  if (GetParam().order == Order::kDescending) std::reverse(order.begin(), order.end());
  if (GetParam().order == Order::kRandom) std::shuffle(order.begin(), order.end(), std::mt19937(7));
  auto title = [](int i) {
    std::string n = "00000" + std::to_string(i);
    return n.substr(n.size() - 6) + std::string(44, 'T');
  };
  std::size_t filed = 0;
  while (filed < order.size() && f.Engine().HasRoomFor(1)) {
    const int i = order[filed++];
    // One title for every slide: the record numbers alone tell the keys apart.
    const bool oneTitle = GetParam().order == Order::kOneTitle;
    const std::string text = oneTitle ? title(0) : title(i);
    const int record = oneTitle ? static_cast<int>(filed) : i % 32767 + 1;
    ASSERT_EQ(f.Insert(5, text, record).IndexStatus, 0) << "key " << filed;
    if (oneTitle && filed == 32767) break;
  }
  const int nodesLeft = 32767 - Int16At(Record(f.FilePath(), 1), 18);
  if (GetParam().order != Order::kOneTitle) {
    EXPECT_LT(nodesLeft, IndexEngine::kMaxLevels) << filed << " titles filed";
  }
  EXPECT_LT(index_test::Levels(f.FilePath(), 5), IndexEngine::kMaxLevels)
      << nodesLeft << " node records left after " << filed << " titles";
  EXPECT_EQ(CheckIndexFile(f.FilePath()), std::vector<std::string>{});
  f.Reopen();
  EXPECT_EQ(f.WalkForward(5).size(), filed);
}

INSTANTIATE_TEST_SUITE_P(TitleOrders, IndexFill,
                         ::testing::Values(FillCase{"Ascending", Order::kAscending},
                                           FillCase{"Descending", Order::kDescending},
                                           FillCase{"Random", Order::kRandom},
                                           FillCase{"OneTitle", Order::kOneTitle}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnolix
