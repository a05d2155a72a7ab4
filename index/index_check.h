#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace varnolix {

// Reads the index file at path (read-only) and checks everything the engine
// relies on: the header, and for every index that every node decodes, keys
// ascend within a node and stay within the range their parent gives them,
// every AO that routes keys (that of a node whose first key is not the
// separator leading to it) names a child of that range, every UPT names the parent, all leaves are
// at one depth, each level is a doubly linked chain in key order, and every allocated node record
// is reached exactly once. Returns one line per problem (at most maxProblems, then a line saying
// more were left out); empty when the file is sound.
std::vector<std::string> CheckIndexFile(const std::filesystem::path& path,
                                        std::size_t maxProblems = 100);

}  // namespace varnolix
