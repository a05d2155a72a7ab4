// Key-word and title searches on a large slide file. A stored key is the text
// followed by the record number, high byte first, so from record 8192 on the
// entries of a text sort among (or after) those of longer texts that start
// with it. The searches must still present every slide with exactly the text,
// in record-number order, and never one with the longer text.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "index/key_catalogue.h"
#include "recall/recall_fixture.h"
#include "screen/format.h"
#include "session/session.h"
#include "slides/slide_file_ops.h"

namespace varnolix {
namespace {

using testing::RecallFixture;

constexpr int kLastRecord = 20001;  // 20,000 slides, records 2 to 20001

// The records that carry the short key word LIGHT or the short title LIGHT
// WILLOW; every other slide has LIGHTHOUSE and LIGHT WILLOW MORNING. They
// straddle the record numbers where the short text's entries begin to sort
// after the longer ones: 8192 + 'M' for the title (the blank after WILLOW
// is below the high byte), 256 * 'H' = 18432 for the key word.
const std::vector<int> kShortWord = {2, 700, 8191, 8192, 9000, 18431, 18432, 18433, 19600, 20001};
const std::vector<int> kShortTitle = {3, 8191, 8268, 8269, 8270, 8448, 8500, 15000, 20000};
// Deleted slides, filed under *D* only, while every other even record has
// the key word *D*LIST: from 256 * 'L' = 19456 on *D* sorts after it.
const std::vector<int> kDeleted = {50, 8300, 19460, 19998};

bool In(const std::vector<int>& records, int r) {
  for (int x : records)
    if (x == r) return true;
  return false;
}

void Insert(Session& s, std::int16_t ain, const std::string& key, int record) {
  s.ir.IndexMode = "I";
  s.ir.AIN = ain;
  s.ir.NKEY = key;
  s.ir.IndexRecNo = static_cast<std::int16_t>(record);
  s.CallIndex();
  ASSERT_EQ(s.ir.IndexStatus, kIndexStatusDone);
}

// Files the slides record by record with their key-word and title entries
// (the two indexes these searches walk), once for all the tests here.
class LargeSlideFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    source_ = std::make_unique<RecallFixture>();
    Session& s = source_->session();
    for (int r = 2; r <= kLastRecord; ++r) {
      SlideRecord slide;
      slide.RecordNumber = r;
      std::string sequence = std::to_string(s.store.NextSlideSequence());
      sequence.insert(0, 5 - sequence.size(), '0');
      slide.SlideNumber = "90-" + sequence + "-AA";
      slide.DateCreated = PadTo("05/90", 5);
      slide.Height = PadTo("8", 4);
      slide.Width = PadTo("10", 4);
      slide.Subject = 1;
      slide.Media = 1;
      const std::string word = In(kShortWord, r) ? "LIGHT" : "LIGHTHOUSE";
      const std::string title = In(kShortTitle, r) ? "LIGHT WILLOW" : "LIGHT WILLOW MORNING";
      slide.KeyWords = PadTo(word, 50);
      slide.Title = PadTo(title, 50);
      if (In(kDeleted, r)) {
        slide.RecordNumber = 0;
        Insert(s, kKeyWordIndex, std::string(kDeletedSlideKey), r);
      } else {
        Insert(s, kKeyWordIndex, word, r);
        Insert(s, kTitleIndex, title, r);
        if (r % 2 == 0) Insert(s, kKeyWordIndex, "*D*LIST", r);
      }
      s.store.SlideFileForTest().Write(r, slide);
      s.store.WriteSlideHeader({r + 1, s.store.NextSlideSequence() + 1});
    }
    s.ShutDown();
  }
  static void TearDownTestSuite() { source_.reset(); }

  // A session on a copy of the filed slides.
  void OpenCopy(RecallFixture& f) {
    for (const char* name : {"VRNXMAIN.IDX", "VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"}) {
      std::filesystem::copy_file(source_->dir / name, f.dir / name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    f.Reopen();
  }

  static std::unique_ptr<RecallFixture> source_;
};

std::unique_ptr<RecallFixture> LargeSlideFile::source_;

struct ExactCase {
  const char* name;
  int mainMenuItem;  // 4 recall, 6 print-out
  char menuKey;
  std::string text;
  const std::vector<int>* expected;
};

void PrintTo(const ExactCase& c, std::ostream* os) {
  *os << c.name;
}

class ExactTextSearch : public LargeSlideFile, public ::testing::WithParamInterface<ExactCase> {};

TEST_P(ExactTextSearch, PresentsEverySlideWithExactlyTheTextInRecordOrder) {
  const ExactCase& c = GetParam();
  RecallFixture f;
  OpenCopy(f);
  f.keyboard.Type(std::string(1, c.menuKey));
  testing::Answer(f, c.text, 50);
  // On the screen every slide waits for a key; a printed search does not.
  if (c.mainMenuItem == 4) testing::Next(f, static_cast<int>(c.expected->size()));
  f.keyboard.Press(keys::kEsc);  // RETURN TO MAIN MENU

  f.RunMainMenuItem(c.mainMenuItem);
  if (c.mainMenuItem == 4) {
    EXPECT_EQ(f.SlidesShown(), f.NumbersOf(*c.expected));
  } else {
    EXPECT_EQ(f.SlidesPrinted(), *c.expected);
  }
  EXPECT_TRUE(f.keyboard.Empty());
}

INSTANTIATE_TEST_SUITE_P(
    LargeSlideFile, ExactTextSearch,
    ::testing::Values(ExactCase{"RecallByKeyWord", 4, 'F', "LIGHT", &kShortWord},
                      ExactCase{"PrintByKeyWord", 6, 'F', "LIGHT", &kShortWord},
                      ExactCase{"RecallByTitle", 4, 'I', "LIGHT WILLOW", &kShortTitle},
                      ExactCase{"PrintByTitle", 6, 'I', "LIGHT WILLOW", &kShortTitle},
                      ExactCase{"RecallDeletedSlides", 4, 'F', "*D*", &kDeleted}),
    [](const ::testing::TestParamInfo<ExactCase>& info) { return info.param.name; });

// The longer texts are still found whole, and only where they are filed.
TEST_F(LargeSlideFile, TheLongerTitleIsPrintedForEverySlideThatHasItAndNoOther) {
  RecallFixture f;
  OpenCopy(f);
  f.keyboard.Type("I");
  testing::Answer(f, "LIGHT WILLOW MORNING", 50);
  f.keyboard.Press(keys::kEsc);
  f.RunMainMenuItem(6);
  std::vector<int> expected;
  for (int r = 2; r <= kLastRecord; ++r)
    if (!In(kShortTitle, r) && !In(kDeleted, r)) expected.push_back(r);
  EXPECT_EQ(f.SlidesPrinted(), expected);
}

}  // namespace
}  // namespace varnolix
