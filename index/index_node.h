#pragma once

// One node of a B+-tree in VRNXMAIN.IDX: any record from 2 on.
//
// A node uses bytes 0 to 254 of its 256-byte record; byte 255 is never part
// of it. Let n be the number of keys. Positions p1 .. p(n+1) count from 1
// (position q is byte q - 1); integers are little-endian int16.
//
//   BYTE (0-based)        SIZE   DESCRIPTION
//   0                     1      n, the key count (unsigned)
//   1 .. n                n      p1 .. pn: the position at which key i begins
//   n + 1                 1      p(n+1): the position at which the trailer begins
//   n + 2, n + 3          2      AO: leftmost child (internal node, > 0), or
//                                0 / -1 in a leaf
//   p1 - 1 ..             ...    for i = 1 .. n: the key bytes (positions pi to
//                                p(i+1) - 3, no terminator), then the key's
//                                right pointer (positions p(i+1) - 2, p(i+1) - 1)
//   p(n+1) - 1            2      LPT: left sibling on the same level, 0 = none
//   p(n+1) + 1            2      UPT: parent, 0 = none (the root)
//   p(n+1) + 3            2      RPT: right sibling on the same level, 0 = none
//   p(n+1) + 5 .. 255     ...    filler, not interpreted (written as zeros)
//
// p1 is always n + 5, so the two bytes before key 1 are AO: the left pointer
// of key i is AO for i = 1 and the right pointer of key i - 1 otherwise. The
// used size of a node is p(n+1) + 5 bytes and never exceeds 255.
//
// In a leaf the right pointer of a key is the data record number carried with
// it. In an internal node it is the child holding the keys >= key i and
// < key i + 1; AO is the child for the keys below key 1.
//
// Keys compare byte-wise as unsigned characters, a proper prefix first.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/bytes.h"

namespace varnolix {

class IndexNode {
 public:
  static constexpr int kRecordLength = 256;
  // The node proper: bytes 0..254. A node never grows past it.
  static constexpr int kNodeArea = 255;
  // An insertion may bring a node to at most this many used bytes
  // (less than 0.9 x 256).
  static constexpr int kFitLimit = 230;
  // Splits aim at the first key that begins past this position.
  static constexpr int kSplitPosition = kRecordLength / 2;

  // An empty leaf: count 0, p1 = 5, AO = 0, trailer 0, 0, 0 at bytes 4-9.
  IndexNode();

  // Why the record cannot be a node (count or positions that do not fit in
  // the node area, an internal node without keys), or nothing when it can.
  static std::optional<std::string> Problem(std::span<const std::uint8_t> record);
  // The node in the record; the record must have passed Problem().
  static IndexNode FromRecord(std::span<const std::uint8_t> record);

  std::span<const std::uint8_t, kRecordLength> Bytes() const { return bytes_; }

  int Count() const { return bytes_[0]; }
  // Position of key i (1 <= i <= Count()), or of the trailer for Count() + 1.
  int Position(int i) const { return bytes_[static_cast<std::size_t>(i)]; }
  int UsedSize() const { return Position(Count() + 1) + 5; }

  // Keys and pointers for 1 <= i <= Count().
  std::string_view Key(int i) const;
  std::int16_t LeftPointer(int i) const { return Int16At(Position(i) - 3); }
  std::int16_t RightPointer(int i) const { return Int16At(Position(i + 1) - 3); }

  std::int16_t AO() const { return Int16At(Count() + 2); }
  std::int16_t LPT() const { return Int16At(TrailerByte()); }
  std::int16_t UPT() const { return Int16At(TrailerByte() + 2); }
  std::int16_t RPT() const { return Int16At(TrailerByte() + 4); }
  void SetAO(std::int16_t value) { PutInt16At(Count() + 2, value); }
  void SetLPT(std::int16_t value) { PutInt16At(TrailerByte(), value); }
  void SetUPT(std::int16_t value) { PutInt16At(TrailerByte() + 2, value); }
  void SetRPT(std::int16_t value) { PutInt16At(TrailerByte() + 4, value); }

  bool IsLeaf() const { return AO() <= 0; }

  // Whether a key of this length may be inserted without a split: the used
  // size afterwards stays within kFitLimit.
  bool Fits(std::size_t keyLength) const {
    return static_cast<std::size_t>(UsedSize()) + keyLength + 3 <= kFitLimit;
  }

  // Binary search. found: key ikn equals the searched key and dx is its right
  // pointer. Otherwise ikn is the first key greater than it (Count() + 1 when
  // none) and dx the pointer just left of that position (AO for ikn = 1).
  struct SearchResult {
    bool found = false;
    int ikn = 1;
    std::int16_t dx = 0;
  };
  SearchResult Search(std::string_view key) const;

  // Places key with right pointer v just before key j (1 <= j <= Count() + 1);
  // its left pointer is the right pointer of key j - 1 (or AO). Returns false,
  // leaving the node unchanged, when the result would not fit in the node area.
  [[nodiscard]] bool InsertAt(int j, std::string_view key, std::int16_t v);
  // Removes key j and its right pointer; AO and the trailer keep their values.
  void RemoveAt(int j);

 private:
  int TrailerByte() const { return Position(Count() + 1) - 1; }
  // Positions come from a node Problem has passed, so they stay inside bytes_.
  std::int16_t Int16At(int byte) const {
    return static_cast<std::int16_t>(LoadU16(&bytes_[static_cast<std::size_t>(byte)]));
  }
  void PutInt16At(int byte, std::int16_t value) {
    StoreU16(&bytes_[static_cast<std::size_t>(byte)], static_cast<std::uint16_t>(value));
  }

  std::array<std::uint8_t, kRecordLength> bytes_{};
};

// The two halves of a node that must take one more key than fits.
struct SplitHalves {
  IndexNode left;
  IndexNode right;
  // The key the parent gets for the right half: a leaf's right half begins
  // with it; an internal node's gives it up, its child becoming the half's AO.
  std::string separator;
};

// Splits node, which must take key with right pointer v (placed after an
// equal key, as a descent places it).
//
// A leaf keeps every key: its right half starts with the key before the
// first key that begins past position 128 (or with the last key when none
// does), the left half keeps the keys before it; the key goes into the half
// its order gives it. Both halves get AO -1.
//
// An internal node gives its middle key (by bytes) to the parent: the left
// half keeps the old AO and the keys before it, the right half gets the
// separator's child as its AO and the keys after it. Each half keeps two
// keys or more where there are five or more; a key past the end of the last
// node of a level (before the start of the first) leaves the smallest such
// half on that side, so that keys arriving in order leave fuller nodes. So
// every internal node a split leaves routes to
// three children or more: with keys of up to 50 characters (four to a node),
// eleven levels would need more leaves than a file has node records.
//
// The halves' trailers are left 0 for the caller to link. Should the chosen
// point leave a half above the node area (long keys next to short ones can
// do so), it moves one key at a time towards the other half until both fit.
// Returns nothing when no split point gives two non-empty halves that fit;
// only keys far longer than the engine accepts can cause that.
std::optional<SplitHalves> SplitNode(const IndexNode& node, std::string_view key, std::int16_t v);

}  // namespace varnolix
