#pragma once

#include <string>
#include <vector>

namespace varnolix::testing {

struct KilledRun {
  // False when the command could not be started under a tracer.
  bool traced = false;
  // Whether it was killed (SIGKILL at the entry of the chosen rename).
  bool killed = false;
  // The exit status when it ended on its own.
  int status = -1;
  // The renames it began (rename, renameat, renameat2), the killed one included.
  int renames = 0;
};

// Runs the command argv (argv[0] a path), traced, and kills it with
// SIGKILL at the entry of its killAt-th rename (1 for the first; 0: never),
// so that the rename never happens. Its output goes to /dev/null. Linux
// x86-64.
KilledRun RunKilledAtRename(const std::vector<std::string>& argv, int killAt);

}  // namespace varnolix::testing
