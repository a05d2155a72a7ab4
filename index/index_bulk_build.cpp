#include "index/index_bulk_build.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "index/index_header.h"
#include "index/index_node.h"
#include "index/index_request.h"
#include "platform/fatal_error.h"
#include "screen/format.h"

namespace varnolix {

namespace {

constexpr int kIndexCount = IndexHeader::kIndexCount;
// NextFreeNode must be able to name the record after the last node.
constexpr int kMaxNodeRecord = 32766;

struct Stored {
  std::int16_t ain;
  std::string key;  // text without trailing blanks, then the record number
  std::int16_t record;
};

// A node of the level being built, before it is written: its record, its
// first key (the separator the level above gives it) and the node itself.
struct Built {
  std::int16_t record;
  std::string first;
  IndexNode node;
};

class Builder {
 public:
  explicit Builder(std::vector<std::uint8_t>& image) : image_(image) {}

  int Nodes() const { return next_ - 2; }

  // Builds the tree of one index from its entries in ascending key order;
  // returns the root record.
  std::int16_t Tree(std::vector<Stored>::const_iterator begin,
                    std::vector<Stored>::const_iterator end) {
    std::vector<Built> level;
    // Leaves: as many keys as fit up to the fill limit.
    for (auto it = begin; it != end;) {
      Built leaf{Allocate(), it->key, IndexNode()};
      int keys = 0;
      while (it != end && (keys == 0 || Fits(leaf.node, it->key.size()))) {
        if (!leaf.node.InsertAt(keys + 1, it->key, it->record)) {
          throw FatalError("An index key of " + std::to_string(it->key.size()) +
                           " bytes does not fit in a node");
        }
        ++keys;
        ++it;
      }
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
  static bool Fits(const IndexNode& node, std::size_t keyLength) {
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
  // The leftmost parent routes its first child through AO; every other
  // parent begins with the separator of its first child (the child's first
  // key), its AO a copy of that child, as the engine's splits leave them.
  std::vector<Built> Parents(std::vector<Built>& children) {
    std::vector<Built> parents;
    std::vector<std::int16_t> parentOf(children.size());
    for (std::size_t i = 0; i < children.size();) {
      Built parent{Allocate(), children[i].first, IndexNode()};
      parent.node.SetAO(children[i].record);
      int keys = 0;
      if (parents.empty()) {
        parentOf[i] = parent.record;
        ++i;
      }
      // At least one key, and at least two children in the leftmost parent.
      while (i < children.size() && (keys == 0 || Fits(parent.node, children[i].first.size()))) {
        if (!parent.node.InsertAt(keys + 1, children[i].first, children[i].record)) {
          throw FatalError("An index key of " + std::to_string(children[i].first.size()) +
                           " bytes does not fit in a node");
        }
        parentOf[i] = parent.record;
        ++keys;
        ++i;
      }
      parents.push_back(std::move(parent));
    }
    Link(children, parentOf);
    return parents;
  }

  std::vector<std::uint8_t>& image_;
  int next_ = 2;
};

}  // namespace

BulkBuildResult BuildIndexFile(const std::filesystem::path& path, std::vector<BulkEntry> entries,
                               const Clock& clock) {
  std::vector<Stored> stored;
  stored.reserve(entries.size());
  for (BulkEntry& e : entries) {
    if (e.ain < 1 || e.ain > kIndexCount) {
      throw FatalError("Index number " + std::to_string(e.ain) + " is outside 1.." +
                       std::to_string(kIndexCount));
    }
    std::string key = std::move(e.text);
    key.erase(std::min(key.size(), key.find_last_not_of(' ') + 1));
    if (key.size() > kMaxKeyText || e.record < 1) {
      throw FatalError("The index engine refuses the entry " + key + " of index " +
                       std::to_string(e.ain) + " for record " + std::to_string(e.record));
    }
    key += IntKey(e.record);
    stored.push_back({e.ain, std::move(key), e.record});
  }
  std::vector<BulkEntry>().swap(entries);  // its memory back before the nodes are built
  std::sort(stored.begin(), stored.end(), [](const Stored& a, const Stored& b) {
    if (a.ain != b.ain) return a.ain < b.ain;
    return a.key < b.key;
  });
  // The same text with the same record is stored once.
  stored.erase(std::unique(stored.begin(), stored.end(),
                           [](const Stored& a, const Stored& b) {
                             return a.ain == b.ain && a.key == b.key;
                           }),
               stored.end());

  std::vector<std::uint8_t> image(IndexNode::kRecordLength, 0);
  IndexHeader header;
  header.Initialise(clock.Date());
  Builder builder(image);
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

  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    throw FatalError("Cannot create " + path.string() + ": " + std::strerror(errno));
  }
  std::size_t done = 0;
  while (done < image.size()) {
    const ssize_t n = ::write(fd, image.data() + done, image.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      throw FatalError("Cannot write " + path.string() + ": " + std::strerror(error));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fdatasync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    throw FatalError("Cannot flush " + path.string() + ": " + std::strerror(error));
  }
  if (::close(fd) != 0) {
    throw FatalError("Cannot close " + path.string() + ": " + std::strerror(errno));
  }
  return {stored.size(), builder.Nodes()};
}

}  // namespace varnolix
