#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "repair/data_set.h"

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

// An order-free summary of the entries of one index: how many, and two sums
// (mod 2^64) of independent 64-bit hashes of (text, record). Equal
// collections give equal digests whatever order they come in; two unequal
// ones give equal digests only by a 128-bit coincidence. This lets the
// start-up and the check compare the entries the records derive with those
// the index holds in one pass over each, without keeping or sorting either;
// only when the digests differ are the entries listed and compared one by
// one to say which differ.
struct EntryDigest {
  std::uint64_t count = 0;
  std::uint64_t sumA = 0;
  std::uint64_t sumB = 0;
  void Add(std::string_view text, std::int32_t record);
  bool operator==(const EntryDigest&) const = default;
};

// By index number: digests[ain] (digests[0] is unused).
using EntryDigests = std::array<EntryDigest, 17>;

std::uint64_t EntryCount(const EntryDigests& digests);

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

// Hands each of those entries to each (ain, text, record), in record order.
void ForEachDerivedEntry(
    const DataSet& data,
    const std::function<void(std::int16_t ain, std::string_view text, std::int32_t record)>& each);

// The digests of those entries.
EntryDigests DeriveEntryDigests(const DataSet& data);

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
  std::vector<IndexEntry> entries;  // sorted; empty unless asked for
  EntryDigests digests;             // of every entry found, always
  // Longer than any index can be: not read (problems says so).
  bool tooLarge = false;
  // Leaf keys too short to carry a record number, or whose suffix names
  // another record than the pointer stored with them.
  std::vector<std::string> problems;
};

// Collects every leaf entry reachable from the 16 roots (in-order, through
// the tree, not the leaf chain: a broken chain is the structure check's
// business). Damaged nodes and pointers are passed over, never followed out
// of the file; each node is read once. The entries themselves are kept only
// when withEntries is set; the digests are always made.
IndexContents ReadIndexEntries(const std::filesystem::path& indexFile, bool withEntries = true);

}  // namespace varnolix
