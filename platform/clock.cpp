/*
 * Reads the system clocks: the time of day passes through localtime_r into the local time zone as
 * text or calendar fields, while the pacing count comes from the steady clock, which setting the
 * time does not move.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace varnolix {

namespace {
std::string FormatNow(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::size_t n = std::strftime(text, sizeof text, format, &local);
  return std::string(text, n);
}
}  // namespace

std::string SystemClock::Date() const {
  return FormatNow("%m-%d-%Y");
}
std::string SystemClock::Time() const {
  return FormatNow("%H:%M:%S");
}
std::int64_t SystemClock::MonotonicMilliseconds() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

LocalTime ToLocalTime(std::int64_t secondsSinceEpoch) {
  const std::time_t moment = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  localtime_r(&moment, &local);
  // tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2.
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::int64_t SecondsSinceEpoch() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace varnolix
