/*
 * Finds the slides that hold every word of a search and writes them as text or CSV. One pass over
 * the slides and one over the histories mark, per slide record, which words were found and in
 * which fields; a last pass keeps the slides whose words are all marked, and a sort ranks them.
 * The words may be spread over several fields and histories of a slide. Both writers take the
 * ranked hits as they come and look up the whereabouts for the day asked.
 */
#include "reports/find_report.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/text.h"
#include "records/day_number.h"
#include "records/slide_number.h"
#include "reports/histories_by_slide.h"
#include "reports/report_text.h"
#include "reports/search_fold.h"

namespace varnolix {

namespace {

// The words of a search and, for each slide record, which of them were found
// and in which fields.
class FindScan {
 public:
  // Keeps a reference to words, which must outlive the scan. The two tables are indexed directly
  // by slide record number, hence one entry more than the last record.
  FindScan(const DataSet& data, const std::vector<std::string>& words)
      : words_(words),
        wordsFound_(static_cast<std::size_t>(data.slides.LastFiled()) + 1, 0),
        fields_(wordsFound_.size(), 0) {
    for (const std::string& w : words_) {
      // At most five digits count as a running number, which also keeps std::stoi within range.
      // "12" and "00012" both give 12; a word such as "12a" gives -1, which stands for no number.
      const bool digits =
          !w.empty() && w.size() <= 5 && w.find_first_not_of("0123456789") == std::string::npos;
      sequences_.push_back(digits ? std::stoi(w) : -1);
    }
  }

  // Looks for every word in one field of the slide at record slide.
  void Field(std::int64_t slide, std::string_view cp437, FindField field) {
    // One buffer is refilled for every field, which spares an allocation per field. It starts with
    // a blank so that the first word of the field has one before it like the others.
    folded_.assign(1, ' ');
    AppendFoldedCp437(cp437, folded_);
    for (std::size_t i = 0; i < words_.size(); ++i) {
      if (HoldsWordStart(folded_, words_[i])) Found(slide, i, field);
    }
  }
  // A word of digits alone names the running number.
  void Sequence(std::int64_t slide, int sequence) {
    // A negative number must stop here, since it would equal the -1 kept for words that are not
    // numbers and mark them as found.
    if (sequence < 0) return;
    for (std::size_t i = 0; i < words_.size(); ++i) {
      if (sequences_[i] == sequence) Found(slide, i, kFindSlideNumber);
    }
  }
  bool AllFound(std::int64_t slide) const {
    // Shifting a 64-bit value by 64 is undefined, so 64 words take the full mask directly. Two
    // words give (1 << 2) - 1 = 3, both low bits set.
    const std::uint64_t all =
        words_.size() >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << words_.size()) - 1;
    return wordsFound_[static_cast<std::size_t>(slide)] == all;
  }
  std::uint8_t Fields(std::int64_t slide) const { return fields_[static_cast<std::size_t>(slide)]; }

 private:
  // Marks build up over the calls. With word 0 in the title and word 1 in a city, the words found
  // become 1 | 2 = 3 and the fields 1 | 16 = 17, which counts as two fields.
  void Found(std::int64_t slide, std::size_t word, FindField field) {
    wordsFound_[static_cast<std::size_t>(slide)] |= std::uint64_t{1} << word;
    fields_[static_cast<std::size_t>(slide)] |= field;
  }

  const std::vector<std::string>& words_;
  std::vector<int> sequences_;
  std::vector<std::uint64_t> wordsFound_;
  std::vector<std::uint8_t> fields_;
  std::string folded_;
};

// Where a work is, short enough for its column: "out at CITY GALLERY since
// 04/15/1990", "sold to JANE DOE 06/20/1990", "in the studio"; code page 437.
std::string ShortWhereabouts(const Whereabouts& w, const CenturyWindow& window) {
  // Kind 4 is worded as a gift and any other kind of a work that is gone as a sale. The studio
  // case leaves the switch for the common return below.
  switch (w.state) {
    case WhereState::kOut: return "out at " + w.place + " since " + window.FourDigitDate(w.since);
    case WhereState::kGone:
      return std::string(w.kind == 4 ? "given to " : "sold to ") + w.place + " " +
             window.FourDigitDate(w.since);
    case WhereState::kInStudio: break;
  }
  return "in the studio";
}

}  // namespace

int FieldCount(const FindHit& hit) {
  return std::popcount(hit.fields);
}

std::string FieldNames(std::uint8_t fields) {
  static constexpr std::pair<std::uint8_t, const char*> kNames[] = {
      {kFindTitle, "title"}, {kFindKeyWords, "key words"}, {kFindSlideNumber, "slide number"},
      {kFindPlace, "place"}, {kFindCity, "city"},          {kFindOccasion, "occasion"}};
  std::string names;
  for (const auto& [bit, name] : kNames) {
    if ((fields & bit) == 0) continue;
    names += (names.empty() ? "" : ", ") + std::string(name);
  }
  return names;
}

std::vector<FindHit> FindSlides(const DataSet& data, const std::vector<std::string>& words) {
  std::vector<FindHit> hits;
  // Without words the mask of AllFound would be 0 and every live slide would match. More than
  // kMaxFindWords would not fit the 64 bits kept per slide.
  if (words.empty() || words.size() > kMaxFindWords) return hits;
  FindScan scan(data, words);
  const std::int64_t lastSlide = data.slides.LastFiled();
  for (std::int64_t n = 2; n <= lastSlide; ++n) {
    if (!data.slides.IsLiveAt(n)) continue;
    const SlideFields s = data.slides.FieldsAt(n);
    scan.Field(n, s.Title(), kFindTitle);
    scan.Field(n, s.KeyWords(), kFindKeyWords);
    scan.Field(n, s.SlideNumber(), kFindSlideNumber);
    scan.Sequence(n, SlideNumber::SequenceValue(s.SlideNumber()));
  }
  // The live histories of live slides, as the program shows them.
  for (std::int64_t n = 2; n <= data.histories.LastFiled(); ++n) {
    if (!data.histories.IsLiveAt(n)) continue;
    const HistoryFields h = data.histories.FieldsAt(n);
    const std::int64_t slide = h.SlideRecordNumber();
    // The range is checked first because the slide number read from a history goes on to index the
    // slide file and the scan's tables.
    if (slide < 2 || slide > lastSlide || !data.slides.IsLiveAt(slide)) continue;
    scan.Field(slide, h.Place(), kFindPlace);
    scan.Field(slide, h.City(), kFindCity);
    scan.Field(slide, h.Occasion(), kFindOccasion);
  }
  // A slide can be judged only now, since any history record may have supplied its last missing
  // word.
  for (std::int64_t n = 2; n <= lastSlide; ++n) {
    if (!data.slides.IsLiveAt(n) || !scan.AllFound(n)) continue;
    hits.push_back({static_cast<std::int32_t>(n),
                    SlideNumber::SequenceValue(data.slides.FieldsAt(n).SlideNumber()),
                    scan.Fields(n)});
  }
  // More matching fields come first, then the lower running number, then the slide number as text.
  // Hits equal in all three stay in record order because the sort is stable.
  std::stable_sort(hits.begin(), hits.end(), [&](const FindHit& a, const FindHit& b) {
    if (FieldCount(a) != FieldCount(b)) return FieldCount(a) > FieldCount(b);
    if (a.sequence != b.sequence) return a.sequence < b.sequence;
    return data.slides.FieldsAt(a.slide).SlideNumber() <
           data.slides.FieldsAt(b.slide).SlideNumber();
  });
  return hits;
}

void WriteFindText(const DataSet& data, const std::vector<FindHit>& hits, const std::string& asked,
                   int day, const CenturyWindow& window, std::ostream& out) {
  if (hits.empty()) {
    out << "No slide found for " << asked << "\n";
    return;
  }
  out << hits.size() << (hits.size() == 1 ? " slide" : " slides") << " found for " << asked
      << ", whereabouts on " << FullDateText(day) << "\n";
  // 11 + 1 + 26 + 1 + 40 = 79.
  constexpr std::size_t kTitle = 26, kWhere = 40;
  out << "SLIDE       " << Column("TITLE", kTitle) << " WHEREABOUTS\n";
  // Grouping the histories reads the whole history file, so it is done once for all hits.
  HistoriesBySlide histories(data);
  std::string text;
  for (const FindHit& hit : hits) {
    const SlideFields s = data.slides.FieldsAt(hit.slide);
    // Cut to its column below, so a long place can lose the end of the date that follows it.
    const std::string where = ShortWhereabouts(histories.On(hit.slide, day, window), window);
    text += TrimRight(Column(Trim(s.SlideNumber()), kSlideNumberWidth) + " " +
                      Column(Trim(s.Title()), kTitle) + " " + Column(where, kWhere));
    text += '\n';
  }
  out << text;
}

void WriteFindCsv(const DataSet& data, const std::vector<FindHit>& hits, int day,
                  const CenturyWindow& window, std::ostream& out) {
  // The order of these names must match the fields appended below. The line is written even
  // without hits, so a reader of the CSV still finds its columns.
  std::string text = "slide_number,title,fields,matched,state,place,since,until\r\n";
  HistoriesBySlide histories(data);
  for (const FindHit& hit : hits) {
    const SlideFields s = data.slides.FieldsAt(hit.slide);
    const Whereabouts w = histories.On(hit.slide, day, window);
    text += CsvField(Cp437ToUtf8(Trim(s.SlideNumber()))) + ',' +
            CsvField(Cp437ToUtf8(Trim(s.Title()))) + ',' + std::to_string(FieldCount(hit)) + ',' +
            CsvField(FieldNames(hit.fields)) + ',' + WhereStateName(w.state) + ',' +
            CsvField(Cp437ToUtf8(w.place)) + ',' + IsoDay(w.since, window) + ',' +
            IsoDay(w.until, window) + "\r\n";
  }
  out << text;
}

}  // namespace varnolix
