#pragma once

#include <cstdint>
#include <string>

namespace varnolix {

// Today's date and the time of day as the files store them.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string Date() const = 0;  // mm-dd-yyyy
  virtual std::string Time() const = 0;  // hh:mm:ss, 24-hour
  // A count of milliseconds that only ever goes up, for pacing screen
  // updates; unrelated to the time of day.
  virtual std::int64_t MonotonicMilliseconds() const = 0;
};

class SystemClock : public Clock {
 public:
  std::string Date() const override;
  std::string Time() const override;
  std::int64_t MonotonicMilliseconds() const override;
};

// A clock that always tells the same moment (tests).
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
