#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "maintenance/data_set.h"

namespace varnolix {

// One entry of an index: the key text (as the engine stores it: trailing
// blanks removed, without the record-number suffix) and the data record it
// points to.
struct IndexEntry {
  std::int16_t ain = 0;
  std::string text;
  std::int32_t record = 0;
  auto operator<=>(const IndexEntry&) const = default;
};

// The data file whose records the entries of index ain point to, or nullptr
// for an index the system does not use.
const char* TargetFileOfIndex(int ain);

// Every entry the key catalogue derives from the filed records of the data
// set: for a live slide its keys in indexes 1 to 5 and one per distinct key
// word in index 13; for a deleted slide "*D*" in index 13; for a live history
// its keys in indexes 6, 8 and 9; for live photo facts the slide sequence in
// index 14. Records past their header's counter, damaged records (neither
// live nor deleted) and records the index cannot carry (past 32767) derive
// nothing. Sorted.
std::vector<IndexEntry> DeriveIndexEntries(const DataSet& data);

// Walks the two sorted lists once: missing(e) for each derived entry the
// index does not hold, extra(e, twice) for each held entry no record derives
// (twice: a second copy of an entry).
void DiffEntries(const std::vector<IndexEntry>& derived, const std::vector<IndexEntry>& held,
                 const std::function<void(const IndexEntry&)>& missing,
                 const std::function<void(const IndexEntry&, bool twice)>& extra);

// The whole records of the data file the entries of index ain point into
// (header included), or 0 for an index the system does not use: an entry
// naming a record past it points nowhere.
std::int64_t TargetRecordCount(const DataSet& data, int ain);

// What the index file holds, read without changing it.
struct IndexContents {
  bool present = false;
  bool signature = false;           // the header carries the signature
  std::vector<IndexEntry> entries;  // sorted
  // Leaf keys too short to carry a record number, or whose suffix names
  // another record than the pointer stored with them.
  std::vector<std::string> problems;
};

// Collects every leaf entry reachable from the 16 roots (in-order, through
// the tree, not the leaf chain: a broken chain is the structure check's
// business). Damaged nodes and pointers are passed over, never followed out
// of the file; each node is read once.
IndexContents ReadIndexEntries(const std::filesystem::path& indexFile);

}  // namespace varnolix
