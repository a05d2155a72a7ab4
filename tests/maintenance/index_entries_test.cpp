/*
 * Checks that an EntryDigest built by adding entries one at a time depends on which entries were
 * added, and how often, but not on their order. That lets entries read from an index be compared
 * with those derived from the records without sorting either side.
 */
#include "maintenance/index_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace varnolix {
namespace {

EntryDigest DigestOf(const std::vector<IndexEntry>& entries) {
  EntryDigest d;
  for (const IndexEntry& e : entries) d.Add(e.text, e.record);
  return d;
}

// The set holds one text under two records and an empty text, since both can occur. The index
// number is not part of the digest.
const std::vector<IndexEntry> kEntries = {{2, "91", 2},           {2, "91", 3}, {2, "92", 4},
                                          {5, "WINTER LIGHT", 2}, {5, "A", 7},  {5, "", 9}};

TEST(EntryDigest, TheOrderOfTheEntriesDoesNotMatter) {
  std::vector<IndexEntry> shuffled = kEntries;
  std::reverse(shuffled.begin(), shuffled.end());
  std::rotate(shuffled.begin(), shuffled.begin() + 2, shuffled.end());
  EXPECT_EQ(DigestOf(shuffled), DigestOf(kEntries));
  EXPECT_EQ(DigestOf(kEntries).count, kEntries.size());
}

// Each change a damaged index can show against what the records derive.
TEST(EntryDigest, AnyDifferenceInTheEntriesGivesAnotherDigest) {
  struct Case {
    const char* name;
    void (*change)(std::vector<IndexEntry>&);
  };
  // Several rows keep the count at six, so the count alone would miss them. The swap even keeps
  // the same texts and the same record numbers, so each pair has to be digested as a unit.
  const Case cases[] = {
      {"one byte of a text", [](std::vector<IndexEntry>& e) { e[3].text[7] = 'l'; }},
      {"a trailing byte", [](std::vector<IndexEntry>& e) { e[4].text += ' '; }},
      {"a text cut short", [](std::vector<IndexEntry>& e) { e[3].text.pop_back(); }},
      {"the record", [](std::vector<IndexEntry>& e) { e[0].record = 0; }},
      {"an entry twice", [](std::vector<IndexEntry>& e) { e.push_back(e[1]); }},
      {"an entry lost", [](std::vector<IndexEntry>& e) { e.pop_back(); }},
      {"two records swapped between texts",
       [](std::vector<IndexEntry>& e) { std::swap(e[1].record, e[2].record); }},
      {"an entry twice for one lost", [](std::vector<IndexEntry>& e) { e[2] = e[1]; }},
      {"a text moved into the record",
       [](std::vector<IndexEntry>& e) {
         // The explicit length 2 is needed because the text starts with a zero byte. Its bytes
         // spell the old record number 9, so text and record must not run together.
         e[5].text = std::string("\x00\x09", 2);
         e[5].record = 0;
       }},
  };
  const EntryDigest sound = DigestOf(kEntries);
  for (const Case& c : cases) {
    std::vector<IndexEntry> damaged = kEntries;
    c.change(damaged);
    EXPECT_NE(DigestOf(damaged), sound) << c.name;
  }
}

}  // namespace
}  // namespace varnolix
