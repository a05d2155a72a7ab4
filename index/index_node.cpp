#include "index/index_node.h"

#include <algorithm>
#include <cstring>

namespace varnolix {

namespace {

// Space one key takes in a node: its bytes, its right pointer and its entry in
// the position table.
constexpr int kEntryOverhead = 3;
// Count byte, p1, the trailer position, AO and the trailer.
constexpr int kEmptyNodeSize = 10;
// The most keys a node area can describe: every key costs at least its
// pointer and position byte.
constexpr int kMaxEntries = (IndexNode::kNodeArea - kEmptyNodeSize) / 2 + 1;

struct Entry {
  std::string_view key;
  std::int16_t pointer;
};

// Used size of a node holding these entries.
int SizeOf(std::span<const Entry> entries) {
  int size = kEmptyNodeSize;
  for (const Entry& e : entries) size += static_cast<int>(e.key.size()) + kEntryOverhead;
  return size;
}

}  // namespace

IndexNode::IndexNode() {
  bytes_[1] = 5;  // the trailer begins right after AO
}

std::optional<std::string> IndexNode::Problem(std::span<const std::uint8_t> record) {
  if (record.size() != kRecordLength)
    return "record is not " + std::to_string(kRecordLength) + " bytes";
  const int n = record[0];
  // The trailer's last byte is position p(n+1) + 5, which must stay in the node area.
  constexpr int kLastTrailerPosition = kNodeArea - 5;
  if (n + 5 > kLastTrailerPosition) {
    return "key count " + std::to_string(n) + " does not fit in the node";
  }
  if (record[1] != n + 5) {
    return "first key position is " + std::to_string(record[1]) + " where " +
           std::to_string(n + 5) + " belongs";
  }
  for (int i = 1; i <= n; ++i) {
    const int begin = record[static_cast<std::size_t>(i)];
    const int next = record[static_cast<std::size_t>(i + 1)];
    if (next < begin + 2) {
      return "key " + std::to_string(i) + " at position " + std::to_string(begin) +
             " ends before its pointer (next position " + std::to_string(next) + ")";
    }
  }
  const int trailer = record[static_cast<std::size_t>(n + 1)];
  if (trailer > kLastTrailerPosition) {
    return "link trailer at position " + std::to_string(trailer) + " runs past the node area";
  }
  const std::int16_t ao = GetInt16(record, static_cast<std::size_t>(n) + 2);
  if (ao > 0 && n == 0) return "internal node without keys";
  return std::nullopt;
}

IndexNode IndexNode::FromRecord(std::span<const std::uint8_t> record) {
  IndexNode node;
  std::memcpy(node.bytes_.data(), record.data(), kRecordLength);
  return node;
}

std::string_view IndexNode::Key(int i) const {
  const int begin = Position(i);
  const int length = Position(i + 1) - begin - 2;
  return std::string_view(reinterpret_cast<const char*>(bytes_.data()) + begin - 1,
                          static_cast<std::size_t>(length));
}

IndexNode::SearchResult IndexNode::Search(std::string_view key) const {
  SearchResult result;
  int lo = 1;
  int hi = Count();
  while (hi >= lo) {
    const int mid = (lo + hi) / 2;
    const int order = key.compare(Key(mid));
    if (order == 0) {
      result.found = true;
      result.ikn = mid;
      result.dx = RightPointer(mid);
      return result;
    }
    if (order > 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  result.ikn = lo;
  result.dx = lo == 1 ? AO() : RightPointer(lo - 1);
  return result;
}

namespace {

// Lays out a node from its parts in the one form the position table allows.
// The caller has made sure the entries fit in the node area.
void Assemble(std::array<std::uint8_t, IndexNode::kRecordLength>& out, std::int16_t ao,
              std::span<const Entry> entries, std::int16_t lpt, std::int16_t upt,
              std::int16_t rpt) {
  out.fill(0);
  const int n = static_cast<int>(entries.size());
  out[0] = static_cast<std::uint8_t>(n);
  int position = n + 5;  // p1
  std::size_t byte = static_cast<std::size_t>(n) + 2;
  PutInt16(out, byte, ao);
  byte += 2;
  for (int i = 0; i < n; ++i) {
    const Entry& e = entries[static_cast<std::size_t>(i)];
    out[static_cast<std::size_t>(i) + 1] = static_cast<std::uint8_t>(position);
    std::memcpy(&out[byte], e.key.data(), e.key.size());
    byte += e.key.size();
    PutInt16(out, byte, e.pointer);
    byte += 2;
    position += static_cast<int>(e.key.size()) + 2;
  }
  out[static_cast<std::size_t>(n) + 1] = static_cast<std::uint8_t>(position);
  PutInt16(out, byte, lpt);
  PutInt16(out, byte + 2, upt);
  PutInt16(out, byte + 4, rpt);
}

}  // namespace

bool IndexNode::InsertAt(int j, std::string_view key, std::int16_t v) {
  const int n = Count();
  if (j < 1 || j > n + 1 || n + 1 >= kMaxEntries) return false;
  if (UsedSize() + static_cast<int>(key.size()) + kEntryOverhead > kNodeArea) return false;
  std::array<Entry, kMaxEntries> entries;
  std::size_t count = 0;
  for (int i = 1; i < j; ++i) entries[count++] = {Key(i), RightPointer(i)};
  entries[count++] = {key, v};
  for (int i = j; i <= n; ++i) entries[count++] = {Key(i), RightPointer(i)};
  std::array<std::uint8_t, kRecordLength> out;
  Assemble(out, AO(), std::span(entries.data(), count), LPT(), UPT(), RPT());
  bytes_ = out;
  return true;
}

void IndexNode::RemoveAt(int j) {
  const int n = Count();
  if (j < 1 || j > n) return;
  std::array<Entry, kMaxEntries> entries;
  std::size_t count = 0;
  for (int i = 1; i <= n; ++i) {
    if (i != j) entries[count++] = {Key(i), RightPointer(i)};
  }
  std::array<std::uint8_t, kRecordLength> out;
  Assemble(out, AO(), std::span(entries.data(), count), LPT(), UPT(), RPT());
  bytes_ = out;
}

namespace {

// The preferred split of the node's entries and the new key (all, 0-based,
// the key at index at - 1): the first entry of the right half, which in an
// internal node moves up as the separator, the rest following it.
// In a leaf: the key before the first key that begins past position 128. In
// an internal node: near the middle by bytes, or towards the end of the last
// node of a level (the start of the first) where the key goes there.
int PreferredFirst(const IndexNode& node, std::span<const Entry> all, int at) {
  const int n = node.Count();
  const int count = n + 1;
  if (node.IsLeaf()) {
    int oldFirst = n;
    for (int i = 1; i <= n; ++i) {
      if (node.Position(i) > IndexNode::kSplitPosition) {
        oldFirst = i - 1;
        break;
      }
    }
    if (oldFirst < 1) oldFirst = 1;
    // Old key j sits at all[j - 1] before the new key's place, at all[j] after it.
    return oldFirst < at ? oldFirst - 1 : oldFirst;
  }
  // An internal node's halves: left all[0..m-1], separator all[m], right
  // all[m+1..]; the smallest half keeps two keys where there are five or more.
  const int least = count >= 5 ? 2 : 1;
  const bool appends = at == n + 1 && node.RPT() == 0;
  const bool prepends = at == 1 && node.LPT() == 0;
  int m;
  if (appends) {
    m = count - 1 - least;
  } else if (prepends) {
    m = least;
  } else {
    const int half = SizeOf(all) / 2;
    int bytes = kEmptyNodeSize;
    m = 0;
    while (m < count - 1 &&
           bytes + static_cast<int>(all[static_cast<std::size_t>(m)].key.size()) + kEntryOverhead <=
               half) {
      bytes += static_cast<int>(all[static_cast<std::size_t>(m)].key.size()) + kEntryOverhead;
      ++m;
    }
  }
  return std::max(least, std::min(m, count - 1 - least));
}

}  // namespace

std::optional<SplitHalves> SplitNode(const IndexNode& node, std::string_view key, std::int16_t v) {
  const int n = node.Count();
  if (n < 1 || n + 1 >= kMaxEntries) return std::nullopt;
  // Where the key goes: after an equal key (a stale separator), as a descent
  // places it.
  const IndexNode::SearchResult place = node.Search(key);
  const int at = place.found ? place.ikn + 1 : place.ikn;
  std::array<Entry, kMaxEntries> all;
  std::size_t count = 0;
  for (int i = 1; i < at; ++i) all[count++] = {node.Key(i), node.RightPointer(i)};
  all[count++] = {key, v};
  for (int i = at; i <= n; ++i) all[count++] = {node.Key(i), node.RightPointer(i)};
  const std::span<const Entry> entries(all.data(), count);
  const int total = static_cast<int>(count);
  const bool internal = !node.IsLeaf();
  const std::int16_t ao = internal ? node.AO() : static_cast<std::int16_t>(-1);

  auto attempt = [&](int first) -> std::optional<SplitHalves> {
    // A leaf's right half starts with entry first; an internal node's with
    // the one after it, the separator's child becoming its AO.
    const int rightBegin = internal ? first + 1 : first;
    if (first < 1 || rightBegin >= total) return std::nullopt;
    const std::span<const Entry> left = entries.first(static_cast<std::size_t>(first));
    const std::span<const Entry> right = entries.subspan(static_cast<std::size_t>(rightBegin));
    if (SizeOf(left) > IndexNode::kNodeArea || SizeOf(right) > IndexNode::kNodeArea) {
      return std::nullopt;
    }
    SplitHalves halves;
    std::array<std::uint8_t, IndexNode::kRecordLength> bytes;
    Assemble(bytes, ao, left, 0, 0, 0);
    halves.left = IndexNode::FromRecord(bytes);
    const std::int16_t rightAO =
        internal ? entries[static_cast<std::size_t>(first)].pointer : static_cast<std::int16_t>(-1);
    Assemble(bytes, rightAO, right, 0, 0, 0);
    halves.right = IndexNode::FromRecord(bytes);
    halves.separator = std::string(entries[static_cast<std::size_t>(first)].key);
    return halves;
  };

  // Should the preferred point leave a half above the node area (long keys
  // next to short ones can do so), it moves one entry at a time towards the
  // other half until both fit.
  const int preferred = PreferredFirst(node, entries, at);
  for (int first = preferred; first < total; ++first) {
    if (auto halves = attempt(first)) return halves;
  }
  for (int first = preferred - 1; first >= 1; --first) {
    if (auto halves = attempt(first)) return halves;
  }
  return std::nullopt;
}

}  // namespace varnolix
