// varnolix-tool: checks, repairs and exports the data files of VARNOLIX.

#include <iostream>
#include <string>
#include <vector>

#include "platform/record_file.h"
#include "tool/tool_cli.h"

int main(int argc, char** argv) {
  varnolix::IgnoreFileSizeLimitSignal();
  std::vector<std::string> args(argv + 1, argv + argc);
  return varnolix::RunTool(args, std::cout, std::cerr);
}
