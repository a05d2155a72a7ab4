#include "records/data_file_header.h"

#include "platform/bytes.h"

namespace varnolix {

DataFileHeader DataFileHeader::DecodeFrom(std::span<const std::uint8_t> record, bool withSequence) {
  DataFileHeader header;
  header.NextRecordNumber = GetInt32(record, 0);
  header.NextSlideSequence = withSequence ? GetInt32(record, 4) : 0;
  return header;
}

void DataFileHeader::EncodeTo(std::span<std::uint8_t> record, bool withSequence) const {
  PutInt32(record, 0, NextRecordNumber);
  if (withSequence) PutInt32(record, 4, NextSlideSequence);
}

}  // namespace varnolix
