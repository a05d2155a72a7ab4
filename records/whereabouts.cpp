/*
 * Works out where a work is on a given day from its histories, comparing dates as yyyymmdd
 * numbers. Each query filters the histories by kind, reads their dates through DatesOf and builds
 * its results with Placing. WhereaboutsOn looks for sales and gifts first and falls back on
 * OutingsOn. FilingClash asks both about the event date of a history that is still to be filed.
 */
#include "records/whereabouts.h"

#include "platform/text.h"

namespace varnolix {

namespace {

constexpr std::int16_t kSubmission = 1;
constexpr std::int16_t kShow = 2;
constexpr std::int16_t kSale = 3;
constexpr std::int16_t kGift = 4;

bool IsBlankText(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

bool IsOuting(std::int16_t kind) {
  return kind == kSubmission || kind == kShow;
}
bool IsParting(std::int16_t kind) {
  return kind == kSale || kind == kGift;
}

// The dates of one history as day numbers; nothing when either is damaged.
// A blank follow-up date gives an open end.
struct Span {
  int from = 0;
  std::optional<int> to;
};

std::optional<Span> DatesOf(const HistoryRecord& h, const CenturyWindow& window) {
  const std::optional<int> from = window.DayNumber(h.EventDate);
  if (!from) return std::nullopt;
  Span span{*from, std::nullopt};
  if (!IsBlankText(h.FollowUpDate)) {
    span.to = window.DayNumber(h.FollowUpDate);
    // A follow-up date that is present but unreadable rejects the whole history; taking it for
    // blank would keep the work out for good.
    if (!span.to) return std::nullopt;
  }
  return span;
}

Whereabouts Placing(const HistoryRecord& h, WhereState state, int sinceDay) {
  Whereabouts w;
  w.state = state;
  w.record = h.RecordNumber;
  w.kind = h.Kind;
  w.place = TrimRight(h.Place);
  w.since = TrimRight(h.EventDate);
  if (state == WhereState::kOut) w.until = TrimRight(h.FollowUpDate);
  w.sinceDay = sinceDay;
  return w;
}

// Later in time, or on the same day later filed.
bool Later(int day, std::int32_t record, const Whereabouts& than) {
  return day > than.sinceDay || (day == than.sinceDay && record > than.record);
}

}  // namespace

const char* WhereStateName(WhereState state) {
  switch (state) {
    case WhereState::kOut: return "out";
    case WhereState::kGone: return "gone";
    // kInStudio leaves the switch for the last return, which also covers a value outside the enum.
    case WhereState::kInStudio: break;
  }
  return "in studio";
}

std::vector<Whereabouts> OutingsOn(std::span<const HistoryRecord> histories, int day,
                                   const CenturyWindow& window) {
  std::vector<Whereabouts> outings;
  for (const HistoryRecord& h : histories) {
    if (!IsOuting(h.Kind)) continue;
    const std::optional<Span> span = DatesOf(h, window);
    // Both ends count: an outing from 19940301 to 19940315 is still open on the 15th and closed on
    // the 16th.
    if (!span || span->from > day || (span->to && *span->to < day)) continue;
    outings.push_back(Placing(h, WhereState::kOut, span->from));
  }
  return outings;
}

Whereabouts WhereaboutsOn(std::span<const HistoryRecord> histories, int day,
                          const CenturyWindow& window) {
  std::optional<Whereabouts> gone;
  for (const HistoryRecord& h : histories) {
    if (!IsParting(h.Kind)) continue;
    const std::optional<Span> span = DatesOf(h, window);
    if (!span || span->from > day) continue;
    if (!gone || Later(span->from, h.RecordNumber, *gone)) {
      gone = Placing(h, WhereState::kGone, span->from);
    }
  }
  if (gone) return *gone;
  std::optional<Whereabouts> out;
  for (const Whereabouts& w : OutingsOn(histories, day, window)) {
    if (!out || Later(w.sinceDay, w.record, *out)) out = w;
  }
  return out.value_or(Whereabouts{});
}

std::optional<Whereabouts> FilingClash(std::span<const HistoryRecord> histories,
                                       const HistoryRecord& newHistory,
                                       const CenturyWindow& window) {
  if (!IsOuting(newHistory.Kind) && !IsParting(newHistory.Kind)) return std::nullopt;
  const std::optional<int> day = window.DayNumber(newHistory.EventDate);
  if (!day) return std::nullopt;
  const Whereabouts now = WhereaboutsOn(histories, *day, window);
  // A work that is gone clashes with all four kinds, so this comes before the test that lets sales
  // and gifts through.
  if (now.state == WhereState::kGone) return now;
  if (!IsOuting(newHistory.Kind)) return std::nullopt;
  // Placing trims the stored place, so the new one is trimmed too; otherwise trailing blanks would
  // make the same place look different.
  const std::string place = TrimRight(newHistory.Place);
  std::optional<Whereabouts> clash;
  for (const Whereabouts& w : OutingsOn(histories, *day, window)) {
    // An outing at the same place is passed over, and of several elsewhere the latest is reported.
    if (w.place != place && (!clash || Later(w.sinceDay, w.record, *clash))) clash = w;
  }
  return clash;
}

}  // namespace varnolix
