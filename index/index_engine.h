#pragma once

// index/: the index file VRNXMAIN.IDX, its B+-tree requests, key catalogue,
// bulk build, check and walk. It uses platform only.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "index/index_file.h"
#include "index/index_node.h"
#include "index/index_request.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace varnolix {

// The index engine: up to 16 B+-trees in one index file, reached through
// IndexRequest. Keys live in the leaves, which are chained left to right;
// internal nodes hold copies of leaf keys as separators. Insertion splits
// nodes and may grow a new root; deletion removes a key from its leaf and
// never merges.
//
// The engine keeps one position (the current node and key) for all indexes:
// "N" and "P" continue from the last "F", "L", "N", "P" or "G", whatever the
// index.
//
// A damaged file raises BrokenIndexError before the request writes anything.
// No request can loop: descents are bounded by the depth and the range each
// separator gives, sibling hops by the node count, and every step of a walk
// must reach a key beyond the one it left.
class IndexEngine {
 public:
  // Levels a tree may have (the root is level 0).
  static constexpr int kMaxLevels = 11;

  // file is the path of the index file on fs; nothing is opened before "O".
  IndexEngine(std::filesystem::path file, const Clock& clock, FileSystem& fs = PosixFileSystem());

  void Perform(IndexRequest& request);

  // Whether the file has node records left for `keys` more insertions,
  // whatever their indexes and however deep the trees, and no tree has
  // reached the deepest level allowed (where an insertion may be refused).
  // Flows ask before they write a data record, so that no record is filed
  // without its keys.
  bool HasRoomFor(int keys) const;
  // What leaves no room, for the line under a message that the index file is
  // full: its node records used up, or a tree at its deepest level (in a
  // file whose splits were made by older versions); and that a rebuild,
  // which packs the trees anew, frees room.
  std::string RoomHint() const;

  bool IsOpen() const { return file_.IsOpen(); }
  // Flushes the index file to the disk, so that a completed change survives
  // a power cut; called with the data files' flush at the end of each change.
  void Sync() { file_.Sync(); }
  const std::filesystem::path& Path() const { return file_.Path(); }
  const IndexCounters& Counters() const { return file_.Counters(); }
  void ResetCounters() { file_.ResetCounters(); }

 private:
  struct PathLevel {
    std::int16_t record = 0;
    int position = 0;  // where a separator from the child below is inserted
    int usedSize = 0;  // of the node when the descent passed it
  };

  void Dispatch(IndexRequest& r, char mode);
  // Loads the root of the request's index into the node buffer for "F" and
  // "L"; false (LOCATE 0) when the index has no node yet.
  bool StartAtRoot(IndexRequest& r);
  void First(IndexRequest& r);
  void Last(IndexRequest& r);
  void Next(IndexRequest& r);
  void Previous(IndexRequest& r);
  void Get(IndexRequest& r);
  // What Insert and Delete do first: KEY and LOCATE cleared, NKEY taken as
  // IKEY; false, with IndexStatus refused, for a key text too long or a
  // record number below 1.
  bool TakeKeyToChange(IndexRequest& r);
  void Insert(IndexRequest& r);
  void Delete(IndexRequest& r);

  // Descends from the root of AIN to the leaf for skey, recording
  // DescentPath; creates the empty root leaf of an index that has none.
  // Leaves the leaf in node_, its record in IREC_, and the search result in
  // IKN_ and the return value.
  bool Descend(std::string_view skey);
  // Splits the leaf in node_ (record IREC_) for skey, then carries the
  // separator up the DescentPath.
  void SplitAndPropagate(std::string_view key, std::int16_t v);
  // How many new node records the insertion into the leaf in node_ can need.
  int NodesNeededForSplit() const;
  // Learns the depth of every tree after an open, along its leftmost path.
  void MeasureLevels();

  // KEY and IndexRecNo from key IKN_ of the current node ("" and 0 when there
  // is no such key).
  // The key must end with the record number it carries (duplicate-key mode).
  void ReadCurrentKey(IndexRequest& r) const;
  // Damage unless the key at IKN_ lies beyond `from` in the walk's
  // direction; referrer is the node whose sibling pointer led here.
  void CheckStep(std::string_view from, bool forward, std::int16_t referrer) const;
  // Moves to a sibling of the current node, which must be a node of the same
  // kind; hops counts the moves of one request, to stop a looping chain.
  void MoveToSibling(std::int16_t sibling, int& hops);

  IndexFile file_;
  int ain_ = 1;

  // The position: the node buffer, its record and the current key in it.
  IndexNode node_;
  std::int16_t IREC_ = 0;
  int IKN_ = 0;

  std::array<PathLevel, kMaxLevels> DescentPath{};
  // Work areas kept between requests so that their bytes are reused.
  std::string stepFrom_;
  std::string lowerBound_;
  std::string upperBound_;
  int HT_ = 0;

  // Levels of each tree (0: no root yet, -1: unknown, its path being
  // damaged), kept up to date by descents and root splits.
  std::array<int, IndexFile::kIndexCount> levels_{};
};

}  // namespace varnolix
