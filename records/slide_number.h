#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "index/key_catalogue.h"

namespace varnolix {

// The width of a slide number yy-nnnnn-SM in the records, on the forms and in
// the reports.
inline constexpr std::size_t kSlideNumberWidth = 11;

// A slide number yy-nnnnn-SM, taken apart and put together here only: yy the
// last two digits of the year the slide was made, nnnnn its five-digit
// sequence, S the letter of its subject and M the letter of its medium.
//
// The parts are texts, as the records and forms hold them: a part taken from
// a damaged or short text may be shorter than its width, or empty.
struct SlideNumber {
  std::string year;
  std::string sequence;
  std::string subjectLetter;
  std::string mediaLetter;

  // yy-nnnnn-SM from the parts as they are.
  std::string Text() const;

  // The parts of a stored text as the index keys take them, whatever state
  // the text is in: the text trimmed, then characters 1-2, 4-8, 10 and 11
  // (a part past the end of the text is empty).
  static SlideNumber Stored(std::string_view text);

  // The parts of a text that begins with the form yy-nnnnn- (two digits, a
  // dash, five digits, a dash) and is at least kSlideNumberWidth long, or
  // nothing. The letters are taken as they stand.
  static std::optional<SlideNumber> Parse(std::string_view text);

  // The sequence of Parse(text) as a number, or -1 when it has no such form.
  static int SequenceValue(std::string_view text);

  // True when the text is exactly kSlideNumberWidth long, has the form
  // yy-nnnnn-, and its letters name a subject and a medium of the lists.
  static bool IsWellFormed(std::string_view text);

  // What a user types to name a slide, reduced to its five-digit sequence: a
  // whole slide number (kSlideNumberWidth characters) gives characters 4-8; a
  // text shorter than 6 is taken for the sequence itself and filled out with
  // leading zeros (or cut to its last five characters); any other text is
  // returned unchanged, so that it finds nothing.
  static std::string TypedSequence(std::string_view typed);

  // The sequence text of a counter value: "0000" and the number, cut to its
  // last five characters.
  static std::string SequenceText(std::int32_t counter);

  // The text as a record's slide number field holds it: filled out with
  // blanks or cut to kSlideNumberWidth.
  static std::string Field(std::string_view text);
};

// The key fields of the records, with their slide number taken apart as
// SlideNumber::Stored takes it.
SlideKeyFields SlideKeyFieldsOf(std::string_view slideNumber, int subject, int media,
                                std::string title, std::string keyWords);
HistoryKeyFields HistoryKeyFieldsOf(std::string_view slideNumber, int kind, std::string eventDate);
PhotoKeyFields PhotoKeyFieldsOf(std::string_view slideNumber);

}  // namespace varnolix
