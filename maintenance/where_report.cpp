/*
 * Works out where each live slide is on a given day and prints that as a text table, as CSV or as
 * a sheet for one slide. The histories are first grouped by slide record number; WhereaboutsOn
 * turns one slide's group into a state, and WhereRows filters and sorts the results for the two
 * list writers. The sheet takes a record number, such as FindLiveSlide returns, and does its own
 * grouping. Record texts are in code page 437 and become UTF-8 on the way out.
 */
#include "maintenance/where_report.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "platform/cp437.h"
#include "platform/text.h"
#include "records/lists.h"
#include "records/slide_number.h"

namespace varnolix {

namespace {

// A code page 437 text filled out with blanks to width cells, in UTF-8. A
// text too long for them is cut and ends in an ellipsis mark in the last
// cell, so that two texts that differ past the cut do not look the same.
std::string Column(std::string_view text, std::size_t width) {
  // A code page 437 character is one byte and fills one cell, so the text is measured and cut
  // before the conversion, after which a character may take several bytes. Width 15 keeps 14
  // characters and the mark. The width must be at least 1, or width - 1 wraps around.
  if (text.size() > width) return Cp437ToUtf8(text.substr(0, width - 1)) + "\u2026";
  std::string cell(text);
  cell.resize(width, ' ');
  return Cp437ToUtf8(cell);
}

std::string CsvField(const std::string& utf8) {
  // Quotes are added only where a comma, quote or line break would upset the columns: 5" CARD
  // becomes "5"" CARD".
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
  std::string quoted = "\"";
  for (char c : utf8) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string IsoDay(std::string_view mmddyy, const CenturyWindow& window) {
  // The day number packs the date as yyyymmdd: 19890415 / 10000 is 1989, 19890415 / 100 % 100 is 4
  // and 19890415 % 100 is 15, giving 1989-04-15. An unreadable date, or one not in the calendar,
  // gives an empty text.
  const std::optional<int> day = window.DayNumber(mmddyy);
  if (!day || !IsCalendarDay(*day)) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", *day / 10000, *day / 100 % 100, *day % 100);
  return text;
}

int StateRank(WhereState state) {
  // Sets the order of the states in the full list: in the studio, then out, then gone.
  switch (state) {
    case WhereState::kInStudio: return 0;
    case WhereState::kOut: return 1;
    case WhereState::kGone: return 2;
  }
  return 3;
}

// "out at CITY GALLERY since 04/15/1989 (no return date)", "sold to JANE
// DOE on 03/12/1990", "in the studio"; code page 437.
std::string WhereSentence(const Whereabouts& w, const CenturyWindow& window) {
  switch (w.state) {
    case WhereState::kOut:
      return "out at " + w.place + " since " + window.FourDigitDate(w.since) +
             (w.until.empty() ? " (no return date)" : " until " + window.FourDigitDate(w.until));
    case WhereState::kGone:
      // Kind 4 is the gift, as in WordsOf; any other kind that ends in this state reads as a sale.
      return std::string(w.kind == 4 ? "given to " : "sold to ") + w.place + " on " +
             window.FourDigitDate(w.since);
    case WhereState::kInStudio: break;
  }
  return "in the studio";
}

// The words the slide sheet prints for a history: its kind, then the labels before its follow-up
// date and its amount. They point to string literals, so the struct can be copied freely and frees
// nothing.
struct KindWords {
  const char* name;
  const char* followUp;
  const char* amount;
};
KindWords WordsOf(std::int16_t kind) {
  switch (kind) {
    case 1: return {"submission", "returned", "entry fee"};
    case 2: return {"show", "closed", "entry fee"};
    case 3: return {"sale", "delivered", "sale price"};
    case 4: return {"gift", "delivered", "valuation"};
    case 5: return {"award", "received", "award amount"};
    // A kind outside 1 to 5 still gets a full set of words, so the history is printed and the bad
    // kind shows.
    default: return {"ERROR", "follow-up", "amount"};
  }
}

// A list text without its number: " 3) LANDSCAPE" -> "LANDSCAPE".
std::string ListName(const std::string& listText) {
  // In " 3) LANDSCAPE" the match is at 2, and skipping its two characters leaves the text from
  // position 4. A text without ") " is used whole.
  const std::size_t paren = listText.find(") ");
  return Trim(paren == std::string::npos ? listText : listText.substr(paren + 2));
}

}  // namespace

// Holds copies of the records, in filing order within each slide. A slide without live histories
// has no entry, so lookups must use find and allow for a miss.
std::map<std::int32_t, std::vector<HistoryRecord>> LiveHistoriesBySlide(const DataSet& data) {
  std::map<std::int32_t, std::vector<HistoryRecord>> bySlide;
  for (std::int64_t n = 2; n <= data.histories.LastFiled(); ++n) {
    const HistoryRecord& h = data.histories.At(n);
    if (IsLive(h, n)) bySlide[h.SlideRecordNumber].push_back(h);
  }
  return bySlide;
}

// Takes the finished map, so that a caller going through many slides reads the histories only
// once.
Whereabouts SlideWhereabouts(const std::map<std::int32_t, std::vector<HistoryRecord>>& histories,
                             std::int32_t slideRecord, int day, const CenturyWindow& window) {
  const auto found = histories.find(slideRecord);
  if (found == histories.end()) return Whereabouts{};
  return WhereaboutsOn(found->second, day, window);
}

std::vector<WhereRow> WhereRows(const DataSet& data, int day, const CenturyWindow& window,
                                WhereFilter filter) {
  const auto histories = LiveHistoriesBySlide(data);
  std::vector<WhereRow> rows;
  for (std::int64_t n = 2; n <= data.slides.LastFiled(); ++n) {
    const SlideRecord& s = data.slides.At(n);
    if (!IsLive(s, n)) continue;
    WhereRow row;
    row.slideNumber = Trim(s.SlideNumber);
    row.title = Trim(s.Title);
    row.sequence = SlideNumber::SequenceValue(s.SlideNumber);
    row.where = SlideWhereabouts(histories, static_cast<std::int32_t>(n), day, window);
    // A slide that is gone passes neither of these two filters; it appears only when the filter is
    // another one.
    if (filter == WhereFilter::kOut && row.where.state != WhereState::kOut) continue;
    if (filter == WhereFilter::kAvailable && row.where.state != WhereState::kInStudio) continue;
    rows.push_back(std::move(row));
  }
  auto byState = [](const WhereRow& r) {
    return std::make_tuple(StateRank(r.where.state), r.sequence, r.slideNumber);
  };
  // For the list of slides that are out, ascending sinceDay puts the earliest departure first;
  // sequence and number settle ties.
  auto bySince = [](const WhereRow& r) {
    return std::make_tuple(r.where.sinceDay, r.sequence, r.slideNumber);
  };
  // Rows equal in the whole key stay in record order, so the same data gives the same list.
  std::stable_sort(rows.begin(), rows.end(), [&](const WhereRow& a, const WhereRow& b) {
    return filter == WhereFilter::kOut ? bySince(a) < bySince(b) : byState(a) < byState(b);
  });
  return rows;
}

void WriteWhereText(const std::vector<WhereRow>& rows, int day, const CenturyWindow& window,
                    std::ostream& out) {
  out << "Whereabouts on " << FullDateText(day) << ": " << rows.size()
      << (rows.size() == 1 ? " slide" : " slides") << "\n";
  if (rows.empty()) return;
  // 11 + 1 + 15 + 1 + 9 + 1 + 15 + 1 + 10 + 1 + 14 ("no return date") = 79.
  constexpr std::size_t kTitle = 15, kState = 9, kPlace = 15, kDate = 10;
  // The heading and the rows share this layout, so they line up. The last column is neither padded
  // nor cut, and TrimRight drops the blanks left when it is empty.
  auto line = [&](std::string_view slide, std::string_view title, std::string_view state,
                  std::string_view place, std::string_view since, std::string_view until) {
    out << TrimRight(Column(slide, kSlideNumberWidth) + " " + Column(title, kTitle) + " " +
                     Column(state, kState) + " " + Column(place, kPlace) + " " +
                     Column(since, kDate) + " " + Cp437ToUtf8(until))
        << "\n";
  };
  line("SLIDE", "TITLE", "STATE", "PLACE", "SINCE", "UNTIL");
  for (const WhereRow& r : rows) {
    std::string until = window.FourDigitDate(r.where.until);
    // The words stand in only for a slide that is out; in the other states an empty date leaves
    // the cell blank.
    if (r.where.state == WhereState::kOut && until.empty()) until = "no return date";
    line(r.slideNumber, r.title, WhereStateName(r.where.state), r.where.place,
         window.FourDigitDate(r.where.since), until);
  }
}

void WriteWhereCsv(const std::vector<WhereRow>& rows, const CenturyWindow& window,
                   std::ostream& out) {
  out << "slide_number,title,state,place,since,until\r\n";
  for (const WhereRow& r : rows) {
    // Dates need no quoting, since IsoDay gives digits and hyphens or nothing. A missing return
    // date gets no words here, unlike in the text table.
    out << CsvField(Cp437ToUtf8(r.slideNumber)) << ',' << CsvField(Cp437ToUtf8(r.title)) << ','
        << WhereStateName(r.where.state) << ',' << CsvField(Cp437ToUtf8(r.where.place)) << ','
        << IsoDay(r.where.since, window) << ',' << IsoDay(r.where.until, window) << "\r\n";
  }
}

std::optional<std::int64_t> FindLiveSlide(const DataSet& data, const std::string& name) {
  const std::string wanted = Trim(name);
  // An empty text would pass the digits test below, and stoi would throw on it.
  if (wanted.empty()) return std::nullopt;
  // Up to five digits are taken as a sequence, so "007" finds sequence 7; the limit also keeps
  // stoi within int. Anything else must equal the whole slide number, letter case included. The
  // first live match in record order is returned.
  const bool digits =
      wanted.size() <= 5 && wanted.find_first_not_of("0123456789") == std::string::npos;
  const int sequence = digits ? std::stoi(wanted) : -1;
  for (std::int64_t n = 2; n <= data.slides.LastFiled(); ++n) {
    const SlideRecord& s = data.slides.At(n);
    if (!IsLive(s, n)) continue;
    if (digits ? SlideNumber::SequenceValue(s.SlideNumber) == sequence
               : Trim(s.SlideNumber) == wanted)
      return n;
  }
  return std::nullopt;
}

void WriteSlideSheet(const DataSet& data, std::int64_t n, int day, const CenturyWindow& window,
                     std::ostream& out) {
  // The record is printed without a check that it is live, so the caller must pass the number of a
  // live slide.
  const SlideRecord& s = data.slides.At(n);
  auto utf8 = [](std::string_view text) { return Cp437ToUtf8(Trim(text)); };
  out << "Slide " << utf8(s.SlideNumber) << "  " << utf8(s.Title) << "\n";
  out << "Date created " << utf8(window.FourDigitDate(s.DateCreated));
  const std::string height = Trim(s.Height);
  const std::string width = Trim(s.Width);
  // One known measure is enough to print the size; the other shows as "-", as in "Size 12 x - in."
  if (!height.empty() || !width.empty()) {
    out << "   Size " << (height.empty() ? "-" : height) << " x " << (width.empty() ? "-" : width)
        << " in.";
  }
  out << "\n";
  out << "Subject " << s.Subject << " " << utf8(ListName(SubjectText(s.Subject))) << "   Media "
      << s.Media << " " << utf8(ListName(MediaText(s.Media))) << "\n";
  if (!Trim(s.KeyWords).empty()) out << "Key words " << utf8(s.KeyWords) << "\n";

  const auto all = LiveHistoriesBySlide(data);
  const auto found = all.find(static_cast<std::int32_t>(n));
  // A copy of its own, because the sort below reorders it while the map is const.
  std::vector<HistoryRecord> histories =
      found == all.end() ? std::vector<HistoryRecord>{} : found->second;
  // Done before the sort, so WhereaboutsOn gets the histories in filing order, just as
  // SlideWhereabouts passes them for the lists.
  out << "Whereabouts on " << FullDateText(day) << ":\n  "
      << Cp437ToUtf8(WhereSentence(WhereaboutsOn(histories, day, window), window)) << "\n";

  // Date order; a date that cannot be read goes last, as filed.
  auto when = [&](const HistoryRecord& h) {
    // Day numbers compare as yyyymmdd, so 19890415 comes before 19900312, and 99999999 lies past
    // the last day of any four-digit year.
    return window.DayNumber(h.EventDate).value_or(99999999);
  };
  // A stable sort keeps histories of the same day in filing order.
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
    // Builds "street, city, state zip". Empty parts are left out, and the comma goes in only when
    // something stands before it.
    std::string address = Trim(h.Street);
    for (const std::string& part : {Trim(h.City), Trim(h.State)}) {
      if (part.empty()) continue;
      address += (address.empty() ? "" : ", ") + part;
    }
    if (!Trim(h.Zip).empty()) address += " " + Trim(h.Zip);
    if (!address.empty()) out << "          " << Cp437ToUtf8(address) << "\n";
    // The follow-up date and the amount share one line, each under the label of its kind, for a
    // show "closed 04/15/1989   entry fee 25". Three blanks part them only when both are there,
    // and without either the line is not printed.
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
