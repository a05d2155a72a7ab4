#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnolix {

// Slides and histories keep their years as two digits. Every reader of such a
// year (the whereabouts, the history form's clash question, the export, the
// walks of the recall over all years, the tool's dates, the import) reads it
// with this one window: the hundred years that end ten years after this
// year. On 12/25/2026 that is 1937 to 2036: 00 to 36 are 2000 to 2036, 37 to
// 99 are 1937 to 1999.
//
// In the last years of a century the window reaches into the next one (in
// 2095: 2006 to 2105, 05 being 2105); it is always exactly one hundred years
// wide, so every two-digit year has one full year in it.
class CenturyWindow {
 public:
  // todayMmDdYyyy is the clock's date, mm-dd-yyyy. A date that cannot be
  // read gives the window 1900 to 1999, the plain order of the year index.
  explicit CenturyWindow(std::string_view todayMmDdYyyy);

  // The year of the window whose last two digits are twoDigitYear (0 to 99).
  int FullYear(int twoDigitYear) const;
  // Whether fullYear written with two digits reads back as fullYear: whether
  // it lies in the window.
  bool Keeps(int fullYear) const;

  int FirstYear() const { return lastYear_ - 99; }
  int LastYear() const { return lastYear_; }

  // The first year's two digits ("37" in 2026), for the walks over a year
  // index: the keys at or above it are the window's earlier years, the keys
  // below it its later ones. "00" when the window is one calendar century:
  // every key is then of the earlier part.
  std::string FirstYearKey() const;

  // mm/dd/yy (month 1 to 12, day 1 to 31, the form the history form writes)
  // as yyyymmdd, or nothing when the text is not such a date.
  std::optional<int> DayNumber(std::string_view mmddyy) const;
  // mm/dd/yy written mm/dd/yyyy, and mm/yy (a slide's date created) mm/yyyy;
  // any other text as it is.
  std::string FourDigitDate(std::string_view date) const;

 private:
  int lastYear_ = 1999;
};

}  // namespace varnolix
