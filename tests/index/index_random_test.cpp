// Random inserts and deletes of realistic keys across several indexes,
// checked step by step against an in-memory model of what each index holds.

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "index/index_bulk_build.h"
#include "index/index_check.h"
#include "index/index_engine.h"
#include "index_test_support.h"
#include "platform/text.h"

namespace varnolix {
namespace {

using index_test::EngineFixture;
using index_test::Stored;
using Entry = std::pair<std::string, int>;
using Entries = std::vector<Entry>;

Entry Unstore(const std::string& stored) {
  const auto hi = static_cast<unsigned char>(stored[stored.size() - 2]);
  const auto lo = static_cast<unsigned char>(stored[stored.size() - 1]);
  return {stored.substr(0, stored.size() - 2), hi << 8 | lo};
}

class Workload {
 public:
  explicit Workload(std::uint32_t seed) : rng_(seed) {}

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  int Index() {
    static constexpr int kIndexes[] = {1, 2, 5, 13};
    return kIndexes[Pick(0, 3)];
  }

  // Record numbers are mostly small, as in a young collection, but some use
  // the whole range, whose high bytes sort above printable characters.
  int RecordNumber() { return Pick(0, 9) < 8 ? Pick(2, 3000) : Pick(1, 32767); }

  std::string Text(int ain) {
    switch (ain) {
      case 1: {
        std::string s = "0000" + std::to_string(Pick(1, 30000));
        return s.substr(s.size() - 5);
      }
      case 2: {
        std::string s = "0" + std::to_string(Pick(60, 99));
        return s.substr(s.size() - 2);
      }
      case 5: return Title();
      default: return Pick(0, 30) == 0 ? "*D*" : Word();
    }
  }

 private:
  std::string Word() {
    static const std::vector<std::string> kWords = {
        "BARN",  "SNOW",   "FIELD", "RIVER", "NUDE",   "PORTRAIT", "LIGHT", "WINTER", "CITY",
        "TREE",  "HORSE",  "SEA",   "BOAT",  "CHURCH", "DOOR",     "WOMAN", "CHILD",  "SKY",
        "STORM", "GARDEN", "ROAD",  "WALL",  "MILL",   "BRIDGE",   "ROCK",  "A",      "AB"};
    return kWords[static_cast<std::size_t>(Pick(0, static_cast<int>(kWords.size()) - 1))];
  }

  std::string Title() {
    const int shape = Pick(0, 9);
    if (shape < 3) {
      // Longest keys next to short ones make the most lopsided splits.
      std::string t(static_cast<std::size_t>(Pick(60, 75)), 'X');
      for (char& c : t) c = static_cast<char>('A' + Pick(0, 3));
      return t;
    }
    std::string t;
    const int words = Pick(1, 6);
    for (int i = 0; i < words; ++i) t += (i ? " " : "") + Word();
    if (t.size() > 50) t.resize(50);
    if (shape == 3) t += "   ";  // trailing blanks are not part of the key
    return t;
  }

  std::mt19937 rng_;
};

class IndexRandom : public testing::TestWithParam<std::uint32_t> {
 protected:
  static std::string Trimmed(const std::string& text) { return TrimRight(text); }

  Entries Model(int ain) {
    Entries out;
    for (const std::string& s : model_[ain]) out.push_back(Unstore(s));
    return out;
  }

  // "G" must land on the first stored entry not below the text; past the end
  // it gives the largest entry or, when its leaf lies before emptied ones,
  // nothing. "N" and "P" then move to the model's neighbours.
  void CheckGet(int ain, const std::string& text) {
    const std::set<std::string>& keys = model_[ain];
    f_.Get(ain, text);
    ASSERT_EQ(f_.req.LOCATE, 0);
    const auto it = keys.lower_bound(Trimmed(text) + std::string(2, '\0'));
    if (it == keys.end()) {
      if (keys.empty() || f_.req.KEY.empty()) {
        ASSERT_EQ(f_.req.KEY, "");
        ASSERT_EQ(f_.req.IndexRecNo, 0);
      } else {
        ASSERT_EQ(Entry(f_.req.KEY, f_.req.IndexRecNo), Unstore(*keys.rbegin())) << text;
      }
      return;
    }
    ASSERT_EQ(Entry(f_.req.KEY, f_.req.IndexRecNo), Unstore(*it)) << '"' << text << '"';
    f_.Run("N", ain);
    if (std::next(it) == keys.end()) {
      // The scan stops in the last leaf: on this key again, or on nothing
      // when emptied leaves follow it.
      ASSERT_EQ(f_.req.LOCATE, 0);
      if (!f_.req.KEY.empty() || f_.req.IndexRecNo != 0) {
        ASSERT_EQ(Entry(f_.req.KEY, f_.req.IndexRecNo), Unstore(*it));
      }
    } else {
      ASSERT_EQ(f_.req.LOCATE, 1);
      ASSERT_EQ(Entry(f_.req.KEY, f_.req.IndexRecNo), Unstore(*std::next(it)));
      f_.Run("P", ain);
      ASSERT_EQ(f_.req.LOCATE, 1);
      ASSERT_EQ(Entry(f_.req.KEY, f_.req.IndexRecNo), Unstore(*it));
    }
  }

  void CheckWalks() {
    for (int ain : {1, 2, 5, 13}) {
      const Entries expected = Model(ain);
      ASSERT_EQ(f_.WalkForward(ain), expected) << "index " << ain;
      ASSERT_EQ(f_.WalkBackward(ain), expected) << "index " << ain;
    }
  }

  void CheckStructure() { ASSERT_EQ(CheckIndexFile(f_.FilePath()), std::vector<std::string>{}); }

  void CheckEveryTextFound() {
    // Every text is found again by "G" and the scan along "N" that callers
    // make while KEY equals the text. (Entries of one text with record
    // numbers whose high byte is a printable character sort among longer
    // texts, so the model decides where the scan ends.)
    for (auto& [ain, keys] : model_) {
      for (const std::string& s : keys) {
        const std::string text = Unstore(s).first;
        std::vector<int> expected;
        for (auto it = keys.lower_bound(text + std::string(2, '\0'));
             it != keys.end() && Unstore(*it).first == text; ++it) {
          expected.push_back(Unstore(*it).second);
        }
        std::vector<int> found;
        f_.Get(ain, text);
        while (f_.req.KEY == text) {
          found.push_back(f_.req.IndexRecNo);
          f_.Run("N", ain);
          if (f_.req.LOCATE == 0) break;
        }
        ASSERT_EQ(found, expected) << "index " << ain << " text " << text;
      }
    }
  }

  // One random insertion or deletion; the share of insertions changes over
  // the run (growth, then mostly deletions, then growth again on top of the
  // emptied leaves and stale separators they leave).
  void RandomStep(Workload& w, int step, int steps) {
    const int insertPercent = step < steps * 4 / 10 ? 80 : step < steps * 7 / 10 ? 25 : 70;
    const int ain = w.Index();
    std::set<std::string>& keys = model_[ain];
    std::string text;
    int record;
    const bool insert = keys.empty() || w.Pick(0, 99) < insertPercent;
    if (!insert && w.Pick(0, 9) < 8) {
      const Entry e =
          Unstore(*std::next(keys.begin(), w.Pick(0, static_cast<int>(keys.size()) - 1)));
      text = e.first;
      record = e.second;
    } else {
      text = w.Text(ain);
      record = w.RecordNumber();
    }
    const std::string stored = Stored(Trimmed(text), record);
    const bool present = keys.count(stored) == 1;
    if (insert) {
      f_.Insert(ain, text, record);
      if (f_.req.IndexStatus == kIndexStatusFull) {
        // Long titles make trees deep; an insertion that could add a twelfth
        // level is refused whole.
        ASSERT_EQ(index_test::Levels(f_.FilePath(), ain), IndexEngine::kMaxLevels)
            << "step " << step;
        ++refused_;
        return;
      }
      ASSERT_EQ(f_.req.IndexStatus, 0);
      ASSERT_EQ(f_.req.LOCATE, present ? 1 : 0) << "insert " << text << " " << record;
      keys.insert(stored);
    } else {
      f_.Delete(ain, text, record);
      ASSERT_EQ(f_.req.LOCATE, present ? 1 : 0) << "delete " << text << " " << record;
      keys.erase(stored);
    }
    ASSERT_NO_FATAL_FAILURE(CheckGet(ain, text)) << "step " << step;
    ASSERT_NO_FATAL_FAILURE(CheckGet(ain, w.Text(ain))) << "step " << step;
    if (step % 500 == 0) {
      ASSERT_NO_FATAL_FAILURE(CheckWalks()) << "step " << step;
      ASSERT_NO_FATAL_FAILURE(CheckStructure()) << "step " << step;
    }
  }

  EngineFixture f_;
  std::map<int, std::set<std::string>> model_;
  int refused_ = 0;
};

TEST_P(IndexRandom, MatchesTheModelThroughInsertsDeletesAndAReopen) {
  Workload w(GetParam());
  // Growth, then mostly deletions (emptied leaves, stale separators), then
  // growth again on top of them.
  constexpr int kSteps = 8000;
  for (int step = 1; step <= kSteps; ++step) {
    ASSERT_NO_FATAL_FAILURE(RandomStep(w, step, kSteps));
  }
  ASSERT_NO_FATAL_FAILURE(CheckStructure());

  RecordProperty("refused_insertions", refused_);
  f_.Reopen();
  ASSERT_NO_FATAL_FAILURE(CheckWalks());
  ASSERT_NO_FATAL_FAILURE(CheckEveryTextFound());
}

// The same model test on an index built in bulk: the walks, searches and
// the structure check first, then random insertions and deletions on top
// of the bulk-built trees (splits of their filled nodes, emptied leaves).
TEST_P(IndexRandom, MatchesTheModelAfterABulkBuild) {
  Workload w(GetParam());
  std::vector<BulkEntry> entries;
  for (int i = 0; i < 6000; ++i) {
    const int ain = w.Index();
    const std::string text = w.Text(ain);
    const int record = w.RecordNumber();
    entries.push_back({static_cast<std::int16_t>(ain), text, static_cast<std::int16_t>(record)});
    model_[ain].insert(Stored(Trimmed(text), record));
  }
  f_.Close();
  const BulkBuildResult built = BuildIndexFile(f_.FilePath(), entries, f_.clock);
  std::size_t stored = 0;
  for (const auto& [ain, keys] : model_) stored += keys.size();
  EXPECT_EQ(built.entries, stored);
  f_.Reopen();
  ASSERT_NO_FATAL_FAILURE(CheckStructure());
  ASSERT_NO_FATAL_FAILURE(CheckWalks());
  ASSERT_NO_FATAL_FAILURE(CheckEveryTextFound());
  for (int ain : {1, 2, 5, 13}) {
    for (int i = 0; i < 20; ++i) ASSERT_NO_FATAL_FAILURE(CheckGet(ain, w.Text(ain)));
  }

  constexpr int kSteps = 6000;
  for (int step = 1; step <= kSteps; ++step) {
    ASSERT_NO_FATAL_FAILURE(RandomStep(w, step, kSteps));
  }
  ASSERT_NO_FATAL_FAILURE(CheckStructure());
  f_.Reopen();
  ASSERT_NO_FATAL_FAILURE(CheckWalks());
  ASSERT_NO_FATAL_FAILURE(CheckEveryTextFound());
}

INSTANTIATE_TEST_SUITE_P(IndexRandom, IndexRandom, testing::Values(1u, 7u, 1991u, 424242u));

}  // namespace
}  // namespace varnolix
