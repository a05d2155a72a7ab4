#pragma once

#include <cstdint>
#include <span>

#include "platform/bytes.h"

namespace varnolix {

// Record 1 of each data file.
//
//   Offset  Size  Field
//   0       4     NextRecordNumber   int32: record number the next new record gets (2 when new)
//   4       4     NextSlideSequence  int32, slide file only: the next slide sequence (1 when new)
//   ...           the rest of the record is not used; it is written as zeros
//
// The history and photo-facts headers hold only NextRecordNumber; their bytes
// 4 onwards are never read.
struct DataFileHeader {
  struct Layout {
    static constexpr Field kNextRecordNumber{0, 4};
    static constexpr Field kNextSlideSequence{4, 4};
  };

  std::int32_t NextRecordNumber = 2;
  std::int32_t NextSlideSequence = 1;

  // Reads the fields from a record of any of the three files.
  static DataFileHeader DecodeFrom(std::span<const std::uint8_t> record, bool withSequence);
  // Stores the fields into the record's first bytes, leaving the rest as it is.
  void EncodeTo(std::span<std::uint8_t> record, bool withSequence) const;
};

}  // namespace varnolix
