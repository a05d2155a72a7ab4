/*
 * Tests an index file against its own header and links and returns what it finds as lines of text;
 * the file is opened read-only. A header that fails ends the check. Otherwise the free list is
 * walked, then each index tree from its root, with the sibling chain of each level after it. The
 * walks mark records in one shared owner table, so a record reached twice shows up whichever walk
 * met it first, and the search for unclaimed records has to come last.
 */
#include "index/index_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "index/index_engine.h"
#include "index/index_header.h"
#include "index/index_node.h"
#include "platform/bytes.h"
#include "platform/fatal_error.h"
#include "platform/record_file.h"

namespace varnolix {

namespace {

// A key as a message can show it: printable bytes as they are, others as \xNN.
std::string Printable(std::string_view key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : key) {
    // The backslash is escaped too, as \x5C, so that a \x in a message is never plain key text.
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

class Checker {
 public:
  Checker(std::vector<std::string>& problems, std::size_t maxProblems)
      : problems_(problems), maxProblems_(maxProblems) {}

  void Run(const std::filesystem::path& path) {
    try {
      file_.OpenReadOnly(path, IndexNode::kRecordLength);
    } catch (const FatalError& e) {
      Report(e.what());
      return;
    }
    records_ = file_.LengthInRecords();
    if (records_ < 1) {
      Report("the file has no header record");
      return;
    }
    std::array<std::uint8_t, IndexNode::kRecordLength> record{};
    file_.Read(1, record);
    header_ = IndexHeader::DecodeFrom(record);
    if (!header_.HasSignature()) {
      Report("record 1: the header signature is missing");
      return;
    }
    if (auto problem = header_.Problem()) {
      Report("record 1: " + *problem);
      return;
    }
    // Every record the header has handed out, in one read: the walk visits
    // each once, and one read per node would be most of its time.
    held_ = std::min<std::int64_t>(records_, header_.NextFreeNode - 1);
    // With 10 records in the file and NextFreeNode 8, held_ is 7; with 5 in the file it is 5, and
    // records 6 and 7 are reported missing. At 1 there is only the header, already read.
    if (held_ > 1) {
      nodes_.resize(static_cast<std::size_t>(held_) * IndexNode::kRecordLength);
      // A second handle takes the whole stretch as one long record, so its record 1 is everything.
      RecordFile whole;
      whole.OpenReadOnly(path, nodes_.size());
      whole.Read(1, nodes_);
    }
    // 0 means not reached yet. The highest position is NextFreeNode - 1, so the walks test a link
    // against NextFreeNode before looking it up here.
    owner_.assign(static_cast<std::size_t>(header_.NextFreeNode), 0);
    WalkFreeList();
    for (int ain = 1; ain <= IndexHeader::kIndexCount; ++ain) CheckIndex(ain);
    // One damaged node can cause several of these lines, because the walk does not go below a node
    // it cannot load.
    for (int r = 2; r < header_.NextFreeNode; ++r) {
      if (owner_[static_cast<std::size_t>(r)] != 0) continue;
      if (r > records_) {
        Report("record " + std::to_string(r) + " is allocated but missing from the file");
      } else {
        Report("record " + std::to_string(r) + " is allocated but belongs to no index");
      }
    }
  }

 private:
  static constexpr int kFreeListOwner = -1;

  struct Visited {
    std::int16_t record;
    std::int16_t lpt;
    std::int16_t rpt;
  };
  using Bound = std::optional<std::string>;

  // Record r, from the one read when it lies there. False when the file ends
  // within it.
  bool ReadRecord(int r, std::span<std::uint8_t> record) const {
    if (r >= 1 && r <= held_) {
      std::memcpy(record.data(),
                  nodes_.data() + static_cast<std::size_t>(r - 1) * IndexNode::kRecordLength,
                  record.size());
      return true;
    }
    return file_.Read(r, record);
  }

  void Report(std::string line) {
    // With maxProblems_ 2, the third call adds the closing line and makes the size 3; later calls
    // then match neither branch and add nothing.
    if (problems_.size() < maxProblems_) {
      problems_.push_back(std::move(line));
    } else if (problems_.size() == maxProblems_) {
      problems_.push_back("more problems were left out");
    }
  }

  // Each way to fail is reported here with its cause, so a caller given false only has to stop.
  bool Load(int r, IndexNode& node, const std::string& where) {
    if (r > records_) {
      Report(where + "record " + std::to_string(r) + " is missing from the file");
      return false;
    }
    std::array<std::uint8_t, IndexNode::kRecordLength> record{};
    if (!ReadRecord(r, record)) {
      Report(where + "record " + std::to_string(r) + " is truncated");
      return false;
    }
    if (auto problem = IndexNode::Problem(record)) {
      Report(where + "record " + std::to_string(r) + ": " + *problem);
      return false;
    }
    node = IndexNode::FromRecord(record);
    return true;
  }

  // Marking each record as it is met ends the walk on a loop, and lets Visit report a free record
  // that a tree still uses.
  void WalkFreeList() {
    int r = header_.FreeListHead;
    while (r != 0) {
      if (r < 2 || r >= header_.NextFreeNode) {
        Report("free list: link " + std::to_string(r) + " is not an allocated record");
        return;
      }
      if (owner_[static_cast<std::size_t>(r)] != 0) {
        Report("free list: record " + std::to_string(r) + " appears twice");
        return;
      }
      // Marked before the read, so that a missing record is not reported again by the last loop in
      // Run.
      owner_[static_cast<std::size_t>(r)] = kFreeListOwner;
      std::array<std::uint8_t, IndexNode::kRecordLength> record{};
      if (r > records_ || !ReadRecord(r, record)) {
        Report("free list: record " + std::to_string(r) + " is missing from the file");
        return;
      }
      // The first two bytes of a free record link to the next one; 0 ends the list.
      r = GetInt16(record, 0);
    }
  }

  void CheckIndex(int ain) {
    const int root = header_.ROOT[static_cast<std::size_t>(ain - 1)];
    if (root == 0) return;
    ain_ = ain;
    // Rows left from the index before would pass for neighbours in CheckChain.
    levels_.clear();
    leafDepth_ = -1;
    Visit(root, 0, 0, std::nullopt, std::nullopt, true);
    for (std::size_t level = 0; level < levels_.size(); ++level) CheckChain(level);
  }

  std::string Where(int r) const {
    return "index " + std::to_string(ain_) + ", record " + std::to_string(r) + ": ";
  }

  // Checks node r, then its children depth first. Keys must be at or above lower and below upper;
  // an absent bound is open. leftmost holds for the root and the nodes reached from it through AO
  // alone, which are also those without a lower bound.
  void Visit(int r, int level, int parent, const Bound& lower, const Bound& upper, bool leftmost) {
    const std::string where = "index " + std::to_string(ain_) + ": ";
    if (level >= IndexEngine::kMaxLevels) {
      Report(where + "the tree is deeper than " + std::to_string(IndexEngine::kMaxLevels) +
             " levels at record " + std::to_string(r));
      return;
    }
    if (r < 2 || r >= header_.NextFreeNode) {
      Report(where + "pointer " + std::to_string(r) + " from record " + std::to_string(parent) +
             " is not an allocated node record");
      return;
    }
    int& owner = owner_[static_cast<std::size_t>(r)];
    if (owner != 0) {
      Report(where + "record " + std::to_string(r) + " is reached a second time (from record " +
             std::to_string(parent) + ")");
      return;
    }
    // Claimed before it is loaded: a loop then ends at the test above, and an unreadable node is
    // not also listed as unclaimed.
    owner = ain_;
    IndexNode node;
    if (!Load(r, node, where)) return;
    if (levels_.size() <= static_cast<std::size_t>(level))
      levels_.resize(static_cast<std::size_t>(level) + 1);
    // Children are visited from left to right, so each row fills in the order CheckChain expects.
    // A node that did not load is absent from its row, so sibling links to it are reported as
    // well.
    levels_[static_cast<std::size_t>(level)].push_back(
        {static_cast<std::int16_t>(r), node.LPT(), node.RPT()});

    if (node.UPT() != parent) {
      Report(Where(r) + "UPT is " + std::to_string(node.UPT()) + " but the parent is record " +
             std::to_string(parent));
    }
    const int n = node.Count();
    for (int i = 1; i < n; ++i) {
      // Equal keys fail too: entries with the same text still differ in the record number that
      // ends the key.
      if (!(node.Key(i) < node.Key(i + 1))) {
        Report(Where(r) + "keys " + std::to_string(i) + " and " + std::to_string(i + 1) +
               " are out of order (" + Printable(node.Key(i)) + ", " + Printable(node.Key(i + 1)) +
               ")");
      }
    }
    for (int i = 1; i <= n; ++i) {
      const std::string_view key = node.Key(i);
      if ((lower && key < *lower) || (upper && !(key < *upper))) {
        Report(Where(r) + "key " + std::to_string(i) + " (" + Printable(key) +
               ") is outside the range its parent gives the node");
      }
    }

    if (node.IsLeaf()) {
      if (node.AO() != 0 && node.AO() != -1) {
        Report(Where(r) + "leaf with AO " + std::to_string(node.AO()));
      }
      // The first leaf loaded sets the depth for the rest; 0 is a root that is itself a leaf.
      if (leafDepth_ < 0) leafDepth_ = level;
      if (level != leafDepth_) {
        Report(Where(r) + "leaf at depth " + std::to_string(level) +
               " where the other leaves are at " + std::to_string(leafDepth_));
      }
      for (int i = 1; i <= n; ++i) {
        // In a leaf the right pointer is the entry's record number, not a node, so it is tested
        // but not followed.
        if (node.RightPointer(i) < 1) {
          Report(Where(r) + "key " + std::to_string(i) + " carries record number " +
                 std::to_string(node.RightPointer(i)));
        }
      }
      return;
    }

    // AO is the child for the keys from the separator that leads to the node
    // up to its first key. A node whose first key is that separator (the
    // right half of an older split) routes nothing through AO, which then
    // names a node reached elsewhere.
    if (leftmost || !lower || node.Key(1) != *lower) {
      // Following AO in the excepted case would report the node it names as reached a second time.
      Visit(node.AO(), level + 1, r, lower, Bound(std::string(node.Key(1))), leftmost);
    }
    for (int i = 1; i <= n; ++i) {
      // With keys D and M and upper bound T, AO has taken the keys below D; D leads to those from
      // D up to but not including M, and M to those from M up to but not including T.
      const Bound childUpper = i < n ? Bound(std::string(node.Key(i + 1))) : upper;
      Visit(node.RightPointer(i), level + 1, r, Bound(std::string(node.Key(i))), childUpper, false);
    }
  }

  void CheckChain(std::size_t level) {
    const std::vector<Visited>& row = levels_[level];
    const std::string where =
        "index " + std::to_string(ain_) + ", level " + std::to_string(level) + ": ";
    for (std::size_t i = 0; i < row.size(); ++i) {
      // For a row of records 3, 5, 4, record 5 must have LPT 3 and RPT 4, while the LPT of 3 and
      // the RPT of 4 must be 0.
      const int left = i == 0 ? 0 : row[i - 1].record;
      const int right = i + 1 == row.size() ? 0 : row[i + 1].record;
      if (row[i].lpt != left) {
        Report(where + "record " + std::to_string(row[i].record) + " has LPT " +
               std::to_string(row[i].lpt) + " where " + std::to_string(left) + " belongs");
      }
      if (row[i].rpt != right) {
        Report(where + "record " + std::to_string(row[i].record) + " has RPT " +
               std::to_string(row[i].rpt) + " where " + std::to_string(right) + " belongs");
      }
    }
  }

  std::vector<std::string>& problems_;
  std::size_t maxProblems_;
  RecordFile file_;
  std::int64_t records_ = 0;
  std::int64_t held_ = 0;  // records 1 to held_ are in nodes_
  std::vector<std::uint8_t> nodes_;
  IndexHeader header_;
  std::vector<int> owner_;  // per record: the index that reached it, or the free list
  int ain_ = 0;
  std::vector<std::vector<Visited>> levels_;
  int leafDepth_ = -1;
};

}  // namespace

// An empty result means that no test failed. At most maxProblems + 1 lines come back, the extra
// one being the note that more were left out.
std::vector<std::string> CheckIndexFile(const std::filesystem::path& path,
                                        std::size_t maxProblems) {
  std::vector<std::string> problems;
  Checker(problems, maxProblems).Run(path);
  return problems;
}

}  // namespace varnolix
