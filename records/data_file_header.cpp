/*
 * Moves the counters between a DataFileHeader and record 1, touching bytes 4 to 7 only with
 * withSequence.
 */
#include "records/data_file_header.h"

namespace varnolix {

DataFileHeader DataFileHeader::DecodeFrom(std::span<const std::uint8_t> record, bool withSequence) {
  DataFileHeader header;
  header.NextRecordNumber = GetInt32(record, Layout::kNextRecordNumber);
  // Without a sequence the field becomes 0, replacing the member's initial 1.
  header.NextSlideSequence = withSequence ? GetInt32(record, Layout::kNextSlideSequence) : 0;
  return header;
}

void DataFileHeader::EncodeTo(std::span<std::uint8_t> record, bool withSequence) const {
  PutInt32(record, Layout::kNextRecordNumber, NextRecordNumber);
  if (withSequence) PutInt32(record, Layout::kNextSlideSequence, NextSlideSequence);
}

}  // namespace varnolix
