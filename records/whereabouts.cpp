#include "records/whereabouts.h"

#include "platform/text.h"

namespace varnolix {

namespace {

constexpr std::int16_t kSubmission = 1;
constexpr std::int16_t kShow = 2;
constexpr std::int16_t kSale = 3;
constexpr std::int16_t kGift = 4;

std::optional<int> Compose(int year, int month, int day) {
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return year * 10000 + month * 100 + day;
}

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

std::optional<int> DayNumberOfFullDate(std::string_view text) {
  if (text.size() != 10 || text[2] != '/' || text[5] != '/') return std::nullopt;
  const int year = DigitsAt(text, 6, 4);
  if (year < 1) return std::nullopt;
  const std::optional<int> day = Compose(year, DigitsAt(text, 0, 2), DigitsAt(text, 3, 2));
  if (!day || !IsCalendarDay(*day)) return std::nullopt;
  return day;
}

std::optional<int> DayNumberOfTypedDate(std::string_view text, const CenturyWindow& window) {
  const std::size_t first = text.find('/');
  const std::size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::size_t monthDigits = first;
  const std::size_t dayDigits = second - first - 1;
  const std::size_t yearDigits = text.size() - second - 1;
  if (monthDigits < 1 || monthDigits > 2 || dayDigits < 1 || dayDigits > 2) return std::nullopt;
  // Two-digit years come as the form writes them, mm/dd/yy.
  const bool shortForm = yearDigits == 2 && monthDigits == 2 && dayDigits == 2;
  if (yearDigits != 4 && !shortForm) return std::nullopt;
  const int month = DigitsAt(text, 0, monthDigits);
  const int day = DigitsAt(text, first + 1, dayDigits);
  int year = DigitsAt(text, second + 1, yearDigits);
  if (month < 0 || day < 0 || year < 0) return std::nullopt;
  if (yearDigits == 2) year = window.FullYear(year);
  if (year < 1) return std::nullopt;
  const std::optional<int> dayNumber = Compose(year, month, day);
  if (!dayNumber || !IsCalendarDay(*dayNumber)) return std::nullopt;
  return dayNumber;
}

bool IsCalendarDay(int dayNumber) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = dayNumber / 10000;
  const int month = dayNumber / 100 % 100;
  const int day = dayNumber % 100;
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= (month == 2 && leap ? 29 : kDays[month - 1]);
}

std::string FullDateText(int dayNumber) {
  auto two = [](int n) {
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
  };
  std::string year = std::to_string(dayNumber / 10000);
  while (year.size() < 4) year.insert(0, "0");
  return two(dayNumber / 100 % 100) + "/" + two(dayNumber % 100) + "/" + year;
}

const char* WhereStateName(WhereState state) {
  switch (state) {
    case WhereState::kOut: return "out";
    case WhereState::kGone: return "gone";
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
  if (now.state == WhereState::kGone) return now;
  if (!IsOuting(newHistory.Kind)) return std::nullopt;
  const std::string place = TrimRight(newHistory.Place);
  std::optional<Whereabouts> clash;
  for (const Whereabouts& w : OutingsOn(histories, *day, window)) {
    if (w.place != place && (!clash || Later(w.sinceDay, w.record, *clash))) clash = w;
  }
  return clash;
}

}  // namespace varnolix
