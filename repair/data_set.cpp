#include "repair/data_set.h"

#include <functional>
#include <span>

#include "platform/fatal_error.h"
#include "platform/record_file.h"
#include "platform/text.h"

namespace varnolix {

namespace {

// The whole records of a file of the given length. Record numbers are
// 16-bit everywhere (the index, the links): a longer file was not written
// by the program, and reading it would only fill the memory.
std::int64_t CountRecords(const std::filesystem::path& path, std::uint64_t bytes,
                          std::size_t recordLength) {
  const auto count = static_cast<std::int64_t>(bytes / recordLength);
  if (count > kMaxIndexedRecord) {
    throw FileTooLargeError(path.filename().string(),
                            path.filename().string() + " is " + std::to_string(bytes) +
                                " bytes long, more than the " + std::to_string(kMaxIndexedRecord) +
                                " records of " + std::to_string(recordLength) +
                                " bytes a VARNOLIX file can hold: it is damaged or not a VARNOLIX "
                                "file (nothing was read or changed)");
  }
  return count;
}

// How many bytes one read takes: the file is read straight into the
// records' buffer, about a megabyte at a time.
constexpr std::size_t kPieceBytes = 1 << 20;

template <typename Record>
void Load(const std::filesystem::path& dir, const char* name, bool withSequence,
          DataFileImage<Record>& image) {
  image.name = name;
  const std::filesystem::path path = dir / name;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return;
  image.present = true;
  constexpr std::size_t kPiece = kPieceBytes / Record::kLength;
  constexpr std::size_t kPieceLength = kPiece * Record::kLength;
  RecordFile file;
  file.OpenReadOnly(path, kPieceLength);
  image.bytes = file.LengthInBytes();
  image.wholeRecords = CountRecords(path, image.bytes, Record::kLength);
  if (image.wholeRecords < 1) return;
  const std::size_t wanted = static_cast<std::size_t>(image.wholeRecords) * Record::kLength;
  std::vector<std::uint8_t> whole(wanted);
  std::vector<std::uint8_t> lastPiece;
  for (std::size_t at = 0; at < wanted; at += kPieceLength) {
    const std::int64_t piece = static_cast<std::int64_t>(at / kPieceLength) + 1;
    if (wanted - at >= kPieceLength) {
      file.Read(piece, std::span<std::uint8_t>(whole.data() + at, kPieceLength));
    } else {
      // The last piece is short; Read fills what the file does not hold with
      // zeros, and only whole records are kept.
      lastPiece.resize(kPieceLength);
      file.Read(piece, lastPiece);
      std::copy(lastPiece.begin(), lastPiece.begin() + static_cast<std::ptrdiff_t>(wanted - at),
                whole.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  image.header = DataFileHeader::DecodeFrom(
      std::span<const std::uint8_t>(whole.data(), Record::kLength), withSequence);
  image.recordBytes = std::move(whole);
}

}  // namespace

void ReadRecords(const std::filesystem::path& path, std::size_t recordLength, std::uint64_t& bytes,
                 std::int64_t& count,
                 const std::function<void(std::int64_t, std::span<const std::uint8_t>)>& each) {
  constexpr std::int64_t kPiece = 256;
  RecordFile file;
  file.OpenReadOnly(path, recordLength * kPiece);
  bytes = file.LengthInBytes();
  count = CountRecords(path, bytes, recordLength);
  std::vector<std::uint8_t> buffer(recordLength * kPiece);
  for (std::int64_t first = 1; first <= count; first += kPiece) {
    // The last piece is short; Read fills what the file does not hold with
    // zeros, and only whole records are handed on.
    file.Read((first - 1) / kPiece + 1, buffer);
    for (std::int64_t n = first; n < first + kPiece && n <= count; ++n) {
      const std::size_t at = static_cast<std::size_t>(n - first) * recordLength;
      each(n, std::span<const std::uint8_t>(buffer.data() + at, recordLength));
    }
  }
}

DataSet LoadDataSet(const std::filesystem::path& dir, bool withPhotoFacts) {
  DataSet data;
  data.dir = dir;
  Load(dir, kSlideFileName, true, data.slides);
  Load(dir, kHistoryFileName, false, data.histories);
  if (withPhotoFacts) Load(dir, kPhotoFileName, false, data.photos);
  return data;
}

std::string DescribeRecord(const DataSet& data, const std::string& file, std::int64_t n) {
  if (file == data.slides.name && data.slides.Holds(n)) {
    const SlideFields s = data.slides.FieldsAt(n);
    return (s.RecordNumber() == 0 ? "deleted slide " : "slide ") + TrimRight(s.SlideNumber());
  }
  if (file == data.histories.name && data.histories.Holds(n)) {
    return "history of slide " + TrimRight(data.histories.FieldsAt(n).SlideNumber());
  }
  if (file == data.photos.name && data.photos.Holds(n)) {
    return "photo facts of slide " + TrimRight(data.photos.FieldsAt(n).SlideNumber());
  }
  return "record " + std::to_string(n);
}

}  // namespace varnolix
