#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "records/data_file_header.h"
#include "records/file_names.h"
#include "records/history_record.h"
#include "records/photo_facts_record.h"
#include "records/slide_record.h"

namespace varnolix {

// The highest record number an index entry can carry (int16).
inline constexpr std::int64_t kMaxIndexedRecord = 32767;

// One data file as read from the disk, without trusting anything in it: its
// length, its header and every whole record decoded. Nothing here is
// interpreted beyond the byte layout.
template <typename Record>
struct DataFileImage {
  std::string name;
  bool present = false;
  std::uint64_t bytes = 0;
  // Whole records, header included (a partial last record is not counted).
  std::int64_t wholeRecords = 0;
  DataFileHeader header;
  // records[i] is record i + 2.
  std::vector<Record> records;

  bool HasHeader() const { return wholeRecords >= 1; }
  std::uint64_t PartialBytes() const { return bytes % Record::kLength; }
  bool Holds(std::int64_t n) const { return n >= 2 && n <= wholeRecords; }
  const Record& At(std::int64_t n) const { return records[static_cast<std::size_t>(n - 2)]; }
  Record& At(std::int64_t n) { return records[static_cast<std::size_t>(n - 2)]; }
  // The records the program counts as filed: 2 up to the header's counter,
  // as far as the file holds them. A counter below 2 is damage that no run
  // leaves behind; it must not hide the records, so then all of them count.
  std::int64_t LastFiled() const {
    if (!HasHeader()) return 1;
    if (header.NextRecordNumber < 2) return wholeRecords;
    const std::int64_t byCounter = static_cast<std::int64_t>(header.NextRecordNumber) - 1;
    return byCounter < wholeRecords ? byCounter : wholeRecords;
  }
  bool IsFiled(std::int64_t n) const { return n >= 2 && n <= LastFiled(); }
};

// A live record holds its own record number; a deleted one holds 0. Any
// other value is damage: such a record is neither shown nor indexed.
template <typename Record>
bool IsLive(const Record& r, std::int64_t n) {
  return r.RecordNumber == n;
}

struct DataSet {
  std::filesystem::path dir;
  DataFileImage<SlideRecord> slides;
  DataFileImage<HistoryRecord> histories;
  DataFileImage<PhotoFactsRecord> photos;
};

// A file longer than the records any VARNOLIX file can hold (32767): damage,
// found from its length alone before anything is read.
class FileTooLargeError : public FatalError {
 public:
  FileTooLargeError(std::string file, const std::string& message)
      : FatalError(message), file_(std::move(file)) {}
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// Reads the three data files of dir (read-only). A missing file comes back
// with present = false; a read error raises FatalError, a file too long
// FileTooLargeError.
DataSet LoadDataSet(const std::filesystem::path& dir);

// Hands every whole record of the file at path to each (record number, bytes)
// and sets bytes to the file's length and count to its whole records. The
// file is read in pieces of many records: a start-up reads all of them, and
// one read per record would be most of its time. FatalError when the file
// cannot be opened or read; FileTooLargeError, before anything is read, when
// it holds more than kMaxIndexedRecord records.
void ReadRecords(const std::filesystem::path& path, std::size_t recordLength, std::uint64_t& bytes,
                 std::int64_t& count,
                 const std::function<void(std::int64_t, std::span<const std::uint8_t>)>& each);

// How a message names a record: "slide 91-00001-CR", "history of slide
// 91-00001-CR", "photo facts of slide ...", "deleted slide ...".
std::string DescribeRecord(const DataSet& data, const std::string& file, std::int64_t n);

}  // namespace varnolix
