/*
 * These tests drive an index engine through a fixture and then read the raw file it leaves,
 * comparing header and node bytes at fixed offsets. Record 1 is the header and nodes follow from
 * record 2. Most cases insert entries, close or reopen the engine, and check what survived on file
 * or what a lookup now returns. Edits made to the file behind the engine happen between a close
 * and a reopen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "index/index_engine.h"
#include "index/index_header.h"
#include "index_test_support.h"
#include "platform/fatal_error.h"

namespace varnolix {
namespace {

using index_test::EngineFixture;
using index_test::Int16At;
using Entries = std::vector<std::pair<std::string, int>>;
using index_test::ReadFileBytes;
using index_test::Record;
using index_test::WriteFileBytes;

// Takes bytes at up to at + width, end excluded. There is no bounds check, so callers must know
// the buffer reaches that far.
std::string Text(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t width) {
  return std::string(bytes.begin() + static_cast<long>(at),
                     bytes.begin() + static_cast<long>(at + width));
}

TEST(IndexFile, OpenInAnEmptyDirectoryCreatesTheHeader) {
  EngineFixture f;
  EXPECT_EQ(f.req.IndexStatus, 0);
  const std::vector<std::uint8_t> file = ReadFileBytes(f.FilePath());
  ASSERT_EQ(file.size(), 256u);
  EXPECT_EQ(Text(file, 0, 10), "03-15-1991");
  EXPECT_EQ(Text(file, 10, 8), "10:20:30");
  // The next record to allocate: a new file holds just the header, so the first node will go to
  // record 2.
  EXPECT_EQ(Int16At(file, 18), 2);
  EXPECT_EQ(Int16At(file, 20), 0);
  // One root word for each of sixteen indexes, bytes 28 to 59. Zero means the index has no root
  // node yet.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(Int16At(file, 28 + 2 * static_cast<std::size_t>(i)), 0) << i;
  // Read as a signed word, 0xD7D6 is -10282 and would not equal the positive literal, hence the
  // cast.
  EXPECT_EQ(static_cast<std::uint16_t>(Int16At(file, 108)), 0xD7D6);
  EXPECT_EQ(Int16At(file, 110), -13912);
  EXPECT_EQ(Int16At(file, 112), -14862);
  EXPECT_EQ(Text(file, 114, 10), "03-15-1991");
}

TEST(IndexFile, ReopeningChangesOnlyTheLastOpenDateAndTime) {
  EngineFixture f;
  // Moves the allocation word to 3 and gives index 5 a root, so a reopen that rebuilt the header
  // would show up in the byte comparison below.
  f.Insert(5, "WINTER LIGHT", 2);
  const std::vector<std::uint8_t> before = Record(f.FilePath(), 1);
  f.clock.Set("04-01-1992", "23:59:58");
  f.Reopen();
  const std::vector<std::uint8_t> after = Record(f.FilePath(), 1);
  EXPECT_EQ(Text(after, 0, 10), "04-01-1992");
  EXPECT_EQ(Text(after, 10, 8), "23:59:58");
  EXPECT_EQ(Text(after, 114, 10), "03-15-1991");
  for (std::size_t i = 18; i < 256; ++i) EXPECT_EQ(after[i], before[i]) << "byte " << i;
  EXPECT_EQ(f.Get(5, "WINTER LIGHT").KEY, "WINTER LIGHT");
}

TEST(IndexFile, AnyWrongSignatureWordReinitialisesTheHeader) {
  for (std::size_t word : {108u, 110u, 112u}) {
    EngineFixture f;
    f.Insert(1, "00001", 2);
    f.Close();
    std::vector<std::uint8_t> file = ReadFileBytes(f.FilePath());
    // Flipping one bit spoils a single signature word per pass, which shows that each of the three
    // is checked by itself.
    file[word] ^= 0x01;
    file[200] = 0xAB;  // a byte the header does not use
    WriteFileBytes(f.FilePath(), file);
    f.clock.Set("12-31-1999", "00:00:01");
    f.Reopen();
    const std::vector<std::uint8_t> header = Record(f.FilePath(), 1);
    EXPECT_EQ(Int16At(header, 18), 2) << word;
    EXPECT_EQ(Int16At(header, 28), 0) << word;
    EXPECT_EQ(Text(header, 114, 10), "12-31-1999") << word;
    EXPECT_EQ(static_cast<std::uint16_t>(Int16At(header, word)),
              IndexHeader::kSignature[(word - 108) / 2]);
    EXPECT_EQ(header[200], 0xAB) << "bytes the header does not use stay as read";
    f.Run("F", 1);
    EXPECT_EQ(f.req.LOCATE, 0) << "the old index is gone";
    f.Insert(1, "00002", 3);
    EXPECT_EQ(Int16At(Record(f.FilePath(), 1), 28), 2) << "new nodes start again at record 2";
  }
}

TEST(IndexFile, FirstNodesAreAllocatedInOrderAcrossIndexes) {
  EngineFixture f;
  f.Insert(5, "WINTER LIGHT", 2);
  f.Insert(1, "00001", 2);
  const std::vector<std::uint8_t> header = Record(f.FilePath(), 1);
  // ROOT(n) sits at 28 + 2 * (n - 1), so index 5 is at byte 36. Its node is record 2 because it
  // was inserted first.
  EXPECT_EQ(Int16At(header, 28 + 2 * 4), 2);  // ROOT(5)
  EXPECT_EQ(Int16At(header, 28), 3);          // ROOT(1)
  EXPECT_EQ(Int16At(header, 18), 4);
  const std::vector<std::uint8_t> root5 = Record(f.FilePath(), 2);
  EXPECT_EQ(root5[0], 1);
  // With one key the text starts at offset 5, after the count, two position bytes and the two
  // bytes of AO.
  EXPECT_EQ(Text(root5, 5, 12), "WINTER LIGHT");
}

// The engine keeps the roots it has read: what a lookup finds must follow
// every write, through the splits that give a tree a new root, and the next
// open must find the same on file.
TEST(IndexFile, LookupsFindWhatTheLastWritesFiledThroughEveryNewRoot) {
  EngineFixture f;
  f.Insert(2, "91", 2);
  // Reopening makes the next lookup take the root from the file, not from what the insertion left
  // in memory.
  f.Reopen();
  f.Get(2, "91");
  EXPECT_EQ(f.req.IndexRecNo, 2);
  Entries filed{{"91", 2}};
  // Each key here takes 9 bytes in a node: 4 of text, 2 of record number and 3 of overhead. Sixty
  // of them cannot fit one 255-byte node area, so the root must split.
  for (int k = 0; k < 60; ++k) {
    const std::string key = "K" + std::to_string(100 + k);
    f.Insert(2, key, 3 + k);
    f.Get(2, key);
    ASSERT_EQ(f.req.KEY, key);
    ASSERT_EQ(f.req.IndexRecNo, 3 + k);
    filed.emplace_back(key, 3 + k);
  }
  std::sort(filed.begin(), filed.end());
  EXPECT_EQ(f.WalkForward(2), filed);
  f.Reopen();
  EXPECT_EQ(f.WalkForward(2), filed);
  f.Get(2, "91");
  EXPECT_EQ(f.req.IndexRecNo, 2);
}

TEST(IndexFile, TwoEnginesInOneProcessKeepTheirOwnFilesAndPositions) {
  EngineFixture a;
  EngineFixture b;
  a.Insert(1, "00001", 2);
  a.Insert(1, "00002", 3);
  b.Insert(1, "00009", 7);
  a.Run("F", 1);
  b.Run("F", 1);
  EXPECT_EQ(b.req.KEY, "00009");
  // Engine b has run its own "F" since a's, so this step succeeds only if a kept its own position.
  a.Run("N", 1);
  EXPECT_EQ(a.req.KEY, "00002");
  EXPECT_EQ(a.req.LOCATE, 1);
  b.Run("N", 1);
  EXPECT_EQ(b.req.LOCATE, 0);
}

TEST(IndexFile, CloseWritesNothing) {
  EngineFixture f;
  f.Insert(1, "00001", 2);
  // Read while the file is still open, so equality after Close also shows that the insertion had
  // already reached the file.
  const std::vector<std::uint8_t> before = ReadFileBytes(f.FilePath());
  f.Close();
  EXPECT_EQ(f.req.IndexStatus, 0);
  EXPECT_EQ(ReadFileBytes(f.FilePath()), before);
  EXPECT_THROW(f.Get(1, "00001"), FatalError) << "requests need the file open";
}

}  // namespace
}  // namespace varnolix
