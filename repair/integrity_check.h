#pragma once

// repair/: the checks and repairs of a data directory read whole (the data
// set): the integrity check, record rules, index entries, index rebuild and
// repair, data repair, the repair mark. It uses platform, index and records
// only, never a session.

#include <cstddef>
#include <filesystem>
#include <vector>

#include "repair/data_set.h"
#include "repair/index_entries.h"
#include "repair/problem.h"

namespace varnolix {

struct CheckCounts {
  std::int64_t liveSlides = 0;
  std::int64_t deletedSlides = 0;
  std::int64_t liveHistories = 0;
  std::int64_t livePhotos = 0;
  std::size_t indexEntries = 0;
};

struct CheckReport {
  std::vector<Problem> problems;  // as printed: some kinds may be summarised
  std::size_t total = 0;          // every problem found, summarised or not
  CheckCounts counts;
  bool Sound() const { return total == 0; }
  bool Has(ProblemKind kind) const;
};

// Reads the four files of dir without changing anything and reports every
// problem: lengths and headers; every filed record's fields; the links
// between slides, histories and photo facts; the structure of all 16 index
// trees (index/index_check.h); and that the index entries are exactly those
// the records derive through the key catalogue. A read error of the
// operating system raises FatalError.
CheckReport CheckDataDirectory(const std::filesystem::path& dir);

// The same on a data set already read, with the index file at indexFile.
CheckReport CheckDataSet(const DataSet& data, const std::filesystem::path& indexFile);

// Only the record problems (fields, links, counters, lengths): no index.
void CheckRecords(const DataSet& data, ProblemList& problems);

// The damage of an index file that carries its signature, found the same way
// by the check and by the start-up look: a partial last record, the
// structure of its trees (index/index_check.h; at most maxStructure lines)
// and leaf keys whose record suffix disagrees with their pointer. The check
// reports each; the start-up rebuilds the index on any.
std::vector<Problem> IndexDamage(const std::filesystem::path& indexFile, const IndexContents& index,
                                 std::size_t maxStructure);

// Compares the derived entries with the index's, reporting each difference.
void CompareEntries(const DataSet& data, const std::vector<IndexEntry>& derived,
                    const IndexContents& index, ProblemList& problems);

}  // namespace varnolix
