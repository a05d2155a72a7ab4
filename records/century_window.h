#pragma once

#include <string>
#include <string_view>

namespace varnolix {

// Slides keep their year as two digits, and the year index sorts 00 before
// 99. The searches over all years put the years in calendar order with a
// century window instead: a two-digit year up to this year's belongs to this
// century, one above it to the previous century.

// This year's two digits, from a date written mm-dd-yyyy. A date that cannot
// be read gives "99": every year then counts as this century, which is the
// plain order of the index.
std::string CenturyPivot(std::string_view date);

// The smallest key text above every key text whose first two characters are
// not above the pivot: the pivot with its last character raised by one. Key
// texts below it are this century's years, the others the previous
// century's.
std::string PreviousCenturyStart(std::string_view pivot);

}  // namespace varnolix
