// Damage at random places of real files, as LevelDB's corruption test does:
// whatever the bytes, the check reports without trusting them, a rebuild
// always leaves an index that agrees with the records, and the next start
// finds nothing more to repair.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "repair/data_set_builder.h"
#include "repair/index_repair.h"
#include "repair/integrity_check.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "tool/tool_run.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

constexpr auto& kFiles = testing::kDataSetFiles;

bool IndexProblem(const Problem& p) {
  switch (p.kind) {
    case ProblemKind::kIndexStructure:
    case ProblemKind::kMissingEntry:
    case ProblemKind::kExtraEntry:
    case ProblemKind::kEntryPointsNowhere: return true;
    default: return p.file == "VRNXMAIN.IDX";
  }
}

std::string Lines(const CheckReport& report) {
  std::string text;
  for (const Problem& p : report.problems) text += FormatProblem(p) + "\n";
  return text;
}

TEST(Corruption, RandomDamageIsNeverTrustedAndARebuildAlwaysAgreesWithTheRecords) {
  TempDir sound;
  {
    DataSetBuilder b(sound.path());
    for (int i = 1; i <= 30; ++i) {
      DataSetBuilder::Slide typed;
      typed.title = "STUDY " + std::to_string(i);
      typed.keyWords = "BARN, WORD" + std::to_string(i % 5);
      typed.media = i % 3 == 0 ? 18 : 4;
      const std::int32_t n = b.AddSlide(typed);
      if (i % 2 == 0) b.AddHistory(n, 1 + i % 5);
      if (typed.media == 18) b.AddPhoto(n);
    }
    b.DeleteSlide(4);
  }
  std::vector<std::vector<std::uint8_t>> original;
  for (const char* f : kFiles) original.push_back(ReadBytes(sound / f));

  std::mt19937 random(20261222);
  FixedClock clock("12-22-2026", "10:30:00");
  int found = 0;
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    const std::size_t damaged = random() % 4;
    for (std::size_t f = 0; f < 4; ++f) {
      std::vector<std::uint8_t> bytes = original[f];
      if (f == damaged) {
        switch (random() % 4) {
          case 0:  // a few bytes anywhere
            for (unsigned k = 0; k <= random() % 3; ++k)
              bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
            break;
          case 1:  // cut short
            bytes.resize(random() % bytes.size());
            break;
          case 2:  // a tail of noise
            for (unsigned k = 0; k < 1 + random() % 400; ++k)
              bytes.push_back(static_cast<std::uint8_t>(random()));
            break;
          default: {  // a whole record of noise
            const std::size_t length = f == 0 ? 256 : f == 1 ? 136 : f == 2 ? 188 : 372;
            const std::size_t at = (random() % (bytes.size() / length)) * length;
            for (std::size_t k = 0; k < length; ++k)
              bytes[at + k] = static_cast<std::uint8_t>(random());
          }
        }
      }
      WriteBytes(dir / kFiles[f], bytes);
    }

    // Some bytes (padding, unused header bytes) are never read, so not every
    // round finds a problem; most must.
    const CheckReport before = CheckDataDirectory(dir.path());
    if (!before.Sound()) ++found;
    RepairOutcome repaired;
    try {
      repaired = RepairDataDirectory(dir.path(), clock, true);
    } catch (const FatalError& e) {
      // A data file cut to nothing while others refer to it is refused
      // untouched; check names the same refusal.
      EXPECT_NE(std::string(e.what()).find("still refer to its records"), std::string::npos)
          << e.what();
      EXPECT_NE(Lines(before).find(e.what()), std::string::npos) << Lines(before);
      EXPECT_EQ(ReadBytes(dir / kFiles[damaged]).size(), 0u);
      continue;
    }
    EXPECT_TRUE(repaired.repaired);
    const CheckReport after = CheckDataDirectory(dir.path());
    for (const Problem& p : after.problems) {
      EXPECT_FALSE(IndexProblem(p)) << FormatProblem(p) << "\n" << Lines(after);
    }
    // The start after that finds nothing to do: no repair repeats itself.
    const RepairOutcome again = RepairDataDirectory(dir.path(), clock, false);
    EXPECT_FALSE(again.repaired) << (again.reasons.empty() ? "" : again.reasons.front());
  }
  EXPECT_GT(found, 80);
}

}  // namespace
}  // namespace varnolix
