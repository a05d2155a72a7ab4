// The index file names node records with int16s: near the last record, an
// insertion that could need more nodes than are left is refused whole.

#include <gtest/gtest.h>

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

TEST(IndexRoom, ATreeAtTheDeepestLevelLeavesNoRoom) {
  EngineFixture f;
  // Long titles in ascending order leave two keys in every left half, so the
  // tree grows a level every few thousand titles.
  auto title = [](int i) {
    std::string n = "0000" + std::to_string(i);
    return n.substr(n.size() - 5) + std::string(45, 'T');
  };
  int i = 0;
  while (f.Engine().HasRoomFor(1) && i < 20000)
    ASSERT_EQ(f.Insert(5, title(++i), 2).IndexStatus, 0);
  EXPECT_EQ(index_test::Levels(f.FilePath(), 5), IndexEngine::kMaxLevels);
  f.Reopen();
  EXPECT_FALSE(f.Engine().HasRoomFor(1)) << "the open measures every tree";
  EXPECT_EQ(f.Insert(1, "00001", 2).IndexStatus, 0) << "requests that need no new level go on";

  // Sooner or later an insertion could need a twelfth level: it is refused.
  do {
    f.Insert(5, title(++i), 2);
  } while (f.req.IndexStatus == 0 && i < 40000);
  EXPECT_EQ(f.req.IndexStatus, kIndexStatusFull);
  const std::vector<std::uint8_t> before = ReadFileBytes(f.FilePath());
  EXPECT_EQ(f.Insert(5, title(i), 2).IndexStatus, kIndexStatusFull);
  EXPECT_EQ(ReadFileBytes(f.FilePath()), before);
  EXPECT_EQ(index_test::Levels(f.FilePath(), 5), IndexEngine::kMaxLevels);
  EXPECT_EQ(CheckIndexFile(f.FilePath()), std::vector<std::string>{});
}

}  // namespace
}  // namespace varnolix
