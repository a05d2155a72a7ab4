#include "backup/snapshot.h"

#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <system_error>

#include "platform/clock.h"
#include "records/commit_journal.h"
#include "records/data_file_header.h"
#include "records/file_names.h"
#include "records/history_record.h"
#include "records/photo_facts_record.h"
#include "records/slide_record.h"

namespace varnolix {

namespace {

constexpr std::string_view kMagic = "VRNXSNAP";
constexpr std::uint16_t kFormatVersion = 1;
constexpr std::size_t kVersionWidth = 16;
constexpr std::size_t kNameWidth = 16;
constexpr std::size_t kEntriesAt = 48;
constexpr std::size_t kEntryLength = 48;
constexpr std::size_t kHeaderCrcAt = kEntriesAt + kSnapshotFileCount * kEntryLength;  // 240
constexpr std::size_t kHeaderLength = kHeaderCrcAt + 4;                               // 244
// The index's LastOpenDate and LastOpenTime (index/index_header.h).
constexpr std::size_t kIndexOpenStampLength = 18;
constexpr std::size_t kTrailerLength = 4;
constexpr std::uint32_t kPresentFlag = 1;
constexpr int kCompressionLevel = 3;

constexpr std::array<const char*, kSnapshotFileCount> kFileNames = {
    kIndexFileName, kSlideFileName, kHistoryFileName, kPhotoFileName};

void PutU16(std::string& out, std::uint16_t v) {
  for (int i = 0; i < 2; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutPadded(std::string& out, std::string_view text, std::size_t width) {
  text = text.substr(0, width);
  out += text;
  out.append(width - text.size(), '\0');
}
std::uint64_t GetU(std::string_view bytes, std::size_t at, int width) {
  std::uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) {
    v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return v;
}
std::string GetPadded(std::string_view bytes, std::size_t at, std::size_t width) {
  std::string_view text = bytes.substr(at, width);
  return std::string(text.substr(0, text.find('\0')));
}

std::string Describe(int error) {
  return std::strerror(error);
}

// The header of a snapshot of copy, with the sizes of the frames given.
std::string EncodeHeader(const std::array<SnapshotEntry, kSnapshotFileCount>& entries,
                         std::int64_t time, const LiveCounts& counts) {
  std::string out(kMagic);
  PutU16(out, kFormatVersion);
  PutU16(out, static_cast<std::uint16_t>(kSnapshotFileCount));
  PutU64(out, static_cast<std::uint64_t>(time));
  PutPadded(out, VARNOLIX_VERSION, kVersionWidth);
  PutU32(out, counts.slides);
  PutU32(out, counts.histories);
  PutU32(out, counts.photoFacts);
  for (const SnapshotEntry& e : entries) {
    PutPadded(out, e.name, kNameWidth);
    PutU64(out, e.size);
    PutU32(out, e.crc);
    PutU32(out, e.present ? kPresentFlag : 0);
    PutU64(out, e.compressedSize);
    PutU32(out, e.contentCrc);
    PutU32(out, 0);
  }
  PutU32(out, Crc32(out));
  return out;
}

// The header's fields; SnapshotError naming what when the bytes are not a
// header of the layout.
SnapshotInfo DecodeHeader(std::string_view bytes, const std::string& what) {
  auto bad = [&](const std::string& why) {
    return SnapshotError(what + " is not a whole snapshot: " + why);
  };
  if (bytes.size() < kHeaderLength) throw bad("it is too short");
  if (bytes.substr(0, kMagic.size()) != kMagic) throw bad("it does not begin as one");
  if (GetU(bytes, kHeaderCrcAt, 4) != Crc32(bytes.substr(0, kHeaderCrcAt))) {
    throw bad("its header does not match its checksum");
  }
  if (GetU(bytes, 8, 2) != kFormatVersion) throw bad("it is of another format version");
  if (GetU(bytes, 10, 2) != kSnapshotFileCount) throw bad("it holds another number of files");
  SnapshotInfo info;
  info.time = static_cast<std::int64_t>(GetU(bytes, 12, 8));
  info.version = GetPadded(bytes, 20, kVersionWidth);
  info.counts.slides = static_cast<std::uint32_t>(GetU(bytes, 36, 4));
  info.counts.histories = static_cast<std::uint32_t>(GetU(bytes, 40, 4));
  info.counts.photoFacts = static_cast<std::uint32_t>(GetU(bytes, 44, 4));
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    const std::size_t at = kEntriesAt + i * kEntryLength;
    SnapshotEntry& e = info.entries[i];
    e.name = GetPadded(bytes, at, kNameWidth);
    e.size = GetU(bytes, at + 16, 8);
    e.crc = static_cast<std::uint32_t>(GetU(bytes, at + 24, 4));
    e.present = (GetU(bytes, at + 28, 4) & kPresentFlag) != 0;
    e.compressedSize = GetU(bytes, at + 32, 8);
    e.contentCrc = static_cast<std::uint32_t>(GetU(bytes, at + 40, 4));
    if (e.name != kFileNames[i]) throw bad("its file " + std::to_string(i + 1) + " is not named");
    if (!e.present && (e.size != 0 || e.compressedSize != 0)) throw bad("an absent file has bytes");
  }
  return info;
}

// The bytes the frames take, or nothing when they overflow.
std::optional<std::uint64_t> FramesLength(const SnapshotInfo& info) {
  std::uint64_t total = 0;
  for (const SnapshotEntry& e : info.entries) {
    if (e.compressedSize > (std::uint64_t(1) << 40)) return std::nullopt;
    total += e.compressedSize;
  }
  return total;
}

// The files of a whole snapshot file's bytes, each checked.
DataFilesCopy DecodeSnapshot(std::string_view bytes, const std::string& what) {
  const SnapshotInfo info = DecodeHeader(bytes, what);
  const std::optional<std::uint64_t> frames = FramesLength(info);
  if (!frames || bytes.size() != kHeaderLength + *frames + kTrailerLength) {
    throw SnapshotError(what + " is not a whole snapshot: its length does not match its header");
  }
  const std::size_t trailerAt = bytes.size() - kTrailerLength;
  if (GetU(bytes, trailerAt, 4) != Crc32(bytes.substr(0, trailerAt))) {
    throw SnapshotError(what + " is damaged: its bytes do not match their checksum");
  }
  DataFilesCopy copy;
  std::size_t at = kHeaderLength;
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    const SnapshotEntry& e = info.entries[i];
    if (!e.present) continue;
    const std::string_view frame = bytes.substr(at, e.compressedSize);
    at += e.compressedSize;
    const unsigned long long contentSize = ZSTD_getFrameContentSize(frame.data(), frame.size());
    if (contentSize != e.size) {
      throw SnapshotError(what + " is damaged: the copy of " + e.name + " is not whole");
    }
    std::string file(e.size, '\0');
    const std::size_t got = ZSTD_decompress(file.data(), file.size(), frame.data(), frame.size());
    if (ZSTD_isError(got) || got != e.size || Crc32(file) != e.crc) {
      throw SnapshotError(what + " is damaged: the copy of " + e.name + " does not read back");
    }
    copy.files[i] = std::move(file);
  }
  return copy;
}

std::string Compress(const std::string& bytes) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  if (context == nullptr) throw std::bad_alloc();
  ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, kCompressionLevel);
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
  std::string out(ZSTD_compressBound(bytes.size()), '\0');
  const std::size_t size =
      ZSTD_compress2(context, out.data(), out.size(), bytes.data(), bytes.size());
  ZSTD_freeCCtx(context);
  if (ZSTD_isError(size)) {
    throw SnapshotError(std::string("Cannot compress a snapshot: ") + ZSTD_getErrorName(size));
  }
  out.resize(size);
  return out;
}

// The whole bytes of an open file.
int ReadWhole(const FileHandle& file, std::string& out) {
  std::uint64_t size = 0;
  if (const int error = file.Size(size); error != 0) return error;
  out.assign(size, '\0');
  std::size_t got = 0;
  if (const int error =
          file.ReadAt(0, std::span(reinterpret_cast<std::uint8_t*>(out.data()), size), got);
      error != 0) {
    return error;
  }
  out.resize(got);
  return 0;
}

std::string ReadFileBytes(const std::filesystem::path& path, FileSystem& disk) {
  std::string why;
  const std::unique_ptr<FileHandle> file = disk.Open(path, FileAccess::kReadOnly, why);
  if (!file) throw SnapshotError(why);
  std::string bytes;
  if (const int error = ReadWhole(*file, bytes); error != 0) {
    throw SnapshotError("Cannot read " + path.string() + ": " + Describe(error));
  }
  file->Close();
  return bytes;
}

template <typename Record>
std::uint32_t LiveRecords(const std::optional<std::string>& file, bool withSequence) {
  if (!file || file->size() < Record::kLength) return 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file->data());
  const DataFileHeader header =
      DataFileHeader::DecodeFrom(std::span(bytes, Record::kLength), withSequence);
  const std::size_t records = file->size() / Record::kLength;
  const std::size_t end = std::min<std::size_t>(
      records, static_cast<std::size_t>(std::max(header.NextRecordNumber - 1, 0)));
  std::uint32_t live = 0;
  for (std::size_t i = 1; i < end; ++i) {
    if (GetInt32(std::span(bytes + i * Record::kLength, Record::kLength), 0) != 0) ++live;
  }
  return live;
}

std::string TwoDigits(int v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", v % 100);
  return text;
}

// "20261225-131823": the snapshot's name without its suffix.
std::string NameStem(std::int64_t time) {
  const LocalTime t = ToLocalTime(time);
  return std::to_string(t.year) + TwoDigits(t.month) + TwoDigits(t.day) + "-" + TwoDigits(t.hour) +
         TwoDigits(t.minute) + TwoDigits(t.second);
}

// The CRC of file i but for what every start rewrites.
std::uint32_t ContentCrc(std::size_t i, const std::string& file) {
  if (i != 0 || file.size() < kIndexOpenStampLength) return Crc32(file);
  return Crc32(std::string_view(file).substr(kIndexOpenStampLength));
}

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() !=
         std::filesystem::file_type::not_found;
}

}  // namespace

bool DataFilesCopy::AnyPresent() const {
  return std::any_of(files.begin(), files.end(), [](const auto& f) { return f.has_value(); });
}

bool SnapshotInfo::Holds(const DataFilesCopy& copy) const {
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    const SnapshotEntry& e = entries[i];
    const std::optional<std::string>& file = copy.files[i];
    if (e.present != file.has_value()) return false;
    if (file && (file->size() != e.size || ContentCrc(i, *file) != e.contentCrc)) return false;
  }
  return true;
}

std::filesystem::path DefaultBackupsFolder(const std::filesystem::path& dataDir) {
  return dataDir / kBackupsFolderName;
}

DataFilesCopy ReadDataFiles(const std::filesystem::path& dataDir) {
  DataFilesCopy copy;
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    const std::filesystem::path path = dataDir / kFileNames[i];
    // A link to a missing file is refused, as every change of the files
    // refuses it, rather than taken for a missing file.
    if (std::filesystem::is_symlink(path)) ReplacedFileFor(path);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) continue;
    copy.files[i] = ReadFileBytes(path, PosixFileSystem());
  }
  return copy;
}

LiveCounts CountLive(const DataFilesCopy& copy) {
  LiveCounts counts;
  counts.slides = LiveRecords<SlideRecord>(copy.files[1], true);
  counts.histories = LiveRecords<HistoryRecord>(copy.files[2], false);
  counts.photoFacts = LiveRecords<PhotoFactsRecord>(copy.files[3], false);
  return counts;
}

PendingSnapshot::PendingSnapshot(std::filesystem::path folder, std::int64_t time, FileSystem& disk)
    : folder_(std::move(folder)), time_(time), disk_(disk) {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) {
    throw SnapshotError("Cannot make the backups folder " + folder_.string() + ": " +
                        error.message());
  }
  std::string why;
  for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
    temporary_ = folder_ / ("." + NameStem(time_) + "-" + std::to_string(attempt) + ".tmp");
    file_ = disk_.Open(temporary_, FileAccess::kCreateNew, why);
    if (!file_ && !Exists(temporary_)) break;
  }
  if (!file_) {
    temporary_.clear();
    throw SnapshotError("Cannot write a snapshot into " + folder_.string() + ": " + why);
  }
}

PendingSnapshot::~PendingSnapshot() {
  if (file_) file_->Close();
  if (!temporary_.empty()) disk_.Remove(temporary_);
}

SnapshotInfo PendingSnapshot::Finish(const DataFilesCopy& copy) {
  if (!file_) throw SnapshotError("A snapshot is written once");
  SnapshotInfo info;
  info.time = time_;
  info.version = VARNOLIX_VERSION;
  info.counts = CountLive(copy);
  std::array<std::string, kSnapshotFileCount> frames;
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    SnapshotEntry& e = info.entries[i];
    e.name = kFileNames[i];
    if (!copy.files[i]) continue;
    e.present = true;
    e.size = copy.files[i]->size();
    e.crc = Crc32(*copy.files[i]);
    e.contentCrc = ContentCrc(i, *copy.files[i]);
    frames[i] = Compress(*copy.files[i]);
    e.compressedSize = frames[i].size();
  }
  std::string bytes = EncodeHeader(info.entries, time_, info.counts);
  for (const std::string& frame : frames) bytes += frame;
  PutU32(bytes, Crc32(bytes));
  info.bytes = bytes.size();

  const std::string shown = temporary_.string();
  auto fail = [&](const std::string& what, int error) {
    return SnapshotError("Cannot " + what + " the snapshot " + shown + ": " + Describe(error));
  };
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (const int error = file_->WriteAt(0, std::span(data, bytes.size())); error != 0) {
    throw fail("write", error);
  }
  if (const int error = file_->Sync(); error != 0) throw fail("flush", error);
  // What the disk gives back must be the files, not merely what was meant.
  std::string back;
  if (const int error = ReadWhole(*file_, back); error != 0) throw fail("read back", error);
  const int closeError = file_->Close();
  file_.reset();
  if (closeError != 0) throw fail("close", closeError);
  if (DecodeSnapshot(back, "The snapshot just written " + shown) != copy) {
    throw SnapshotError("The snapshot just written " + shown + " does not read back as written");
  }

  std::string stem = NameStem(time_);
  std::filesystem::path target = folder_ / (stem + kSnapshotSuffix);
  for (int n = 2; Exists(target); ++n) {
    target = folder_ / (stem + "-" + std::to_string(n) + kSnapshotSuffix);
  }
  if (const int error = disk_.Rename(temporary_, target); error != 0) {
    throw fail("name", error);
  }
  temporary_.clear();
  disk_.SyncDirectory(folder_);
  info.path = target;
  info.name = target.filename().string();
  return info;
}

SnapshotInfo WriteSnapshot(const DataFilesCopy& copy, const std::filesystem::path& folder,
                           std::int64_t time, FileSystem& disk) {
  PendingSnapshot pending(folder, time, disk);
  return pending.Finish(copy);
}

SnapshotInfo ReadSnapshotInfo(const std::filesystem::path& path) {
  std::string why;
  const std::unique_ptr<FileHandle> file = PosixFileSystem().Open(path, FileAccess::kReadOnly, why);
  if (!file) throw SnapshotError(why);
  std::string header(kHeaderLength, '\0');
  std::size_t got = 0;
  if (const int error = file->ReadAt(
          0, std::span(reinterpret_cast<std::uint8_t*>(header.data()), header.size()), got);
      error != 0) {
    throw SnapshotError("Cannot read " + path.string() + ": " + Describe(error));
  }
  header.resize(got);
  SnapshotInfo info = DecodeHeader(header, path.string());
  std::uint64_t size = 0;
  file->Size(size);
  const std::optional<std::uint64_t> frames = FramesLength(info);
  if (!frames || size != kHeaderLength + *frames + kTrailerLength) {
    throw SnapshotError(path.string() + " is not a whole snapshot: its length does not match");
  }
  info.bytes = size;
  info.path = path;
  info.name = path.filename().string();
  return info;
}

DataFilesCopy ReadSnapshotFiles(const std::filesystem::path& path) {
  return DecodeSnapshot(ReadFileBytes(path, PosixFileSystem()), path.string());
}

std::vector<SnapshotInfo> ListSnapshots(const std::filesystem::path& folder,
                                        std::vector<std::string>* damaged) {
  std::vector<SnapshotInfo> list;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return list;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.' || !name.ends_with(kSnapshotSuffix)) continue;
    try {
      list.push_back(ReadSnapshotInfo(entry.path()));
    } catch (const SnapshotError& e) {
      if (damaged) damaged->push_back(e.what());
    }
  }
  std::sort(list.begin(), list.end(), [](const SnapshotInfo& a, const SnapshotInfo& b) {
    // Of one second, "X.vrnxsnap" came before "X-2.vrnxsnap", which came before "X-10...".
    if (a.time != b.time) return a.time < b.time;
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    return a.name < b.name;
  });
  return list;
}

std::optional<SnapshotInfo> FindSnapshot(const std::filesystem::path& folder,
                                         const std::string& name) {
  for (const SnapshotInfo& info : ListSnapshots(folder)) {
    if (info.name == name || info.name == name + kSnapshotSuffix) return info;
  }
  std::error_code error;
  if (name.find('/') != std::string::npos && std::filesystem::is_regular_file(name, error)) {
    return ReadSnapshotInfo(name);
  }
  return std::nullopt;
}

std::optional<SnapshotInfo> NewestSnapshot(const std::filesystem::path& folder) {
  std::vector<SnapshotInfo> list = ListSnapshots(folder);
  if (list.empty()) return std::nullopt;
  return list.back();
}

std::optional<SnapshotInfo> TakeSnapshotIfChanged(const std::filesystem::path& dataDir,
                                                  const std::filesystem::path& folder,
                                                  std::int64_t time) {
  const DataFilesCopy copy = ReadDataFiles(dataDir);
  if (!copy.AnyPresent()) return std::nullopt;
  const std::optional<SnapshotInfo> newest = NewestSnapshot(folder);
  if (newest && newest->Holds(copy)) return std::nullopt;
  return WriteSnapshot(copy, folder, time);
}

void WriteFilesInto(const DataFilesCopy& copy, const std::filesystem::path& dir, FileSystem& disk) {
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    if (!copy.files[i]) continue;
    const std::filesystem::path target = dir / kFileNames[i];
    const std::filesystem::path staged = dir / (std::string(kStagedPrefix) + kFileNames[i]);
    disk.Remove(staged);
    std::string why;
    std::unique_ptr<FileHandle> file = disk.Open(staged, FileAccess::kCreateNew, why);
    if (!file) throw SnapshotError(why);
    const auto* data = reinterpret_cast<const std::uint8_t*>(copy.files[i]->data());
    int error = file->WriteAt(0, std::span(data, copy.files[i]->size()));
    if (error == 0) error = file->Sync();
    const int closeError = file->Close();
    if (error == 0) error = closeError;
    if (error == 0) error = disk.Rename(staged, target);
    if (error != 0) {
      disk.Remove(staged);
      throw SnapshotError("Cannot write " + target.string() + ": " + Describe(error));
    }
  }
  disk.SyncDirectory(dir);
}

std::string FormatSnapshotTime(std::int64_t time) {
  const LocalTime t = ToLocalTime(time);
  return std::to_string(t.year) + "-" + TwoDigits(t.month) + "-" + TwoDigits(t.day) + " " +
         TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

}  // namespace varnolix
