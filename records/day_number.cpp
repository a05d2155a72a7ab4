/*
 * Turns typed dates into yyyymmdd ints and such ints back into text. Both parsers check the shape
 * first, read the digits, pack them through Compose and let IsCalendarDay have the last word, so a
 * result is either a real day or nothing.
 */
#include "records/day_number.h"

#include "platform/text.h"

namespace varnolix {

namespace {

// Keeps month and day within two decimal places, so that neither spills into the part above it;
// 02/31 still passes here and is left to IsCalendarDay.
std::optional<int> Compose(int year, int month, int day) {
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return year * 10000 + month * 100 + day;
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
  // A missing first slash makes second npos too, so the one test below covers both.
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
  // The window is applied before the test for year 0, so a typed 00 is judged by the full year the
  // window gives it.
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
  // For 19910231 the year is 1991, no leap year, so day 31 exceeds 28 and is refused.
  return day <= (month == 2 && leap ? 29 : kDays[month - 1]);
}

// 19910305 gives 03/05/1991; a year below 1000 is padded with zeros.
std::string FullDateText(int dayNumber) {
  auto two = [](int n) {
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
  };
  std::string year = std::to_string(dayNumber / 10000);
  while (year.size() < 4) year.insert(0, "0");
  return two(dayNumber / 100 % 100) + "/" + two(dayNumber % 100) + "/" + year;
}

}  // namespace varnolix
