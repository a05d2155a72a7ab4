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

// A moment as the local calendar and clock give it.
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};
// The local time of a moment given in seconds since 1970-01-01 00:00 UTC.
LocalTime ToLocalTime(std::int64_t secondsSinceEpoch);
// Now, in seconds since 1970-01-01 00:00 UTC.
std::int64_t SecondsSinceEpoch();

}  // namespace varnolix
