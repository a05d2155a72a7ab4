#pragma once

// Record 1 of VRNXMAIN.IDX: the index file header. Integers are little-endian
// int16; texts are blank-padded without terminator.
//
//   OFFSET  SIZE  DESCRIPTION
//   0       10    LastOpenDate: date of the last open, mm-dd-yyyy
//   10      8     LastOpenTime: time of the last open, hh:mm:ss
//   18      2     NextFreeNode: record the next new node gets when the free
//                 list is empty (2 in a new file)
//   20      2     FreeListHead: first record of the free list, 0 = empty
//   22      6     not used
//   28      32    ROOT(1..16): root node record of index i at 28 + 2 (i - 1),
//                 0 = the index has no node yet
//   60      48    not used
//   108     2     signature word 1: 0xD7D6
//   110     2     signature word 2: 0xC9A8
//   112     2     signature word 3: 0xC5F2
//   114     10    CreationDate: date the header was (re)initialised
//   124     132   not used
//
// The header is valid when the three signature words hold exactly these
// values. Bytes not listed keep whatever they held when the header is
// rewritten.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace varnolix {

struct IndexHeader {
  static constexpr int kRecordLength = 256;
  static constexpr int kIndexCount = 16;
  static constexpr std::array<std::uint16_t, 3> kSignature = {0xD7D6, 0xC9A8, 0xC5F2};

  std::string LastOpenDate;
  std::string LastOpenTime;
  std::int16_t NextFreeNode = 2;
  std::int16_t FreeListHead = 0;
  std::array<std::int16_t, kIndexCount> ROOT{};  // ROOT[i - 1] is the root of index i
  std::array<std::uint16_t, 3> SignatureWords{};
  std::string CreationDate;
  // The whole record as read; EncodeTo() writes the fields above over it.
  std::array<std::uint8_t, kRecordLength> record{};

  static IndexHeader DecodeFrom(std::span<const std::uint8_t> record);
  void EncodeTo(std::span<std::uint8_t> out) const;

  bool HasSignature() const { return SignatureWords == kSignature; }
  // A new or damaged header: counters, roots and signature set; creation date
  // today. The other bytes stay as they were.
  void Initialise(const std::string& today);

  // Why the counters or roots cannot describe a file of this engine, or
  // nothing when they can. Only meaningful when HasSignature().
  std::optional<std::string> Problem() const;
};

}  // namespace varnolix
