#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "records/century_window.h"
#include "records/whereabouts.h"
#include "repair/data_set.h"

namespace varnolix {

// The live histories of each slide (deleted ones and those past the header's
// counter left out, as the program never shows them), for the whereabouts:
// their record numbers grouped by slide record with a counting sort, in
// record order, and one buffer the histories of the slide in hand are
// decoded into, so that a report over every slide never holds a second copy
// of every history. data must outlive it.
class HistoriesBySlide {
 public:
  explicit HistoriesBySlide(const DataSet& data);

  // The live histories of the slide at record slide, decoded; valid until
  // the next call.
  std::span<const HistoryRecord> Of(std::int64_t slide);
  // The whereabouts on day (yyyymmdd) of the slide at record slide.
  Whereabouts On(std::int64_t slide, int day, const CenturyWindow& window);

 private:
  const DataSet& data_;
  std::vector<std::int64_t> start_;    // by slide record: where its histories begin
  std::vector<std::int32_t> records_;  // history record numbers, grouped by slide
  std::vector<HistoryRecord> buffer_;
};

}  // namespace varnolix
