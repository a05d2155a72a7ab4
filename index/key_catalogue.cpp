/*
 * Builds the key texts of the indexes from plain slide, history and photo fields, and adds or
 * removes the entries of one slide through the index engine. UpdateSlideKeys takes its list from
 * SlideKeys, or from the key words alone, checks an addition as a whole, then sends one request
 * per key and stops at the first failure. Keys to remove are rebuilt from the fields, not looked
 * up, so a removal needs the values the entries were added with.
 */
#include "index/key_catalogue.h"

#include <algorithm>

#include "platform/text.h"

namespace varnolix {

namespace {

// A text of two characters or fewer comes back whole; without that test size() - 2 would wrap
// round on a shorter one and substr would throw.
std::string LastTwo(const std::string& text) {
  return text.size() <= 2 ? text : text.substr(text.size() - 2);
}

std::string KindDigit(int kind) {
  return std::to_string(kind);
}

// Trimmed first, or the blanks after a short date would be taken for its year.
std::string EventYear(const HistoryKeyFields& history) {
  return LastTwo(Trim(history.EventDate));
}

}  // namespace

std::string SlideSequenceKey(const SlideKeyFields& slide) {
  return slide.Number.Sequence;
}

std::string SlideYearKey(const SlideKeyFields& slide) {
  return slide.Number.Year;
}

std::string SubjectYearKey(const SlideKeyFields& slide) {
  return TwoDigit(slide.Subject) + slide.Number.Year;
}

std::string MediaYearKey(const SlideKeyFields& slide) {
  return TwoDigit(slide.Media) + slide.Number.Year;
}

std::string TitleKey(const SlideKeyFields& slide) {
  return Trim(slide.Title);
}

std::string HistorySlideKey(const HistoryKeyFields& history) {
  return history.Number.Sequence;
}

std::string YearKindKey(const HistoryKeyFields& history) {
  return EventYear(history) + KindDigit(history.Kind);
}

std::string KindYearKey(const HistoryKeyFields& history) {
  return KindDigit(history.Kind) + EventYear(history);
}

std::string PhotoSlideKey(const PhotoKeyFields& photo) {
  return photo.Number.Sequence;
}

// The rest is trimmed after each comma, so a blank item shows up as a comma at position 0 and is
// passed over. " BARN, ,SNOW," gives BARN, then the rest ",SNOW," gives nothing, then "SNOW,"
// gives SNOW and leaves an empty rest.
std::vector<std::string> SplitKeyWords(std::string_view list) {
  std::vector<std::string> keys;
  std::string w = Trim(list);
  while (!w.empty()) {
    const std::size_t comma = w.find(',');
    if (comma == std::string::npos) {
      keys.push_back(w);
      break;
    }
    if (comma > 0) keys.push_back(Trim(std::string_view(w).substr(0, comma)));
    w = Trim(std::string_view(w).substr(comma + 1));
  }
  return keys;
}

std::vector<std::string> DistinctKeyWords(std::string_view list) {
  std::vector<std::string> distinct;
  for (std::string& word : SplitKeyWords(list)) {
    // The comparison is by exact text, so "Barn" and "BARN" stay two words.
    if (std::find(distinct.begin(), distinct.end(), word) == distinct.end()) {
      distinct.push_back(std::move(word));
    }
  }
  return distinct;
}

std::vector<IndexKey> SlideKeys(const SlideKeyFields& slide) {
  std::vector<IndexKey> keys = {
      {kSlideSequenceIndex, SlideSequenceKey(slide)},
      {kSlideYearIndex, SlideYearKey(slide)},
      {kSubjectYearIndex, SubjectYearKey(slide)},
      {kMediaYearIndex, MediaYearKey(slide)},
      {kTitleIndex, TitleKey(slide)},
  };
  for (std::string& word : DistinctKeyWords(slide.KeyWords)) {
    keys.push_back({kKeyWordIndex, std::move(word)});
  }
  return keys;
}

std::vector<IndexKey> HistoryKeys(const HistoryKeyFields& history) {
  return {
      {kHistorySlideIndex, HistorySlideKey(history)},
      {kHistoryYearKindIndex, YearKindKey(history)},
      {kHistoryKindYearIndex, KindYearKey(history)},
  };
}

std::string DeleteFailLine(std::int16_t ain) {
  if (ain == kKeyWordIndex) return std::string(kKeyWordDeleteFailLine);
  return "DELETE FAIL IN slideFdelBPT AIN=" + std::to_string(ain) + " hit a key";
}

std::string AddFailLine(std::int16_t ain) {
  return "ADD FAIL IN slideFaddBPT AIN=" + std::to_string(ain) + " hit a key";
}

std::optional<std::string> UpdateSlideKeys(IndexEngine& engine, IndexRequest& request,
                                           const SlideKeyFields& slide,
                                           std::int16_t currentSlideRecord,
                                           const SlideKeyModes& modes, std::string& keyWordList) {
  std::vector<IndexKey> keys;
  bool removing;
  // Either key-word mode leaves DeleteMode unread; if both are 1, removal wins.
  if (modes.OldKeyWordsMode == 1 || modes.NewKeyWordsMode == 1) {
    removing = modes.OldKeyWordsMode == 1;
    for (std::string& word : DistinctKeyWords(keyWordList)) {
      keys.push_back({kKeyWordIndex, std::move(word)});
    }
  } else {
    removing = modes.DeleteMode == 1;
    keys = SlideKeys(slide);
    keyWordList = slide.KeyWords;
  }

  if (!removing) {
    // Refuse the whole slide before the first key rather than leave it with
    // some of its keys.
    if (!engine.HasRoomFor(static_cast<int>(keys.size()))) return std::string(kIndexFullLine);
    // A trimmed text of 75 characters passes and one of 76 is refused. The upper record limit,
    // 32767, needs no test because the type holds no more.
    for (const IndexKey& k : keys) {
      if (currentSlideRecord < 1 || Trim(k.key).size() > kMaxKeyText) return AddFailLine(k.AIN);
    }
  }

  for (const IndexKey& k : keys) {
    request.IndexMode.assign(1, removing ? 'D' : 'I');
    request.AIN = k.AIN;
    request.IndexRecNo = currentSlideRecord;
    request.NKEY = k.key;
    engine.Perform(request);
    // A removal is judged by LOCATE and an addition by IndexStatus; keys already sent are not
    // undone.
    if (removing && request.LOCATE == 0) return DeleteFailLine(k.AIN);
    if (!removing && request.IndexStatus != kIndexStatusDone) return AddFailLine(k.AIN);
  }
  return std::nullopt;
}

}  // namespace varnolix
