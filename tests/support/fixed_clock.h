#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/clock.h"

namespace varnolix {

// A clock that always tells the same moment.
class FixedClock : public Clock {
 public:
  FixedClock(std::string date, std::string time) : date_(std::move(date)), time_(std::move(time)) {}
  std::string Date() const override { return date_; }
  std::string Time() const override { return time_; }
  // Stands still unless moved on.
  std::int64_t MonotonicMilliseconds() const override { return milliseconds_; }
  void Set(std::string date, std::string time) {
    date_ = std::move(date);
    time_ = std::move(time);
  }
  void AdvanceMilliseconds(std::int64_t milliseconds) { milliseconds_ += milliseconds; }

 private:
  std::string date_;
  std::string time_;
  std::int64_t milliseconds_ = 0;
};

}  // namespace varnolix
