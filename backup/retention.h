#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "backup/snapshot.h"

namespace varnolix {

// Which snapshots are kept: the newest kKeepLatest; of each of the last
// kKeepDays days (today and the days before it, by the local calendar) the
// newest of that day; of every month, for ever, the newest of that month.
// A snapshot dated after now counts as of today.
inline constexpr std::size_t kKeepLatest = 10;
inline constexpr int kKeepDays = 30;

// For each of times (seconds since 1970, in any order), whether the rule
// keeps it at the moment now.
std::vector<bool> SnapshotsToKeep(const std::vector<std::int64_t>& times, std::int64_t now);

// Removes from folder the snapshots the rule does not keep, and files a
// snapshot write cut short left there; returns the names removed.
// SnapshotError when one cannot be removed.
std::vector<std::string> PruneSnapshots(const std::filesystem::path& folder, std::int64_t now,
                                        FileSystem& disk = PosixFileSystem());

}  // namespace varnolix
