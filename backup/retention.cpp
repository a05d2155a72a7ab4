/*
 * Decides which snapshots outlive a pruning and removes the others. SnapshotsToKeep works on times
 * alone and answers in the order they were given, so PruneSnapshots can match its answer to the
 * list by position. The pruning then removes hidden temporary files as well, and syncs the folder
 * once if anything went.
 */
#include "backup/retention.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <system_error>

#include "platform/clock.h"

namespace varnolix {

namespace {

// Days since 0000-03-01 of a date of the proleptic Gregorian calendar.
std::int64_t DayCount(int year, int month, int day) {
  // The year is taken to begin in March, which puts a leap day at its end. 1 March 2024 gives era
  // 5, yoe 24 and doy 0, so 5 * 146097 + 8766 = 739251.
  const int y = month <= 2 ? year - 1 : year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int64_t>(era) * 146097 + doe;
}

}  // namespace

std::vector<bool> SnapshotsToKeep(const std::vector<std::int64_t>& times, std::int64_t now) {
  std::vector<std::size_t> order(times.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  // Newest first; of two of one second, the later in the list first.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return times[a] > times[b]; });
  std::vector<bool> keep(times.size(), false);
  for (std::size_t i = 0; i < order.size() && i < kKeepLatest; ++i) keep[order[i]] = true;
  const LocalTime today = ToLocalTime(now);
  const std::int64_t todayCount = DayCount(today.year, today.month, today.day);
  std::map<std::int64_t, bool> daySeen;
  std::map<std::int64_t, bool> monthSeen;
  for (const std::size_t i : order) {
    const LocalTime t = ToLocalTime(times[i]);
    // Only the day is held to today; the month below is taken from the snapshot's own date.
    const std::int64_t day = std::min(DayCount(t.year, t.month, t.day), todayCount);
    // One number for each month: December 2024 is 24300, January 2025 is 24301.
    const std::int64_t month = static_cast<std::int64_t>(t.year) * 12 + t.month;
    // Differences of 0 to 29 pass, which is today and the 29 days before it.
    if (todayCount - day < kKeepDays && !daySeen[day]) {
      daySeen[day] = true;
      keep[i] = true;
    }
    if (!monthSeen[month]) {
      monthSeen[month] = true;
      keep[i] = true;
    }
  }
  return keep;
}

std::vector<std::string> PruneSnapshots(const std::filesystem::path& folder, std::int64_t now,
                                        FileSystem& disk) {
  std::vector<std::string> removed;
  const std::vector<SnapshotInfo> list = ListSnapshots(folder);
  std::vector<std::int64_t> times;
  for (const SnapshotInfo& info : list) times.push_back(info.time);
  const std::vector<bool> keep = SnapshotsToKeep(times, now);
  auto remove = [&](const std::filesystem::path& path) {
    if (const int error = disk.Remove(path); error != 0 && error != ENOENT) {
      throw SnapshotError("Cannot remove " + path.string() + ": " + std::strerror(error));
    }
    removed.push_back(path.filename().string());
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    // A snapshot whose header does not decode is missing from the list, so it is neither counted
    // nor removed.
    if (!keep[i]) remove(list[i].path);
  }
  std::error_code error;
  // Gathered first and removed after the walk, since a directory changed while it is iterated may
  // or may not show the change.
  std::vector<std::filesystem::path> leftovers;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 1 && name[0] == '.' && name.ends_with(".tmp"))
      leftovers.push_back(entry.path());
  }
  for (const auto& path : leftovers) remove(path);
  if (!removed.empty()) disk.SyncDirectory(folder);
  return removed;
}

}  // namespace varnolix
