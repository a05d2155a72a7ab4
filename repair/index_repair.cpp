#include "repair/index_repair.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "index/index_check.h"
#include "platform/fatal_error.h"
#include "records/commit_journal.h"
#include "records/file_names.h"
#include "repair/data_set.h"
#include "repair/index_entries.h"
#include "repair/integrity_check.h"
#include "repair/repair_mark.h"

namespace varnolix {

namespace {

// How many records the outcome names one by one when the entries were out
// of step; beyond that it counts them.
constexpr std::size_t kAffectedListLimit = 200;

struct Differences {
  std::size_t missing = 0;
  std::size_t extra = 0;
  std::size_t nowhere = 0;  // entries naming records no data file holds
  // (file, record) -> (missing, extra)
  std::map<std::pair<std::string, std::int64_t>, std::pair<int, int>> byRecord;
};

Differences Compare(const DataSet& data, const std::vector<IndexEntry>& derived,
                    const std::vector<IndexEntry>& held) {
  Differences d;
  auto missing = [&](const IndexEntry& e) {
    ++d.missing;
    ++d.byRecord[{TargetFileOfIndex(e.ain), e.record}].first;
  };
  auto extra = [&](const IndexEntry& e, bool) {
    ++d.extra;
    const char* file = TargetFileOfIndex(e.ain);
    if (file == nullptr || e.record < 2 || e.record > TargetRecordCount(data, e.ain)) {
      ++d.nowhere;
    } else {
      ++d.byRecord[{file, e.record}].second;
    }
  };
  DiffEntries(derived, held, missing, extra);
  return d;
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What the index file was found to be, against the records.
struct IndexState {
  bool present = false;
  bool signature = false;
  std::vector<Problem> damage;  // the same damage the check reports
  bool derivesEntries = false;  // the records give the index entries to hold
  bool readable() const { return present && signature && damage.empty(); }
  Differences diff;  // when readable: the entries out of step
};

// The entries the records derive against those the index holds, compared
// only when their digests differ: one pass over each side, and only the
// entries out of step listed and matched up, to name the records affected.
Differences CompareWithIndex(const std::filesystem::path& indexPath, const DataSet& data,
                             const EntryDigests& held, const EntryDigests& derivedDigests) {
  if (held == derivedDigests) return {};
  const std::vector<IndexEntry> derived = DeriveIndexEntries(data);
  return Compare(data, derived, ReadIndexEntries(indexPath, true).entries);
}

// Why the directory is repaired, one reason a line; empty when it need not be.
std::vector<std::string> RepairReasons(bool force, const std::optional<std::string>& mark,
                                       const IndexState& index, const DataRepair& dataRepair) {
  std::vector<std::string> reasons;
  if (force) reasons.push_back("a rebuild of the index was asked for");
  if (mark) {
    reasons.push_back("the last run ended because the index and the data disagreed" +
                      (mark->empty() ? std::string() : " (" + *mark + ")"));
  }
  if (!index.present && index.derivesEntries) {
    reasons.push_back("the index file VRNXMAIN.IDX was missing");
  } else if (index.present && !index.signature && index.derivesEntries) {
    reasons.push_back(
        "the index file VRNXMAIN.IDX had no valid header (a damaged or foreign file)");
  } else if (!index.damage.empty()) {
    reasons.push_back("the index file was damaged: " + index.damage.front().what);
  }
  if (!dataRepair.Empty()) {
    reasons.insert(reasons.end(), dataRepair.reasons.begin(), dataRepair.reasons.end());
  }
  const Differences& diff = index.diff;
  if (index.readable() && (diff.missing > 0 || diff.extra > 0)) {
    reasons.push_back("the index was out of step with the data files (" +
                      Plural(diff.missing, "entry", "entries") + " missing, " +
                      Plural(diff.extra, "entry", "entries") + " too many)");
  }
  return reasons;
}

// Names the records whose entries were out of step (up to
// kAffectedListLimit, then a count), leaving out those the data repair
// named already, and the entries that named no record at all.
void NameOutOfStepRecords(const DataSet& data, const DataRepair& dataRepair,
                          const Differences& diff, std::vector<AffectedRecord>& affected) {
  std::size_t listed = 0;
  std::size_t unlisted = 0;
  for (const auto& byRecord : diff.byRecord) {
    // Named, not bound: a lambda below uses it (clang 14 captures no bindings).
    const auto& where = byRecord.first;
    const auto& counts = byRecord.second;
    const bool named = std::any_of(
        dataRepair.affected.begin(), dataRepair.affected.end(),
        [&](const AffectedRecord& a) { return a.file == where.first && a.record == where.second; });
    if (named) continue;
    if (listed++ >= kAffectedListLimit) {
      ++unlisted;
      continue;
    }
    const std::string what = DescribeRecord(data, where.first, where.second) +
                             ": its index entries were out of step (" +
                             std::to_string(counts.first) + " missing, " +
                             std::to_string(counts.second) + " too many); rebuilt from the record";
    affected.push_back({where.first, where.second, what});
  }
  if (unlisted > 0) {
    affected.push_back(
        {kIndexFileName, 0, std::to_string(unlisted) + " more records had entries out of step"});
  }
  if (diff.nowhere > 0) {
    affected.push_back({kIndexFileName, 0,
                        Plural(diff.nowhere, "entry", "entries") +
                            " named records the data files do not hold; dropped"});
  }
}

// Stages the repaired data files, rebuilds the index from their records and
// puts them all in place in one commit, then drops the repair mark.
void ApplyRepair(const std::filesystem::path& dir, DataSet data, const DataRepair& dataRepair,
                 const Clock& clock, const RepairListener& listener, FileSystem& fs,
                 RepairOutcome& outcome) {
  if (listener.starting) listener.starting(outcome.reasons);
  RebuildCommit commit;
  commit.alongside = StageDataRepair(data, dataRepair, fs);
  commit.faults = listener.faults;
  commit.fs = &fs;
  // From the records as repaired; the records' memory is given back before
  // the new trees are built.
  outcome.rebuild = RebuildIndexFile(dir, std::move(data), clock, listener.progress, commit);
  // Once the new files are in place: a run cut short before this rebuilds
  // again, from the repaired files.
  RemoveRepairMark(dir);
  try {
    SyncDirectory(dir, fs);
  } catch (const FatalError& e) {
    outcome.rebuild.warnings.push_back(std::string("the repaired files are in place, but ") +
                                       e.what());
  }
  outcome.repaired = true;
}

}  // namespace

RepairOutcome RepairDataDirectory(const std::filesystem::path& dir, const Clock& clock, bool force,
                                  const RepairListener& listener, FileSystem& fs) {
  RepairOutcome outcome;
  outcome.finished = RemoveStagingLeftovers(dir, fs);
  const std::filesystem::path indexPath = dir / kIndexFileName;
  // The index first: its buffer is freed before the records are read.
  const IndexContents held = ReadIndexEntries(indexPath, false);
  IndexState index;
  index.present = held.present;
  index.signature = held.signature;
  // The first line of the damage says why.
  if (held.present && held.signature) index.damage = IndexDamage(indexPath, held, 1);
  DataSet data = LoadDataSet(dir);
  // Before anything is written, and before the program creates a file anew.
  if (const EmptyFileInUse inUse = FindEmptyFileInUse(data, held.digests); !inUse.file.empty()) {
    throw FatalError(inUse.message);
  }
  if (!data.slides.present && !force) return outcome;

  const std::optional<std::string> mark = ReadRepairMark(dir);
  const DataRepair dataRepair = PlanDataRepair(data);
  const EntryDigests derivedDigests = DeriveEntryDigests(data);
  index.derivesEntries = EntryCount(derivedDigests) > 0;
  if (index.readable())
    index.diff = CompareWithIndex(indexPath, data, held.digests, derivedDigests);

  outcome.reasons = RepairReasons(force, mark, index, dataRepair);
  if (outcome.reasons.empty()) return outcome;
  outcome.affected = dataRepair.affected;
  if (index.readable()) NameOutOfStepRecords(data, dataRepair, index.diff, outcome.affected);
  ApplyRepair(dir, std::move(data), dataRepair, clock, listener, fs, outcome);
  return outcome;
}

}  // namespace varnolix
