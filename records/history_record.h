#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/bytes.h"

namespace varnolix {

// One history of VRNXLOG.DAT (records 2 and up), 188 bytes: a submission,
// show, sale, gift or award of a slide. Integers are little-endian; texts are
// left-aligned, blank-padded, cut to width.
//
//   Offset  Size  Field
//   0       4     RecordNumber       int32: own record number; 0 once deleted
//   4       4     SlideRecordNumber  int32: the slide's record in VRNXMAIN.DAT
//   8       2     Kind               int16: 1 submission, 2 show, 3 sale, 4 gift, 5 award
//   10      11    SlideNumber        copy of the slide's yy-nnnnn-SM
//   21      2     Subject            int16: copy of the slide's subject
//   23      2     Media              int16: copy of the slide's media
//   25      38    Place              sent to / shown at / sold to / given to / awarded by
//   63      26    Street
//   89      19    City
//   108     13    State
//   121     5     Zip                blank or 5 characters
//   126     8     EventDate          mm/dd/yy
//   134     8     FollowUpDate       mm/dd/yy or blank
//   142     8     Amount             as typed, or blank
//   150     38    Occasion           competition, show, award type or comment
struct HistoryRecord {
  static constexpr std::size_t kLength = 188;
  using Bytes = std::array<std::uint8_t, kLength>;

  // The layout above, field by field; decode and encode both follow it.
  struct Layout {
    static constexpr Field kRecordNumber{0, 4};
    static constexpr Field kSlideRecordNumber{4, 4};
    static constexpr Field kKind{8, 2};
    static constexpr Field kSlideNumber{10, 11};
    static constexpr Field kSubject{21, 2};
    static constexpr Field kMedia{23, 2};
    static constexpr Field kPlace{25, 38};
    static constexpr Field kStreet{63, 26};
    static constexpr Field kCity{89, 19};
    static constexpr Field kState{108, 13};
    static constexpr Field kZip{121, 5};
    static constexpr Field kEventDate{126, 8};
    static constexpr Field kFollowUpDate{134, 8};
    static constexpr Field kAmount{142, 8};
    static constexpr Field kOccasion{150, 38};
    static constexpr std::array<Field, 15> kAll{
        {kRecordNumber, kSlideRecordNumber, kKind, kSlideNumber, kSubject, kMedia, kPlace, kStreet,
         kCity, kState, kZip, kEventDate, kFollowUpDate, kAmount, kOccasion}};
  };

  std::int32_t RecordNumber = 0;
  std::int32_t SlideRecordNumber = 0;
  std::int16_t Kind = 0;
  std::string SlideNumber;
  std::int16_t Subject = 0;
  std::int16_t Media = 0;
  std::string Place;
  std::string Street;
  std::string City;
  std::string State;
  std::string Zip;
  std::string EventDate;
  std::string FollowUpDate;
  std::string Amount;
  std::string Occasion;

  // Texts come back at their full width, trailing blanks included.
  static HistoryRecord DecodeFrom(std::span<const std::uint8_t> record);
  Bytes Encode() const;
};

static_assert(FillsRecord(HistoryRecord::Layout::kAll, HistoryRecord::kLength),
              "the HistoryRecord fields must fill the record exactly");

}  // namespace varnolix
