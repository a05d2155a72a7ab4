#include "backup/snapshot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backup/retention.h"
#include "records/commit_journal.h"
#include "records/file_names.h"
#include "repair/data_set_builder.h"
#include "support/recording_file_system.h"
#include "support/temp_dir.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::RecordingFileSystem;
using testing::TempDir;
namespace fs = std::filesystem;

constexpr std::int64_t kMoment = 1798200000;  // 2026-12-25, around noon UTC

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Two slides (the first deleted), three histories (one deleted), and the
// photo facts of the second slide.
void BuildSet(const fs::path& dir) {
  DataSetBuilder b(dir);
  const std::int32_t gone = b.AddSlide({});
  b.AddHistory(gone);
  const std::int32_t kept = b.AddSlide({.title = "SUMMER"});
  b.AddHistory(kept);
  b.AddHistory(kept);
  b.AddPhoto(kept);
  b.DeleteSlide(gone);
}

TEST(Snapshot, RoundTripGivesBackTheFourFilesAndCountsTheLiveRecords) {
  TempDir data;
  BuildSet(data.path());
  const DataFilesCopy before = ReadDataFiles(data.path());
  const SnapshotInfo taken = WriteSnapshot(before, data / "backups", kMoment);
  EXPECT_EQ(taken.counts, (LiveCounts{1, 2, 1}));
  EXPECT_TRUE(fs::exists(taken.path));
  EXPECT_EQ(taken.bytes, fs::file_size(taken.path));
  EXPECT_EQ(taken.path.extension(), kSnapshotSuffix);

  const SnapshotInfo listed = ReadSnapshotInfo(taken.path);
  EXPECT_EQ(listed.time, kMoment);
  EXPECT_EQ(listed.version, VARNOLIX_VERSION);
  EXPECT_EQ(listed.counts, taken.counts);
  EXPECT_TRUE(listed.Holds(before));

  const DataFilesCopy back = ReadSnapshotFiles(taken.path);
  EXPECT_EQ(back, before);
  TempDir out;
  WriteFilesInto(back, out.path());
  for (const char* name : kDataFileNames) {
    EXPECT_EQ(ReadWhole(out / name), ReadWhole(data / name)) << name;
  }
  // Nothing but the snapshot is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(data / "backups"), fs::directory_iterator()), 1);
}

TEST(Snapshot, AChangedFileIsNoLongerHeldAndANewOneIsTakenOnlyThen) {
  TempDir data;
  BuildSet(data.path());
  const fs::path folder = data / "backups";
  const std::optional<SnapshotInfo> first = TakeSnapshotIfChanged(data.path(), folder, kMoment);
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(TakeSnapshotIfChanged(data.path(), folder, kMoment + 60).has_value());
  {
    DataSetBuilder b(data.path());
    b.AddSlide({.title = "AUTUMN"});
  }
  EXPECT_FALSE(first->Holds(ReadDataFiles(data.path())));
  const std::optional<SnapshotInfo> second =
      TakeSnapshotIfChanged(data.path(), folder, kMoment + 120);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->counts.slides, 2u);
  const std::vector<SnapshotInfo> list = ListSnapshots(folder);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, first->name);
  EXPECT_EQ(list[1].name, second->name);
  EXPECT_EQ(NewestSnapshot(folder)->name, second->name);
  EXPECT_EQ(FindSnapshot(folder, fs::path(first->name).stem().string())->path, first->path);
}

// Every start writes the date and time of the index's last open: that
// alone is no change; any other byte of the index is.
TEST(Snapshot, TheIndexsLastOpenStampAloneIsNoChange) {
  TempDir data;
  BuildSet(data.path());
  const SnapshotInfo taken = WriteSnapshot(ReadDataFiles(data.path()), data / "backups", kMoment);
  DataFilesCopy copy = ReadDataFiles(data.path());
  (*copy.files[0])[0] = static_cast<char>((*copy.files[0])[0] ^ 1);
  (*copy.files[0])[17] = static_cast<char>((*copy.files[0])[17] ^ 1);
  EXPECT_TRUE(taken.Holds(copy));
  (*copy.files[0])[18] = static_cast<char>((*copy.files[0])[18] ^ 1);
  EXPECT_FALSE(taken.Holds(copy));
  DataFilesCopy history = ReadDataFiles(data.path());
  (*history.files[2])[200] = static_cast<char>((*history.files[2])[200] ^ 1);
  EXPECT_FALSE(taken.Holds(history));
}

TEST(Snapshot, TwoInOneSecondGetTwoNames) {
  TempDir data;
  BuildSet(data.path());
  const DataFilesCopy copy = ReadDataFiles(data.path());
  const SnapshotInfo a = WriteSnapshot(copy, data / "backups", kMoment);
  const SnapshotInfo b = WriteSnapshot(copy, data / "backups", kMoment);
  EXPECT_NE(a.name, b.name);
  const std::vector<SnapshotInfo> list = ListSnapshots(data / "backups");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].name, b.name);  // the later of the two is the newest
}

// Every byte of a snapshot is covered: a flipped one anywhere, or a
// snapshot cut short, does not read back as files.
TEST(Snapshot, AFlippedByteOrACutSnapshotIsRefusedAndNotListed) {
  TempDir data;
  BuildSet(data.path());
  const SnapshotInfo taken = WriteSnapshot(ReadDataFiles(data.path()), data / "backups", kMoment);
  const std::string good = ReadWhole(taken.path);
  const std::vector<std::size_t> offsets = {
      0, 9, 14, 30, 40, 60, 100, 236, 242, 250, good.size() / 2, good.size() - 5, good.size() - 1};
  int refused = 0;
  for (const std::size_t at : offsets) {
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x40);
    WriteWhole(taken.path, bad);
    EXPECT_THROW(ReadSnapshotFiles(taken.path), SnapshotError) << "byte " << at;
    ++refused;
  }
  EXPECT_EQ(refused, static_cast<int>(offsets.size()));
  WriteWhole(taken.path, good.substr(0, good.size() - 1));
  EXPECT_THROW(ReadSnapshotFiles(taken.path), SnapshotError);
  std::vector<std::string> damaged;
  EXPECT_TRUE(ListSnapshots(data / "backups", &damaged).empty());
  EXPECT_EQ(damaged.size(), 1u);
  WriteWhole(taken.path, good);
  EXPECT_EQ(ListSnapshots(data / "backups").size(), 1u);
}

// A failed write, flush, rename or removal at any step leaves no snapshot
// and no partial file behind; only the folder's last flush, once the
// snapshot has its name, is past the point of no return.
TEST(Snapshot, AFailedStepLeavesNothingBehind) {
  TempDir data;
  BuildSet(data.path());
  const DataFilesCopy copy = ReadDataFiles(data.path());
  int steps = 0;
  {
    TempDir whole;
    RecordingFileSystem disk(whole.path());
    WriteSnapshot(copy, whole / "backups", kMoment, disk);
    steps = disk.Changes();
  }
  ASSERT_GE(steps, 6);  // frames, header, trailer, flush, rename, folder flush
  for (int nth = 1; nth < steps; ++nth) {
    RecordingFileSystem disk(data.path());
    disk.FailAt(nth, ENOSPC);
    EXPECT_THROW(WriteSnapshot(copy, data / "backups", kMoment, disk), SnapshotError) << nth;
    EXPECT_TRUE(fs::is_empty(data / "backups")) << nth;
  }
}

// Files longer than the pieces they are read in: the snapshot of the
// directory, read piece by piece, is the one of the same files in memory.
TEST(Snapshot, FilesOfManyPiecesAreTakenFromTheDirectoryAsFromMemory) {
  TempDir data;
  {
    DataSetBuilder b(data.path());
    for (int i = 0; i < 8000; ++i) {
      const std::int32_t n = b.AddSlide({.title = "WORK " + std::to_string(i)});
      if (i % 3 == 0) b.AddHistory(n);
      if (i % 1000 == 0) b.DeleteSlide(n);
    }
  }
  const DataFilesCopy copy = ReadDataFiles(data.path());
  ASSERT_GT(copy.files[1]->size(), std::size_t(1) << 20);
  EXPECT_EQ(ReadDataFileSums(data.path()), SumsOf(copy));
  const SnapshotInfo fromDisk = WriteSnapshotOf(data.path(), data / "a", kMoment);
  const SnapshotInfo fromMemory = WriteSnapshot(copy, data / "b", kMoment);
  EXPECT_EQ(fromDisk.entries, fromMemory.entries);
  EXPECT_EQ(fromDisk.counts, CountLive(copy));
  EXPECT_EQ(fromDisk.counts.slides, 8000u - 8u);
  EXPECT_EQ(fromDisk.counts.histories, 2667u - 3u);  // those of slides 0, 3000 and 6000
  EXPECT_EQ(ReadSnapshotFiles(fromDisk.path), copy);
  EXPECT_TRUE(fromDisk.Holds(ReadDataFileSums(data.path())));
}

// Size, Crc and ContentCrc of an index of any length as the layout defines
// them, taken piece by piece (a snapshot an older program wrote must be
// held by the same files still).
TEST(Snapshot, TheSumsOfAnIndexOfAnyLengthAreThoseOfTheLayout) {
  for (const std::size_t length : {0u, 5u, 17u, 18u, 19u, (1u << 20) + 7u}) {
    TempDir data;
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7919 + 13) & 0xFF);
    WriteWhole(data / kIndexFileName, bytes);
    const DataFileSums sums = ReadDataFileSums(data.path());
    ASSERT_TRUE(sums[0].present) << length;
    EXPECT_FALSE(sums[1].present || sums[2].present || sums[3].present) << length;
    EXPECT_EQ(sums[0].size, length);
    EXPECT_EQ(sums[0].crc, Crc32(bytes)) << length;
    EXPECT_EQ(sums[0].contentCrc, length < 18 ? Crc32(bytes) : Crc32(bytes.substr(18))) << length;
    const SnapshotInfo taken = WriteSnapshotOf(data.path(), data / "backups", kMoment);
    EXPECT_EQ(taken.entries[0].crc, sums[0].crc) << length;
    EXPECT_EQ(taken.entries[0].contentCrc, sums[0].contentCrc) << length;
    EXPECT_EQ(*ReadSnapshotFiles(taken.path).files[0], bytes) << length;
  }
}

// The copies of the moment are the files' bytes under hidden names, and go
// with the object; a copy that cannot be made leaves none.
TEST(Snapshot, StagedCopiesHoldTheFilesAndGoWithTheObject) {
  TempDir data;
  BuildSet(data.path());
  const fs::path folder = data / "backups";
  fs::create_directory(folder);
  {
    const StagedDataFiles staged(data.path(), folder);
    for (std::size_t i = 0; i < kSnapshotFileCount; ++i) {
      ASSERT_TRUE(staged.paths()[i].has_value()) << i;
      EXPECT_EQ(staged.paths()[i]->filename().string()[0], '.');
      EXPECT_EQ(ReadWhole(*staged.paths()[i]), ReadWhole(data / kDataFileNames[i])) << i;
    }
    // What the program writes after the copy is not in it.
    WriteWhole(data / kHistoryFileName, "changed");
    EXPECT_NE(ReadWhole(*staged.paths()[2]), "changed");
  }
  EXPECT_TRUE(fs::is_empty(folder));
  TempDir other;
  BuildSet(other.path());
  for (const int nth : {1, 3, 4}) {
    RecordingFileSystem disk(other.path());
    disk.FailAt(nth, ENOSPC);
    EXPECT_THROW(StagedDataFiles(other.path(), folder, disk), SnapshotError) << nth;
    EXPECT_TRUE(fs::is_empty(folder)) << nth;
  }
}

TEST(Snapshot, AFolderThatTakesNoFileIsSaidAtOnce) {
  TempDir data;
  BuildSet(data.path());
  WriteWhole(data / "backups", "a file where the folder would be");
  EXPECT_THROW(PendingSnapshot(data / "backups", kMoment), SnapshotError);
  EXPECT_THROW(PendingSnapshot(data / "backups" / "deeper", kMoment), SnapshotError);
}

}  // namespace
}  // namespace varnolix
