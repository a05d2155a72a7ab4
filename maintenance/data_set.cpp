#include "maintenance/data_set.h"

#include <cctype>

#include "platform/record_file.h"

namespace varnolix {

namespace {

template <typename Record>
void Load(const std::filesystem::path& dir, const char* name, bool withSequence,
          DataFileImage<Record>& image) {
  image.name = name;
  const std::filesystem::path path = dir / name;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return;
  RecordFile file;
  file.OpenReadOnly(path, Record::kLength);
  image.present = true;
  image.bytes = file.LengthInBytes();
  image.wholeRecords = file.LengthInRecords();
  std::vector<std::uint8_t> bytes(Record::kLength);
  if (image.wholeRecords >= 1) {
    file.Read(1, bytes);
    image.header = DataFileHeader::DecodeFrom(bytes, withSequence);
  }
  image.records.reserve(
      static_cast<std::size_t>(image.wholeRecords > 1 ? image.wholeRecords - 1 : 0));
  for (std::int64_t n = 2; n <= image.wholeRecords; ++n) {
    file.Read(n, bytes);
    image.records.push_back(Record::DecodeFrom(bytes));
  }
}

}  // namespace

DataSet LoadDataSet(const std::filesystem::path& dir) {
  DataSet data;
  data.dir = dir;
  Load(dir, kSlideFileName, true, data.slides);
  Load(dir, kHistoryFileName, false, data.histories);
  Load(dir, kPhotoFileName, false, data.photos);
  return data;
}

int ParseSlideSequence(const std::string& slideNumber) {
  if (slideNumber.size() < 11) return -1;
  auto digit = [&](std::size_t i) {
    return std::isdigit(static_cast<unsigned char>(slideNumber[i])) != 0;
  };
  if (!digit(0) || !digit(1) || slideNumber[2] != '-' || slideNumber[8] != '-') return -1;
  int value = 0;
  for (std::size_t i = 3; i < 8; ++i) {
    if (!digit(i)) return -1;
    value = value * 10 + (slideNumber[i] - '0');
  }
  return value;
}

}  // namespace varnolix
