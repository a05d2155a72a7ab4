#include "index/index_file.h"

#include "platform/bytes.h"
#include "platform/fatal_error.h"

namespace varnolix {

IndexFile::IndexFile(std::filesystem::path path, const Clock& clock, FileSystem& fs)
    : path_(std::move(path)), clock_(clock), fs_(fs) {}

void IndexFile::Open() {
  Close();
  file_.Open(path_, kRecordLength, fs_);
  fileRecords_ = file_.LengthInRecords();
  std::array<std::uint8_t, kRecordLength> record{};
  file_.Read(1, record);  // a missing or short record 1 reads as zeros and fails the signature
  header_ = IndexHeader::DecodeFrom(record);
  if (!header_.HasSignature()) {
    header_.Initialise(clock_.Date());
  } else if (auto problem = header_.Problem()) {
    file_.Close();
    Damaged(1, *problem);
  }
  header_.LastOpenDate = clock_.Date();
  header_.LastOpenTime = clock_.Time();
  header_.EncodeTo(record);
  file_.Write(1, record);
  ++counters_.headerWrites;
  if (fileRecords_ < 1) fileRecords_ = 1;
  // The file may have been replaced since the cache was filled (another run,
  // a restored copy), so cached roots are not trusted across an open.
  for (auto& cached : rootCache_) cached.reset();
  pending_.clear();
}

void IndexFile::Close() {
  pending_.clear();
  file_.Close();
}

void IndexFile::Begin(int ain) {
  if (!file_.IsOpen()) throw FatalError("The index file " + Name() + " is not open");
  ain_ = ain;
  pending_.clear();
  saved_ = false;
}

void IndexFile::Save() {
  // Taken at the first change of a request only: most requests change nothing.
  if (saved_) return;
  savedHeader_ = header_;
  savedCache_ = Cache();
  saved_ = true;
}

void IndexFile::Commit() {
  for (const PendingWrite& w : pending_) {
    file_.Write(w.record, w.bytes);
    if (w.record > fileRecords_) fileRecords_ = w.record;
  }
  pending_.clear();
}

void IndexFile::Abort() {
  pending_.clear();
  if (saved_) {
    header_ = savedHeader_;
    Cache() = savedCache_;
    saved_ = false;
  }
}

const std::array<std::uint8_t, IndexFile::kRecordLength>* IndexFile::Pending(std::int16_t r) const {
  for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
    if (it->record == r) return &it->bytes;
  }
  return nullptr;
}

void IndexFile::ReadNode(std::int16_t r, IndexNode& out, int referrer, const char* link) {
  if (!IsNodeRecord(r)) {
    Damaged(referrer, std::string(link) + " " + std::to_string(r) + " is not a node record (2.." +
                          std::to_string(header_.NextFreeNode - 1) + ")");
  }
  std::optional<CachedRoot>& cached = Cache();
  const bool isRoot = r == Root(ain_);
  if (isRoot && cached && cached->record == r) {
    out = cached->node;
    ++counters_.rootCacheHits;
    return;
  }
  std::array<std::uint8_t, kRecordLength> record{};
  if (const auto* pending = Pending(r)) {
    record = *pending;
  } else {
    if (r > fileRecords_)
      Damaged(r, "the record is missing: the file ends at record " + std::to_string(fileRecords_));
    if (!file_.Read(r, record)) Damaged(r, "the record is truncated");
    ++counters_.nodeReads;
  }
  if (auto problem = IndexNode::Problem(record)) Damaged(r, *problem);
  out = IndexNode::FromRecord(record);
  // Every walk and search relies on the keys of a node ascending: a node out
  // of order could send a walk back over keys it has passed.
  for (int i = 1; i < out.Count(); ++i) {
    if (!(out.Key(i) < out.Key(i + 1))) {
      Damaged(r,
              "keys " + std::to_string(i) + " and " + std::to_string(i + 1) + " are out of order");
    }
  }
  if (isRoot) cached = CachedRoot{r, out};
}

void IndexFile::WriteNode(std::int16_t r, const IndexNode& node) {
  // Nothing produces a node that fails these checks; they stand guard so that
  // a fault in the tree code can never put an unreadable node on disk.
  if (!IsNodeRecord(r)) {
    throw FatalError("Refusing to write " + Name() + " record " + std::to_string(r) +
                     ": not an allocated node record");
  }
  if (node.UsedSize() > IndexNode::kNodeArea) {
    throw FatalError("Refusing to write " + Name() + " record " + std::to_string(r) + ": node of " +
                     std::to_string(node.UsedSize()) + " bytes");
  }
  if (auto problem = IndexNode::Problem(node.Bytes())) {
    throw FatalError("Refusing to write " + Name() + " record " + std::to_string(r) + ": " +
                     *problem);
  }
  Save();
  PendingWrite w{r, {}};
  std::copy(node.Bytes().begin(), node.Bytes().end(), w.bytes.begin());
  pending_.push_back(w);
  ++counters_.nodeWrites;
  if (r == Root(ain_)) Cache() = CachedRoot{r, node};
}

std::int16_t IndexFile::AllocateNode() {
  Save();
  std::int16_t r;
  if (header_.FreeListHead != 0) {
    r = header_.FreeListHead;
    std::array<std::uint8_t, kRecordLength> record{};
    if (const auto* pending = Pending(r)) {
      record = *pending;
    } else {
      if (r > fileRecords_ || !file_.Read(r, record)) Damaged(r, "free list record is missing");
      ++counters_.nodeReads;
    }
    const std::int16_t next = GetInt16(record, 0);
    if (next != 0 && (!IsNodeRecord(next) || next == r)) {
      Damaged(r, "free list link " + std::to_string(next) + " is not a node record");
    }
    header_.FreeListHead = next;
  } else {
    if (header_.NextFreeNode > kMaxNodeRecord) {
      // The engine checks for room before it writes anything; reaching this
      // is a fault of the engine, not of the file.
      throw FatalError("The index file " + Name() + " is full");
    }
    r = header_.NextFreeNode;
    header_.NextFreeNode = static_cast<std::int16_t>(header_.NextFreeNode + 1);
  }
  StageHeader();
  return r;
}

void IndexFile::SetRoot(std::int16_t r) {
  Save();
  header_.ROOT[static_cast<std::size_t>(ain_ - 1)] = r;
  StageHeader();
}

void IndexFile::StageHeader() {
  PendingWrite w{1, {}};
  header_.EncodeTo(w.bytes);
  pending_.push_back(w);
  ++counters_.headerWrites;
}

void IndexFile::Damaged(int record, const std::string& what) const {
  // A damaged index ends the program like an entry found missing: the next
  // start rebuilds the index from the data files.
  throw BrokenIndexError("The index file " + Name() + " is damaged: record " +
                         std::to_string(record) + ": " + what);
}

}  // namespace varnolix
