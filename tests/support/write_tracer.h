#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "support/tmux_driver.h"

namespace varnolix::testing {

// The two calls by which the program changes its files.
enum class WriteCall { kPwrite, kFdatasync };

struct WriteTrace {
  // False when the program could not be traced; the key was not sent then.
  bool traced = false;
  // The writes (pwrite64 and fdatasync entries) seen from the key on.
  int calls = 0;
  // The last call seen, if any.
  std::optional<WriteCall> last;
};

// Sends `key` to the program with it traced and kills it (SIGKILL) at the
// entry of its nth write from then on, so that the call never happens; a
// program that makes fewer writes within `window` is killed when the window
// closes. The killed program is reaped here, so that its own parent sees the
// death too. Linux x86-64. The program's own writes are tested in process
// (support/recording_file_system.h); this is for the one test that kills the
// real program between two of its writes.
WriteTrace KillAtWrite(TmuxSession& program, const std::string& key, int nth,
                       std::chrono::milliseconds window);

}  // namespace varnolix::testing
