// The operations later flows use on a filed photo-facts record: a new slide
// number, and deletion with its index 14 entry.

#include <gtest/gtest.h>

#include <string>

#include "photofacts/photo_fixture.h"
#include "platform/bytes.h"
#include "platform/fatal_error.h"
#include "store/record_store.h"

namespace varnolix {
namespace {

using testing::PhotoFixture;

// Two photographic slides with photo facts in records 2 and 3.
struct PhotoFileOps : ::testing::Test {
  void SetUp() override {
    f.AddSlide(18);
    f.AddSlide(19);
    PhotoFacts facts;
    facts[0] = "NIKON F";
    ASSERT_EQ(f.session().store.FileNewPhotoFacts(2, "89-00001-CR", facts, f.session().photo),
              PhotoFiling::kFiled);
    facts[0] = "LEICA M3";
    ASSERT_EQ(f.session().store.FileNewPhotoFacts(3, "89-00002-CS", facts, f.session().photo),
              PhotoFiling::kFiled);
  }
  PhotoFixture f;
};

TEST_F(PhotoFileOps, NewSlideNumberChangesOnlyThatField) {
  auto expected = f.PhotoRecord(2);
  const auto other = f.PhotoRecord(3);
  f.session().store.SetPhotoSlideNumber(2, "91-00001-DR");
  const std::string number = "91-00001-DR";
  std::copy(number.begin(), number.end(), expected.begin() + 8);
  EXPECT_EQ(f.PhotoRecord(2), expected);
  EXPECT_EQ(f.PhotoRecord(3), other);
}

TEST_F(PhotoFileOps, MarkDeletedRemovesTheIndexEntryAndZeroesTheRecordNumber) {
  auto expected = f.PhotoRecord(2);
  const auto slides = f.Bytes("VRNXMAIN.DAT");
  f.session().store.MarkPhotoFactsDeleted(2, "00001", std::string("DELETE FAILED FOR PHOTOREC"));
  PutInt32(expected, 0, 0);
  EXPECT_EQ(f.PhotoRecord(2), expected);
  EXPECT_EQ(f.PhotoIndexEntry("00001"), 0);
  EXPECT_EQ(f.PhotoIndexEntry("00002"), 3) << "the other slide's entry stays";
  EXPECT_EQ(f.Bytes("VRNXMAIN.DAT"), slides) << "the slide's link is the caller's";
}

TEST_F(PhotoFileOps, MarkDeletedWithoutAnIndexEntry) {
  // With a failure line: a broken index, the record left as it was.
  const auto before = f.AllFiles();
  f.keyboard.Type("x");
  EXPECT_THROW(
      f.session().store.MarkPhotoFactsDeleted(2, "00002", std::string("PHOTO DELETE FAIL")),
      BrokenIndexError);
  EXPECT_EQ(f.AllFiles(), before);
  EXPECT_NE(f.screen.RowText(f.screen.CursorRow()).find("PHOTO DELETE FAIL"), std::string::npos);

  // Without one the record is marked all the same.
  f.session().store.MarkPhotoFactsDeleted(2, "00002", std::nullopt);
  EXPECT_EQ(GetInt32(f.PhotoRecord(2), 0), 0);
  EXPECT_EQ(f.PhotoIndexEntry("00001"), 2) << "a different key was not touched";
}

TEST_F(PhotoFileOps, ALinkOutsideTheFileChangesNothing) {
  const auto before = f.AllFiles();
  EXPECT_THROW(f.session().store.MarkPhotoFactsDeleted(9, "00001", std::nullopt), FatalError);
  EXPECT_THROW(f.session().store.SetPhotoSlideNumber(0, "91-00001-DR"), FatalError);
  EXPECT_THROW(
      f.session().store.FileNewPhotoFacts(40, "89-00039-CR", PhotoFacts{}, f.session().photo),
      FatalError);
  EXPECT_EQ(f.AllFiles(), before);
}

}  // namespace
}  // namespace varnolix
