/*
 * Checks how image files in a folder are matched to slides by name, and how scaled copies of
 * images are made and kept in a cache directory. Each test builds its files in a temporary
 * directory of its own, so the tests share no state and run in any order. The matching tests write
 * one-letter text files, while the thumbnail tests write pictures of known size and colour and
 * measure what comes out. Failures are expected back as problem texts in the result, not as
 * exceptions.
 */
#include "pictures/pictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_pictures.h"

namespace varnolix {
namespace {

using testing::PictureMean;
using testing::PictureSize;
using testing::TempDir;
using testing::WritePicture;
using testing::WriteText;
using testing::WriteTruncatedJpeg;

using Files = std::vector<std::string>;

// Of gives null for a record without files. Turning that into an empty list lets a test compare
// lists directly; the tests that care about the null call Of themselves.
Files FilesOf(const PictureFolder& folder, std::int32_t record) {
  const Files* files = folder.Of(record);
  return files ? *files : Files{};
}

// The names of dir's entries, hidden ones included.
std::set<std::string> Entries(const std::filesystem::path& dir) {
  // A set makes the comparison independent of the order in which the directory is read, which is
  // unspecified. The iterator throws when dir does not exist, so a caller must know that it does.
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

TEST(FindPictures, MatchesBySlideNumberAndByRunningNumberInNameOrder) {
  TempDir dir;
  // Only the names count here: the files need not be pictures.
  for (const char* name : {"91-00012-cr.JPG", "00012 winter light.png", "00012.jpg", "000123.jpg",
                           "00013-detail.webp", "00013.TIFF", "90-00012-CR.jpg", "0012.jpg",
                           "88-00100-BA.tif", "notes.txt", ".hidden-00012.jpg", "00012.gif"})
    WriteText(dir / name, "x");
  // Slide 4 has the running number 00100, so this entry would match by its name if folders were
  // counted.
  std::filesystem::create_directory(dir / "00100.jpg");

  // The number of record 4 ends in a blank, yet it must still match 88-00100-BA.tif. Record 5 has
  // no file at all.
  const PictureFolder folder = FindPictures(
      dir.path(),
      {{2, "91-00012-CR"}, {3, "91-00013-AA"}, {4, "88-00100-BA "}, {5, "91-00014-AA"}});
  EXPECT_TRUE(folder.present);
  EXPECT_TRUE(folder.problems.empty());
  // One entry for each slide passed in, including record 5, for which Of returns null.
  ASSERT_EQ(folder.slides.size(), 4u);
  // A blank sorts before a dot: the first file is the slide's picture.
  EXPECT_EQ(FilesOf(folder, 2), (Files{"00012 winter light.png", "00012.jpg", "91-00012-cr.JPG"}));
  EXPECT_EQ(FilesOf(folder, 3), (Files{"00013-detail.webp", "00013.TIFF"}));
  EXPECT_EQ(FilesOf(folder, 4), (Files{"88-00100-BA.tif"}));
  EXPECT_EQ(folder.Of(5), nullptr);
  // A sixth digit, four digits, another slide's number with the same running
  // number: none of them is slide 12's. Other kinds, hidden files and
  // folders are not looked at.
  EXPECT_EQ(folder.orphans, (Files{"000123.jpg", "0012.jpg", "90-00012-CR.jpg"}));
}

TEST(FindPictures, ARenumberedSlideKeepsTheFilesNamedByItsRunningNumber) {
  TempDir dir;
  for (const char* name : {"91-00012-CR.jpg", "00012 study.jpg"}) WriteText(dir / name, "x");
  const PictureFolder before = FindPictures(dir.path(), {{2, "91-00012-CR"}});
  EXPECT_EQ(FilesOf(before, 2), (Files{"00012 study.jpg", "91-00012-CR.jpg"}));
  EXPECT_TRUE(before.orphans.empty());
  // Its date edited to 1992 and its medium to A: the old number is an orphan.
  const PictureFolder after = FindPictures(dir.path(), {{2, "92-00012-CA"}});
  // The running number 00012 did not change, so the short name still matches, while a name holding
  // a full slide number must agree in all its parts.
  EXPECT_EQ(FilesOf(after, 2), (Files{"00012 study.jpg"}));
  EXPECT_EQ(after.orphans, (Files{"91-00012-CR.jpg"}));
}

TEST(FindPictures, AMissingFolderHoldsNoPicturesAndAFileInItsPlaceIsAProblem) {
  TempDir dir;
  // Nothing has made this folder yet. Its absence is reported through present alone and is no
  // problem.
  const PictureFolder missing = FindPictures(dir / "images", {{2, "91-00012-CR"}});
  EXPECT_FALSE(missing.present);
  EXPECT_TRUE(missing.problems.empty());
  EXPECT_EQ(missing.Of(2), nullptr);
  WriteText(dir / "images", "x");
  const PictureFolder file = FindPictures(dir / "images", {{2, "91-00012-CR"}});
  EXPECT_FALSE(file.present);
  ASSERT_EQ(file.problems.size(), 1u);
  EXPECT_NE(file.problems[0].find("not a folder"), std::string::npos);
}

TEST(Thumbnail, IsMadeOnceUprightAndRemadeOnlyWhenTheImageChanges) {
  TempDir dir;
  const std::filesystem::path image = dir / "00001.jpg";
  // Neither images nor .thumbnails exists yet, so the first call has to create both levels.
  const std::filesystem::path cache = dir / "images" / ".thumbnails";
  // 400 x 200 as stored, turned a quarter by its EXIF orientation (6).
  WritePicture(image, 400, 200, 200, 80, 40, 6);

  // Turned upright the picture is 200 x 400. The limit of 100 applies to the longer side, which
  // gives 50 x 100.
  const ThumbnailResult first = Thumbnail(image, 100, cache);
  ASSERT_EQ(first.problem, "");
  EXPECT_TRUE(first.made);
  EXPECT_EQ(first.path.parent_path(), cache);
  EXPECT_EQ(PictureSize(first.path), (std::pair<int, int>{50, 100}));
  // The tolerance of 12 leaves room for what scaling and JPEG compression do to the colour.
  EXPECT_NEAR(PictureMean(first.path), (200 + 80 + 40) / 3.0, 12);

  // An unchanged write time shows that the second call did not write the same file again, which
  // the equal path alone would not prove.
  const auto madeAt = std::filesystem::last_write_time(first.path);
  const ThumbnailResult again = Thumbnail(image, 100, cache);
  EXPECT_FALSE(again.made);
  EXPECT_EQ(again.path, first.path);
  EXPECT_EQ(std::filesystem::last_write_time(first.path), madeAt);
  // Another size is another thumbnail.
  const ThumbnailResult larger = Thumbnail(image, 300, cache);
  EXPECT_TRUE(larger.made);
  EXPECT_EQ(PictureSize(larger.path), (std::pair<int, int>{150, 300}));
  // Never enlarged.
  const ThumbnailResult huge = Thumbnail(image, 1000, cache);
  EXPECT_EQ(PictureSize(huge.path), (std::pair<int, int>{200, 400}));

  // The picture replaced by another (blue, not turned), its time moved on.
  WritePicture(image, 300, 100, 20, 40, 220);
  // The time is set by hand because both versions can be written within one tick of the file
  // system's clock, and the change could then go unnoticed.
  std::filesystem::last_write_time(image, madeAt + std::chrono::seconds(5));
  const ThumbnailResult changed = Thumbnail(image, 100, cache);
  ASSERT_EQ(changed.problem, "");
  EXPECT_TRUE(changed.made);
  EXPECT_NE(changed.path, first.path);
  // 300 x 100 scaled to a width of 100 gives a height of 33.3, kept as 33.
  EXPECT_EQ(PictureSize(changed.path), (std::pair<int, int>{100, 33}));
  EXPECT_NEAR(PictureMean(changed.path), (20 + 40 + 220) / 3.0, 12);
  // No half-written file is left in the cache.
  for (const std::string& name : Entries(cache)) EXPECT_NE(name[0], '.') << name;
}

TEST(Thumbnail, ADamagedOrFakePictureIsAProblemNamingItAndLeavesNoThumbnail) {
  TempDir dir;
  const std::filesystem::path cache = dir / ".thumbnails";
  // Three kinds of damage: a JPEG that breaks off, text under a picture's name, and an empty file.
  WriteTruncatedJpeg(dir / "00001 cut.jpg", 600, 400);
  WriteText(dir / "00002.png", "this is a letter, not a picture\n");
  WriteText(dir / "00003.webp", "");
  for (const char* name : {"00001 cut.jpg", "00002.png", "00003.webp"}) {
    const ThumbnailResult result = Thumbnail(dir / name, 100, cache);
    EXPECT_TRUE(result.path.empty()) << name;
    EXPECT_FALSE(result.made) << name;
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the file's name.
    EXPECT_EQ(result.problem.rfind(std::string(name) + ": damaged or not a picture", 0), 0u)
        << result.problem;
  }
  const ThumbnailResult missing = Thumbnail(dir / "00004.jpg", 100, cache);
  EXPECT_EQ(missing.problem.rfind("00004.jpg: cannot be read", 0), 0u) << missing.problem;
  // The cache may be absent or empty. Existence is tested first because Entries throws on a
  // missing directory.
  std::error_code ec;
  EXPECT_TRUE(!std::filesystem::exists(cache, ec) || Entries(cache).empty());
}

TEST(Thumbnails, AreMadeInParallelWithTheResultsInTheOrderOfTheJobs) {
  TempDir dir;
  std::vector<ThumbnailJob> jobs;
  // Widths grow from 200 to 310, so the expected heights fall from 32 to 21 and a result in the
  // wrong place shows up, except between jobs 10 and 11, which both give 21.
  for (int i = 0; i < 12; ++i) {
    const std::filesystem::path image = dir / ("0000" + std::to_string(i % 10) + "-" +
                                               std::to_string(i) + (i % 2 ? ".png" : ".jpg"));
    if (i == 7)
      WriteTruncatedJpeg(image, 300, 200);
    else
      WritePicture(image, 200 + 10 * i, 100);
    jobs.push_back({image, 64});
  }
  const std::vector<ThumbnailResult> results = Thumbnails(jobs, dir / "cache", 4);
  ASSERT_EQ(results.size(), jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    // The one damaged picture must fail in its own place without disturbing its neighbours.
    if (i == 7) {
      EXPECT_NE(results[i].problem.find(jobs[i].image.filename().string()), std::string::npos);
      continue;
    }
    ASSERT_EQ(results[i].problem, "") << i;
    EXPECT_TRUE(results[i].made);
    const int width = 200 + 10 * static_cast<int>(i);
    EXPECT_EQ(PictureSize(results[i].path).first, 64) << i;
    // Adding half the width before dividing rounds to the nearest pixel: for job 1, (6400 + 105) /
    // 210 is 30.
    EXPECT_EQ(PictureSize(results[i].path).second, (100 * 64 + width / 2) / width) << i;
  }
  // A second run finds every one in the cache.
  for (const ThumbnailResult& r : Thumbnails(jobs, dir / "cache", 4))
    EXPECT_FALSE(r.made) << r.path;
}

}  // namespace
}  // namespace varnolix
