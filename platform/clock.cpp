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

}  // namespace varnolix
