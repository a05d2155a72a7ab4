#include "index/index_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session_fixture.h"

namespace varnolix {
namespace {

using testing::SessionFixture;

constexpr std::int16_t kAin = 13;

void Send(Session& s, const char* mode, const std::string& key, std::int16_t record) {
  s.ir.IndexMode = mode;
  s.ir.AIN = kAin;
  s.ir.NKEY = key;
  s.ir.IndexRecNo = record;
  s.CallIndex();
}

std::string Text(const std::optional<WalkEntry>& e) {
  return e ? e->key + "/" + std::to_string(e->record) : "none";
}

// Record numbers whose low byte is a blank (32, 288) or whose high byte is
// (8224) must not be taken for trailing blanks of the key text.
class RecallIndexWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::int16_t r : {7, 32, 33, 288, 8224}) Send(s, "I", "BARN", r);
    Send(s, "I", "BARNS", 5);
    Send(s, "I", "ALPHA", 40);
    Send(s, "I", "ZEBRA", 2);
  }
  std::vector<std::string> Forward() {
    std::vector<std::string> out;
    IndexWalk walk(s.index, s.ir, kAin);
    for (auto e = walk.First(); e; e = walk.After(*e)) out.push_back(Text(e));
    return out;
  }
  std::vector<std::string> Backward() {
    std::vector<std::string> out;
    IndexWalk walk(s.index, s.ir, kAin);
    for (auto e = walk.Last(); e; e = walk.Before(*e)) out.push_back(Text(e));
    return out;
  }
  SessionFixture f;
  Session& s = f.session();
};

TEST_F(RecallIndexWalk, StepsThroughEveryEntryOnceEachWay) {
  const std::vector<std::string> order{"ALPHA/40", "BARN/7",    "BARN/32", "BARN/33",
                                       "BARN/288", "BARN/8224", "BARNS/5", "ZEBRA/2"};
  EXPECT_EQ(Forward(), order);
  EXPECT_EQ(Backward(), std::vector<std::string>(order.rbegin(), order.rend()));
}

TEST_F(RecallIndexWalk, GoesOnFromAnEntryThatWasRemovedOrMovedMeanwhile) {
  IndexWalk walk(s.index, s.ir, kAin);
  auto e = walk.Seek("BARN");
  ASSERT_EQ(Text(e), "BARN/7");
  e = walk.After(*e);
  ASSERT_EQ(Text(e), "BARN/32");
  // What a display may do between two steps: remove the entry it shows and
  // add others elsewhere, which moves the engine's one position.
  Send(s, "D", "BARN", 32);
  Send(s, "I", "AARDVARK", 32);
  Send(s, "I", "ZOO", 32);
  EXPECT_EQ(Text(walk.After(*e)), "BARN/33");
  EXPECT_EQ(Text(walk.Before(*e)), "BARN/7");
}

TEST_F(RecallIndexWalk, SeekFindsTheFirstEntryNotBelowTheTextOrNothing) {
  IndexWalk walk(s.index, s.ir, kAin);
  EXPECT_EQ(Text(walk.Seek("BARNS")), "BARNS/5");
  EXPECT_EQ(Text(walk.Seek("BARNA")), "BARNS/5");
  EXPECT_EQ(Text(walk.Seek("")), "ALPHA/40");
  EXPECT_EQ(Text(walk.Seek("ZZZ")), "none");  // the engine stays on ZEBRA
  EXPECT_EQ(Text(walk.After(WalkEntry{"ZEBRA", 2})), "none");
  EXPECT_EQ(Text(walk.Before(WalkEntry{"ALPHA", 40})), "none");
  EXPECT_EQ(Text(walk.Before(WalkEntry{"ZZZ", 1})), "ZEBRA/2");
}

TEST(RecallIndexWalkEmpty, AnIndexWithoutEntriesGivesNothing) {
  SessionFixture f;
  IndexWalk walk(f.session().index, f.session().ir, 2);
  EXPECT_FALSE(walk.First());
  EXPECT_FALSE(walk.Last());
  // Entries added and all removed again leave empty leaves behind.
  Session& s = f.session();
  for (std::int16_t r = 1; r <= 60; ++r) Send(s, "I", "KEY" + std::to_string(r), r);
  for (std::int16_t r = 1; r <= 60; ++r) Send(s, "D", "KEY" + std::to_string(r), r);
  IndexWalk words(s.index, s.ir, kAin);
  EXPECT_FALSE(words.First());
  EXPECT_FALSE(words.Last());
  EXPECT_FALSE(words.Seek("KEY1"));
}

}  // namespace
}  // namespace varnolix
