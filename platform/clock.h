#pragma once

#include <string>

namespace varnolix {

// Today's date and the time of day as the files store them.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string Date() const = 0;  // mm-dd-yyyy
  virtual std::string Time() const = 0;  // hh:mm:ss, 24-hour
};

class SystemClock : public Clock {
 public:
  std::string Date() const override;
  std::string Time() const override;
};

}  // namespace varnolix
