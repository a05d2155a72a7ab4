/*
 * Works out where the live slides are on a given day and writes that as a text table, as CSV or as
 * a sheet for one slide. WhereRows gathers, filters and sorts small rows of record numbers; the
 * two list writers then read the texts back through those numbers, so they need the same data set,
 * unchanged since. The slide sheet starts from a single record number, such as FindLiveSlide
 * returns, and reads that slide's histories itself. Record texts stay in code page 437 until they
 * are written out.
 */
#include "reports/where_report.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "platform/cp437.h"
#include "platform/text.h"
#include "records/century_window.h"
#include "records/day_number.h"
#include "records/lists.h"
#include "records/slide_number.h"
#include "reports/histories_by_slide.h"
#include "reports/report_text.h"

namespace varnolix {

namespace {

// Spells out the report's order of states, so that sorting does not depend on how the enum is
// declared. The last return is reached only by a value outside the three.
int StateRank(WhereState state) {
  switch (state) {
    case WhereState::kInStudio: return 0;
    case WhereState::kOut: return 1;
    case WhereState::kGone: return 2;
  }
  return 3;
}

}  // namespace

std::string WhereaboutsSentence(const Whereabouts& w, const CenturyWindow& window) {
  switch (w.state) {
    case WhereState::kOut:
      return "out at " + w.place + " since " + window.FourDigitDate(w.since) +
             (w.until.empty() ? " (no return date)" : " until " + window.FourDigitDate(w.until));
    case WhereState::kGone:
      // Kind 4 is the gift of WordsOf; a work gone by a history of another kind reads as sold.
      return std::string(w.kind == 4 ? "given to " : "sold to ") + w.place + " on " +
             window.FourDigitDate(w.since);
    case WhereState::kInStudio: break;
  }
  return "in the studio";
}

namespace {

struct KindWords {
  const char* name;
  const char* followUp;
  const char* amount;
};
// The labels the slide sheet prints for a history: a gift's follow-up date reads "delivered" and
// its amount "valuation". A kind outside 1 to 5 still gets words, so such a history is listed
// rather than dropped.
KindWords WordsOf(std::int16_t kind) {
  switch (kind) {
    case 1: return {"submission", "returned", "entry fee"};
    case 2: return {"show", "closed", "entry fee"};
    case 3: return {"sale", "delivered", "sale price"};
    case 4: return {"gift", "delivered", "valuation"};
    case 5: return {"award", "received", "award amount"};
    default: return {"ERROR", "follow-up", "amount"};
  }
}

// A list text without its number: " 3) LANDSCAPE" -> "LANDSCAPE".
std::string ListName(const std::string& listText) {
  // In " 3) LANDSCAPE" the mark is found at 2, so the name starts at 4. A text without the mark is
  // kept whole.
  const std::size_t paren = listText.find(") ");
  return Trim(paren == std::string::npos ? listText : listText.substr(paren + 2));
}

// The texts of the history that places a row's work, as the whereabouts
// give them: its place, its event date and, for an outing, its follow-up
// date, without the trailing blanks; all empty in the studio.
struct Placing {
  std::string place, since, until;
};
Placing PlacingOf(const DataSet& data, const WhereRow& r) {
  // A history number the data set does not hold gives empty texts too, so the row is still
  // written, with blank cells.
  if (r.state == WhereState::kInStudio || !data.histories.Holds(r.history)) return {};
  const HistoryFields h = data.histories.FieldsAt(r.history);
  Placing p{TrimRight(h.Place()), TrimRight(h.EventDate()), ""};
  // For a sale or a gift the follow-up date is the delivery, not the end of an outing, so until
  // stays empty.
  if (r.state == WhereState::kOut) p.until = TrimRight(h.FollowUpDate());
  return p;
}

// The output of a report gathered into pieces of some 64 KB, each written
// at once: the stream is not asked for every field.
class PieceWriter {
 public:
  explicit PieceWriter(std::ostream& out) : out_(out) {}
  // Writes what is left below a full piece, which also covers an early return in a report. The
  // stream must therefore outlive the writer.
  ~PieceWriter() { Flush(true); }
  PieceWriter(const PieceWriter&) = delete;
  PieceWriter& operator=(const PieceWriter&) = delete;

  void Flush(bool all) {
    // Tested after whole lines are appended, so a piece may run past 64 KB by part of a line but
    // is never split inside one.
    if (!all && text.size() < kPiece) return;
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
  }
  std::string text;

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  std::ostream& out_;
};

}  // namespace

std::vector<WhereRow> WhereRows(const DataSet& data, int day, const CenturyWindow& window,
                                WhereFilter filter) {
  HistoriesBySlide histories(data);
  std::vector<WhereRow> rows;
  // Records are taken in rising order from 2, the same range FindLiveSlide searches; the sorts
  // below rely on this order for full ties.
  for (std::int64_t n = 2; n <= data.slides.LastFiled(); ++n) {
    if (!data.slides.IsLiveAt(n)) continue;
    const Whereabouts w = histories.On(n, day, window);
    if (filter == WhereFilter::kOut && w.state != WhereState::kOut) continue;
    if (filter == WhereFilter::kAvailable && w.state != WhereState::kInStudio) continue;
    rows.push_back({static_cast<std::int32_t>(n),
                    SlideNumber::SequenceValue(data.slides.FieldsAt(n).SlideNumber()), w.state,
                    w.record, w.sinceDay});
  }
  // Sequences are unique but in damaged files; there the slide number and
  // then the record decide.
  auto slideNumber = [&](const WhereRow& r) {
    // Read from the data set only when the earlier keys tie, so the rows need not carry the text.
    return Trim(data.slides.FieldsAt(r.slide).SlideNumber());
  };
  auto byState = [&](const WhereRow& a, const WhereRow& b) {
    if (StateRank(a.state) != StateRank(b.state)) return StateRank(a.state) < StateRank(b.state);
    // A slide number without a sequence has -1 and so comes first within its state.
    if (a.sequence != b.sequence) return a.sequence < b.sequence;
    return slideNumber(a) < slideNumber(b);
  };
  auto bySince = [&](const WhereRow& a, const WhereRow& b) {
    // Days as yyyymmdd compare as plain numbers: 19890415 is below 19900312, so the work out since
    // 1989 comes first.
    if (a.sinceDay != b.sinceDay) return a.sinceDay < b.sinceDay;
    if (a.sequence != b.sequence) return a.sequence < b.sequence;
    return slideNumber(a) < slideNumber(b);
  };
  if (filter == WhereFilter::kOut) {
    std::stable_sort(rows.begin(), rows.end(), bySince);
  } else {
    // With kAvailable all rows share one state, and the order comes down to the sequence.
    std::stable_sort(rows.begin(), rows.end(), byState);
  }
  return rows;
}

void WriteWhereText(const DataSet& data, const std::vector<WhereRow>& rows, int day,
                    const CenturyWindow& window, std::ostream& out) {
  PieceWriter writer(out);
  writer.text += "Whereabouts on " + FullDateText(day) + ": " + std::to_string(rows.size()) +
                 (rows.size() == 1 ? " slide" : " slides") + "\n";
  // The heading is still written here, by the writer's destructor.
  if (rows.empty()) return;
  // 11 + 1 + 15 + 1 + 9 + 1 + 15 + 1 + 10 + 1 + 14 ("no return date") = 79.
  constexpr std::size_t kTitle = 15, kState = 9, kPlace = 15, kDate = 10;
  auto line = [&](std::string_view slide, std::string_view title, std::string_view state,
                  std::string_view place, std::string_view since, std::string_view until) {
    // The last cell needs no padding, and trimming the joined line drops the blanks that empty
    // cells leave at its end. Slide, title and place must come in as code page 437, since Column
    // converts them.
    writer.text += TrimRight(Column(slide, kSlideNumberWidth) + " " + Column(title, kTitle) + " " +
                             Column(state, kState) + " " + Column(place, kPlace) + " " +
                             Column(since, kDate) + " " + Cp437ToUtf8(until));
    writer.text += '\n';
    writer.Flush(false);
  };
  line("SLIDE", "TITLE", "STATE", "PLACE", "SINCE", "UNTIL");
  for (const WhereRow& r : rows) {
    const SlideFields s = data.slides.FieldsAt(r.slide);
    const Placing p = PlacingOf(data, r);
    std::string until = window.FourDigitDate(p.until);
    // Only an outing gets these words; a work in the studio or gone leaves the cell blank.
    if (r.state == WhereState::kOut && until.empty()) until = "no return date";
    line(Trim(s.SlideNumber()), Trim(s.Title()), WhereStateName(r.state), p.place,
         window.FourDigitDate(p.since), until);
  }
}

void WriteWhereCsv(const DataSet& data, const std::vector<WhereRow>& rows,
                   const CenturyWindow& window, std::ostream& out) {
  PieceWriter writer(out);
  writer.text += "slide_number,title,state,place,since,until\r\n";
  for (const WhereRow& r : rows) {
    const SlideFields s = data.slides.FieldsAt(r.slide);
    const Placing p = PlacingOf(data, r);
    writer.text += CsvField(Cp437ToUtf8(Trim(s.SlideNumber())));
    writer.text += ',';
    writer.text += CsvField(Cp437ToUtf8(Trim(s.Title())));
    writer.text += ',';
    writer.text += WhereStateName(r.state);
    writer.text += ',';
    writer.text += CsvField(Cp437ToUtf8(p.place));
    writer.text += ',';
    // IsoDay gives digits and hyphens or nothing, so no quoting is needed. A missing or unreadable
    // date leaves an empty field, and the row keeps its six fields.
    writer.text += IsoDay(p.since, window);
    writer.text += ',';
    writer.text += IsoDay(p.until, window);
    writer.text += "\r\n";
    writer.Flush(false);
  }
}

std::optional<std::int64_t> FindLiveSlide(const DataSet& data, const std::string& name) {
  const std::string wanted = Trim(name);
  if (wanted.empty()) return std::nullopt;
  // At most five digits keeps the number within what std::stoi can return; a longer run of digits
  // is compared as a whole slide number instead.
  const bool digits =
      wanted.size() <= 5 && wanted.find_first_not_of("0123456789") == std::string::npos;
  const int sequence = digits ? std::stoi(wanted) : -1;
  for (std::int64_t n = 2; n <= data.slides.LastFiled(); ++n) {
    const SlideRecord& s = data.slides.At(n);
    if (!IsLive(s, n)) continue;
    // "12" and "00012" both become 12 and match by sequence. Other names must equal the trimmed
    // slide number exactly, case included. The first match in record order is returned.
    if (digits ? SlideNumber::SequenceValue(s.SlideNumber) == sequence
               : Trim(s.SlideNumber) == wanted)
      return n;
  }
  return std::nullopt;
}

void WriteSlideSheet(const DataSet& data, std::int64_t n, int day, const CenturyWindow& window,
                     std::ostream& out) {
  const SlideRecord& s = data.slides.At(n);
  auto utf8 = [](std::string_view text) { return Cp437ToUtf8(Trim(text)); };
  out << "Slide " << utf8(s.SlideNumber) << "  " << utf8(s.Title) << "\n";
  out << "Date created " << utf8(window.FourDigitDate(s.DateCreated));
  const std::string height = Trim(s.Height);
  const std::string width = Trim(s.Width);
  // One known side is enough to show the size, with "-" for the other: "12 x - in."
  if (!height.empty() || !width.empty()) {
    out << "   Size " << (height.empty() ? "-" : height) << " x " << (width.empty() ? "-" : width)
        << " in.";
  }
  out << "\n";
  out << "Subject " << s.Subject << " " << utf8(ListName(SubjectText(s.Subject))) << "   Media "
      << s.Media << " " << utf8(ListName(MediaText(s.Media))) << "\n";
  if (!Trim(s.KeyWords).empty()) out << "Key words " << utf8(s.KeyWords) << "\n";

  HistoriesBySlide bySlide(data);
  const std::span<const HistoryRecord> live = bySlide.Of(n);
  // Copied because the span is read-only and the list is sorted below. The whereabouts are worked
  // out first, from the histories in the order they were filed.
  std::vector<HistoryRecord> histories(live.begin(), live.end());
  out << "Whereabouts on " << FullDateText(day) << ":\n  "
      << Cp437ToUtf8(WhereaboutsSentence(WhereaboutsOn(histories, day, window), window)) << "\n";

  // Date order; a date that cannot be read goes last, as filed.
  auto when = [&](const HistoryRecord& h) {
    // 99999999 is above any yyyymmdd day, and the stable sort keeps histories with equal days in
    // filed order.
    return window.DayNumber(h.EventDate).value_or(99999999);
  };
  std::stable_sort(
      histories.begin(), histories.end(),
      [&](const HistoryRecord& a, const HistoryRecord& b) { return when(a) < when(b); });
  out << "\n"
      << (histories.empty() ? "No histories." : "Histories: " + std::to_string(histories.size()))
      << "\n";
  for (const HistoryRecord& h : histories) {
    const KindWords words = WordsOf(h.Kind);
    out << "\n"
        << utf8(window.FourDigitDate(h.EventDate)) << "  " << Column(words.name, 10) << "  "
        << utf8(h.Place) << "\n";
    std::string address = Trim(h.Street);
    for (const std::string& part : {Trim(h.City), Trim(h.State)}) {
      if (part.empty()) continue;
      // The comma is added only when something stands before it, so a blank street or city leaves
      // no stray one: "CITY, STATE".
      address += (address.empty() ? "" : ", ") + part;
    }
    if (!Trim(h.Zip).empty()) address += " " + Trim(h.Zip);
    if (!address.empty()) out << "          " << Cp437ToUtf8(address) << "\n";
    // Gathers the follow-up date and the amount on one line, each only when filled in, with three
    // blanks between them when both are. The text stays in code page 437 until the whole line is
    // converted below.
    std::string facts;
    if (!Trim(h.FollowUpDate).empty())
      facts += std::string(words.followUp) + " " + window.FourDigitDate(Trim(h.FollowUpDate));
    if (!Trim(h.Amount).empty()) {
      facts += (facts.empty() ? "" : "   ") + std::string(words.amount) + " " + Trim(h.Amount);
    }
    if (!facts.empty()) out << "          " << Cp437ToUtf8(facts) << "\n";
    if (!Trim(h.Occasion).empty()) out << "          " << utf8(h.Occasion) << "\n";
  }
}

}  // namespace varnolix
