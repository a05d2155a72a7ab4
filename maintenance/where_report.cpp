#include "maintenance/where_report.h"

namespace varnolix {

std::map<std::int32_t, std::vector<HistoryRecord>> LiveHistoriesBySlide(const DataSet& data) {
  std::map<std::int32_t, std::vector<HistoryRecord>> bySlide;
  for (std::int64_t n = 2; n <= data.histories.LastFiled(); ++n) {
    const HistoryRecord& h = data.histories.At(n);
    if (IsLive(h, n)) bySlide[h.SlideRecordNumber].push_back(h);
  }
  return bySlide;
}

Whereabouts SlideWhereabouts(const std::map<std::int32_t, std::vector<HistoryRecord>>& histories,
                             std::int32_t slideRecord, int day, const CenturyWindow& window) {
  const auto found = histories.find(slideRecord);
  if (found == histories.end()) return Whereabouts{};
  return WhereaboutsOn(found->second, day, window);
}

}  // namespace varnolix
