#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace varnolix {
namespace {

// An offset the compiler cannot see through, so that it does not warn about
// the accesses the checks refuse.
std::size_t At(std::size_t offset) {
  volatile std::size_t hidden = offset;
  return hidden;
}

TEST(RecordBytes, AFieldPastTheRecordThrowsInsteadOfTouchingMemory) {
  std::vector<std::uint8_t> record(8);
  std::span<std::uint8_t> bytes(record);
  std::span<const std::uint8_t> view(record);
  EXPECT_THROW(GetInt16(view, At(7)), std::out_of_range);
  EXPECT_THROW(GetInt32(view, At(5)), std::out_of_range);
  EXPECT_THROW(GetText(view, At(4), 5), std::out_of_range);
  EXPECT_THROW(PutInt16(bytes, At(7), 1), std::out_of_range);
  EXPECT_THROW(PutInt32(bytes, At(6), 1), std::out_of_range);
  EXPECT_THROW(PutText(bytes, At(8), 1, "X"), std::out_of_range);
  // An offset so large that offset + width wraps around is refused too.
  EXPECT_THROW(GetText(view, At(SIZE_MAX), 2), std::out_of_range);
  EXPECT_EQ(record, std::vector<std::uint8_t>(8));

  PutInt32(bytes, 4, -2);
  PutInt16(bytes, 0, 0x1234);
  EXPECT_EQ(GetInt32(view, 4), -2);
  EXPECT_EQ(GetInt16(view, 0), 0x1234);
  EXPECT_EQ(record[0], 0x34);
  EXPECT_EQ(record[1], 0x12);
}

TEST(RecordBytes, ALayoutFillsItsRecordOnlyWithoutGapOrOverlap) {
  constexpr std::array<Field, 3> tiled{{{0, 4}, {4, 2}, {6, 10}}};
  constexpr std::array<Field, 3> gap{{{0, 4}, {5, 1}, {6, 10}}};
  constexpr std::array<Field, 3> overlap{{{0, 4}, {3, 3}, {6, 10}}};
  static_assert(FillsRecord(tiled, 16));
  static_assert(!FillsRecord(tiled, 17));
  static_assert(!FillsRecord(gap, 16));
  static_assert(!FillsRecord(overlap, 16));
  SUCCEED();
}

}  // namespace
}  // namespace varnolix
