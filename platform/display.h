#pragma once

#include "platform/screen.h"

namespace varnolix {

// Shows a Screen to the user and sounds the bell.
class Display {
 public:
  virtual ~Display() = default;
  virtual void Present(const Screen& screen) = 0;
  virtual void Bell() = 0;
};

// A display that shows nothing and counts bells (tests).
class HeadlessDisplay : public Display {
 public:
  void Present(const Screen&) override { ++presents_; }
  void Bell() override { ++bells_; }
  int Bells() const { return bells_; }
  void ResetBells() { bells_ = 0; }
  int Presents() const { return presents_; }

 private:
  int bells_ = 0;
  int presents_ = 0;
};

}  // namespace varnolix
