/*
 * Checks which snapshots the retention rule keeps, then that pruning a real folder deletes the
 * others. Each case pairs snapshot times with the verdict expected; only the times go to
 * SnapshotsToKeep, and its answers are compared by position. A snapshot stays when it is among the
 * ten newest, the newest of one of the last thirty days or the newest of its month, so an expected
 * drop must fail all three. Now is a fixed moment on December 25, 2026.
 */
#include "backup/retention.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "backup/snapshot.h"
#include "repair/data_set_builder.h"
#include "support/temp_dir.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::TempDir;
namespace fs = std::filesystem;

// The moment of a local date and hour, whatever the time zone of the run.
std::int64_t At(int year, int month, int day, int hour = 12, int minute = 0) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  // May lie outside the month: mktime normalises it, and DailyFor relies on that, as December 25 -
  // 39 = -14 becomes November 16.
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  // Lets mktime decide whether summer time applies on that date, so the hour stays the local one
  // asked for.
  t.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&t));
}

struct Dated {
  std::int64_t time;
  bool kept;
};

struct RetentionCase {
  const char* what;
  std::vector<Dated> snapshots;
};

std::vector<Dated> DailyFor(int days, int keptDays) {
  // One a day at noon, today last; the newest keptDays of them kept.
  std::vector<Dated> list;
  for (int i = days - 1; i >= 0; --i) {
    list.push_back({At(2026, 12, 25 - i), i < keptDays});
  }
  return list;
}

std::vector<RetentionCase> Cases() {
  std::vector<RetentionCase> cases;
  {
    RetentionCase c{"twelve today: the ten newest", {}};
    for (int h = 0; h < 12; ++h) c.snapshots.push_back({At(2026, 12, 25, h), h >= 2});
    cases.push_back(c);
  }
  // Forty days, one each: the thirty days up to today; the ten older ones
  // are of November, whose newest (November 26) is among the thirty.
  cases.push_back({"forty days, one a day: thirty days", DailyFor(40, 30)});
  {
    RetentionCase c{"old years: the newest of each month", {}};
    for (int month = 1; month <= 12; ++month) {
      c.snapshots.push_back({At(2024, month, 1), false});
      c.snapshots.push_back({At(2024, month, 15), false});
      c.snapshots.push_back({At(2024, month, 28), true});
    }
    // And the ten newest, whatever their month.
    for (std::size_t i = c.snapshots.size() - 10; i < c.snapshots.size(); ++i) {
      // Indexes 26 to 35: September 28, already kept, and all nine of October to December. This
      // holds only because the list was built oldest first.
      c.snapshots[i].kept = true;
    }
    cases.push_back(c);
  }
  {
    RetentionCase c{"several on each of the last days: the newest of each day", {}};
    for (int day = 10; day <= 24; ++day) {
      c.snapshots.push_back({At(2026, 12, day, 9), false});
      c.snapshots.push_back({At(2026, 12, day, 17), true});
    }
    // The ten newest: the fifteen of the 24th to the 20th at 17h, and at 9h
    // those of the 24th to the 20th.
    for (Dated& d : c.snapshots) {
      // Inclusive, since the 20th at 9h is itself the tenth newest: five days of two each.
      if (d.time >= At(2026, 12, 20, 9)) d.kept = true;
    }
    cases.push_back(c);
  }
  {
    RetentionCase c{"a clock set back: one dated tomorrow counts as today", {}};
    for (int m = 0; m < 10; ++m) c.snapshots.push_back({At(2026, 12, 26, 10, m), true});
    // Dropped because the ten of the 26th fill the ten newest and, counted as today, also hold the
    // newest of the day and of December.
    c.snapshots.push_back({At(2026, 12, 25, 8), false});
    c.snapshots.push_back({At(2026, 12, 24, 8), true});
    cases.push_back(c);
  }
  {
    RetentionCase c{"the thirtieth day back is the last one kept by day", {}};
    // These use up the ten newest, so the November ones below can be kept only by day or by month.
    for (int m = 0; m < 10; ++m) c.snapshots.push_back({At(2026, 12, 25, 10, m), true});
    c.snapshots.push_back({At(2026, 11, 26, 9), false});  // November's older one
    c.snapshots.push_back({At(2026, 11, 26, 10), true});  // day 29 back
    // Thirty days back is one too far, and the month does not save it: November 26 at 10h is
    // newer.
    c.snapshots.push_back({At(2026, 11, 25, 10), false});
    cases.push_back(c);
  }
  return cases;
}

TEST(Retention, KeepsTheLastTenOneADayForThirtyDaysAndOneAMonth) {
  const std::int64_t now = At(2026, 12, 25, 12);
  for (const RetentionCase& c : Cases()) {
    std::vector<std::int64_t> times;
    for (const Dated& d : c.snapshots) times.push_back(d.time);
    const std::vector<bool> keep = SnapshotsToKeep(times, now);
    ASSERT_EQ(keep.size(), times.size()) << c.what;
    for (std::size_t i = 0; i < times.size(); ++i) {
      EXPECT_EQ(keep[i], c.snapshots[i].kept) << c.what << ": snapshot " << i;
    }
  }
}

TEST(Retention, TheOrderGivenDoesNotMatter) {
  const std::int64_t now = At(2026, 12, 25, 12);
  std::vector<Dated> daily = DailyFor(40, 30);
  std::vector<std::int64_t> times;
  // The list runs oldest first, so the times go in newest first and answer i belongs to daily[size
  // - 1 - i].
  for (auto it = daily.rbegin(); it != daily.rend(); ++it) times.push_back(it->time);
  const std::vector<bool> keep = SnapshotsToKeep(times, now);
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_EQ(keep[i], daily[daily.size() - 1 - i].kept) << i;
  }
}

TEST(Retention, PruneRemovesWhatTheRuleDropsAndLeftoversOfACutWrite) {
  TempDir data;
  {
    DataSetBuilder b(data.path());
    b.AddSlide({});
  }
  const DataFilesCopy copy = ReadDataFiles(data.path());
  const fs::path folder = data / "backups";
  for (int h = 0; h < 12; ++h) WriteSnapshot(copy, folder, At(2026, 12, 25, h));
  std::ofstream(folder / ".20261225-130000-0.tmp") << "cut short";
  const std::vector<std::string> removed = PruneSnapshots(folder, At(2026, 12, 25, 13));
  // The snapshots of 0h and 1h, older than the ten newest, and the leftover .tmp file.
  EXPECT_EQ(removed.size(), 3u);
  const std::vector<SnapshotInfo> left = ListSnapshots(folder);
  ASSERT_EQ(left.size(), 10u);
  EXPECT_EQ(left.front().time, At(2026, 12, 25, 2));
  EXPECT_FALSE(fs::exists(folder / ".20261225-130000-0.tmp"));
  EXPECT_TRUE(PruneSnapshots(folder, At(2026, 12, 25, 13)).empty());
}

}  // namespace
}  // namespace varnolix
