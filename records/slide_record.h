#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/bytes.h"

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
// The highest record number the index can carry for a slide, and the highest
// sequence the five digits of a slide number can hold.
constexpr std::int32_t kLastSlideRecord = 32767;
constexpr std::int32_t kLastSlideSequence = 99999;

struct SlideRecord {
  static constexpr std::size_t kLength = 136;
  using Bytes = std::array<std::uint8_t, kLength>;

  // The layout above, field by field; decode and encode both follow it.
  struct Layout {
    static constexpr Field kRecordNumber{0, 4};
    static constexpr Field kSlideNumber{4, 11};
    static constexpr Field kPhotoRecordNumber{15, 4};
    static constexpr Field kDateCreated{19, 5};
    static constexpr Field kHeight{24, 4};
    static constexpr Field kWidth{28, 4};
    static constexpr Field kSubject{32, 2};
    static constexpr Field kKeyWords{34, 50};
    static constexpr Field kTitle{84, 50};
    static constexpr Field kMedia{134, 2};
    static constexpr std::array<Field, 10> kAll{{kRecordNumber, kSlideNumber, kPhotoRecordNumber,
                                                 kDateCreated, kHeight, kWidth, kSubject, kKeyWords,
                                                 kTitle, kMedia}};
  };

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

static_assert(FillsRecord(SlideRecord::Layout::kAll, SlideRecord::kLength),
              "the SlideRecord fields must fill the record exactly");

}  // namespace varnolix
