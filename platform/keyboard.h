#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnolix {

// Scan codes of the extended keys, delivered as a zero byte followed by the code.
enum ScanCode : std::uint8_t {
  kScanHome = 71,
  kScanUp = 72,
  kScanPgUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPgDn = 81,
  kScanIns = 82,
  kScanDel = 83,
  kScanShiftTab = 15,
  kScanF1 = 59,  // F1 to F10 are 59 to 68
  kScanF11 = 133,
  kScanF12 = 134,
  // Not a key of the PC keyboard: a character typed on the terminal that
  // code page 437 has no code for, delivered so that a field can refuse it
  // with the bell instead of losing it without a sound.
  kScanUnknownChar = 255,
};

// Key codes as the program sees them: "" for no key, one character, or
// "\0" + scan code for an extended key.
namespace keys {
inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kBackspace = "\b";
inline const std::string kCtrlD = "\x04";
inline std::string Extended(std::uint8_t scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}
inline const std::string kHome = Extended(kScanHome);
inline const std::string kUp = Extended(kScanUp);
inline const std::string kPgUp = Extended(kScanPgUp);
inline const std::string kLeft = Extended(kScanLeft);
inline const std::string kRight = Extended(kScanRight);
inline const std::string kEnd = Extended(kScanEnd);
inline const std::string kDown = Extended(kScanDown);
inline const std::string kPgDn = Extended(kScanPgDn);
inline const std::string kIns = Extended(kScanIns);
inline const std::string kDel = Extended(kScanDel);
inline const std::string kShiftTab = Extended(kScanShiftTab);
inline const std::string kUnknownChar = Extended(kScanUnknownChar);
// The function keys F1 to F12 (n from 1 to 12).
inline std::string FunctionKey(int n) {
  return Extended(n <= 10 ? static_cast<std::uint8_t>(kScanF1 + n - 1)
                          : static_cast<std::uint8_t>(kScanF11 + n - 11));
}
}  // namespace keys

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Non-blocking: "" when no key is waiting. Implementations may wait a few
  // milliseconds so that polling loops do not spin.
  virtual std::string Poll() = 0;
  // Waits up to the given number of seconds; a key press ends the wait early.
  // The terminal swallows that key; the scripted keyboard does not wait at all
  // and leaves its script alone.
  virtual void Pause(int seconds) = 0;
};

}  // namespace varnolix
