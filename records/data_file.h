#pragma once

// records/: the three record codecs, the data files and their headers, the
// file names, slide numbers, subject and media lists, the century window, day
// numbers and whereabouts. It uses platform and index.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "platform/file_system.h"
#include "platform/record_file.h"
#include "records/data_file_header.h"

namespace varnolix {

// One of the three data files: record 1 is its DataFileHeader, records 2 and
// up hold Records. Record numbers come from the indexes and the links between
// files; a number outside the file is a damaged file, never a read past it.
template <typename Record>
class DataFile {
 public:
  // withSequence: the header also carries NextSlideSequence (slide file).
  explicit DataFile(bool withSequence) : withSequence_(withSequence) {}

  // Opens or creates the file on fs; an empty file first gets its header
  // (NextRecordNumber 2, NextSlideSequence 1), an existing one is left as it is.
  void Open(const std::filesystem::path& path, FileSystem& fs = PosixFileSystem()) {
    file_.Open(path, Record::kLength, fs);
    if (file_.LengthInRecords() == 0 && file_.LengthInBytes() == 0) {
      std::vector<std::uint8_t> record(Record::kLength, 0);
      DataFileHeader{}.EncodeTo(record, withSequence_);
      file_.Write(1, record);
    }
  }
  void OpenReadOnly(const std::filesystem::path& path, FileSystem& fs = PosixFileSystem()) {
    file_.OpenReadOnly(path, Record::kLength, fs);
  }
  void Close() { file_.Close(); }
  bool IsOpen() const { return file_.IsOpen(); }
  RecordFile& File() { return file_; }
  const RecordFile& File() const { return file_; }
  std::string Name() const { return file_.Name(); }

  DataFileHeader ReadHeader() const {
    std::vector<std::uint8_t> record(Record::kLength);
    file_.Read(1, record);
    return DataFileHeader::DecodeFrom(record, withSequence_);
  }

  // Rewrites the header fields of record 1; the rest of record 1 is kept.
  void WriteHeader(const DataFileHeader& header) {
    std::vector<std::uint8_t> record(Record::kLength);
    file_.Read(1, record);
    header.EncodeTo(record, withSequence_);
    file_.Write(1, record);
  }

  // Whole records in the file, header included.
  std::int64_t RecordCount() const { return file_.LengthInRecords(); }

  bool Contains(std::int64_t n) const { return n >= 2 && n <= RecordCount(); }

  Record Read(std::int64_t n) const {
    if (!Contains(n)) {
      throw FatalError(Name() + ": record " + std::to_string(n) + " is not in the file (it holds " +
                       std::to_string(RecordCount()) +
                       " records); the index or a link points nowhere");
    }
    std::vector<std::uint8_t> bytes(Record::kLength);
    file_.Read(n, bytes);
    return Record::DecodeFrom(bytes);
  }

  void Write(std::int64_t n, const Record& record) {
    if (n < 2) throw FatalError(Name() + ": record " + std::to_string(n) + " cannot hold data");
    auto bytes = record.Encode();
    file_.Write(n, bytes);
  }

  void Sync() { file_.Sync(); }

 private:
  bool withSequence_;
  RecordFile file_;
};

}  // namespace varnolix
