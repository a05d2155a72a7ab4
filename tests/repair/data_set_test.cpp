/*
 * Checks how data files are held in memory: the field readers against the full record decoders,
 * the loader against files of chosen lengths, and the change of one record inside a loaded image.
 * The contents are computed byte patterns and not real records, so an expected byte can be worked
 * out again from its position. The loading and changing tests write a history file into a
 * temporary directory and read it back with LoadDataSet.
 */
#include "repair/data_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace varnolix {
namespace {

// Bytes that differ from their neighbours, so that a field read at the wrong
// offset or width shows.
template <std::size_t kLength>
std::array<std::uint8_t, kLength> Patterned(int seed) {
  std::array<std::uint8_t, kLength> bytes{};
  for (std::size_t i = 0; i < kLength; ++i) {
    // Each byte is 37 more than the one before, modulo 251: seed 0 gives 5, 42, 79, 116 and so on.
    // A seed shifts the whole row by 11, so byte 3 is 116, 127 and 138 for seeds 0, 1 and 2, the
    // last with its top bit set.
    bytes[i] = static_cast<std::uint8_t>((i * 37 + static_cast<std::size_t>(seed) * 11 + 5) % 251);
  }
  return bytes;
}

TEST(RecordFields, ReadTheSameFieldsAsTheDecodedRecord) {
  for (int seed = 0; seed < 3; ++seed) {
    SCOPED_TRACE(seed);
    // The bytes make no meaningful slide, and need not: both readers get the same bytes and only
    // have to agree.
    const auto slideBytes = Patterned<SlideRecord::kLength>(seed);
    const SlideRecord slide = SlideRecord::DecodeFrom(slideBytes);
    const SlideFields s(slideBytes);
    EXPECT_EQ(s.RecordNumber(), slide.RecordNumber);
    EXPECT_EQ(s.SlideNumber(), slide.SlideNumber);
    EXPECT_EQ(s.PhotoRecordNumber(), slide.PhotoRecordNumber);
    EXPECT_EQ(s.Subject(), slide.Subject);
    EXPECT_EQ(s.KeyWords(), slide.KeyWords);
    EXPECT_EQ(s.Title(), slide.Title);
    EXPECT_EQ(s.Media(), slide.Media);

    const auto historyBytes = Patterned<HistoryRecord::kLength>(seed);
    const HistoryRecord history = HistoryRecord::DecodeFrom(historyBytes);
    const HistoryFields h(historyBytes);
    EXPECT_EQ(h.RecordNumber(), history.RecordNumber);
    EXPECT_EQ(h.SlideRecordNumber(), history.SlideRecordNumber);
    EXPECT_EQ(h.Kind(), history.Kind);
    EXPECT_EQ(h.SlideNumber(), history.SlideNumber);
    EXPECT_EQ(h.Subject(), history.Subject);
    EXPECT_EQ(h.Media(), history.Media);
    EXPECT_EQ(h.EventDate(), history.EventDate);

    const auto photoBytes = Patterned<PhotoFactsRecord::kLength>(seed);
    const PhotoFactsRecord photo = PhotoFactsRecord::DecodeFrom(photoBytes);
    const PhotoFields p(photoBytes);
    EXPECT_EQ(p.RecordNumber(), photo.RecordNumber);
    EXPECT_EQ(p.SlideRecordNumber(), photo.SlideRecordNumber);
    EXPECT_EQ(p.SlideNumber(), photo.SlideNumber);
  }
}

// The byte at offset i of record n in the files written below.
std::uint8_t ByteOf(std::int64_t n, std::size_t i) {
  // At a given offset neighbouring records differ by 131 modulo 253, so a record read from its
  // neighbour's place shows: offset 0 holds 131 in record 1 and 9 in record 2.
  return static_cast<std::uint8_t>((static_cast<std::size_t>(n) * 131 + i * 7) % 253);
}

void WriteHistoryFile(const std::filesystem::path& path, std::int64_t records,
                      std::size_t partial) {
  std::vector<std::uint8_t> bytes;
  for (std::int64_t n = 1; n <= records; ++n) {
    // Record 1 gets the pattern too, so the header counters in these files are arbitrary numbers.
    for (std::size_t i = 0; i < HistoryRecord::kLength; ++i) bytes.push_back(ByteOf(n, i));
  }
  for (std::size_t i = 0; i < partial; ++i) bytes.push_back(0xEE);
  // Binary mode keeps bytes that look like line ends unchanged. With no records and no partial
  // bytes the file is still created, with length 0. The stream closes on return, so the loader
  // sees all of it.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The file is read in pieces of about a megabyte: records on both sides of a
// piece's end, a last piece cut short and a partial last record must all
// come back as the file holds them.
TEST(LoadDataSet, KeepsEveryWholeRecordAsTheFileHoldsIt) {
  // 1048576 / 188 rounds down to 5577, the number of whole history records that fit in a megabyte.
  const std::int64_t piece = static_cast<std::int64_t>((1 << 20) / HistoryRecord::kLength);
  struct Case {
    std::int64_t records;
    std::size_t partial;
  };
  // The short cases cover an empty file, a cut header, a header alone and a record one byte short
  // of whole (187 of 188). The others lie just before, at and after the end of a piece, and the
  // last needs more than two pieces.
  const Case cases[] = {{0, 0},         {0, 100},          {1, 0},     {2, 0},
                        {3, 187},       {piece - 1, 0},    {piece, 0}, {piece + 1, 0},
                        {piece + 2, 5}, {2 * piece + 7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("records " + std::to_string(c.records) + ", partial " + std::to_string(c.partial));
    testing::TempDir dir;
    WriteHistoryFile(dir.path() / kHistoryFileName, c.records, c.partial);
    const DataSet data = LoadDataSet(dir.path());
    const auto& f = data.histories;
    EXPECT_TRUE(f.present);
    // No slide file was written, and loading must report that as absent and not fail.
    EXPECT_FALSE(data.slides.present);
    EXPECT_EQ(f.bytes, static_cast<std::uint64_t>(c.records) * HistoryRecord::kLength + c.partial);
    EXPECT_EQ(f.wholeRecords, c.records);
    EXPECT_EQ(f.PartialBytes(), c.partial);
    // A header can be read only if record 1 is whole. Its expected value is decoded from the same
    // pattern bytes.
    if (c.records >= 1) {
      std::vector<std::uint8_t> first(HistoryRecord::kLength);
      for (std::size_t i = 0; i < first.size(); ++i) first[i] = ByteOf(1, i);
      EXPECT_EQ(f.header.NextRecordNumber,
                DataFileHeader::DecodeFrom(first, false).NextRecordNumber);
    }
    // Differences are counted and tested once, as the largest case compares about two million
    // bytes.
    std::int64_t wrong = 0;
    for (std::int64_t n = 2; n <= f.wholeRecords; ++n) {
      const std::span<const std::uint8_t> bytes = f.BytesOf(n);
      for (std::size_t i = 0; i < bytes.size(); ++i) wrong += bytes[i] != ByteOf(n, i);
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(DataFileImage, SetChangesOnlyItsOwnRecord) {
  testing::TempDir dir;
  WriteHistoryFile(dir.path() / kHistoryFileName, 5, 0);
  DataSet data = LoadDataSet(dir.path());
  auto& f = data.histories;
  // A copy, not a reference, because Set changes recordBytes in place.
  const std::vector<std::uint8_t> before = f.recordBytes;
  HistoryRecord h = f.At(3);
  // A record counts as live when its RecordNumber equals its own position. The pattern does not
  // give 3 here, since its first byte is 140.
  h.RecordNumber = 3;
  h.SlideNumber = "91-00007-CR";
  h.Place = "GALLERY NORTH";
  f.Set(3, h);
  EXPECT_TRUE(f.IsLiveAt(3));
  EXPECT_EQ(f.FieldsAt(3).SlideNumber(), "91-00007-CR");
  // Texts come back at their full width.
  EXPECT_EQ(f.At(3).Place, "GALLERY NORTH" + std::string(38 - 13, ' '));
  // Occasion was not assigned above, so it shows that decoding a record and setting it again keeps
  // the other fields.
  EXPECT_EQ(f.At(3).Occasion, h.Occasion);
  // Record 1 is included: setting a record must leave the header bytes alone too.
  for (std::int64_t n : {1, 2, 4, 5}) {
    SCOPED_TRACE(n);
    const auto at = static_cast<std::ptrdiff_t>((n - 1) * HistoryRecord::kLength);
    EXPECT_TRUE(std::equal(before.begin() + at, before.begin() + at + HistoryRecord::kLength,
                           f.recordBytes.begin() + at));
  }
}

}  // namespace
}  // namespace varnolix
