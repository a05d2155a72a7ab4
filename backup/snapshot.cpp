/*
 * Writes, checks, lists and reads back snapshots: single files holding a fixed header, one zstd
 * frame for each data file present, and a closing CRC. PendingSnapshot owns a hidden temporary
 * file, which SnapshotWriter fills, reads back and flushes; only then does it get its dated name.
 * Files on disk and copies in memory take the same path, as arrays of FileHandle in the order of
 * kFileNames. Reading starts with DecodeHeader and turns a mismatch into SnapshotError.
 * TakeSnapshotIfChanged compares content sums, which leave out the index's opening stamp, to skip
 * a snapshot that would repeat the newest.
 */
#include "backup/snapshot.h"

#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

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
// The fixed part before the entries: magic 8, format version 2, file count 2, time 8, program
// version 16 and three counts of 4 make 48. EncodeHeader appends in this order and DecodeHeader
// reads at literal offsets, so a change of layout has to be made in both, with a new
// kFormatVersion.
constexpr std::size_t kEntriesAt = 48;
// One entry: name 16, size 8, CRC 4, flags 4, compressed size 8, content CRC 4 and 4 zero bytes.
constexpr std::size_t kEntryLength = 48;
constexpr std::size_t kHeaderCrcAt = kEntriesAt + kSnapshotFileCount * kEntryLength;  // 240
constexpr std::size_t kHeaderLength = kHeaderCrcAt + 4;                               // 244
// The index's LastOpenDate and LastOpenTime (index/index_header.h).
constexpr std::size_t kIndexOpenStampLength = 18;
constexpr std::size_t kTrailerLength = 4;
constexpr std::uint32_t kPresentFlag = 1;
constexpr int kCompressionLevel = 3;

// A file's place here is its number in every array of this code: the record lengths, the live
// counts and the order of the frames. DecodeHeader also checks the stored names against it, so
// reordering makes existing snapshots unreadable.
constexpr std::array<const char*, kSnapshotFileCount> kFileNames = {
    kIndexFileName, kSlideFileName, kHistoryFileName, kPhotoFileName};

// The Put functions write the lowest byte first whatever the machine's own order: 0x0102 becomes
// the bytes 02 01. GetU is their inverse.
void PutU16(std::string& out, std::uint16_t v) {
  for (int i = 0; i < 2; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Text longer than width is cut. Text of exactly width bytes gets no zero after it, and GetPadded
// then takes the full width.
void PutPadded(std::string& out, std::string_view text, std::size_t width) {
  text = text.substr(0, width);
  out += text;
  out.append(width - text.size(), '\0');
}
// The caller must know that the bytes reach at + width; nothing is checked here. The cast to an
// unsigned byte keeps a char above 127 from spreading its sign into the higher bits.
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
    // Fills the entry up to kEntryLength. DecodeHeader does not read these bytes, though the
    // header's CRC covers them.
    PutU32(out, 0);
  }
  // The sum is taken before PutU32 appends to out, so it covers bytes 0 to 239 and not itself.
  PutU32(out, Crc32(out));
  return out;
}

// The header's fields; SnapshotError naming what when the bytes are not a
// header of the layout.
SnapshotInfo DecodeHeader(std::string_view bytes, const std::string& what) {
  auto bad = [&](const std::string& why) {
    return SnapshotError(what + " is not a whole snapshot: " + why);
  };
  // The order of the checks matters: the length first, so that the fixed offsets can be read; then
  // the magic, so that a foreign file is told apart from a damaged one; then the checksum, before
  // a field is believed. The bytes may go on past the header, as they do when DecodeSnapshot
  // passes a whole file.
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
    // FramesLength adds up the entries of absent files too, while DecodeSnapshot skips them.
    // Requiring zero here keeps the two in step.
    if (!e.present && (e.size != 0 || e.compressedSize != 0)) throw bad("an absent file has bytes");
  }
  return info;
}

// The bytes the frames take, or nothing when they overflow.
std::optional<std::uint64_t> FramesLength(const SnapshotInfo& info) {
  std::uint64_t total = 0;
  for (const SnapshotEntry& e : info.entries) {
    // With each frame held to 2^40 bytes, four of them come to 2^42 at most, so neither this sum
    // nor the header and trailer added to it by the callers can wrap.
    if (e.compressedSize > (std::uint64_t(1) << 40)) return std::nullopt;
    total += e.compressedSize;
  }
  return total;
}

// The files of a whole snapshot file's bytes, each checked.
DataFilesCopy DecodeSnapshot(std::string_view bytes, const std::string& what) {
  const SnapshotInfo info = DecodeHeader(bytes, what);
  const std::optional<std::uint64_t> frames = FramesLength(info);
  // The length must match exactly, with no bytes to spare. After this check every frame taken
  // below lies inside the bytes.
  if (!frames || bytes.size() != kHeaderLength + *frames + kTrailerLength) {
    throw SnapshotError(what + " is not a whole snapshot: its length does not match its header");
  }
  const std::size_t trailerAt = bytes.size() - kTrailerLength;
  // The trailer covers the header and all the frames, but not its own 4 bytes.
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
    // Compared before the buffer is allocated, so its size is one that both the header and the
    // frame state.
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
  // A file that became shorter after its size was taken gives fewer bytes, and out is cut to
  // those.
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

// Files are read, compressed and checked in pieces of this length at most.
constexpr std::size_t kPieceLength = std::size_t(1) << 20;

// The record length of each file of the layout whose live records are
// counted; 0 for the index.
constexpr std::array<std::size_t, kSnapshotFileCount> kRecordLengths = {
    0, SlideRecord::kLength, HistoryRecord::kLength, PhotoFactsRecord::kLength};

// Reads size bytes of file from its start, handing each piece (at most
// pieceLength, the last one marked) to each; an empty file is one empty last
// piece. 0, the error of a read, or ENODATA when the file ends early.
template <typename Each>
int ForEachPiece(const FileHandle& file, std::uint64_t size, std::size_t pieceLength,
                 std::vector<std::uint8_t>& buffer, Each each) {
  // The buffer is the caller's, so one allocation can serve several files.
  buffer.resize(pieceLength);
  std::uint64_t at = 0;
  // The body runs once even for size 0. PutFrame depends on that: it closes its zstd frame only on
  // the piece marked last.
  do {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(pieceLength, size - at));
    std::size_t got = 0;
    if (const int error = file.ReadAt(at, std::span(buffer.data(), want), got); error != 0) {
      return error;
    }
    // The file ended before the size its caller was told. A file that grew is read only up to that
    // size.
    if (got != want) return ENODATA;
    each(at, std::string_view(reinterpret_cast<const char*>(buffer.data()), got), at + got == size);
    at += got;
  } while (at < size);
  return 0;
}

// The length of the pieces file i is read in: whole records of it.
std::size_t PieceLengthOf(std::size_t i) {
  // Rounded down to whole records: a record of 300 bytes gives 3495 * 300 = 1048500. A record
  // longer than kPieceLength would give 0, and ForEachPiece would not advance.
  const std::size_t record = kRecordLengths[i];
  return record == 0 ? kPieceLength : kPieceLength / record * record;
}

// The sum of file i, taken piece by piece from its start: each byte is
// read once, the index's first bytes (what every start rewrites, left out of
// ContentCrc) apart from the rest.
class SumTaker {
 public:
  // The pieces must come in order and without gaps, because each CRC carries on from the piece
  // before.
  SumTaker(std::size_t i, std::uint64_t size) : index_(i == 0) {
    sum_.present = true;
    sum_.size = size;
  }

  void Add(std::uint64_t at, std::string_view piece) {
    // The stamp may be split over several pieces, since head_ carries on too. With a first piece
    // of 1000 bytes, 18 go into head_ and 982 into contentCrc.
    if (index_ && at < kIndexOpenStampLength) {
      const std::size_t head = std::min<std::size_t>(piece.size(), kIndexOpenStampLength - at);
      head_ = Crc32(piece.substr(0, head), head_);
      piece.remove_prefix(head);
    }
    sum_.contentCrc = Crc32(piece, sum_.contentCrc);
  }
  DataFileSum sum() const {
    DataFileSum sum = sum_;
    if (!index_) {
      sum.crc = sum.contentCrc;
    } else if (sum.size < kIndexOpenStampLength) {
      // An index this short is all stamp, so its few bytes serve as its content as well, and a
      // change in them is noticed.
      sum.crc = sum.contentCrc = head_;
    } else {
      // Joins the two CRCs into that of the whole file without reading it again. The length of the
      // second part is needed for this: 982 for an index of 1000 bytes.
      sum.crc = Crc32Combine(head_, sum.contentCrc, sum.size - kIndexOpenStampLength);
    }
    return sum;
  }

 private:
  // Set for file 0, the one file whose first bytes are summed apart.
  bool index_;
  std::uint32_t head_ = 0;
  DataFileSum sum_;
};

// The live records of a record file, counted piece by piece: each piece
// begins at a record and, but for the last, holds whole ones.
class LiveCounter {
 public:
  // The slide file, number 1, is the one whose header is decoded with the second argument true.
  explicit LiveCounter(std::size_t i) : length_(kRecordLengths[i]), withSequence_(i == 1) {}

  void Add(std::uint64_t at, std::string_view piece) {
    // The index has no record length here, and returning now also keeps the divisions below from
    // dividing by 0.
    if (length_ == 0) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(piece.data());
    const std::size_t first = static_cast<std::size_t>(at / length_);
    const std::size_t records = piece.size() / length_;
    // Record 0 is the header and tells where counting ends, so the first piece must hold it whole.
    // Until it has been seen end_ is 0 and no record counts.
    if (first == 0 && records > 0) {
      const DataFileHeader header =
          DataFileHeader::DecodeFrom(std::span(bytes, length_), withSequence_);
      // A header number of 0 would give -1, which max turns into 0 before the cast could make a
      // huge count of it.
      end_ = static_cast<std::size_t>(std::max(header.NextRecordNumber - 1, 0));
    }
    for (std::size_t r = 0; r < records; ++r) {
      const std::size_t n = first + r;
      if (n < 1 || n >= end_) continue;
      // The same test of a live record as in backup/restore.cpp: its first four bytes are not all
      // zero.
      if (GetInt32(std::span(bytes + r * length_, length_), 0) != 0) ++live_;
    }
  }
  std::uint32_t live() const { return live_; }

 private:
  std::size_t length_;
  bool withSequence_;
  std::size_t end_ = 0;
  std::uint32_t live_ = 0;
};

// A data file held in memory, read as an open file is.
class BytesHandle : public FileHandle {
 public:
  // Only a view is kept, so the bytes must outlive the handle.
  explicit BytesHandle(std::string_view bytes) : bytes_(bytes) {}
  int Size(std::uint64_t& size) const override {
    size = bytes_.size();
    return 0;
  }
  int ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got) const override {
    got = 0;
    // Reading at or past the end is no error but gives no bytes, which ForEachPiece reports as
    // ENODATA if it wanted some.
    if (offset >= bytes_.size()) return 0;
    got = std::min<std::size_t>(out.size(), bytes_.size() - static_cast<std::size_t>(offset));
    std::memcpy(out.data(), bytes_.data() + offset, got);
    return 0;
  }
  int WriteAt(std::uint64_t, std::span<const std::uint8_t>) override { return EROFS; }
  int Sync() override { return 0; }
  int Close() override { return 0; }

 private:
  std::string_view bytes_;
};

using FileSources = std::array<std::unique_ptr<FileHandle>, kSnapshotFileCount>;

// The handles point into copy, which must outlive them. An absent file leaves a null handle, and
// the loops over sources skip it.
FileSources SourcesOf(const DataFilesCopy& copy) {
  FileSources sources;
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    if (copy.files[i]) sources[i] = std::make_unique<BytesHandle>(*copy.files[i]);
  }
  return sources;
}

// All the files are opened before the first is read, so one that cannot be opened fails before a
// byte of the snapshot is written.
FileSources SourcesOf(const DataFilePaths& paths, FileSystem& disk) {
  FileSources sources;
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    if (!paths[i]) continue;
    std::string why;
    sources[i] = disk.Open(*paths[i], FileAccess::kReadOnly, why);
    if (!sources[i]) throw SnapshotError(why);
  }
  return sources;
}

// The size of an open file, or SnapshotError naming it.
std::uint64_t SizeOf(const FileHandle& file, const std::string& name) {
  std::uint64_t size = 0;
  if (const int error = file.Size(size); error != 0) {
    throw SnapshotError("Cannot read " + name + ": " + Describe(error));
  }
  return size;
}

std::string ReadError(const std::string& name, int error) {
  // ForEachPiece returns ENODATA for a file that ended early, and the system's own text for that
  // code would not tell the reader so.
  if (error == ENODATA) return "Cannot read " + name + ": it became shorter while it was read";
  return "Cannot read " + name + ": " + Describe(error);
}

// The sums of the files of sources, read a piece at a time; a file is named
// in a message by its path when paths has it.
DataFileSums SumsOf(const FileSources& sources, const DataFilePaths& paths) {
  DataFileSums sums;
  // Shared by all the files, so memory stays at one piece however large they are.
  std::vector<std::uint8_t> buffer;
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    if (!sources[i]) continue;
    const std::string name = paths[i] ? paths[i]->string() : kFileNames[i];
    // The size is taken once and used for both the sum and the reading, so the two cannot disagree
    // if the file grows meanwhile.
    const std::uint64_t size = SizeOf(*sources[i], name);
    SumTaker sum(i, size);
    auto each = [&](std::uint64_t at, std::string_view piece, bool) { sum.Add(at, piece); };
    if (const int error = ForEachPiece(*sources[i], size, kPieceLength, buffer, each); error != 0) {
      throw SnapshotError(ReadError(name, error));
    }
    sums[i] = sum.sum();
  }
  return sums;
}

// zstd's contexts, freed when they go.
struct CompressContext {
  CompressContext() : context(ZSTD_createCCtx()) {
    if (context == nullptr) throw std::bad_alloc();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, kCompressionLevel);
    // Makes zstd put a checksum of its own into each frame, which decompression verifies besides
    // the CRC in the entry.
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
  }
  ~CompressContext() { ZSTD_freeCCtx(context); }
  CompressContext(const CompressContext&) = delete;
  CompressContext& operator=(const CompressContext&) = delete;
  ZSTD_CCtx* context;
};
// One context serves all the frames of a snapshot; FrameReadsBack resets it before each.
struct DecompressContext {
  DecompressContext() : context(ZSTD_createDCtx()) {
    if (context == nullptr) throw std::bad_alloc();
  }
  ~DecompressContext() { ZSTD_freeDCtx(context); }
  DecompressContext(const DecompressContext&) = delete;
  DecompressContext& operator=(const DecompressContext&) = delete;
  ZSTD_DCtx* context;
};

std::string TwoDigits(int v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", v % 100);
  return text;
}

// "20261225-131823": the snapshot's name without its suffix.
std::string NameStem(std::int64_t time) {
  // Local time, so when clocks go back, two moments an hour apart can give the same stem. Finish
  // then adds a number to the name.
  const LocalTime t = ToLocalTime(time);
  return std::to_string(t.year) + TwoDigits(t.month) + TwoDigits(t.day) + "-" + TwoDigits(t.hour) +
         TwoDigits(t.minute) + TwoDigits(t.second);
}

// The status of the path itself is asked, so a link to a missing file counts as existing. So does
// a path whose status cannot be read, since its type is then not not_found.
bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() !=
         std::filesystem::file_type::not_found;
}

// Writes a snapshot into an empty open file a piece at a time, and reads it
// back to check it.
class SnapshotWriter {
 public:
  // The file is held by reference: the caller keeps it open while the writer works, and closes it
  // afterwards.
  SnapshotWriter(FileHandle& file, std::string shown) : file_(file), shown_(std::move(shown)) {}

  // Writes the snapshot of sources at time, reads it back and checks it,
  // gives it its FileCrc and flushes it; what its header says.
  SnapshotInfo Write(const FileSources& sources, std::int64_t time) {
    SnapshotInfo info;
    info.time = time;
    info.version = VARNOLIX_VERSION;
    // Where PutFrame stores the live records of each file; null for the index, which has none to
    // count.
    std::array<std::uint32_t*, kSnapshotFileCount> counts = {
        nullptr, &info.counts.slides, &info.counts.histories, &info.counts.photoFacts};
    // The frames go in first, behind room left for the header, because their sizes and CRCs are
    // known only once they are written.
    std::uint64_t at = kHeaderLength;
    for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
      info.entries[i].name = kFileNames[i];
      if (sources[i]) at = PutFrame(i, *sources[i], at, info.entries[i], counts[i]);
    }
    Put(0, EncodeHeader(info.entries, time, info.counts));
    // Taken from the bytes as read back, not from those passed to Put. Without the trailer the
    // file is still 4 bytes short of the length its header implies, so a write cut off here does
    // not pass for a snapshot.
    const std::uint32_t fileCrc = CheckBack(info);
    std::string trailer;
    PutU32(trailer, fileCrc);
    Put(at, trailer);
    // Flushed before the caller renames the file, so that the final name does not come to stand
    // for bytes not yet on disk.
    if (const int error = file_.Sync(); error != 0) throw Failure("flush", error);
    if (ReadBack(at, kTrailerLength) != trailer) throw NotAsWritten("");
    // Frames of 1000 and 500 bytes, for example, give 244 + 1500 + 4 = 1748.
    info.bytes = at + kTrailerLength;
    return info;
  }

 private:
  SnapshotError Failure(const std::string& what, int error) const {
    return SnapshotError("Cannot " + what + " the snapshot " + shown_ + ": " + Describe(error));
  }
  SnapshotError NotAsWritten(const std::string& why) const {
    return SnapshotError("The snapshot just written " + shown_ + " does not read back as written" +
                         why);
  }

  void Put(std::uint64_t at, std::string_view bytes) {
    if (const int error = file_.WriteAt(
            at, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        error != 0) {
      throw Failure("write", error);
    }
  }

  // The view returned points into piece_, so it holds only until the next ReadBack.
  std::string_view ReadBack(std::uint64_t at, std::size_t length) {
    piece_.resize(length);
    std::size_t got = 0;
    if (const int error = file_.ReadAt(at, std::span(piece_.data(), length), got); error != 0) {
      throw Failure("read back", error);
    }
    if (got != length) throw Failure("read back", ENODATA);
    return std::string_view(reinterpret_cast<const char*>(piece_.data()), length);
  }

  // Compresses file i of source into a frame at at, filling in its entry
  // and its live records; where the next frame goes.
  std::uint64_t PutFrame(std::size_t i, const FileHandle& source, std::uint64_t at,
                         SnapshotEntry& e, std::uint32_t* live) {
    const std::uint64_t size = SizeOf(source, e.name);
    SumTaker sum(i, size);
    LiveCounter counter(i);
    // Drops what an earlier frame left behind but keeps the level and the checksum flag set in the
    // constructor.
    ZSTD_CCtx_reset(compress_.context, ZSTD_reset_session_only);
    // Stores the size in the frame's own header, where DecodeSnapshot looks for it. zstd reports
    // an error if the bytes given do not come to this number.
    ZSTD_CCtx_setPledgedSrcSize(compress_.context, size);
    const std::uint64_t frameAt = at;
    // One pass over the source feeds the sum, the counter and the compressor, so all three
    // describe the same bytes even if the file changes meanwhile.
    auto each = [&](std::uint64_t from, std::string_view bytes, bool last) {
      sum.Add(from, bytes);
      counter.Add(from, bytes);
      ZSTD_inBuffer in = {bytes.data(), bytes.size(), 0};
      const ZSTD_EndDirective mode = last ? ZSTD_e_end : ZSTD_e_continue;
      for (bool more = true; more;) {
        ZSTD_outBuffer out = {out_.data(), out_.size(), 0};
        const std::size_t left = ZSTD_compressStream2(compress_.context, &out, &in, mode);
        if (ZSTD_isError(left)) {
          throw SnapshotError(std::string("Cannot compress a snapshot: ") +
                              ZSTD_getErrorName(left));
        }
        Put(at, std::string_view(out_.data(), out.pos));
        at += out.pos;
        // Before the last piece it is enough that zstd has taken in all the input, as it may hold
        // back output. On the last piece the loop goes on until nothing is left to flush, or the
        // frame would lack its end.
        more = last ? left != 0 : in.pos < in.size;
      }
    };
    // PieceLengthOf gives pieces of whole records, which LiveCounter needs. The reading uses
    // piece_, which ReadBack uses only later.
    if (const int error = ForEachPiece(source, size, PieceLengthOf(i), piece_, each); error != 0) {
      throw SnapshotError(ReadError(e.name, error));
    }
    const DataFileSum taken = sum.sum();
    e.present = true;
    e.size = taken.size;
    e.crc = taken.crc;
    e.contentCrc = taken.contentCrc;
    // at has moved on by each write, so the difference is the length of the frame, and at is where
    // the next one begins.
    e.compressedSize = at - frameAt;
    if (live) *live = counter.live();
    return at;
  }

  // What the file gives back must be the files, not merely what was meant:
  // its header as written, and every frame decompressing to the bytes of
  // its file's size and CRC. The CRC of every byte read back.
  std::uint32_t CheckBack(const SnapshotInfo& info) {
    // The view lies in piece_, so it is summed and decoded before FrameReadsBack reads the frames
    // over it.
    const std::string_view header = ReadBack(0, kHeaderLength);
    std::uint32_t crc = Crc32(header);
    const SnapshotInfo back = DecodeHeader(header, "The snapshot just written " + shown_);
    if (back.entries != info.entries || back.time != info.time || back.counts != info.counts) {
      throw NotAsWritten("");
    }
    std::uint64_t at = kHeaderLength;
    for (const SnapshotEntry& e : info.entries) {
      if (!e.present) continue;
      // crc goes in by reference and comes back extended over the frame, so the frames must be
      // checked in file order with no gap between them.
      if (!FrameReadsBack(e, at, crc)) throw NotAsWritten(": the copy of " + e.name + " differs");
      at += e.compressedSize;
    }
    return crc;
  }

  // Whether the frame of e at at decompresses to its file's size and CRC;
  // fileCrc goes on over the frame's bytes.
  bool FrameReadsBack(const SnapshotEntry& e, std::uint64_t at, std::uint32_t& fileCrc) {
    ZSTD_DCtx_reset(decompress_.context, ZSTD_reset_session_only);
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    // Starts at 1, so that a frame of no bytes is not taken for a whole one.
    std::size_t left = 1;
    for (const std::uint64_t end = at + e.compressedSize; at < end;) {
      const std::string_view frame =
          ReadBack(at, static_cast<std::size_t>(std::min<std::uint64_t>(kPieceLength, end - at)));
      at += frame.size();
      fileCrc = Crc32(frame, fileCrc);
      ZSTD_inBuffer in = {frame.data(), frame.size(), 0};
      // A full output may leave more to come after the last input byte.
      for (bool full = false; in.pos < in.size || full;) {
        ZSTD_outBuffer out = {out_.data(), out_.size(), 0};
        left = ZSTD_decompressStream(decompress_.context, &out, &in);
        if (ZSTD_isError(left)) return false;
        size += out.pos;
        crc = Crc32(std::string_view(out_.data(), out.pos), crc);
        full = out.pos == out.size;
      }
    }
    // left is 0 when zstd has decoded a frame to its end and handed out all its output, so a frame
    // cut short fails even if every byte so far was right.
    return left == 0 && size == e.size && crc == e.crc;
  }

  FileHandle& file_;
  std::string shown_;
  std::vector<std::uint8_t> piece_;
  // Used first as the compressor's output and later as the decompressor's, so it has the larger of
  // the two sizes zstd recommends.
  std::vector<char> out_ =
      std::vector<char>(std::max(ZSTD_CStreamOutSize(), ZSTD_DStreamOutSize()));
  CompressContext compress_;
  DecompressContext decompress_;
};

}  // namespace

bool AnyPresent(const DataFileSums& files) {
  return std::any_of(files.begin(), files.end(), [](const DataFileSum& f) { return f.present; });
}

bool AnyPresent(const DataFilePaths& files) {
  return std::any_of(files.begin(), files.end(), [](const auto& f) { return f.has_value(); });
}

// Compares contentCrc and not crc, so an index that differs only in its opening stamp still counts
// as held. A file present on one side only is a difference.
bool SnapshotInfo::Holds(const DataFileSums& files) const {
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    const SnapshotEntry& e = entries[i];
    const DataFileSum& file = files[i];
    if (e.present != file.present) return false;
    if (file.present && (file.size != e.size || file.contentCrc != e.contentCrc)) return false;
  }
  return true;
}

bool SnapshotInfo::Holds(const DataFilesCopy& copy) const {
  return Holds(SumsOf(copy));
}

std::filesystem::path DefaultBackupsFolder(const std::filesystem::path& dataDir) {
  return dataDir / kBackupsFolderName;
}

DataFilePaths DataFilesIn(const std::filesystem::path& dataDir) {
  DataFilePaths paths;
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    const std::filesystem::path path = dataDir / kFileNames[i];
    // A link to a missing file is refused, as every change of the files
    // refuses it, rather than taken for a missing file.
    if (std::filesystem::is_symlink(path)) ReplacedFileFor(path);
    std::error_code error;
    // A file that does not exist leaves its place empty, which the readers take as absent and not
    // as an error.
    if (std::filesystem::exists(path, error)) paths[i] = path;
  }
  return paths;
}

DataFilesCopy ReadDataFiles(const std::filesystem::path& dataDir) {
  DataFilesCopy copy;
  const DataFilePaths paths = DataFilesIn(dataDir);
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    if (paths[i]) copy.files[i] = ReadFileBytes(*paths[i], PosixFileSystem());
  }
  return copy;
}

// Reads the files piece by piece, where ReadDataFiles holds them whole in memory. This is the
// cheaper way to ask whether anything changed.
DataFileSums ReadDataFileSums(const std::filesystem::path& dataDir) {
  const DataFilePaths paths = DataFilesIn(dataDir);
  return SumsOf(SourcesOf(paths, PosixFileSystem()), paths);
}

DataFileSums SumsOf(const DataFilesCopy& copy) {
  // No paths are given, so a message names the file by its entry in kFileNames.
  return SumsOf(SourcesOf(copy), {});
}

LiveCounts CountLive(const DataFilesCopy& copy) {
  std::array<std::uint32_t, kSnapshotFileCount> live{};
  for (std::size_t i = 1; i < kSnapshotFileCount; ++i) {
    if (!copy.files[i]) continue;
    LiveCounter counter(i);
    // The whole file is one piece from 0, so it begins with the header as LiveCounter requires. A
    // partial record at the end is left out.
    counter.Add(0, *copy.files[i]);
    live[i] = counter.live();
  }
  return {live[1], live[2], live[3]};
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
    // The leading dot makes ListSnapshots pass over the file while it is written, and with the
    // .tmp ending PruneSnapshots clears it away if a crash leaves it behind.
    temporary_ = folder_ / ("." + NameStem(time_) + "-" + std::to_string(attempt) + ".tmp");
    file_ = disk_.Open(temporary_, FileAccess::kCreateNew, why);
    // If nothing stands at that path, the open failed for a reason other than a taken name, and
    // another number would not help.
    if (!file_ && !Exists(temporary_)) break;
  }
  if (!file_) {
    temporary_.clear();
    throw SnapshotError("Cannot write a snapshot into " + folder_.string() + ": " + why);
  }
}

PendingSnapshot::~PendingSnapshot() {
  if (file_) file_->Close();
  // temporary_ is empty once Finish has renamed the file, so only an unfinished snapshot is
  // removed.
  if (!temporary_.empty()) disk_.Remove(temporary_);
}

SnapshotInfo PendingSnapshot::Finish(const DataFilesCopy& copy) {
  return Finish(SourcesOf(copy));
}

SnapshotInfo PendingSnapshot::Finish(const DataFilePaths& paths) {
  return Finish(SourcesOf(paths, disk_));
}

SnapshotInfo PendingSnapshot::Finish(const FileSources& sources) {
  // file_ is released once the snapshot is written, so a further call ends here.
  if (!file_) throw SnapshotError("A snapshot is written once");
  const std::string shown = temporary_.string();
  SnapshotInfo info = SnapshotWriter(*file_, shown).Write(sources, time_);
  const int closeError = file_->Close();
  // Released whether or not the close succeeded, so the destructor does not close it a second
  // time. If it failed, temporary_ is still set and the file is removed.
  file_.reset();
  if (closeError != 0) {
    throw SnapshotError("Cannot close the snapshot " + shown + ": " + Describe(closeError));
  }
  std::string stem = NameStem(time_);
  std::filesystem::path target = folder_ / (stem + kSnapshotSuffix);
  // A rename replaces an existing file without a word, so a free name is looked for first. Three
  // snapshots of one second end in the plain stem, then -2, then -3.
  for (int n = 2; Exists(target); ++n) {
    target = folder_ / (stem + "-" + std::to_string(n) + kSnapshotSuffix);
  }
  if (const int error = disk_.Rename(temporary_, target); error != 0) {
    throw SnapshotError("Cannot name the snapshot " + shown + ": " + Describe(error));
  }
  // From here on the file is a snapshot, and the destructor must leave it alone.
  temporary_.clear();
  // The flush in Write covered the contents; the new name belongs to the folder, which has to be
  // synced separately.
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

SnapshotInfo WriteSnapshotOf(const std::filesystem::path& dataDir,
                             const std::filesystem::path& folder, std::int64_t time,
                             FileSystem& disk) {
  // Done before the temporary file is made, so a data directory that is refused leaves nothing in
  // the folder.
  const DataFilePaths paths = DataFilesIn(dataDir);
  PendingSnapshot pending(folder, time, disk);
  return pending.Finish(paths);
}

StagedDataFiles::StagedDataFiles(const std::filesystem::path& dataDir,
                                 const std::filesystem::path& folder, FileSystem& disk)
    : disk_(disk) {
  const DataFilePaths files = DataFilesIn(dataDir);
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    if (!files[i]) continue;
    // The message for the case that all 100 names are taken. Otherwise CopyToNewFile overwrites
    // it, with an empty text on success.
    std::string why = "Cannot copy " + files[i]->string() + " into " + folder.string();
    for (int attempt = 0; attempt < 100 && !copies_[i]; ++attempt) {
      const std::filesystem::path copy =
          folder / ("." + std::string(kFileNames[i]) + "-" + std::to_string(attempt) + ".tmp");
      if (Exists(copy)) continue;
      why = CopyToNewFile(disk_, *files[i], copy);
      if (!why.empty()) break;
      copies_[i] = copy;
    }
    if (!copies_[i]) {
      // The destructor does not run for an object whose constructor throws, so the copies made so
      // far are removed here.
      RemoveCopies();
      throw SnapshotError(why);
    }
  }
}

StagedDataFiles::~StagedDataFiles() {
  RemoveCopies();
}

void StagedDataFiles::RemoveCopies() {
  for (std::optional<std::filesystem::path>& copy : copies_) {
    if (copy) disk_.Remove(*copy);
    // Emptied after the removal, so a second call finds nothing to remove.
    copy.reset();
  }
}

// Reads the header and the file's length but not the frames, which keeps listing quick. Damage
// inside a frame is therefore not noticed here; ReadSnapshotFiles finds it.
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
  // A file shorter than a header is cut to what was read, and DecodeHeader then calls it too
  // short.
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
  // Holds the compressed file and the decompressed files in memory together while it decodes.
  return DecodeSnapshot(ReadFileBytes(path, PosixFileSystem()), path.string());
}

std::vector<SnapshotInfo> ListSnapshots(const std::filesystem::path& folder,
                                        std::vector<std::string>* damaged) {
  std::vector<SnapshotInfo> list;
  std::error_code error;
  // A folder that does not exist yet gives an empty list, not an error, so a first snapshot needs
  // no special case.
  if (!std::filesystem::is_directory(folder, error)) return list;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.' || !name.ends_with(kSnapshotSuffix)) continue;
    try {
      list.push_back(ReadSnapshotInfo(entry.path()));
    } catch (const SnapshotError& e) {
      // One unreadable snapshot does not hide the others; its message goes to damaged if the
      // caller asked for it.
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
    // The name is accepted with or without its suffix.
    if (info.name == name || info.name == name + kSnapshotSuffix) return info;
  }
  std::error_code error;
  // Only a name with a slash is tried as a path, so a bare name is not looked up in the current
  // directory. A damaged file named this way throws instead of giving nothing.
  if (name.find('/') != std::string::npos && std::filesystem::is_regular_file(name, error)) {
    return ReadSnapshotInfo(name);
  }
  return std::nullopt;
}

std::optional<SnapshotInfo> NewestSnapshot(const std::filesystem::path& folder) {
  std::vector<SnapshotInfo> list = ListSnapshots(folder);
  if (list.empty()) return std::nullopt;
  // The list is sorted oldest first, so the newest is at its end. Unreadable snapshots are not in
  // it.
  return list.back();
}

std::optional<SnapshotInfo> TakeSnapshotIfChanged(const std::filesystem::path& dataDir,
                                                  const std::filesystem::path& folder,
                                                  std::int64_t time) {
  const DataFileSums sums = ReadDataFileSums(dataDir);
  // A directory without data files gives no snapshot, where otherwise an empty one would be
  // written.
  if (!AnyPresent(sums)) return std::nullopt;
  const std::optional<SnapshotInfo> newest = NewestSnapshot(folder);
  // Only the newest is compared, so files that went back to an older state are snapshotted again.
  if (newest && newest->Holds(sums)) return std::nullopt;
  // The files are opened and read anew, so the snapshot records them as they are at that moment,
  // which may be later than the sums above.
  return WriteSnapshotOf(dataDir, folder, time);
}

// Replaces each file on its own: a failure at the third leaves the first two already replaced.
// RestoreDataFiles is the way to change the set as one.
void WriteFilesInto(const DataFilesCopy& copy, const std::filesystem::path& dir, FileSystem& disk) {
  for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
    if (!copy.files[i]) continue;
    const std::filesystem::path target = dir / kFileNames[i];
    const std::filesystem::path staged = dir / (std::string(kStagedPrefix) + kFileNames[i]);
    // Clears a staged file left by an earlier call that was cut short, which kCreateNew would
    // refuse.
    disk.Remove(staged);
    std::string why;
    std::unique_ptr<FileHandle> file = disk.Open(staged, FileAccess::kCreateNew, why);
    if (!file) throw SnapshotError(why);
    const auto* data = reinterpret_cast<const std::uint8_t*>(copy.files[i]->data());
    int error = file->WriteAt(0, std::span(data, copy.files[i]->size()));
    // Flushed before the rename, so that the target's name does not come to stand for contents not
    // yet on disk.
    if (error == 0) error = file->Sync();
    const int closeError = file->Close();
    // The first error is the one reported, but the file is closed in either case before it is
    // renamed or removed.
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
