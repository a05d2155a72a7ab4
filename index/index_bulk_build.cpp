#include "index/index_bulk_build.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "index/index_header.h"
#include "index/index_node.h"
#include "index/index_request.h"
#include "platform/fatal_error.h"
#include "platform/text.h"

namespace varnolix {

// The builder's view of a BulkKeys.
class BulkKeysAccess {
 public:
  using Ref = BulkKeys::Ref;
  static std::vector<Ref>& Refs(BulkKeys& keys) { return keys.refs_; }
  static const std::vector<char>& Bytes(const BulkKeys& keys) { return keys.bytes_; }
};

namespace {

constexpr int kIndexCount = IndexHeader::kIndexCount;
// NextFreeNode must be able to name the record after the last node.
constexpr int kMaxNodeRecord = 32766;

// Lays out a node whose keys arrive in ascending order, each after the last:
// the bytes IndexNode::InsertAt leaves for a key placed after all others,
// without laying out the keys before it again for every key.
class NodeFiller {
 public:
  explicit NodeFiller(std::int16_t ao) : ao_(ao) {}

  // As IndexNode::UsedSize: the key count, the positions, AO, the keys with
  // their pointers and the trailer.
  int UsedSize() const { return count_ + 10 + keyBytes_; }

  // Appends key with right pointer v; false, leaving the node unchanged,
  // when the result would not fit in the node area.
  bool Append(std::string_view key, std::int16_t v) {
    const int length = static_cast<int>(key.size());
    if (count_ + 1 >= kMaxKeys || UsedSize() + length + 3 > IndexNode::kNodeArea) return false;
    const auto at = static_cast<std::size_t>(keyBytes_);
    std::memcpy(&body_[at], key.data(), key.size());
    const auto value = static_cast<std::uint16_t>(v);
    body_[at + key.size()] = static_cast<std::uint8_t>(value & 0xFF);
    body_[at + key.size() + 1] = static_cast<std::uint8_t>(value >> 8);
    lengths_[static_cast<std::size_t>(count_)] = static_cast<std::uint8_t>(length);
    keyBytes_ += length + 2;
    ++count_;
    return true;
  }

  IndexNode Node() const {
    std::array<std::uint8_t, IndexNode::kRecordLength> out{};
    const auto n = static_cast<std::size_t>(count_);
    out[0] = static_cast<std::uint8_t>(n);
    int position = count_ + 5;  // p1
    for (std::size_t i = 0; i < n; ++i) {
      out[i + 1] = static_cast<std::uint8_t>(position);
      position += lengths_[i] + 2;
    }
    out[n + 1] = static_cast<std::uint8_t>(position);
    const auto ao = static_cast<std::uint16_t>(ao_);
    out[n + 2] = static_cast<std::uint8_t>(ao & 0xFF);
    out[n + 3] = static_cast<std::uint8_t>(ao >> 8);
    std::memcpy(&out[n + 4], body_.data(), static_cast<std::size_t>(keyBytes_));
    // LPT, UPT and RPT stay 0 until the level is linked.
    return IndexNode::FromRecord(out);
  }

 private:
  // As many keys as the position table of a node can name.
  static constexpr int kMaxKeys = (IndexNode::kNodeArea - 10) / 2 + 1;
  std::int16_t ao_;
  int count_ = 0;
  int keyBytes_ = 0;
  std::array<std::uint8_t, IndexNode::kRecordLength> body_{};
  std::array<std::uint8_t, kMaxKeys> lengths_{};
};

// A node of the level being built, before it is written: its record, its
// first key (the separator the level above gives it) and the node itself.
struct Built {
  std::int16_t record;
  std::string_view first;  // into the key buffer, which outlives the build
  IndexNode node;
};

class Builder {
 public:
  using Ref = BulkKeysAccess::Ref;

  Builder(std::vector<std::uint8_t>& image, const std::vector<char>& keys)
      : image_(image), keys_(keys) {}

  int Nodes() const { return next_ - 2; }

  // Builds the tree of one index from its entries in ascending key order;
  // returns the root record.
  std::int16_t Tree(std::vector<Ref>::const_iterator begin, std::vector<Ref>::const_iterator end) {
    std::vector<Built> level;
    // Leaves: as many keys as fit up to the fill limit.
    for (auto it = begin; it != end;) {
      Built leaf{Allocate(), Key(*it), IndexNode()};
      NodeFiller filler(0);
      int keys = 0;
      while (it != end && (keys == 0 || Fits(filler, it->length))) {
        if (!filler.Append(Key(*it), it->record)) {
          throw FatalError("An index key of " + std::to_string(it->length) +
                           " bytes does not fit in a node");
        }
        ++keys;
        ++it;
      }
      leaf.node = filler.Node();
      level.push_back(std::move(leaf));
    }
    // A single leaf is written as the engine writes an index's first leaf
    // (AO 0); the leaves of a larger tree as split leaves (AO -1).
    if (level.size() > 1) {
      for (Built& leaf : level) leaf.node.SetAO(-1);
    }
    while (level.size() > 1) level = Parents(level);
    Write(level);
    return level.front().record;
  }

 private:
  std::string_view Key(const Ref& r) const { return {keys_.data() + r.offset, r.length}; }

  static bool Fits(const NodeFiller& node, std::size_t keyLength) {
    return node.UsedSize() + static_cast<int>(keyLength) + 3 <= kBulkFillLimit;
  }

  std::int16_t Allocate() {
    if (next_ > kMaxNodeRecord) {
      throw FatalError("The new index needs more than the " + std::to_string(kMaxNodeRecord - 1) +
                       " node records an index file can hold");
    }
    return static_cast<std::int16_t>(next_++);
  }

  // Chains the nodes of a finished level, names their parent and writes them.
  void Link(std::vector<Built>& level, const std::vector<std::int16_t>& parents) {
    for (std::size_t i = 0; i < level.size(); ++i) {
      IndexNode& node = level[i].node;
      node.SetLPT(i == 0 ? 0 : level[i - 1].record);
      node.SetRPT(i + 1 == level.size() ? 0 : level[i + 1].record);
      node.SetUPT(parents.empty() ? 0 : parents[i]);
    }
    Write(level);
  }

  void Write(const std::vector<Built>& level) {
    for (const Built& b : level) {
      const std::size_t at = static_cast<std::size_t>(b.record - 1) * IndexNode::kRecordLength;
      if (image_.size() < at + IndexNode::kRecordLength) {
        image_.resize(at + IndexNode::kRecordLength, 0);
      }
      std::copy(b.node.Bytes().begin(), b.node.Bytes().end(),
                image_.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }

  // The level above `children`, whose nodes are then linked and written.
  // Each parent routes its first child through AO and the others through
  // their first keys, as the engine's splits leave internal nodes; every
  // parent gets two children or more (a parent needs a key).
  std::vector<Built> Parents(std::vector<Built>& children) {
    std::vector<Built> parents;
    std::vector<std::int16_t> parentOf(children.size());
    for (std::size_t i = 0; i < children.size();) {
      Built parent{Allocate(), children[i].first, IndexNode()};
      NodeFiller filler(children[i].record);
      parentOf[i] = parent.record;
      ++i;
      int keys = 0;
      while (i < children.size() && (keys == 0 || Fits(filler, children[i].first.size()))) {
        // A last child left over would need a parent of its own: it joins
        // this one, or the one before it moves on with it.
        if (keys > 0 && children.size() - i == 2 &&
            filler.UsedSize() + static_cast<int>(children[i].first.size()) +
                    static_cast<int>(children[i + 1].first.size()) + 6 >
                kBulkFillLimit) {
          break;
        }
        if (!filler.Append(children[i].first, children[i].record)) {
          throw FatalError("An index key of " + std::to_string(children[i].first.size()) +
                           " bytes does not fit in a node");
        }
        parentOf[i] = parent.record;
        ++keys;
        ++i;
      }
      parent.node = filler.Node();
      parents.push_back(std::move(parent));
    }
    Link(children, parentOf);
    return parents;
  }

  std::vector<std::uint8_t>& image_;
  const std::vector<char>& keys_;
  int next_ = 2;
};

// Sorts the references in the order `less` gives, which must order them by
// index number and prefix first: a radix sort by the prefix's bytes (least
// significant first) and the index number, each pass a stable counting sort,
// then `less` within each run of equal index number and prefix, where the
// rest of the key bytes decide.
template <typename Less>
void SortRefs(std::vector<BulkKeysAccess::Ref>& refs, const Less& less) {
  using Ref = BulkKeysAccess::Ref;
  std::vector<Ref> buffer;
  buffer.reserve(refs.size());
  for (int pass = 0; pass <= 8; ++pass) {
    auto digit = [pass](const Ref& r) {
      return pass < 8 ? static_cast<std::size_t>(r.prefix >> (8 * pass) & 0xFF)
                      : static_cast<std::size_t>(r.ain & 0xFF);
    };
    std::array<std::size_t, 257> start{};
    for (const Ref& r : refs) ++start[digit(r) + 1];
    // A byte all references share moves nothing.
    if (std::find(start.begin() + 1, start.end(), refs.size()) != start.end()) continue;
    for (std::size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    // Every place is written once: the buffer's old contents do not matter.
    buffer.resize(refs.size());
    for (const Ref& r : refs) buffer[start[digit(r)]++] = r;
    refs.swap(buffer);
  }
  for (auto run = refs.begin(); run != refs.end();) {
    auto end = run + 1;
    while (end != refs.end() && end->ain == run->ain && end->prefix == run->prefix) ++end;
    if (end - run > 1) std::sort(run, end, less);
    run = end;
  }
}

}  // namespace

void BulkKeys::Reserve(std::size_t entries, std::size_t textBytes) {
  refs_.reserve(entries);
  bytes_.reserve(textBytes + 2 * entries);
}

void BulkKeys::Add(std::int16_t ain, std::string_view text, std::int16_t record) {
  if (ain < 1 || ain > kIndexCount) {
    throw FatalError("Index number " + std::to_string(ain) + " is outside 1.." +
                     std::to_string(kIndexCount));
  }
  text = TrimRightView(text);
  if (text.size() > kMaxKeyText || record < 1) {
    throw FatalError("The index engine refuses the entry " + std::string(text) + " of index " +
                     std::to_string(ain) + " for record " + std::to_string(record));
  }
  const std::size_t offset = bytes_.size();
  if (offset + text.size() + 2 > UINT32_MAX) {
    throw FatalError("The new index holds too many key bytes");
  }
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  // The record number as the engine appends it to a key in duplicate-key
  // mode: big-endian, so that equal texts go in record order.
  const auto value = static_cast<std::uint16_t>(record);
  bytes_.push_back(static_cast<char>(value >> 8));
  bytes_.push_back(static_cast<char>(value & 0xFF));
  const std::size_t length = text.size() + 2;
  std::uint64_t prefix = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    prefix <<= 8;
    if (k < length) prefix |= static_cast<std::uint8_t>(bytes_[offset + k]);
  }
  refs_.push_back({prefix, static_cast<std::uint32_t>(offset), static_cast<std::uint16_t>(length),
                   ain, record});
}

BulkBuildResult BuildIndexFile(const std::filesystem::path& path, std::vector<BulkEntry> entries,
                               const Clock& clock, FileSystem& fs) {
  BulkKeys keys;
  std::size_t textBytes = 0;
  for (const BulkEntry& e : entries) textBytes += e.text.size();
  keys.Reserve(entries.size(), textBytes);
  for (const BulkEntry& e : entries) keys.Add(e.ain, e.text, e.record);
  std::vector<BulkEntry>().swap(entries);  // its memory back before the nodes are built
  return BuildIndexFile(path, std::move(keys), clock, fs);
}

BulkBuildResult BuildIndexFile(const std::filesystem::path& path, BulkKeys keys, const Clock& clock,
                               FileSystem& fs) {
  using Ref = BulkKeysAccess::Ref;
  std::vector<Ref>& stored = BulkKeysAccess::Refs(keys);
  const std::vector<char>& bytes = BulkKeysAccess::Bytes(keys);
  auto key = [&](const Ref& r) { return std::string_view(bytes.data() + r.offset, r.length); };
  // Keys compare byte-wise as unsigned characters, a proper prefix first.
  SortRefs(stored, [&](const Ref& a, const Ref& b) {
    if (a.ain != b.ain) return a.ain < b.ain;
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const std::size_t common = std::min(a.length, b.length);
    const int c = common <= 8 ? 0
                              : std::memcmp(bytes.data() + a.offset + 8,
                                            bytes.data() + b.offset + 8, common - 8);
    return c != 0 ? c < 0 : a.length < b.length;
  });
  // The same text with the same record is stored once.
  stored.erase(std::unique(stored.begin(), stored.end(),
                           [&](const Ref& a, const Ref& b) {
                             // The prefix holds the whole of a short key.
                             return a.ain == b.ain && a.prefix == b.prefix &&
                                    a.length == b.length &&
                                    (a.length <= 8 || key(a).substr(8) == key(b).substr(8));
                           }),
               stored.end());

  std::vector<std::uint8_t> image(IndexNode::kRecordLength, 0);
  // About the nodes the trees take, so that the image seldom moves as it grows.
  image.reserve(IndexNode::kRecordLength * (bytes.size() / 120 + 64));
  IndexHeader header;
  header.Initialise(clock.Date());
  Builder builder(image, bytes);
  for (auto it = stored.begin(); it != stored.end();) {
    auto end = it;
    while (end != stored.end() && end->ain == it->ain) ++end;
    header.ROOT[static_cast<std::size_t>(it->ain - 1)] = builder.Tree(it, end);
    it = end;
  }
  header.NextFreeNode = static_cast<std::int16_t>(builder.Nodes() + 2);
  header.LastOpenDate = clock.Date();
  header.LastOpenTime = clock.Time();
  header.EncodeTo(std::span(image.data(), IndexNode::kRecordLength));

  if (const int error = fs.Remove(path); error != 0 && error != ENOENT) {
    throw FatalError("Cannot remove " + path.string() + ": " + std::strerror(error));
  }
  std::string why;
  const std::unique_ptr<FileHandle> file = fs.Open(path, FileAccess::kCreateNew, why);
  if (!file) throw FatalError(why);
  if (const int error = file->WriteAt(0, image); error != 0) {
    throw FatalError("Cannot write " + path.string() + ": " + std::strerror(error));
  }
  if (const int error = file->Sync(); error != 0) {
    throw FatalError("Cannot flush " + path.string() + ": " + std::strerror(error));
  }
  if (const int error = file->Close(); error != 0) {
    throw FatalError("Cannot close " + path.string() + ": " + std::strerror(error));
  }
  return {stored.size(), builder.Nodes()};
}

}  // namespace varnolix
