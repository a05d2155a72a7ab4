#pragma once

// tool/: the varnolix-tool command, its command line and main(). It uses
// import and all below it (repair, reports, export).

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace varnolix {

// Exit statuses of varnolix-tool.
inline constexpr int kToolOk = 0;
inline constexpr int kToolProblems = 1;  // check found problems, or a command failed
inline constexpr int kToolUsage = 2;
inline constexpr int kToolInUse = 3;  // the program holds the directory

// The companion command: args are the arguments after the program name.
// Reports go to out, errors to err; returns the exit status.
int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The years of a --year value, YYYY or FROM-TO in four digits each, in the
// order written (FROM may come after TO); none when it is not so written.
std::optional<std::pair<int, int>> YearsWritten(const std::string& text);

}  // namespace varnolix
