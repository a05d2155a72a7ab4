#pragma once

#include "platform/display.h"

namespace varnolix {

// A display that shows nothing and counts bells.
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
