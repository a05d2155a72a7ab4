#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "records/century_window.h"
#include "repair/data_set.h"

namespace varnolix {

// The fields a search looks at, one bit each.
enum FindField : std::uint8_t {
  kFindTitle = 1,
  kFindKeyWords = 2,
  kFindSlideNumber = 4,
  kFindPlace = 8,  // of any of the slide's live histories
  kFindCity = 16,
  kFindOccasion = 32,
};

// The most words one search takes.
inline constexpr std::size_t kMaxFindWords = 64;

// One live slide every word was found for.
struct FindHit {
  std::int32_t slide = 0;   // the slide's record
  int sequence = -1;        // of its slide number
  std::uint8_t fields = 0;  // the FindField bits of the fields that hold a word
};

// How many fields of a hit hold a word.
int FieldCount(const FindHit& hit);
// "title, key words, place": the names of a hit's fields that hold a word.
std::string FieldNames(std::uint8_t fields);

// Every live slide where each of words (folded, FoldedWords; at most
// kMaxFindWords) is a whole word or the start of one in its title, key words
// or slide number, or in the place, city or occasion of one of its live
// histories; a word of digits alone also finds the slide whose running number
// it is ("12" finds 91-00012-CR). Ranked by how many fields hold a word, then
// by running number.
std::vector<FindHit> FindSlides(const DataSet& data, const std::vector<std::string>& words);

// The hits as text lines of at most 79 characters (slide number, title,
// whereabouts on day), headed by what was asked for and the count.
void WriteFindText(const DataSet& data, const std::vector<FindHit>& hits, const std::string& asked,
                   int day, const CenturyWindow& window, std::ostream& out);
// The hits as RFC 4180 CSV in UTF-8: slide_number, title, fields (how many
// hold a word), matched (their names), state, place, since, until (yyyy-mm-dd).
void WriteFindCsv(const DataSet& data, const std::vector<FindHit>& hits, int day,
                  const CenturyWindow& window, std::ostream& out);

}  // namespace varnolix
