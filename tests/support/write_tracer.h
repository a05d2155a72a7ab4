#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "support/tmux_driver.h"

namespace varnolix::testing {

// The two calls by which the program changes its files.
enum class WriteCall { kPwrite, kFdatasync };

// What becomes of the call the program is about to make.
enum class WriteAnswer {
  kGoOn,
  // SIGKILL at the call's entry: the call never happens.
  kKill,
  // The call does nothing and returns -EIO; the program is let go untraced
  // and goes on from there.
  kFailWithEio,
};

struct WriteTraceTiming {
  // How long the trace lasts from the key on.
  std::chrono::milliseconds window;
  // When set, each write starts the window again with this length (a
  // quiet spell after the last write ends the trace); unset, the window is
  // fixed.
  std::optional<std::chrono::milliseconds> quietAfterWrite;
  // When the window closes with no call answered kKill or kFailWithEio: the
  // program is killed (true) or let go on untraced (false).
  bool killWhenOver = false;
};

struct WriteTrace {
  // False when the program could not be traced; the key was not sent then.
  bool traced = false;
  // The writes (pwrite64 and fdatasync entries) seen from the key on.
  int calls = 0;
  // Whether the program was sent SIGKILL here (and its death reaped).
  bool killed = false;
  // The last call seen, if any.
  std::optional<WriteCall> last;
};

// Sends `key` to the program with it traced, and asks `answer` at the
// entry of each of its writes, with the count so far (1 for the first) and
// the call. A killed program is reaped here, so that its own parent sees the
// death too; a program let go goes on exactly where it was. Linux x86-64.
WriteTrace TraceWrites(TmuxSession& program, const std::string& key, const WriteTraceTiming& timing,
                       const std::function<WriteAnswer(int count, WriteCall call)>& answer);

}  // namespace varnolix::testing
