#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "histories/whereabouts.h"
#include "maintenance/data_set.h"

namespace varnolix {

// The live histories of every slide, by the slide's record number, in record
// order. Deleted histories and histories past the header's counter are left
// out, as the program never shows them.
std::map<std::int32_t, std::vector<HistoryRecord>> LiveHistoriesBySlide(const DataSet& data);

// The whereabouts on day (yyyymmdd) of the slide at record slideRecord.
Whereabouts SlideWhereabouts(const std::map<std::int32_t, std::vector<HistoryRecord>>& histories,
                             std::int32_t slideRecord, int day, const CenturyWindow& window);

}  // namespace varnolix
