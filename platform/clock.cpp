#include "platform/clock.h"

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

}  // namespace varnolix
