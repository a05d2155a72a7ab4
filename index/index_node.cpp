#include "index/index_node.h"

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

std::optional<SplitHalves> SplitNode(const IndexNode& node, std::string_view key, std::int16_t v) {
  const int n = node.Count();
  if (n < 1) return std::nullopt;
  std::array<Entry, kMaxEntries> old;
  for (int i = 1; i <= n; ++i)
    old[static_cast<std::size_t>(i - 1)] = {node.Key(i), node.RightPointer(i)};

  // First key of the right half: the one before the first key that begins
  // past the middle of the record.
  int first = n;
  for (int i = 1; i <= n; ++i) {
    if (node.Position(i) > IndexNode::kSplitPosition) {
      first = i - 1;
      break;
    }
  }
  if (first < 1) first = 1;

  const std::int16_t ao = node.AO() > 0 ? node.AO() : static_cast<std::int16_t>(-1);
  auto attempt = [&](int c) -> std::optional<SplitHalves> {
    std::span<const Entry> leftKeys(old.data(), static_cast<std::size_t>(c - 1));
    std::span<const Entry> rightKeys(old.data() + c - 1, static_cast<std::size_t>(n - c + 1));
    const bool keyGoesRight = key.compare(old[static_cast<std::size_t>(c - 1)].key) >= 0;
    const int keySize = static_cast<int>(key.size()) + kEntryOverhead;
    const int leftSize = SizeOf(leftKeys) + (keyGoesRight ? 0 : keySize);
    const int rightSize = SizeOf(rightKeys) + (keyGoesRight ? keySize : 0);
    const std::size_t leftCount = leftKeys.size() + (keyGoesRight ? 0 : 1);
    const std::size_t rightCount = rightKeys.size() + (keyGoesRight ? 1 : 0);
    if (leftCount == 0 || leftSize > IndexNode::kNodeArea || rightSize > IndexNode::kNodeArea ||
        static_cast<int>(leftCount) >= kMaxEntries || static_cast<int>(rightCount) >= kMaxEntries) {
      return std::nullopt;
    }
    SplitHalves halves;
    std::array<std::uint8_t, IndexNode::kRecordLength> bytes;
    Assemble(bytes, ao, leftKeys, 0, 0, 0);
    halves.left = IndexNode::FromRecord(bytes);
    Assemble(bytes, ao, rightKeys, 0, 0, 0);
    halves.right = IndexNode::FromRecord(bytes);
    halves.separator = std::string(halves.right.Key(1));
    IndexNode& target = keyGoesRight ? halves.right : halves.left;
    const IndexNode::SearchResult place = target.Search(key);
    if (!target.InsertAt(place.ikn, key, v)) return std::nullopt;
    return halves;
  };

  for (int c = first; c <= n; ++c) {
    if (auto halves = attempt(c)) return halves;
  }
  for (int c = first - 1; c >= 1; --c) {
    if (auto halves = attempt(c)) return halves;
  }
  return std::nullopt;
}

}  // namespace varnolix
