#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace varnolix {

// The commands on the pictures of the works: images (which pictures belong
// to which slide) and catalogue (the web site of the works). They read
// their own options; RunTool hands them the whole command line.
bool IsPictureCommand(const std::vector<std::string>& args);
int RunPictureCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace varnolix
