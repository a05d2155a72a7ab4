// The index repair's account of what it found: entries out of step with a
// record are named by their record, up to a limit, and entries naming no
// record at all are counted apart; a missing slide file stops it unless a
// rebuild is asked for.

#include "repair/index_repair.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data_set_builder.h"
#include "index/key_catalogue.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

namespace varnolix {
namespace {

namespace fs = std::filesystem;
using testing::DataSetBuilder;
using testing::TempDir;

std::vector<std::string> AffectedLines(const RepairOutcome& outcome) {
  std::vector<std::string> lines;
  for (const AffectedRecord& a : outcome.affected) lines.push_back(FormatAffected(a));
  return lines;
}

bool AnyHas(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Slides in records 2 and 3; one key word entry too many, naming a record.
TEST(IndexRepair, AnEntryTooManyIsNamedByItsRecordOrCountedAsNamingNone) {
  struct Case {
    std::int32_t record;
    bool ofARecord;  // the record is in the slide file
  };
  const Case cases[] = {
      {1, false},  // the header's record
      {2, true},
      {3, true},  // the last record of the file
      {4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    TempDir dir;
    {
      DataSetBuilder b(dir.path());
      b.AddSlide({});
      b.AddSlide({});
      b.Request("I", kKeyWordIndex, "EXTRA", c.record);
    }
    FixedClock clock{"12-22-2026", "10:30:00"};
    const RepairOutcome outcome = RepairDataDirectory(dir.path(), clock, false);
    ASSERT_EQ(outcome.reasons.size(), 1u);
    EXPECT_EQ(outcome.reasons[0],
              "the index was out of step with the data files (0 entries missing, 1 entry too "
              "many)");
    const std::vector<std::string> lines = AffectedLines(outcome);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(AnyHas(lines, "its index entries were out of step (0 missing, 1 too many)"),
              c.ofARecord)
        << lines[0];
    EXPECT_EQ(AnyHas(lines, "1 entry named records the data files do not hold; dropped"),
              !c.ofARecord)
        << lines[0];
  }
}

// Two hundred records are named one by one; more are counted.
TEST(IndexRepair, RecordsOutOfStepAreNamedUpToTwoHundred) {
  for (const int outOfStep : {200, 201}) {
    SCOPED_TRACE(outOfStep);
    TempDir dir;
    {
      DataSetBuilder b(dir.path());
      for (int i = 0; i < outOfStep; ++i) {
        const std::int32_t n = b.AddSlide({});
        b.Request("I", kKeyWordIndex, "EXTRA", n);
      }
    }
    FixedClock clock{"12-22-2026", "10:30:00"};
    const std::vector<std::string> lines =
        AffectedLines(RepairDataDirectory(dir.path(), clock, false));
    if (outOfStep == 200) {
      EXPECT_EQ(lines.size(), 200u);
      EXPECT_FALSE(AnyHas(lines, "more records had entries out of step"));
    } else {
      ASSERT_EQ(lines.size(), 201u);
      EXPECT_TRUE(AnyHas(lines, "1 more records had entries out of step")) << lines.back();
    }
  }
}

// Without its slide file (and with no entry that names one of its records)
// the index is left as it is, unless a rebuild is asked for.
TEST(IndexRepair, AMissingSlideFileStopsTheRepairUnlessARebuildIsAskedFor) {
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force);
    TempDir dir;
    { DataSetBuilder b(dir.path()); }
    fs::remove(dir / "VRNXMAIN.DAT");
    const std::vector<std::uint8_t> index = testing::ReadBytes(dir / "VRNXMAIN.IDX");
    FixedClock clock{"12-22-2026", "10:30:00"};
    const RepairOutcome outcome = RepairDataDirectory(dir.path(), clock, force);
    EXPECT_EQ(outcome.repaired, force);
    if (force) {
      ASSERT_FALSE(outcome.reasons.empty());
      EXPECT_EQ(outcome.reasons[0], "a rebuild of the index was asked for");
    } else {
      EXPECT_TRUE(outcome.reasons.empty());
      EXPECT_EQ(testing::ReadBytes(dir / "VRNXMAIN.IDX"), index);
    }
  }
}

}  // namespace
}  // namespace varnolix
