/*
 * Places a two-digit year by its distance from the window's first year, so the last year set in
 * the constructor decides the other answers.
 */
#include "records/century_window.h"

#include "platform/text.h"

namespace varnolix {

namespace {

// The years a window reaches past this year.
constexpr int kYearsAhead = 10;

// C++ gives a negative remainder for a negative number; the added 100 brings it back into 0 to 99,
// so -37 becomes 63.
int Mod100(int n) {
  return (n % 100 + 100) % 100;
}

}  // namespace

CenturyWindow::CenturyWindow(std::string_view today) {
  if (today.size() != 10) return;
  const int year = DigitsAt(today, 6, 4);
  if (year < 0) return;
  lastYear_ = year + kYearsAhead;
}

// With a first year of 1937, 5 gives Mod100(-1932) = 68, and so 2005.
int CenturyWindow::FullYear(int twoDigitYear) const {
  return FirstYear() + Mod100(twoDigitYear - FirstYear());
}

bool CenturyWindow::Keeps(int fullYear) const {
  return fullYear >= FirstYear() && fullYear <= LastYear();
}

std::string CenturyWindow::FirstYearKey() const {
  return TwoDigit(Mod100(FirstYear()));
}

std::optional<int> CenturyWindow::DayNumber(std::string_view text) const {
  if (text.size() != 8 || text[2] != '/' || text[5] != '/') return std::nullopt;
  const int yy = DigitsAt(text, 6, 2);
  const int month = DigitsAt(text, 0, 2);
  const int day = DigitsAt(text, 3, 2);
  if (yy < 0 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return FullYear(yy) * 10000 + month * 100 + day;
}

std::string CenturyWindow::FourDigitDate(std::string_view date) const {
  const bool day = date.size() == 8 && date[2] == '/' && date[5] == '/';
  const bool month = date.size() == 5 && date[2] == '/';
  // Both forms end in the year; a negative yy returns the text unchanged.
  const int yy = day || month ? DigitsAt(date, date.size() - 2, 2) : -1;
  if (yy < 0) return std::string(date);
  return std::string(date.substr(0, date.size() - 2)) + std::to_string(FullYear(yy));
}

}  // namespace varnolix
