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

}  // namespace varnolix
