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

}  // namespace varnolix
