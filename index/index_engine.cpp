#include "index/index_engine.h"

#include <utility>

#include "platform/fatal_error.h"
#include "platform/text.h"

namespace varnolix {

namespace {

// Stored keys carry the record number as two bytes.
constexpr std::size_t kSuffixLength = 2;
constexpr std::size_t kMaxStoredKey = kMaxKeyText + kSuffixLength;

void DropSuffix(std::string& text) {
  text.erase(text.size() - kSuffixLength);
}

}  // namespace

IndexEngine::IndexEngine(std::filesystem::path file, const Clock& clock, FileSystem& fs)
    : file_(std::move(file), clock, fs) {}

bool IndexEngine::HasRoomFor(int keys) const {
  // An insertion allocates at most one node per level, plus a new root while
  // the tree is below its deepest: never more than kMaxLevels.
  if (!file_.IsOpen() || keys < 0 || static_cast<long>(keys) * kMaxLevels > file_.NodesLeft()) {
    return false;
  }
  for (int levels : levels_) {
    if (levels >= kMaxLevels) return false;
  }
  return true;
}

std::string IndexEngine::RoomHint() const {
  const std::string remedy = "varnolix-tool rebuild-index frees room.";
  for (int ain = 1; ain <= IndexFile::kIndexCount; ++ain) {
    if (levels_[static_cast<std::size_t>(ain - 1)] >= kMaxLevels) {
      return "Index " + std::to_string(ain) + " has reached its " + std::to_string(kMaxLevels) +
             " levels: " + remedy;
    }
  }
  return "Its node records are used up: " + remedy;
}

void IndexEngine::MeasureLevels() {
  for (int ain = 1; ain <= IndexFile::kIndexCount; ++ain) {
    int& levels = levels_[static_cast<std::size_t>(ain - 1)];
    levels = 0;
    std::int16_t r = file_.Root(ain);
    if (r == 0) continue;
    file_.Begin(ain);
    try {
      IndexNode node;
      file_.ReadNode(r, node, 1, "root");
      for (levels = 1; !node.IsLeaf() && levels < kMaxLevels; ++levels) {
        const std::int16_t parent = r;
        r = node.AO();
        file_.ReadNode(r, node, parent, "leftmost child pointer");
      }
      file_.Commit();
    } catch (const FatalError&) {
      // The damage stops the first request that meets it, with its message.
      file_.Abort();
      levels = -1;
    }
  }
}

void IndexEngine::Perform(IndexRequest& r) {
  ++file_.MutableCounters().requests;
  r.IndexStatus = kIndexStatusDone;
  const char mode = r.IndexMode.size() == 1 ? r.IndexMode[0] : '\0';
  const bool positioning = mode == 'F' || mode == 'L' || mode == 'P' || mode == 'N' || mode == 'G';
  if (positioning) {
    r.LOCATE = 0;
    r.IndexRecNo = 0;
  }
  r.IKEY = TrimRight(r.IKEY);
  r.NKEY = TrimRight(r.NKEY);
  const bool multkey = r.MULTKEY == 1;
  if (multkey) {
    const std::string suffix = IntKey(r.IndexRecNo);
    r.NKEY.append(suffix);
    r.IKEY.append(suffix);
  }
  Dispatch(r, mode);
  if (multkey) {
    DropSuffix(r.IKEY);
    DropSuffix(r.NKEY);
    if (r.KEY.size() > 1) DropSuffix(r.KEY);
  }
}

void IndexEngine::Dispatch(IndexRequest& r, char mode) {
  switch (mode) {
    case 'O':
      r.KEY.clear();
      file_.Open();
      MeasureLevels();
      return;
    case 'C':
      r.KEY.clear();
      file_.Close();
      return;
    case 'F':
    case 'L':
    case 'N':
    case 'P':
    case 'G':
    case 'I':
    case 'D': break;
    default: r.IndexStatus = kIndexStatusUnknownMode; return;
  }
  if (r.AIN < 1 || r.AIN > IndexFile::kIndexCount) {
    r.IndexStatus = kIndexStatusRefused;
    r.LOCATE = 0;
    r.KEY.clear();
    return;
  }
  ain_ = r.AIN;
  file_.Begin(ain_);
  try {
    switch (mode) {
      case 'F': First(r); break;
      case 'L': Last(r); break;
      case 'N': Next(r); break;
      case 'P': Previous(r); break;
      case 'G': Get(r); break;
      case 'I': Insert(r); break;
      case 'D': Delete(r); break;
    }
    file_.Commit();
  } catch (...) {
    file_.Abort();
    throw;
  }
}

void IndexEngine::ReadCurrentKey(IndexRequest& r) const {
  if (IKN_ < 1 || IKN_ > node_.Count()) {
    r.KEY.clear();
    r.IndexRecNo = 0;
    return;
  }
  const std::string_view key = node_.Key(IKN_);
  const std::int16_t record = node_.RightPointer(IKN_);
  // A stored key ends with the record number it carries. Callers go on from
  // an entry by searching for its text and record number, so a key whose
  // bytes name another record than its pointer would bring them back to it
  // for ever.
  if (r.MULTKEY == 1 && (key.size() < kSuffixLength || key.substr(key.size() - kSuffixLength) !=
                                                           std::string_view(IntKey(record)))) {
    file_.Damaged(IREC_, "key " + std::to_string(IKN_) + " does not end with the record number " +
                             std::to_string(record) + " it carries");
  }
  r.KEY.assign(key);
  r.IndexRecNo = record;
}

void IndexEngine::CheckStep(std::string_view from, bool forward, std::int16_t referrer) const {
  const std::string_view to = node_.Key(IKN_);
  if (forward ? !(from < to) : !(to < from)) {
    file_.Damaged(referrer, std::string(forward ? "right" : "left") + " sibling pointer " +
                                std::to_string(IREC_) + " leads back to a key the walk has passed");
  }
}

void IndexEngine::MoveToSibling(std::int16_t sibling, int& hops) {
  // A chain longer than the file has nodes runs in a circle.
  if (++hops > file_.NextFreeNode()) file_.Damaged(IREC_, "the sibling chain runs in a circle");
  if (sibling == IREC_) file_.Damaged(IREC_, "a sibling pointer names the node itself");
  IndexNode next;
  file_.ReadNode(sibling, next, IREC_, "sibling pointer");
  if (next.IsLeaf() != node_.IsLeaf()) {
    file_.Damaged(
        IREC_, "sibling pointer " + std::to_string(sibling) + " leads to a node of another level");
  }
  node_ = next;
  IREC_ = sibling;
}

bool IndexEngine::StartAtRoot(IndexRequest& r) {
  r.KEY.clear();
  IREC_ = file_.Root(ain_);
  HT_ = 0;
  r.LOCATE = 1;
  if (IREC_ == 0) {
    r.LOCATE = 0;
    IKN_ = 0;
    return false;
  }
  file_.ReadNode(IREC_, node_, 1, "root");
  return true;
}

void IndexEngine::First(IndexRequest& r) {
  if (!StartAtRoot(r)) return;
  for (int level = 1; !node_.IsLeaf(); ++level) {
    if (level >= kMaxLevels) file_.Damaged(IREC_, "the tree is deeper than 11 levels");
    const std::int16_t child = node_.AO();
    file_.ReadNode(child, node_, IREC_, "leftmost child pointer");
    IREC_ = child;
  }
  int hops = 0;
  while (node_.Count() == 0) {
    if (node_.RPT() == 0) {
      r.LOCATE = 0;
      IKN_ = 0;
      return;
    }
    MoveToSibling(node_.RPT(), hops);
  }
  IKN_ = 1;
  ReadCurrentKey(r);
}

void IndexEngine::Last(IndexRequest& r) {
  if (!StartAtRoot(r)) return;
  int level = 0;
  int hops = 0;
  while (true) {
    if (node_.Count() == 0) {
      if (node_.LPT() == 0) {
        r.LOCATE = 0;
        IKN_ = 0;
        return;
      }
      MoveToSibling(node_.LPT(), hops);
      continue;
    }
    IKN_ = node_.Count();
    if (node_.IsLeaf()) break;
    if (++level >= kMaxLevels) file_.Damaged(IREC_, "the tree is deeper than 11 levels");
    const std::int16_t child = node_.RightPointer(IKN_);
    file_.ReadNode(child, node_, IREC_, "child pointer");
    IREC_ = child;
  }
  ReadCurrentKey(r);
}

void IndexEngine::Next(IndexRequest& r) {
  r.LOCATE = 1;
  // The key the step leaves, when the step leaves the node: the key reached
  // in a sibling must lie beyond it, or the chain runs back over keys the
  // walk has passed (the keys within a node are checked as it is read).
  const bool leaving = IKN_ >= 1 && IKN_ == node_.Count();
  if (leaving) stepFrom_.assign(node_.Key(IKN_));
  ++IKN_;
  int hops = 0;
  std::int16_t referrer = IREC_;
  while (IKN_ > node_.Count()) {
    if (node_.RPT() == 0) {
      --IKN_;
      r.LOCATE = 0;
      break;
    }
    referrer = IREC_;
    MoveToSibling(node_.RPT(), hops);
    IKN_ = 1;
  }
  if (leaving && hops > 0 && IKN_ >= 1 && IKN_ <= node_.Count()) {
    CheckStep(stepFrom_, true, referrer);
  }
  ReadCurrentKey(r);
}

void IndexEngine::Previous(IndexRequest& r) {
  r.LOCATE = 1;
  const bool leaving = IKN_ == 1 && node_.Count() >= 1;
  if (leaving) stepFrom_.assign(node_.Key(IKN_));
  --IKN_;
  int hops = 0;
  std::int16_t referrer = IREC_;
  while (IKN_ <= 0) {
    if (node_.LPT() == 0) {
      ++IKN_;
      r.LOCATE = 0;
      break;
    }
    referrer = IREC_;
    MoveToSibling(node_.LPT(), hops);
    IKN_ = node_.Count();
  }
  if (leaving && hops > 0 && IKN_ >= 1 && IKN_ <= node_.Count()) {
    CheckStep(stepFrom_, false, referrer);
  }
  ReadCurrentKey(r);
}

bool IndexEngine::Descend(std::string_view skey) {
  IREC_ = file_.Root(ain_);
  HT_ = 0;
  if (IREC_ == 0) {
    const std::int16_t root = file_.AllocateNode();
    file_.SetRoot(root);
    IREC_ = root;
    node_ = IndexNode();
    file_.WriteNode(IREC_, node_);
  } else {
    file_.ReadNode(IREC_, node_, 1, "root");
  }
  bool hasLower = false;
  bool hasUpper = false;
  while (true) {
    // The separators that led here bound the node's keys; a node outside
    // them would answer for keys that live elsewhere in the tree.
    if (HT_ > 0 && node_.Count() > 0 &&
        ((hasLower && node_.Key(1) < lowerBound_) ||
         (hasUpper && !(node_.Key(node_.Count()) < upperBound_)))) {
      file_.Damaged(IREC_,
                    "the keys lie outside the range the parent " +
                        std::to_string(DescentPath[static_cast<std::size_t>(HT_ - 1)].record) +
                        " gives the node");
    }
    const IndexNode::SearchResult found = node_.Search(skey);
    IKN_ = found.ikn;
    // The separator of a split child belongs right after the key whose right
    // pointer led to it: after an equal key, not before it.
    DescentPath[static_cast<std::size_t>(HT_)] = {IREC_, found.found ? found.ikn + 1 : found.ikn,
                                                  node_.UsedSize()};
    if (node_.IsLeaf()) {
      levels_[static_cast<std::size_t>(ain_ - 1)] = HT_ + 1;
      return found.found;
    }
    if (HT_ + 1 >= kMaxLevels) file_.Damaged(IREC_, "the tree is deeper than 11 levels");
    const std::int16_t child = found.dx;
    for (int level = 0; level <= HT_; ++level) {
      if (DescentPath[static_cast<std::size_t>(level)].record == child) {
        file_.Damaged(IREC_, "child pointer " + std::to_string(child) +
                                 " leads back to a node on the path from the root");
      }
    }
    // The child of key j holds the keys from key j up to key j + 1.
    const int j = found.found ? found.ikn : found.ikn - 1;
    if (j >= 1) {
      lowerBound_.assign(node_.Key(j));
      hasLower = true;
    }
    if (j + 1 <= node_.Count()) {
      upperBound_.assign(node_.Key(j + 1));
      hasUpper = true;
    }
    file_.ReadNode(child, node_, IREC_, "child pointer");
    ++HT_;
    IREC_ = child;
  }
}

void IndexEngine::Get(IndexRequest& r) {
  r.KEY.clear();
  if (file_.Root(ain_) == 0 && file_.NodesLeft() < 1)
    return;  // nothing to find, no room for a root
  if (Descend(r.IKEY)) {
    r.LOCATE = 1;
    ReadCurrentKey(r);
    return;
  }
  // Every key of this leaf is below the search text, or the leaf was emptied
  // by deletions: the answer is the first key of the next leaf that has one.
  if (IKN_ > node_.Count()) {
    IKN_ = node_.Count();
    Next(r);
    r.LOCATE = 0;
    return;
  }
  ReadCurrentKey(r);
}

bool IndexEngine::TakeKeyToChange(IndexRequest& r) {
  r.KEY.clear();
  r.LOCATE = 0;
  const std::size_t textLength = r.NKEY.size() - (r.MULTKEY == 1 ? kSuffixLength : 0);
  if (textLength > kMaxKeyText || r.IndexRecNo < 1) {
    r.IndexStatus = kIndexStatusRefused;
    return false;
  }
  r.IKEY = r.NKEY;
  return true;
}

void IndexEngine::Insert(IndexRequest& r) {
  if (!TakeKeyToChange(r)) return;
  const std::string key = r.NKEY;
  const std::int16_t v = r.IndexRecNo;
  if (file_.Root(ain_) == 0 && file_.NodesLeft() < 1) {
    r.IndexStatus = kIndexStatusFull;
    return;
  }
  if (Descend(key)) {
    r.LOCATE = 1;
    return;
  }
  if (node_.Fits(key.size())) {
    if (!node_.InsertAt(IKN_, key, v)) file_.Damaged(IREC_, "the node cannot take the key");
    file_.WriteNode(IREC_, node_);
    return;
  }
  const int needed = NodesNeededForSplit();
  if (needed < 0 || needed > file_.NodesLeft()) {
    r.IndexStatus = kIndexStatusFull;
    return;
  }
  SplitAndPropagate(key, v);
}

int IndexEngine::NodesNeededForSplit() const {
  int needed = 1;  // the leaf's right half
  for (int level = HT_ - 1; level >= 0; --level) {
    const PathLevel& parent = DescentPath[static_cast<std::size_t>(level)];
    // A parent with room for the longest separator stops the propagation.
    if (parent.usedSize + static_cast<int>(kMaxStoredKey) + 3 <= IndexNode::kFitLimit) {
      return needed;
    }
    ++needed;
  }
  if (HT_ + 1 >= kMaxLevels) return -1;  // a root split would add a twelfth level
  return needed + 1;                     // the new root
}

void IndexEngine::SplitAndPropagate(std::string_view key, std::int16_t v) {
  // Splits node_ (record IREC_) taking key/v, writes both halves and relinks
  // the old right sibling; returns the new right record and the separator.
  auto split = [&](std::string_view k, std::int16_t pointer, std::int16_t& rir,
                   std::string& separator) -> IndexNode {
    const std::int16_t lir = IREC_;
    std::optional<SplitHalves> halves = SplitNode(node_, k, pointer);
    if (!halves) file_.Damaged(lir, "the node holds keys too long to split");
    rir = file_.AllocateNode();
    const std::int16_t oldRpt = node_.RPT();
    halves->left.SetLPT(node_.LPT());
    halves->left.SetRPT(rir);
    halves->left.SetUPT(node_.UPT());
    halves->right.SetLPT(lir);
    halves->right.SetRPT(oldRpt);
    halves->right.SetUPT(node_.UPT());
    IndexNode sibling;
    if (oldRpt != 0) {
      if (oldRpt == lir || oldRpt == rir)
        file_.Damaged(lir, "a sibling pointer names the node itself");
      file_.ReadNode(oldRpt, sibling, lir, "right sibling pointer");
      if (sibling.IsLeaf() != node_.IsLeaf()) {
        file_.Damaged(lir,
                      "right sibling " + std::to_string(oldRpt) + " is a node of another level");
      }
    }
    file_.WriteNode(lir, halves->left);
    file_.WriteNode(rir, halves->right);
    if (oldRpt != 0) {
      sibling.SetLPT(rir);
      file_.WriteNode(oldRpt, sibling);
    }
    separator = std::move(halves->separator);
    return halves->right;
  };

  std::int16_t lir = IREC_;
  std::int16_t rir = 0;
  std::string separator;
  split(key, v, rir, separator);
  while (true) {
    if (HT_ == 0) {
      const std::int16_t root = file_.AllocateNode();
      file_.SetRoot(root);
      IndexNode top;
      top.SetAO(lir);
      if (!top.InsertAt(1, separator, rir)) file_.Damaged(lir, "the separator does not fit a node");
      file_.WriteNode(root, top);
      ++levels_[static_cast<std::size_t>(ain_ - 1)];
      for (std::int16_t child : {lir, rir}) {
        IndexNode half;
        file_.ReadNode(child, half, root, "child pointer");
        half.SetUPT(root);
        file_.WriteNode(child, half);
      }
      return;
    }
    --HT_;
    const PathLevel& parent = DescentPath[static_cast<std::size_t>(HT_)];
    IREC_ = parent.record;
    file_.ReadNode(IREC_, node_, 1, "node on the path from the root");
    if (node_.Fits(separator.size())) {
      if (parent.position < 1 || parent.position > node_.Count() + 1 ||
          !node_.InsertAt(parent.position, separator, rir)) {
        file_.Damaged(IREC_, "the node changed under the insertion");
      }
      file_.WriteNode(IREC_, node_);
      return;
    }
    const std::int16_t child = rir;
    lir = IREC_;
    std::string upper;
    const IndexNode right = split(separator, child, rir, upper);
    // The children that moved: the separator's own, now the right half's AO,
    // and those of its keys.
    for (int i = 0; i <= right.Count(); ++i) {
      const std::int16_t grandchild = i == 0 ? right.AO() : right.RightPointer(i);
      IndexNode moved;
      file_.ReadNode(grandchild, moved, rir, "child pointer");
      moved.SetUPT(rir);
      file_.WriteNode(grandchild, moved);
    }
    separator = std::move(upper);
  }
}

void IndexEngine::Delete(IndexRequest& r) {
  if (!TakeKeyToChange(r)) return;
  const std::string key = r.NKEY;
  if (file_.Root(ain_) == 0 && file_.NodesLeft() < 1) return;  // nothing stored, no room for a root
  if (!Descend(key)) return;
  node_.RemoveAt(IKN_);
  file_.WriteNode(IREC_, node_);
  r.LOCATE = 1;
}

}  // namespace varnolix
