#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/century_window.h"

namespace varnolix {

// Days as the reports and the whereabouts count them: yyyymmdd in an int,
// which sorts as the days do.

// mm/dd/yyyy (as a user types a date for a report) as yyyymmdd, or nothing
// when it is no day of the calendar.
std::optional<int> DayNumberOfFullDate(std::string_view mmddyyyy);

// A date as a user types it for a report (mm/dd/yyyy, m/d/yyyy, or mm/dd/yy
// with the two-digit year read with the window) as yyyymmdd, or nothing when
// it is no day of the calendar.
std::optional<int> DayNumberOfTypedDate(std::string_view text, const CenturyWindow& window);

// Whether yyyymmdd is a day of the calendar (a stored 02/31/91 is not, though
// it reads as a date and sorts between 02/28/91 and 03/01/91).
bool IsCalendarDay(int dayNumber);

// yyyymmdd written mm/dd/yyyy.
std::string FullDateText(int dayNumber);

}  // namespace varnolix
