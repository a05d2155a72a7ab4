#include "shell/start_up_snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "records/file_names.h"
#include "repair/data_set_builder.h"
#include "support/temp_dir.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::TempDir;
namespace fs = std::filesystem;

constexpr std::int64_t kMoment = 1798200000;  // 2026-12-25, around noon UTC

// The snapshot holds the files as the start found them, though the program
// changes them while the snapshot is still being compressed; then nothing
// but the snapshot is left in the folder, and the next start with the same
// files takes none.
TEST(StartUpSnapshot, HoldsTheFilesOfTheStartWhateverChangesThemLater) {
  TempDir data;
  {
    DataSetBuilder b(data.path());
    for (int i = 0; i < 6000; ++i) b.AddHistory(b.AddSlide({.title = "WORK " + std::to_string(i)}));
  }
  const DataFilesCopy atStart = ReadDataFiles(data.path());
  const fs::path folder = data / "backups";
  std::optional<SnapshotInfo> taken;
  {
    StartUpSnapshot snapshot(data.path(), folder, kMoment);
    // In place, as the program writes its files.
    std::fstream(data / kHistoryFileName, std::ios::in | std::ios::out | std::ios::binary)
        .write("changed", 7);
    taken = snapshot.Wait();
    EXPECT_EQ(snapshot.TakeMessage(), "");
  }
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(ReadSnapshotFiles(taken->path), atStart);
  EXPECT_EQ(taken->counts, (LiveCounts{6000, 6000, 0}));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  WriteFilesInto(atStart, data.path());
  StartUpSnapshot again(data.path(), folder, kMoment + 60);
  EXPECT_FALSE(again.Wait().has_value());
  EXPECT_EQ(ListSnapshots(folder).size(), 1u);
}

// A folder that takes no snapshot is said once, and leaves no copy behind.
TEST(StartUpSnapshot, AFolderThatTakesNoneIsSaidOnce) {
  TempDir data;
  {
    DataSetBuilder b(data.path());
    b.AddSlide({.title = "SUMMER"});
  }
  std::ofstream(data / "taken") << "a file where the folder would be";
  StartUpSnapshot snapshot(data.path(), data / "taken" / "backups", kMoment);
  EXPECT_FALSE(snapshot.Wait().has_value());
  const std::string message = snapshot.TakeMessage();
  EXPECT_EQ(message.rfind("NO SNAPSHOT OF THE FILES COULD BE WRITTEN IN ", 0), 0u) << message;
  EXPECT_LE(message.size(), 78u);
  EXPECT_EQ(snapshot.TakeMessage(), "");
}

}  // namespace
}  // namespace varnolix
