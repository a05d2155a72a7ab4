#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace varnolix {

// One slide of VRNXMAIN.DAT (records 2 and up), 136 bytes. Integers are
// little-endian; texts are left-aligned, blank-padded, cut to width.
//
//   Offset  Size  Field
//   0       4     RecordNumber       int32: own record number; 0 once deleted
//   4       11    SlideNumber        yy-nnnnn-SM
//   15      4     PhotoRecordNumber  int32: record in VRNXCAMR.DAT, 0 = none
//   19      5     DateCreated        mm/yy
//   24      4     Height             inches as typed, may be blank
//   28      4     Width              inches as typed, may be blank
//   32      2     Subject            int16: 1..12
//   34      50    KeyWords           comma-separated, upper case
//   84      50    Title              upper case
//   134     2     Media              int16: 1..20 (17..20 photographic)
struct SlideRecord {
  static constexpr std::size_t kLength = 136;
  using Bytes = std::array<std::uint8_t, kLength>;

  std::int32_t RecordNumber = 0;
  std::string SlideNumber;
  std::int32_t PhotoRecordNumber = 0;
  std::string DateCreated;
  std::string Height;
  std::string Width;
  std::int16_t Subject = 0;
  std::string KeyWords;
  std::string Title;
  std::int16_t Media = 0;

  // Texts come back at their full width, trailing blanks included.
  static SlideRecord DecodeFrom(std::span<const std::uint8_t> record);
  Bytes Encode() const;
};

}  // namespace varnolix
