#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"
#include "platform/fatal_error.h"
#include "records/data_file_header.h"
#include "records/file_names.h"
#include "records/history_record.h"
#include "records/photo_facts_record.h"
#include "records/slide_record.h"

namespace varnolix {

// The highest record number an index entry can carry (int16).
inline constexpr std::int64_t kMaxIndexedRecord = 32767;

// Single fields read straight from the bytes of one record (the offsets of
// the record layouts in slide_record.h, history_record.h and
// photo_facts_record.h), for the scans that look at a few fields of every
// record: decoding whole records (every text copied into a string) for each
// of them would be most of the time of a start-up or a check.
class RecordFieldsBase {
 public:
  explicit RecordFieldsBase(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::int32_t RecordNumber() const { return GetInt32(bytes_, 0); }

 protected:
  std::string_view Text(std::size_t offset, std::size_t width) const {
    return std::string_view(reinterpret_cast<const char*>(bytes_.data() + offset), width);
  }
  std::span<const std::uint8_t> bytes_;
};

class SlideFields : public RecordFieldsBase {
 public:
  using RecordFieldsBase::RecordFieldsBase;
  std::string_view SlideNumber() const { return Text(4, 11); }
  std::int32_t PhotoRecordNumber() const { return GetInt32(bytes_, 15); }
  std::int16_t Subject() const { return GetInt16(bytes_, 32); }
  std::string_view KeyWords() const { return Text(34, 50); }
  std::string_view Title() const { return Text(84, 50); }
  std::int16_t Media() const { return GetInt16(bytes_, 134); }
};

class HistoryFields : public RecordFieldsBase {
 public:
  using RecordFieldsBase::RecordFieldsBase;
  std::int32_t SlideRecordNumber() const { return GetInt32(bytes_, 4); }
  std::int16_t Kind() const { return GetInt16(bytes_, 8); }
  std::string_view SlideNumber() const { return Text(10, 11); }
  std::int16_t Subject() const { return GetInt16(bytes_, 21); }
  std::int16_t Media() const { return GetInt16(bytes_, 23); }
  std::string_view Place() const { return Text(25, 38); }
  std::string_view City() const { return Text(89, 19); }
  std::string_view EventDate() const { return Text(126, 8); }
  std::string_view FollowUpDate() const { return Text(134, 8); }
  std::string_view Amount() const { return Text(142, 8); }
  std::string_view Occasion() const { return Text(150, 38); }
};

class PhotoFields : public RecordFieldsBase {
 public:
  using RecordFieldsBase::RecordFieldsBase;
  std::int32_t SlideRecordNumber() const { return GetInt32(bytes_, 4); }
  std::string_view SlideNumber() const { return Text(8, 11); }
};

template <typename Record>
struct FieldsOf;
template <>
struct FieldsOf<SlideRecord> {
  using Type = SlideFields;
};
template <>
struct FieldsOf<HistoryRecord> {
  using Type = HistoryFields;
};
template <>
struct FieldsOf<PhotoFactsRecord> {
  using Type = PhotoFields;
};

// One data file as read from the disk, without trusting anything in it: its
// length, its header and the bytes of every whole record, kept as they are
// (one buffer, the file's own size) and decoded only when asked for.
// Nothing here is interpreted beyond the byte layout.
template <typename Record>
struct DataFileImage {
  using Fields = typename FieldsOf<Record>::Type;

  std::string name;
  bool present = false;
  std::uint64_t bytes = 0;
  // Whole records, header included (a partial last record is not counted).
  std::int64_t wholeRecords = 0;
  DataFileHeader header;
  // The bytes of the whole records, one after the other, the header first.
  std::vector<std::uint8_t> recordBytes;

  bool HasHeader() const { return wholeRecords >= 1; }
  std::uint64_t PartialBytes() const { return bytes % Record::kLength; }
  bool Holds(std::int64_t n) const { return n >= 2 && n <= wholeRecords; }
  // Record n (Holds(n)), decoded.
  Record At(std::int64_t n) const { return Record::DecodeFrom(BytesOf(n)); }
  // Single fields of record n (Holds(n)), read in place.
  Fields FieldsAt(std::int64_t n) const { return Fields(BytesOf(n)); }
  std::span<const std::uint8_t> BytesOf(std::int64_t n) const {
    return std::span<const std::uint8_t>(
        recordBytes.data() + static_cast<std::size_t>(n - 1) * Record::kLength, Record::kLength);
  }
  // Record n (Holds(n)) becomes r.
  void Set(std::int64_t n, const Record& r) {
    const typename Record::Bytes encoded = r.Encode();
    std::copy(encoded.begin(), encoded.end(),
              recordBytes.begin() + static_cast<std::ptrdiff_t>(n - 1) * Record::kLength);
  }
  // A live record holds its own record number; a deleted one holds 0. Any
  // other value is damage: such a record is neither shown nor indexed.
  bool IsLiveAt(std::int64_t n) const { return FieldsAt(n).RecordNumber() == n; }
  bool IsDeletedAt(std::int64_t n) const { return FieldsAt(n).RecordNumber() == 0; }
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

// The same rule for a decoded record.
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

// Reads the three data files of dir (read-only), or without withPhotoFacts
// the slides and histories only (the photo facts then come back as a
// missing file). A missing file comes back with present = false; a read
// error raises FatalError, a file too long FileTooLargeError.
DataSet LoadDataSet(const std::filesystem::path& dir, bool withPhotoFacts = true);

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
