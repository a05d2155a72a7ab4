#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "index/index_header.h"
#include "index/index_node.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/record_file.h"

namespace varnolix {

// What the engine did to the file, for the benchmark and for tests that pin
// the number of records a request touches.
struct IndexCounters {
  std::uint64_t requests = 0;
  std::uint64_t nodeReads = 0;      // node records read from the file
  std::uint64_t rootCacheHits = 0;  // root reads answered by the root cache
  std::uint64_t nodeWrites = 0;     // node records written
  std::uint64_t headerWrites = 0;   // writes of record 1
};

// VRNXMAIN.IDX: the header, node allocation, and node input/output through
// the per-index root cache.
//
// Every request runs between Begin() and Commit(): writes are held back until
// Commit(), so a request that finds the file damaged (and throws) writes
// nothing at all, and Abort() puts the in-memory header and root cache back.
// Everything read from the file is checked before use; damage raises a
// BrokenIndexError naming the file and the record.
class IndexFile {
 public:
  static constexpr int kRecordLength = IndexNode::kRecordLength;
  static constexpr int kIndexCount = IndexHeader::kIndexCount;
  // NextFreeNode is an int16 that must be able to name the record after the
  // last node, so the last node record is 32766.
  static constexpr int kMaxNodeRecord = 32766;

  IndexFile(std::filesystem::path path, const Clock& clock, FileSystem& fs = PosixFileSystem());

  // Opens or creates the file, re-initialises a header without the signature
  // and stamps the open date and time. The root cache starts empty.
  void Open();
  void Close();
  // Flushes what the committed requests wrote to the disk (fdatasync).
  void Sync() { file_.Sync(); }
  bool IsOpen() const { return file_.IsOpen(); }
  std::string Name() const { return path_.filename().string(); }
  const std::filesystem::path& Path() const { return path_; }

  std::int16_t Root(int ain) const { return header_.ROOT[static_cast<std::size_t>(ain - 1)]; }
  std::int16_t NextFreeNode() const { return header_.NextFreeNode; }
  // Node records that can still be allocated from NextFreeNode on.
  int NodesLeft() const { return kMaxNodeRecord - header_.NextFreeNode + 1; }

  // Request scope; ain is the index whose root cache ReadNode and WriteNode use.
  void Begin(int ain);
  void Commit();
  void Abort();

  // Loads node r into out. referrer and link name where r came from, for the
  // message when r is not a node record of the file.
  void ReadNode(std::int16_t r, IndexNode& out, int referrer, const char* link);
  void WriteNode(std::int16_t r, const IndexNode& node);
  // A record for a new node; the header is rewritten.
  std::int16_t AllocateNode();
  // Makes r the root of the current index; the header is rewritten.
  void SetRoot(std::int16_t r);

  // Whether r may name a node: an allocated record (2 .. NextFreeNode - 1).
  bool IsNodeRecord(int r) const { return r >= 2 && r < header_.NextFreeNode; }

  [[noreturn]] void Damaged(int record, const std::string& what) const;

  const IndexCounters& Counters() const { return counters_; }
  IndexCounters& MutableCounters() { return counters_; }
  void ResetCounters() { counters_ = {}; }

 private:
  struct CachedRoot {
    std::int16_t record;
    IndexNode node;
  };
  struct PendingWrite {
    std::int16_t record;
    std::array<std::uint8_t, kRecordLength> bytes;
  };

  const std::array<std::uint8_t, kRecordLength>* Pending(std::int16_t r) const;
  void StageHeader();
  void Save();
  std::optional<CachedRoot>& Cache() { return rootCache_[static_cast<std::size_t>(ain_ - 1)]; }

  std::filesystem::path path_;
  const Clock& clock_;
  FileSystem& fs_;
  RecordFile file_;
  IndexHeader header_;
  std::int64_t fileRecords_ = 0;  // whole records in the file, as last written
  std::array<std::optional<CachedRoot>, kIndexCount> rootCache_;
  int ain_ = 1;

  std::vector<PendingWrite> pending_;
  bool saved_ = false;  // savedHeader_ and savedCache_ hold this request's starting state
  IndexHeader savedHeader_;
  std::optional<CachedRoot> savedCache_;
  IndexCounters counters_;
};

}  // namespace varnolix
