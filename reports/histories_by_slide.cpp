/*
 * Groups the histories by slide once, in the constructor, so that each later question reads only
 * one slide's records. Two passes over the history file count and then place the record numbers;
 * Of decodes a slide's range into the shared buffer, and On works out the whereabouts from it, so
 * a call of On also ends the validity of an earlier span.
 */
#include "reports/histories_by_slide.h"

#include <algorithm>

#include "records/century_window.h"

namespace varnolix {

HistoriesBySlide::HistoriesBySlide(const DataSet& data) : data_(data) {
  const std::int64_t slides = std::max<std::int64_t>(data.slides.LastFiled(), 1);
  start_.assign(static_cast<std::size_t>(slides) + 2, 0);
  auto slot = [&](std::int32_t slide) -> std::int64_t {
    return slide >= 2 && slide <= slides ? slide : -1;
  };
  // Counts go one place beyond the slide, so the running sums turn into starting points. If
  // histories 2, 3 and 4 belong to slides 3, 2 and 3 of three, start_ becomes 0 0 0 1 3 and
  // records_ 3 2 4. Both passes must use the same test, or the places would not add up.
  for (std::int64_t n = 2; n <= data.histories.LastFiled(); ++n) {
    const HistoryFields h = data.histories.FieldsAt(n);
    if (h.RecordNumber() == n && slot(h.SlideRecordNumber()) >= 0)
      ++start_[static_cast<std::size_t>(h.SlideRecordNumber()) + 1];
  }
  for (std::size_t i = 1; i < start_.size(); ++i) start_[i] += start_[i - 1];
  records_.resize(static_cast<std::size_t>(start_.back()));
  std::vector<std::int64_t> next(start_.begin(), start_.end() - 1);
  for (std::int64_t n = 2; n <= data.histories.LastFiled(); ++n) {
    const HistoryFields h = data.histories.FieldsAt(n);
    if (h.RecordNumber() == n && slot(h.SlideRecordNumber()) >= 0)
      records_[static_cast<std::size_t>(next[static_cast<std::size_t>(h.SlideRecordNumber())]++)] =
          static_cast<std::int32_t>(n);
  }
}

std::span<const HistoryRecord> HistoriesBySlide::Of(std::int64_t slide) {
  if (slide < 0 || static_cast<std::size_t>(slide) + 1 >= start_.size()) return {};
  const auto from = static_cast<std::size_t>(start_[static_cast<std::size_t>(slide)]);
  const auto to = static_cast<std::size_t>(start_[static_cast<std::size_t>(slide) + 1]);
  buffer_.resize(to - from);
  for (std::size_t i = from; i < to; ++i) buffer_[i - from] = data_.histories.At(records_[i]);
  return buffer_;
}

Whereabouts HistoriesBySlide::On(std::int64_t slide, int day, const CenturyWindow& window) {
  const std::span<const HistoryRecord> histories = Of(slide);
  if (histories.empty()) return {};
  return WhereaboutsOn(histories, day, window);
}

}  // namespace varnolix
