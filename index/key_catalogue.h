#pragma once

// Which index holds which key: the key texts callers put into NKEY or IKEY,
// built from plain field values, and UpdateSlideKeys, which adds or removes
// every index entry of one slide.
//
//   AIN  entries point to  key text                                  example
//   1    slide             slide sequence (characters 4-8)           00012
//   2    slide             slide year (characters 1-2)               89
//   3    slide             two-digit Subject, then the slide year    0389
//   4    slide             two-digit Media, then the slide year      1889
//   5    slide             Trim(Title)                               WINTER LIGHT
//   6    history           slide sequence of the history             00012
//   8    history           event year, then the kind digit           891
//   9    history           kind digit, then the event year           189
//   13   slide             each key word of KeyWords; "*D*" for      BARN
//                          every deleted slide
//   14   photo facts       slide sequence of the photo record        00012
//
// The engine removes trailing blanks and appends the record number, so an
// entry is the pair (key text, record number).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/index_engine.h"
#include "index/index_request.h"

namespace varnolix {

inline constexpr std::int16_t kSlideSequenceIndex = 1;
inline constexpr std::int16_t kSlideYearIndex = 2;
inline constexpr std::int16_t kSubjectYearIndex = 3;
inline constexpr std::int16_t kMediaYearIndex = 4;
inline constexpr std::int16_t kTitleIndex = 5;
inline constexpr std::int16_t kHistorySlideIndex = 6;
inline constexpr std::int16_t kHistoryYearKindIndex = 8;
inline constexpr std::int16_t kHistoryKindYearIndex = 9;
inline constexpr std::int16_t kKeyWordIndex = 13;
inline constexpr std::int16_t kPhotoSlideIndex = 14;

// The index 13 entry every deleted slide gets, and keeps for good.
inline constexpr std::string_view kDeletedSlideKey = "*D*";

// The parts of a slide number yy-nnnnn-SM that keys are made of: its
// sequence (characters 4-8) and its year (characters 1-2). The records layer
// takes slide numbers apart and makes these; the constructor is explicit so
// that a whole slide number text is never taken for its sequence.
struct SlideNumberKey {
  SlideNumberKey() = default;
  explicit SlideNumberKey(std::string sequence, std::string year = {})
      : Sequence(std::move(sequence)), Year(std::move(year)) {}
  std::string Sequence;
  std::string Year;
};

// The slide fields keys are made of, as the slide record holds them (fixed
// widths with their blanks are fine: the builders trim).
struct SlideKeyFields {
  SlideNumberKey Number;
  int Subject = 0;
  int Media = 0;
  std::string Title;
  std::string KeyWords;
};

struct HistoryKeyFields {
  SlideNumberKey Number;  // of the history's own copy of the slide number
  int Kind = 0;
  std::string EventDate;  // mm/dd/yy
};

struct PhotoKeyFields {
  SlideNumberKey Number;  // of the photo record's own copy of the slide number
};

std::string SlideSequenceKey(const SlideKeyFields& slide);     // index 1
std::string SlideYearKey(const SlideKeyFields& slide);         // index 2
std::string SubjectYearKey(const SlideKeyFields& slide);       // index 3
std::string MediaYearKey(const SlideKeyFields& slide);         // index 4
std::string TitleKey(const SlideKeyFields& slide);             // index 5
std::string HistorySlideKey(const HistoryKeyFields& history);  // index 6
std::string YearKindKey(const HistoryKeyFields& history);      // index 8
std::string KindYearKey(const HistoryKeyFields& history);      // index 9
std::string PhotoSlideKey(const PhotoKeyFields& photo);        // index 14

// The keys of a key-word list, in list order: items between commas, trimmed;
// blank items and stray commas give nothing. Case is kept.
std::vector<std::string> SplitKeyWords(std::string_view list);
// The same without repeats: each word once, where it first appears. A list
// that names a word twice stores one entry, so it must also remove one.
std::vector<std::string> DistinctKeyWords(std::string_view list);

struct IndexKey {
  std::int16_t AIN;
  std::string key;
  bool operator==(const IndexKey&) const = default;
};

// Every entry of a live slide, in the order UpdateSlideKeys sends them:
// indexes 1 to 5, then each distinct key word in index 13.
std::vector<IndexKey> SlideKeys(const SlideKeyFields& slide);
// The three entries of a history: indexes 6, 8, 9.
std::vector<IndexKey> HistoryKeys(const HistoryKeyFields& history);

struct SlideKeyModes {
  int DeleteMode = 0;       // 1 = remove, otherwise add
  int OldKeyWordsMode = 0;  // 1 = remove only the words of KeyWordList from index 13
  int NewKeyWordsMode = 0;  // 1 = add only the words of KeyWordList to index 13
};

// The lines UpdateSlideKeys returns when a removal finds no entry:
// "DELETE FAIL IN slideFdelBPT AIN=n hit a key" for indexes 1 to 5, and
// kKeyWordDeleteFailLine for a key word (index 13).
inline constexpr std::string_view kKeyWordDeleteFailLine =
    "DELETE FAIL IN slideFdelBPT keyWord$  hit a key";
std::string DeleteFailLine(std::int16_t ain);
// Returned, before anything is sent, when the keys to add could need more node
// records than the index file has left.
inline constexpr std::string_view kIndexFullLine = "INDEX FILE VRNXMAIN.IDX IS FULL hit a key";
// Returned when the engine refuses to add a key (a record number outside
// 1..32767, a key text too long); nothing is sent when the check before the
// first request finds it.
std::string AddFailLine(std::int16_t ain);  // "ADD FAIL IN slideFaddBPT AIN=n hit a key"

// Adds or removes the index entries of the slide in record currentSlideRecord
// through request and engine. In the full modes (neither key-word mode 1) it
// sends indexes 1 to 5 and then the words of slide.KeyWords, which it also
// leaves in keyWordList; in a key-word mode it sends only the words of
// keyWordList to index 13. Each distinct word is sent once.
//
// Returns nothing on success, or the line the flow prints before it waits for
// a key and ends the program: a removal that found no entry (entries removed
// before it stay removed), or an addition that the engine refused.
std::optional<std::string> UpdateSlideKeys(IndexEngine& engine, IndexRequest& request,
                                           const SlideKeyFields& slide,
                                           std::int16_t currentSlideRecord,
                                           const SlideKeyModes& modes, std::string& keyWordList);

}  // namespace varnolix
