/*
 * Reads the slide, history and photo facts files of a folder into memory and names their records
 * in messages. LoadDataSet calls Load once for each file, and Load passes ReadRecords a callback
 * that decodes record 1 as the header and appends the others to the image. ReadRecords must hand
 * records over in ascending order, because their place in the vector is what ties them to their
 * numbers.
 */
#include "maintenance/data_set.h"

#include <cctype>
#include <functional>
#include <span>

#include "platform/fatal_error.h"
#include "platform/record_file.h"
#include "platform/text.h"

namespace varnolix {

namespace {

template <typename Record>
void Load(const std::filesystem::path& dir, const char* name, bool withSequence,
          DataFileImage<Record>& image) {
  image.name = name;
  const std::filesystem::path path = dir / name;
  std::error_code error;
  // With the error code form, a path that cannot be examined counts as missing instead of
  // throwing, and the image keeps its empty defaults.
  if (!std::filesystem::exists(path, error)) return;
  image.present = true;
  ReadRecords(path, Record::kLength, image.bytes, image.wholeRecords,
              [&](std::int64_t n, std::span<const std::uint8_t> bytes) {
                if (n == 1) {
                  image.header = DataFileHeader::DecodeFrom(bytes, withSequence);
                  // ReadRecords sets image.wholeRecords through its reference parameter before the
                  // first call, so the count is usable here. It includes the header, hence one
                  // less.
                  image.records.reserve(static_cast<std::size_t>(image.wholeRecords - 1));
                } else {
                  image.records.push_back(Record::DecodeFrom(bytes));
                }
              });
}

}  // namespace

void ReadRecords(const std::filesystem::path& path, std::size_t recordLength, std::uint64_t& bytes,
                 std::int64_t& count,
                 const std::function<void(std::int64_t, std::span<const std::uint8_t>)>& each) {
  constexpr std::int64_t kPiece = 256;
  RecordFile file;
  file.OpenReadOnly(path, recordLength * kPiece);
  bytes = file.LengthInBytes();
  count = static_cast<std::int64_t>(bytes / recordLength);
  // Record numbers are 16-bit everywhere (the index, the links): a longer
  // file was not written by the program, and reading it would only fill the
  // memory.
  if (count > kMaxIndexedRecord) {
    throw FileTooLargeError(path.filename().string(),
                            path.filename().string() + " is " + std::to_string(bytes) +
                                " bytes long, more than the " + std::to_string(kMaxIndexedRecord) +
                                " records of " + std::to_string(recordLength) +
                                " bytes a VARNOLIX file can hold: it is damaged or not a VARNOLIX "
                                "file (nothing was read or changed)");
  }
  std::vector<std::uint8_t> buffer(recordLength * kPiece);
  // With pieces of 256 records, first runs 1, 257, 513, which Read receives as pieces 1, 2, 3.
  // Record 258 then lies one recordLength into the second buffer. An empty file has count 0 and
  // skips the loop.
  for (std::int64_t first = 1; first <= count; first += kPiece) {
    // The last piece is short; Read fills what the file does not hold with
    // zeros, and only whole records are handed on.
    file.Read((first - 1) / kPiece + 1, buffer);
    for (std::int64_t n = first; n < first + kPiece && n <= count; ++n) {
      const std::size_t at = static_cast<std::size_t>(n - first) * recordLength;
      // The span points into the shared buffer, which the next piece overwrites, so a callback
      // must decode or copy the bytes before it returns.
      each(n, std::span<const std::uint8_t>(buffer.data() + at, recordLength));
    }
  }
}

DataSet LoadDataSet(const std::filesystem::path& dir) {
  DataSet data;
  data.dir = dir;
  Load(dir, kSlideFileName, true, data.slides);
  Load(dir, kHistoryFileName, false, data.histories);
  Load(dir, kPhotoFileName, false, data.photos);
  return data;
}

std::string DescribeRecord(const DataSet& data, const std::string& file, std::int64_t n) {
  if (file == data.slides.name && data.slides.Holds(n)) {
    const SlideRecord& s = data.slides.At(n);
    return (s.RecordNumber == 0 ? "deleted slide " : "slide ") + TrimRight(s.SlideNumber);
  }
  if (file == data.histories.name && data.histories.Holds(n)) {
    return "history of slide " + TrimRight(data.histories.At(n).SlideNumber);
  }
  if (file == data.photos.name && data.photos.Holds(n)) {
    return "photo facts of slide " + TrimRight(data.photos.At(n).SlideNumber);
  }
  // Reached for an unknown file name, and for the header or a number past the file's end, which
  // Holds refuses.
  return "record " + std::to_string(n);
}

}  // namespace varnolix
