#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tool/tool_cli.h"

namespace varnolix::testing {

// The four files of a data set, index first.
inline constexpr const char* kDataSetFiles[] = {"VRNXMAIN.IDX", "VRNXMAIN.DAT", "VRNXLOG.DAT",
                                                "VRNXCAMR.DAT"};

// One run of the tool's command line in this process: its exit status and
// what it wrote to each stream.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

inline ToolRun RunToolCaptured(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunTool(args, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace varnolix::testing
