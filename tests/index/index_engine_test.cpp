/*
 * Exercises the index engine through its request record: a mode, an index number and key fields go
 * in; LOCATE, IndexStatus, KEY and IndexRecNo come out. Stored keys are the text without trailing
 * blanks followed by a two-byte record number, which explains the ordering and matching rules
 * tested here. The engine keeps one position between requests, so the order of calls matters in
 * the tests that step with N or P. Where a request must not write, the file's bytes are compared
 * before and after. The last group runs on a tree whose second leaf has been emptied.
 */
#include "index/index_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "index/index_check.h"
#include "index_test_support.h"

namespace varnolix {
namespace {

using index_test::EngineFixture;
using index_test::ReadFileBytes;
using index_test::Record;
using Entries = std::vector<std::pair<std::string, int>>;

TEST(IndexEngine, SameTextAndRecordIsStoredOnce) {
  EngineFixture f;
  EXPECT_EQ(f.Insert(1, "ABC", 7).LOCATE, 0);
  const std::vector<std::uint8_t> before = ReadFileBytes(f.FilePath());
  // For an insertion, LOCATE 1 means the entry was already there and 0 that it was added.
  EXPECT_EQ(f.Insert(1, "ABC", 7).LOCATE, 1);
  EXPECT_EQ(f.Insert(1, "ABC  ", 7).LOCATE, 1) << "trailing blanks are not part of the key";
  EXPECT_EQ(ReadFileBytes(f.FilePath()), before);
  EXPECT_EQ(f.Insert(1, "ABC", 8).LOCATE, 0);
  EXPECT_EQ(f.WalkForward(1), (Entries{{"ABC", 7}, {"ABC", 8}}));
}

TEST(IndexEngine, EntriesOfOneTextComeInRecordNumberOrder) {
  EngineFixture f;
  for (int record : {9, 7, 300, 8}) f.Insert(1, "ABC", record);
  // The bare text is shorter than the stored keys that start with it and sorts below them, so G
  // lands on the lowest record number, 7.
  f.Get(1, "ABC");
  Entries seen{{f.req.KEY, f.req.IndexRecNo}};
  for (int i = 0; i < 3; ++i) {
    f.Run("N", 1);
    EXPECT_EQ(f.req.LOCATE, 1);
    seen.emplace_back(f.req.KEY, f.req.IndexRecNo);
  }
  EXPECT_EQ(seen, (Entries{{"ABC", 7}, {"ABC", 8}, {"ABC", 9}, {"ABC", 300}}));
}

// In byte order the entries are "  ABC", ABC, ABCD, ABE. ABC comes before ABCD because the high
// byte of its record number, 0, sorts below the letter D.
TEST(IndexEngine, GetPositionsOnTheFirstEntryNotBelowTheText) {
  EngineFixture f;
  f.Insert(5, "ABC", 3);
  f.Insert(5, "ABE", 4);
  f.Insert(5, "  ABC", 5);
  f.Insert(5, "ABCD", 6);
  struct Case {
    std::string text;
    std::string key;
    int record;
  };
  const std::vector<Case> cases = {
      {"ABC", "ABC", 3},     {"ABC  ", "ABC", 3},  // trailing blanks dropped
      {"  ABC", "  ABC", 5},                       // leading blanks kept: another text
      {"ABD", "ABE", 4},     {"AB", "ABC", 3},    {"ABCD", "ABCD", 6},
      {"", "  ABC", 5},      {"ZZZ", "ABE", 4},  // past the end: the largest key
  };
  for (const Case& c : cases) {
    f.Get(5, c.text);
    EXPECT_EQ(f.req.KEY, c.key) << '"' << c.text << '"';
    EXPECT_EQ(f.req.IndexRecNo, c.record) << '"' << c.text << '"';
    EXPECT_EQ(f.req.LOCATE, 0) << "G never matches exactly: stored keys carry a record number";
    EXPECT_EQ(f.req.IndexStatus, 0);
  }
}

TEST(IndexEngine, DeleteNeedsTheSameTextAndRecord) {
  EngineFixture f;
  f.Insert(1, "ABC", 7);
  const std::vector<std::uint8_t> before = ReadFileBytes(f.FilePath());
  struct Case {
    std::string text;
    int record;
  };
  // One case has the wrong record number and the others a text that is close but not equal; a
  // prefix or a longer text must not remove the entry.
  for (const Case& c : std::vector<Case>{{"ABC", 8}, {"AB", 7}, {"ABCD", 7}, {" ABC", 7}}) {
    EXPECT_EQ(f.Delete(1, c.text, c.record).LOCATE, 0) << c.text << " " << c.record;
  }
  EXPECT_EQ(ReadFileBytes(f.FilePath()), before);
  EXPECT_EQ(f.Delete(1, "ABC   ", 7).LOCATE, 1);
  EXPECT_EQ(f.WalkForward(1), Entries{});
  // The entry is gone, so the same request now finds nothing.
  EXPECT_EQ(f.Delete(1, "ABC", 7).LOCATE, 0);
}

TEST(IndexEngine, NextAndPreviousStopAtTheEndsOnTheLastKeySeen) {
  EngineFixture f;
  for (int r = 2; r <= 4; ++r) f.Insert(2, "91", r);
  f.Run("L", 2);
  EXPECT_EQ(f.req.IndexRecNo, 4);
  EXPECT_EQ(f.req.LOCATE, 1);
  // N at the last key reports LOCATE 0 but keeps KEY, record number and position, so the P that
  // follows steps from record 4 to 3.
  f.Run("N", 2);
  EXPECT_EQ(f.req.LOCATE, 0);
  EXPECT_EQ(f.req.KEY, "91");
  EXPECT_EQ(f.req.IndexRecNo, 4);
  f.Run("P", 2);
  EXPECT_EQ(f.req.LOCATE, 1) << "the position stayed on the last key";
  EXPECT_EQ(f.req.IndexRecNo, 3);

  f.Run("F", 2);
  EXPECT_EQ(f.req.IndexRecNo, 2);
  // The same rule at the other end: P at the first key changes nothing but LOCATE.
  f.Run("P", 2);
  EXPECT_EQ(f.req.LOCATE, 0);
  EXPECT_EQ(f.req.KEY, "91");
  EXPECT_EQ(f.req.IndexRecNo, 2);
}

TEST(IndexEngine, AnIndexWithoutKeysAllocatesNothingForFirstAndLast) {
  EngineFixture f;
  for (const char* mode : {"F", "L"}) {
    // Old values are put in first, to show that the request clears them.
    f.req.KEY = "OLD";
    f.req.IndexRecNo = 12;
    f.Run(mode, 7);
    EXPECT_EQ(f.req.LOCATE, 0) << mode;
    EXPECT_EQ(f.req.KEY, "") << mode;
    EXPECT_EQ(f.req.IndexRecNo, 0) << mode;
  }
  // One record of 256 bytes: the file still holds the header alone.
  EXPECT_EQ(ReadFileBytes(f.FilePath()).size(), 256u);

  // "G" and "D" give the index its empty root leaf.
  f.Get(7, "X");
  EXPECT_EQ(f.req.KEY, "");
  EXPECT_EQ(f.req.IndexRecNo, 0);
  const std::vector<std::uint8_t> header = Record(f.FilePath(), 1);
  // The root slot of index 7 is at 28 + 2 * 6 = 40 and names record 2, the first after the header.
  EXPECT_EQ(index_test::Int16At(header, 28 + 2 * 6), 2);
  EXPECT_EQ(Record(f.FilePath(), 2)[1], 5) << "an empty node";
  EXPECT_EQ(f.Delete(8, "X", 3).LOCATE, 0);
  // A deletion that finds nothing still creates the root of index 8, in the next record.
  EXPECT_EQ(index_test::Int16At(Record(f.FilePath(), 1), 28 + 2 * 7), 3);
}

TEST(IndexEngine, UnknownModesReportStatusTwoAndChangeNothingElse) {
  EngineFixture f;
  f.Insert(1, "00001", 2);
  const std::vector<std::uint8_t> before = ReadFileBytes(f.FilePath());
  // Modes are one exact capital letter: neither "f" nor "FF" passes for F.
  for (const char* mode : {"X", "f", "", "FF", "R", " "}) {
    f.req.IndexMode = mode;
    f.req.AIN = 1;
    f.req.IKEY = "SEARCH  ";
    f.req.NKEY = "NEW ";
    f.req.KEY = "00001";
    f.req.IndexRecNo = 17;
    f.req.LOCATE = 1;
    f.Engine().Perform(f.req);
    EXPECT_EQ(f.req.IndexStatus, 2) << '"' << mode << '"';
    EXPECT_EQ(f.req.LOCATE, 1) << mode;
    EXPECT_EQ(f.req.IndexRecNo, 17) << mode;
    EXPECT_EQ(f.req.IKEY, "SEARCH") << mode;
    EXPECT_EQ(f.req.NKEY, "NEW") << mode;
    EXPECT_EQ(f.req.KEY, "000") << "the record-number suffix is dropped from KEY in every request";
  }
  EXPECT_EQ(ReadFileBytes(f.FilePath()), before);
}

// The limits are 1 to 16 for the index, 75 characters for the text and 1 to 32767 for the record
// number of an entry.
TEST(IndexEngine, KeysAndRecordNumbersOutsideTheLimitsAreRefusedBeforeAnyWrite) {
  EngineFixture f;
  f.Insert(5, "KEEP", 2);
  const std::vector<std::uint8_t> before = ReadFileBytes(f.FilePath());
  struct Case {
    const char* mode;
    int ain;
    std::string text;
    int record;
  };
  const std::vector<Case> refused = {
      {"I", 5, std::string(76, 'T'), 2},
      {"I", 9, "X", 0},
      {"I", 9, "X", -5},
      {"I", 0, "X", 2},
      {"I", 17, "X", 2},
      {"D", 5, std::string(76, 'T'), 2},
      {"D", 9, "X", 0},
      {"G", 0, "X", 2},
      {"F", 17, "", 0},
  };
  for (const Case& c : refused) {
    // Both key fields get the text, so a case does not depend on which of them its mode reads.
    f.req.NKEY = c.text;
    f.req.IKEY = c.text;
    f.req.IndexRecNo = static_cast<std::int16_t>(c.record);
    f.Run(c.mode, c.ain);
    EXPECT_EQ(f.req.IndexStatus, kIndexStatusRefused) << c.mode << " " << c.ain << " " << c.record;
    EXPECT_EQ(f.req.LOCATE, 0);
  }
  // Index 9 had no root before, so equal bytes also show that a refused request does not allocate
  // one.
  EXPECT_EQ(ReadFileBytes(f.FilePath()), before);
  // Trailing blanks go before the length is measured: 78 characters are given and 75 count.
  EXPECT_EQ(f.Insert(5, std::string(75, 'T') + "   ", 2).IndexStatus, 0) << "75 characters fit";
  EXPECT_EQ(f.Insert(9, "X", 32767).IndexStatus, 0);
  EXPECT_EQ(f.Get(9, "X").IndexRecNo, 32767);
}

TEST(IndexEngine, OnePositionServesEveryIndex) {
  EngineFixture f;
  f.Insert(1, "00001", 2);
  f.Insert(1, "00002", 3);
  f.Insert(2, "91", 2);
  f.Get(1, "00001");
  // "N" continues from wherever the last positioning request left off.
  f.Run("N", 2);
  EXPECT_EQ(f.req.KEY, "00002");
  f.Get(2, "91");
  f.Run("N", 1);
  // The position is now on the only key of index 2, so N finds no successor even though index 1
  // has more.
  EXPECT_EQ(f.req.LOCATE, 0);
  EXPECT_EQ(f.req.KEY, "91");
}

// A tree of one index whose leaves hold 11 keys each after sequential
// insertion: 00001 .. 00011 in the first leaf, 00012 .. in the next.
class IndexEmptiedLeaf : public testing::Test {
 protected:
  // Empties the second leaf and leaves both its neighbours filled. A failed ASSERT here keeps the
  // test body from running on a tree of another shape.
  void SetUp() override {
    for (int i = 1; i <= 40; ++i) f.Insert(1, Sequence(i), i + 1);
    ASSERT_EQ(CheckIndexFile(f.FilePath()), std::vector<std::string>{});
    // Which sequences share the second leaf: read them off the tree.
    f.Get(1, Sequence(1));
    const IndexNode first = index_test::NodeAt(f.FilePath(), 2);
    ASSERT_TRUE(first.IsLeaf());
    const IndexNode second = index_test::NodeAt(f.FilePath(), first.RPT());
    ASSERT_GT(second.RPT(), 0) << "the second leaf is not the last";
    for (int i = 1; i <= second.Count(); ++i) {
      // The first five bytes are the text; the record number behind them is cut off.
      middle.push_back(std::string(second.Key(i).substr(0, 5)));
    }
    lastOfFirst = std::string(first.Key(first.Count()).substr(0, 5));
    // Sequence i was stored with record i + 1, and a deletion needs both.
    for (const std::string& s : middle) ASSERT_EQ(f.Delete(1, s, std::stoi(s) + 1).LOCATE, 1);
  }
  static std::string Sequence(int i) {
    std::string s = "0000" + std::to_string(i);
    return s.substr(s.size() - 5);
  }

  EngineFixture f;
  // The deleted texts in rising order, so front and back bound the gap.
  std::vector<std::string> middle;
  std::string lastOfFirst;
};

TEST_F(IndexEmptiedLeaf, WalksPassOverTheEmptyLeaf) {
  Entries expected;
  for (int i = 1; i <= 40; ++i) {
    const std::string s = Sequence(i);
    if (std::find(middle.begin(), middle.end(), s) == middle.end()) expected.emplace_back(s, i + 1);
  }
  EXPECT_EQ(f.WalkForward(1), expected);
  // Compared with the same rising list, so the backward walk must hand its entries back in that
  // order.
  EXPECT_EQ(f.WalkBackward(1), expected);
}

TEST_F(IndexEmptiedLeaf, GetPassesOverTheEmptyLeafToTheNextEntry) {
  // The first sequence after the gap: if the leaf held 00012 to 00022, this is 23, stored with
  // record 24.
  const int after = std::stoi(middle.back()) + 1;
  // The third text, 000115 for a last key of 00011, was never stored; it sorts above that key and
  // below the first deleted one.
  for (const std::string& text : {middle.front(), middle.back(), lastOfFirst + "5"}) {
    f.Get(1, text);
    EXPECT_EQ(f.req.KEY, Sequence(after)) << text;
    EXPECT_EQ(f.req.IndexRecNo, after + 1) << text;
    EXPECT_EQ(f.req.LOCATE, 0);
    // The position is the entry found: "N" goes on from there.
    f.Run("N", 1);
    EXPECT_EQ(f.req.KEY, Sequence(after + 1));
  }
}

TEST_F(IndexEmptiedLeaf, GetPastTheEndGivesTheLargestKeyUnlessOnlyEmptyLeavesFollow) {
  f.Get(1, "99999");
  EXPECT_EQ(f.req.KEY, Sequence(40));
  EXPECT_EQ(f.req.IndexRecNo, 41);
  EXPECT_EQ(f.req.LOCATE, 0);

  // Record 2 is the first leaf for good; follow the chain to the last one
  // and empty it.
  int last = 2;
  while (index_test::NodeAt(f.FilePath(), last).RPT() != 0)
    last = index_test::NodeAt(f.FilePath(), last).RPT();
  // The first key of the last leaf is read from the tree, so the loop below deletes exactly that
  // leaf's entries.
  const IndexNode lastLeaf = index_test::NodeAt(f.FilePath(), last);
  const std::string firstOfLast(lastLeaf.Key(1).substr(0, 5));
  for (int i = std::stoi(firstOfLast); i <= 40; ++i)
    ASSERT_EQ(f.Delete(1, Sequence(i), i + 1).LOCATE, 1);
  // One text lies above the whole index and the other was just deleted. Both searches end in the
  // emptied last leaf, and G does not turn back from there to a smaller key.
  for (const char* text : {"99999", "00040"}) {
    f.Get(1, text);
    EXPECT_EQ(f.req.KEY, "") << text;
    EXPECT_EQ(f.req.IndexRecNo, 0) << text;
    EXPECT_EQ(f.req.LOCATE, 0) << text;
  }
  const Entries remaining = f.WalkForward(1);
  ASSERT_FALSE(remaining.empty());
  f.Run("L", 1);
  EXPECT_EQ(f.req.KEY, remaining.back().first) << "L passes back over the empty leaves";
  EXPECT_EQ(f.req.LOCATE, 1);
}

}  // namespace
}  // namespace varnolix
