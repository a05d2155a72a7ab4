#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/bytes.h"

namespace varnolix {

// The photographic facts of one slide in VRNXCAMR.DAT (records 2 and up),
// 372 bytes. Integers are little-endian; texts are left-aligned,
// blank-padded, cut to width.
//
//   Offset  Size  Field
//   0       4     RecordNumber       int32: own record number; 0 once deleted
//   4       4     SlideRecordNumber  int32: the slide's record in VRNXMAIN.DAT
//   8       11    SlideNumber        copy of the slide's yy-nnnnn-SM
//   19      21    Camera
//   40      17    Lens
//   57      14    Filter
//   71      27    Film
//   98      5     FStop
//   103     12    Exposure
//   115     27    ZoneInfo
//   142     28    Lights
//   170     21    FilmDeveloper
//   191     5     DeveloperTemp
//   196     18    DeveloperTime
//   214     35    Paper
//   249     21    PaperDeveloper
//   270     21    Enlarger
//   291     5     EnlargerFStop
//   296     23    EnlargerTime
//   319     53    Comment
struct PhotoFactsRecord {
  static constexpr std::size_t kLength = 372;
  static constexpr int kFactCount = 17;
  using Bytes = std::array<std::uint8_t, kLength>;

  // The layout above, field by field; decode and encode both follow it.
  struct Layout {
    static constexpr Field kRecordNumber{0, 4};
    static constexpr Field kSlideRecordNumber{4, 4};
    static constexpr Field kSlideNumber{8, 11};
  };
  // Offset and width of each of the 17 facts, in form order.
  static constexpr std::array<Field, kFactCount> kFacts{{
      {19, 21},
      {40, 17},
      {57, 14},
      {71, 27},
      {98, 5},
      {103, 12},
      {115, 27},
      {142, 28},
      {170, 21},
      {191, 5},
      {196, 18},
      {214, 35},
      {249, 21},
      {270, 21},
      {291, 5},
      {296, 23},
      {319, 53},
  }};

  std::int32_t RecordNumber = 0;
  std::int32_t SlideRecordNumber = 0;
  std::string SlideNumber;
  // Camera, Lens, Filter, Film, FStop, Exposure, ZoneInfo, Lights,
  // FilmDeveloper, DeveloperTemp, DeveloperTime, Paper, PaperDeveloper,
  // Enlarger, EnlargerFStop, EnlargerTime, Comment.
  std::array<std::string, kFactCount> Facts;

  std::string& Camera() { return Facts[0]; }
  std::string& Lens() { return Facts[1]; }
  std::string& Filter() { return Facts[2]; }
  std::string& Film() { return Facts[3]; }
  std::string& FStop() { return Facts[4]; }
  std::string& Exposure() { return Facts[5]; }
  std::string& ZoneInfo() { return Facts[6]; }
  std::string& Lights() { return Facts[7]; }
  std::string& FilmDeveloper() { return Facts[8]; }
  std::string& DeveloperTemp() { return Facts[9]; }
  std::string& DeveloperTime() { return Facts[10]; }
  std::string& Paper() { return Facts[11]; }
  std::string& PaperDeveloper() { return Facts[12]; }
  std::string& Enlarger() { return Facts[13]; }
  std::string& EnlargerFStop() { return Facts[14]; }
  std::string& EnlargerTime() { return Facts[15]; }
  std::string& Comment() { return Facts[16]; }

  // Texts come back at their full width, trailing blanks included.
  static PhotoFactsRecord DecodeFrom(std::span<const std::uint8_t> record);
  Bytes Encode() const;
};

// The 17 facts of one record, in record order.
using PhotoFacts = std::array<std::string, PhotoFactsRecord::kFactCount>;

namespace detail {
constexpr std::array<Field, 3 + PhotoFactsRecord::kFactCount> PhotoFactsFields() {
  std::array<Field, 3 + PhotoFactsRecord::kFactCount> all{};
  all[0] = PhotoFactsRecord::Layout::kRecordNumber;
  all[1] = PhotoFactsRecord::Layout::kSlideRecordNumber;
  all[2] = PhotoFactsRecord::Layout::kSlideNumber;
  for (int i = 0; i < PhotoFactsRecord::kFactCount; ++i) all[3 + i] = PhotoFactsRecord::kFacts[i];
  return all;
}
}  // namespace detail
static_assert(FillsRecord(detail::PhotoFactsFields(), PhotoFactsRecord::kLength),
              "the PhotoFactsRecord fields must fill the record exactly");

}  // namespace varnolix
