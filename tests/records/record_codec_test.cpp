/*
 * Pins the byte layout of the fixed-length records and of the header kept in a data file's first
 * record. Fields are filled in, encoded and compared at their offsets, then decoded and encoded
 * again to show that no byte changes on the way. Numbers are little-endian, and texts are padded
 * with blanks to their width.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/data_file_header.h"
#include "records/history_record.h"
#include "records/photo_facts_record.h"
#include "records/slide_record.h"

namespace varnolix {
namespace {

// Copies the bytes with their padding, so a comparison checks the blanks too. Nothing checks the
// range: offset + width must stay within bytes.
std::string AsText(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset), width);
}

TEST(SlideRecord, ByteLayout) {
  SlideRecord s;
  // Four different bytes make the order visible: the lowest, 04, comes first.
  s.RecordNumber = 0x01020304;
  s.SlideNumber = "91-00001-CR";
  s.PhotoRecordNumber = 2;
  s.DateCreated = "03/91";
  s.Height = "8.5";
  s.Width = "11";
  s.Subject = 3;
  s.KeyWords = "BARN, SNOW";
  s.Title = std::string(60, 'T');  // cut to 50
  s.Media = 18;
  auto r = s.Encode();
  ASSERT_EQ(r.size(), 136u);
  EXPECT_EQ(r[0], 0x04);
  EXPECT_EQ(r[3], 0x01);
  EXPECT_EQ(AsText(r, 4, 11), "91-00001-CR");
  EXPECT_EQ(r[15], 2);
  EXPECT_EQ(r[18], 0);
  EXPECT_EQ(AsText(r, 19, 5), "03/91");
  EXPECT_EQ(AsText(r, 24, 4), "8.5 ");
  EXPECT_EQ(AsText(r, 28, 4), "11  ");
  EXPECT_EQ(r[32], 3);
  EXPECT_EQ(r[33], 0);
  EXPECT_EQ(AsText(r, 34, 50), "BARN, SNOW" + std::string(40, ' '));
  EXPECT_EQ(AsText(r, 84, 50), std::string(50, 'T'));
  EXPECT_EQ(r[134], 18);
  EXPECT_EQ(r[135], 0);

  SlideRecord back = SlideRecord::DecodeFrom(r);
  EXPECT_EQ(back.RecordNumber, s.RecordNumber);
  // Decoding keeps the padding, so the text comes back as four characters and not as the "8.5"
  // that went in.
  EXPECT_EQ(back.Height, "8.5 ");
  EXPECT_EQ(back.Subject, 3);
  EXPECT_EQ(back.Media, 18);
  EXPECT_EQ(back.Encode(), r);
}

TEST(HistoryRecord, ByteLayout) {
  HistoryRecord h;
  h.RecordNumber = 7;
  h.SlideRecordNumber = 13;
  h.Kind = 1;
  h.SlideNumber = "89-00012-CA";
  h.Subject = 3;
  // A negative number is stored in two's complement, so -1 becomes two bytes of FF.
  h.Media = -1;
  h.Place = "GALLERY";
  h.City = "TOWNS";
  h.Zip = "12345";
  h.EventDate = "04/15/89";
  h.Occasion = "SPRING SHOW";
  auto r = h.Encode();
  ASSERT_EQ(r.size(), 188u);
  EXPECT_EQ(r[0], 7);
  EXPECT_EQ(r[4], 13);
  EXPECT_EQ(r[8], 1);
  EXPECT_EQ(AsText(r, 10, 11), "89-00012-CA");
  // The two-byte numbers start at odd offsets, 21 and 23. The fields follow each other without
  // alignment gaps, so a plain struct laid over the bytes would not match.
  EXPECT_EQ(r[21], 3);
  EXPECT_EQ(r[23], 0xFF);
  EXPECT_EQ(r[24], 0xFF);
  EXPECT_EQ(AsText(r, 25, 38), "GALLERY" + std::string(31, ' '));
  // A text that was not set is stored as blanks, not as zero bytes.
  EXPECT_EQ(AsText(r, 63, 26), std::string(26, ' '));
  EXPECT_EQ(AsText(r, 89, 19), "TOWNS" + std::string(14, ' '));
  EXPECT_EQ(AsText(r, 121, 5), "12345");
  EXPECT_EQ(AsText(r, 126, 8), "04/15/89");
  EXPECT_EQ(AsText(r, 134, 8), std::string(8, ' '));
  EXPECT_EQ(AsText(r, 150, 38), "SPRING SHOW" + std::string(27, ' '));
  EXPECT_EQ(HistoryRecord::DecodeFrom(r).Encode(), r);
  EXPECT_EQ(HistoryRecord::DecodeFrom(r).Media, -1);
}

TEST(PhotoFactsRecord, FactFieldsTileTheRecord) {
  // The facts begin after two four-byte numbers and the 11 characters of the slide number: 4 + 4 +
  // 11 = 19. Each must start where the one before ends, and the last must end at the record's
  // length, so there is neither gap nor overlap.
  std::size_t next = 19;
  for (const auto& field : PhotoFactsRecord::kFacts) {
    EXPECT_EQ(field.offset, next);
    next = field.offset + field.width;
  }
  EXPECT_EQ(next, PhotoFactsRecord::kLength);

  PhotoFactsRecord p;
  p.RecordNumber = 2;
  p.SlideRecordNumber = 3;
  p.SlideNumber = "91-00002-CR";
  p.Camera() = "NIKON F";
  p.Comment() = std::string(53, 'C');
  auto r = p.Encode();
  EXPECT_EQ(AsText(r, 8, 11), "91-00002-CR");
  EXPECT_EQ(AsText(r, 19, 21), "NIKON F" + std::string(14, ' '));
  EXPECT_EQ(AsText(r, 319, 53), std::string(53, 'C'));
  EXPECT_EQ(PhotoFactsRecord::DecodeFrom(r).Encode(), r);
}

TEST(DataFileHeader, KeepsTheRestOfRecordOne) {
  std::array<std::uint8_t, 136> record;
  // The filler makes untouched bytes visible: whatever the header does not own must still read AA
  // afterwards.
  record.fill(0xAA);
  DataFileHeader header{5, 4};
  header.EncodeTo(record, true);
  EXPECT_EQ(record[0], 5);
  EXPECT_EQ(record[4], 4);
  EXPECT_EQ(record[8], 0xAA);
  DataFileHeader back = DataFileHeader::DecodeFrom(record, true);
  EXPECT_EQ(back.NextRecordNumber, 5);
  EXPECT_EQ(back.NextSlideSequence, 4);

  std::array<std::uint8_t, 188> history;
  history.fill(0xAA);
  // With false, the slide sequence is left out: the 77 is not written and byte 4 keeps its filler.
  DataFileHeader{9, 77}.EncodeTo(history, false);
  EXPECT_EQ(history[0], 9);
  EXPECT_EQ(history[4], 0xAA);
}

}  // namespace
}  // namespace varnolix
