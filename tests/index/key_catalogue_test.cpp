/*
 * Checks which keys a slide, a history record and a photo record get in the index file, and how a
 * slide's keys are added and removed there. The first tests compare the key builders and the
 * key-word splitter with literal lists of index number and text. The IndexUpdateSlideKeys tests
 * then drive UpdateSlideKeys against an index file and read the result back by walking single
 * indexes, or by comparing the bytes of the file. Within such a test the calls share one engine,
 * one request and one key-word list, so every step builds on what the steps before it filed.
 */
#include "index/key_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/index_check.h"
#include "index_test_support.h"
#include "screen/format.h"

namespace varnolix {
namespace {

using index_test::EngineFixture;
using index_test::Int16At;
using index_test::ReadFileBytes;
using index_test::Record;
using Entries = std::vector<std::pair<std::string, int>>;
using Keys = std::vector<IndexKey>;

// The slide of the example, with its fields as wide as the slide record holds them.
SlideKeyFields WinterLight() {
  // Title and key words carry blanks up to 50 characters. The expected keys have none, so the key
  // builder must trim them.
  return {SlideNumberKey("00001", "91"), 3, 18, PadTo("WINTER LIGHT", 50), PadTo("BARN, SNOW", 50)};
}

TEST(IndexKeyCatalogue, SlideKeysOfTheExampleSlide) {
  // Index 3 joins the first number and the year, index 4 the second number and the year, each
  // number in two digits: 3 and "91" give "0391", 18 and "91" give "1891". Index 13 gets one key
  // for each key word.
  EXPECT_EQ(SlideKeys(WinterLight()), (Keys{{1, "00001"},
                                            {2, "91"},
                                            {3, "0391"},
                                            {4, "1891"},
                                            {5, "WINTER LIGHT"},
                                            {13, "BARN"},
                                            {13, "SNOW"}}));
  // An empty title still gives its index 5 key, with empty text, while an empty key-word list
  // gives no index 13 key at all.
  SlideKeyFields other{SlideNumberKey("00123", "89"), 12, 20, "", ""};
  EXPECT_EQ(SlideKeys(other), (Keys{{1, "00123"}, {2, "89"}, {3, "1289"}, {4, "2089"}, {5, ""}}));
}

TEST(IndexKeyCatalogue, HistoryAndPhotoKeys) {
  struct Case {
    HistoryKeyFields history;
    Keys keys;
  };
  // Indexes 8 and 9 hold the same two parts in opposite order: kind 4 in year "90" gives "904" and
  // "490". The date in the last row ends in a blank, which must not shift the year: it is still
  // "00", giving "005" and "500".
  const std::vector<Case> cases = {
      {{SlideNumberKey("00012"), 1, "04/15/89"}, {{6, "00012"}, {8, "891"}, {9, "189"}}},
      {{SlideNumberKey("00007"), 4, "12/31/90"}, {{6, "00007"}, {8, "904"}, {9, "490"}}},
      {{SlideNumberKey("00007"), 5, "01/01/00 "}, {{6, "00007"}, {8, "005"}, {9, "500"}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HistoryKeys(c.history), c.keys) << c.history.Number.Sequence;
  EXPECT_EQ(PhotoSlideKey({SlideNumberKey("00042")}), "00042");
}

TEST(IndexKeyCatalogue, KeyWordListsSplitAtCommasWithBlanksAndEmptyItemsIgnored) {
  struct Case {
    std::string list;
    std::vector<std::string> words;
  };
  // Blanks go only from the ends of an item, so "OLD BARN" stays one word. Case and repeated words
  // are kept as typed; dropping repeats is left to DistinctKeyWords.
  const std::vector<Case> cases = {
      {",BARN,, SNOW ,", {"BARN", "SNOW"}},
      {"BARN, SNOW", {"BARN", "SNOW"}},
      {"  BARN  ", {"BARN"}},
      {"OLD BARN,SNOW", {"OLD BARN", "SNOW"}},
      {"barn, Snow", {"barn", "Snow"}},
      {"A,B,C", {"A", "B", "C"}},
      {"BARN, SNOW, BARN", {"BARN", "SNOW", "BARN"}},
      {",", {}},
      {" , ,, ", {}},
      {"", {}},
      {std::string(50, ' '), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitKeyWords(c.list), c.words) << '"' << c.list << '"';
  // The first occurrence sets the order, and items are compared after trimming, so "SNOW ," counts
  // as a repeat of "SNOW".
  EXPECT_EQ(DistinctKeyWords("BARN, SNOW, BARN,SNOW ,FIELD"),
            (std::vector<std::string>{"BARN", "SNOW", "FIELD"}));
}

class IndexUpdateSlideKeys : public testing::Test {
 protected:
  // Gives nullopt on success, otherwise the line that reports the failure. With no mode set the
  // slide is added.
  std::optional<std::string> Update(const SlideKeyFields& slide, int record, SlideKeyModes modes) {
    return UpdateSlideKeys(f.Engine(), f.req, slide, static_cast<std::int16_t>(record), modes,
                           keyWordList);
  }
  Entries Index(int ain) { return f.WalkForward(ain); }

  EngineFixture f;
  // Works both ways: adding a slide leaves the slide's key words here, while the key-word modes
  // read the words to remove or add from here.
  std::string keyWordList;
};

TEST_F(IndexUpdateSlideKeys, AddingTheExampleSlideFillsIndexesOneToFiveAndThirteenInThatOrder) {
  EXPECT_EQ(Update(WinterLight(), 2, {}), std::nullopt);
  EXPECT_EQ(Index(1), (Entries{{"00001", 2}}));
  EXPECT_EQ(Index(2), (Entries{{"91", 2}}));
  EXPECT_EQ(Index(3), (Entries{{"0391", 2}}));
  EXPECT_EQ(Index(4), (Entries{{"1891", 2}}));
  EXPECT_EQ(Index(5), (Entries{{"WINTER LIGHT", 2}}));
  EXPECT_EQ(Index(13), (Entries{{"BARN", 2}, {"SNOW", 2}}));
  EXPECT_EQ(keyWordList, PadTo("BARN, SNOW", 50));
  // Each index got its root from its first key, in the order the keys were sent.
  const std::vector<std::uint8_t> header = Record(f.FilePath(), 1);
  // The header holds a 16-bit root number for each index, two bytes apart from offset 28, so index
  // 5 has its root at offset 36. Index 1 gets node 2 and index 5 gets node 6.
  for (int ain : {1, 2, 3, 4, 5})
    EXPECT_EQ(Int16At(header, 28 + 2 * static_cast<std::size_t>(ain - 1)), ain + 1);
  // Index 13 was the sixth to receive a key, so its root is node 7 and not 14: roots follow the
  // order of arrival, not the index number.
  EXPECT_EQ(Int16At(header, 28 + 2 * 12), 7);
}

TEST_F(IndexUpdateSlideKeys, DeleteModeRemovesEveryEntryOfTheSlide) {
  ASSERT_EQ(Update(WinterLight(), 2, {}), std::nullopt);
  // This slide shares year, numbers, title and the word SNOW with the first. Removal therefore has
  // to match the record number as well as the text, or it could take the wrong slide's entry.
  ASSERT_EQ(Update({SlideNumberKey("00002", "91"), 3, 18, "WINTER LIGHT", "SNOW"}, 3, {}),
            std::nullopt);
  EXPECT_EQ(Update(WinterLight(), 2, {.DeleteMode = 1}), std::nullopt);
  // What is left is the other slide's one entry in each index.
  for (int ain : {1, 2, 3, 4, 5, 13}) {
    const Entries left = Index(ain);
    ASSERT_EQ(left.size(), 1u) << ain;
    EXPECT_EQ(left.front().second, 3) << ain << " " << left.front().first;
  }
  EXPECT_EQ(Index(13), (Entries{{"SNOW", 3}}));
  // The deletion flow files the slide under "*D*" for good.
  f.Insert(kKeyWordIndex, std::string(kDeletedSlideKey), 2);
  // Index 1 still holds "00002", so the lookup has an entry to land on, but it must not bring back
  // the removed key.
  f.Get(kSlideSequenceIndex, "00001");
  EXPECT_NE(f.req.KEY, "00001");
  f.Get(kKeyWordIndex, "*D*");
  EXPECT_EQ(f.req.KEY, "*D*");
  EXPECT_EQ(f.req.IndexRecNo, 2);
  EXPECT_EQ(CheckIndexFile(f.FilePath()), std::vector<std::string>{});
}

TEST_F(IndexUpdateSlideKeys, ARemovalThatFindsNothingNamesItsIndexAndKeepsEarlierRemovals) {
  struct Case {
    int missingIndex;
    std::string missingKey;
    std::string line;
  };
  // One row for each index a removal goes through, in the order it visits them. The line for index
  // 13 names keyWord$ instead of an AIN number.
  const std::vector<Case> cases = {
      {1, "00001", "DELETE FAIL IN slideFdelBPT AIN=1 hit a key"},
      {2, "91", "DELETE FAIL IN slideFdelBPT AIN=2 hit a key"},
      {3, "0391", "DELETE FAIL IN slideFdelBPT AIN=3 hit a key"},
      {4, "1891", "DELETE FAIL IN slideFdelBPT AIN=4 hit a key"},
      {5, "WINTER LIGHT", "DELETE FAIL IN slideFdelBPT AIN=5 hit a key"},
      {13, "SNOW", "DELETE FAIL IN slideFdelBPT keyWord$  hit a key"},
  };
  for (const Case& c : cases) {
    EngineFixture g;
    std::string list;
    ASSERT_EQ(UpdateSlideKeys(g.Engine(), g.req, WinterLight(), 2, {}, list), std::nullopt);
    // Taking one entry out beforehand makes the removal below come up empty at exactly that index.
    ASSERT_EQ(g.Delete(c.missingIndex, c.missingKey, 2).LOCATE, 1);
    EXPECT_EQ(UpdateSlideKeys(g.Engine(), g.req, WinterLight(), 2, {.DeleteMode = 1}, list),
              c.line);
    // Indexes before the failing one were emptied; the missing one and those
    // after it kept what they had.
    for (int ain : {1, 2, 3, 4, 5}) {
      // With index 3 missing, 1 and 2 were emptied by the failing call, 3 by the preparation
      // above, and 4 and 5 still hold one entry each.
      const std::size_t expected = ain < c.missingIndex ? 0u : ain == c.missingIndex ? 0u : 1u;
      EXPECT_EQ(g.WalkForward(ain).size(), expected) << c.line << " index " << ain;
    }
    // A failure in indexes 1 to 5 stops before the key words are reached, so both remain.
    const std::size_t words = c.missingIndex == 13 ? 0u : 2u;  // BARN went before SNOW failed
    EXPECT_EQ(g.WalkForward(13).size(), words) << c.line;
  }
}

TEST_F(IndexUpdateSlideKeys, AWordNamedTwiceIsAddedAndRemovedOnce) {
  const SlideKeyFields slide{SlideNumberKey("00001", "91"), 3, 18, "WINTER LIGHT",
                             "BARN, SNOW, BARN"};
  ASSERT_EQ(Update(slide, 2, {}), std::nullopt);
  EXPECT_EQ(Index(13), (Entries{{"BARN", 2}, {"SNOW", 2}}));
  const std::vector<std::uint8_t> before = ReadFileBytes(f.FilePath());
  ASSERT_EQ(Update(slide, 2, {}), std::nullopt);
  EXPECT_EQ(ReadFileBytes(f.FilePath()), before) << "adding it again changes nothing";

  // Editing the key words, then deleting the slide: no removal comes up empty.
  keyWordList = "BARN, SNOW, BARN";
  // Without dropping repeats, the second BARN would look for an entry already gone and return the
  // failure line.
  EXPECT_EQ(Update(slide, 2, {.OldKeyWordsMode = 1}), std::nullopt);
  keyWordList = "FIELD, FIELD";
  EXPECT_EQ(Update(slide, 2, {.NewKeyWordsMode = 1}), std::nullopt);
  EXPECT_EQ(Index(13), (Entries{{"FIELD", 2}}));
  SlideKeyFields edited = slide;
  // The deletion takes its words from the slide, so the slide must carry the edited list by now;
  // the old words are no longer in index 13.
  edited.KeyWords = "FIELD,FIELD ,";
  EXPECT_EQ(Update(edited, 2, {.DeleteMode = 1}), std::nullopt);
  for (int ain : {1, 2, 3, 4, 5, 13}) EXPECT_TRUE(Index(ain).empty()) << ain;
}

TEST_F(IndexUpdateSlideKeys, KeyWordModesTouchOnlyIndexThirteen) {
  ASSERT_EQ(Update(WinterLight(), 2, {}), std::nullopt);
  keyWordList = "BARN, SNOW";
  // With both modes set, the old list is removed and nothing is added.
  EXPECT_EQ(Update(WinterLight(), 2, {.OldKeyWordsMode = 1, .NewKeyWordsMode = 1}), std::nullopt);
  EXPECT_TRUE(Index(13).empty());
  keyWordList = ",SNOW,, FIELD ,";
  // The new-words mode wins over the delete mode: the words are added and indexes 1 to 5 keep
  // their entries. The walk gives them in key order, FIELD before SNOW, whatever their order in
  // the list.
  EXPECT_EQ(Update(WinterLight(), 2, {.DeleteMode = 1, .NewKeyWordsMode = 1}), std::nullopt);
  EXPECT_EQ(Index(13), (Entries{{"FIELD", 2}, {"SNOW", 2}}));
  EXPECT_EQ(keyWordList, ",SNOW,, FIELD ,") << "the key-word modes leave the list as given";
  for (int ain : {1, 2, 3, 4, 5}) EXPECT_EQ(Index(ain).size(), 1u) << ain;
  keyWordList = "BARN";
  EXPECT_EQ(Update(WinterLight(), 2, {.OldKeyWordsMode = 1}), std::string(kKeyWordDeleteFailLine));
}

TEST_F(IndexUpdateSlideKeys, StrayCommasGiveExactlyTheWords) {
  const SlideKeyFields slide{SlideNumberKey("00001", "91"), 3, 18, "WINTER LIGHT",
                             ",BARN,, SNOW ,"};
  ASSERT_EQ(Update(slide, 2, {}), std::nullopt);
  EXPECT_EQ(Index(13), (Entries{{"BARN", 2}, {"SNOW", 2}}));
  // Fifty blanks are what an empty key-word field looks like in the slide record; they must not
  // become a blank key.
  const SlideKeyFields blank{SlideNumberKey("00002", "91"), 3, 18, "", std::string(50, ' ')};
  ASSERT_EQ(Update(blank, 3, {}), std::nullopt);
  EXPECT_EQ(Index(13).size(), 2u);
}

TEST_F(IndexUpdateSlideKeys, ASlideThatCannotBeFiledWholeIsNotFiledAtAll) {
  const std::vector<std::uint8_t> before = ReadFileBytes(f.FilePath());
  EXPECT_EQ(Update(WinterLight(), 0, {}), AddFailLine(1));
  SlideKeyFields longTitle = WinterLight();
  longTitle.Title = std::string(76, 'T');
  // The title is only the fifth key, yet the file must end up byte for byte as before: the keys
  // for indexes 1 to 4 may not stay behind.
  EXPECT_EQ(Update(longTitle, 2, {}), AddFailLine(5));
  EXPECT_EQ(ReadFileBytes(f.FilePath()), before);
  EXPECT_EQ(AddFailLine(5), "ADD FAIL IN slideFaddBPT AIN=5 hit a key");
}

}  // namespace
}  // namespace varnolix
