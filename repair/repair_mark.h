#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace varnolix {

// A small file beside the data files saying that the index must be rebuilt
// before it is used again: written when the program ends because the index
// and a data record disagree, removed when the index has been rebuilt.
inline constexpr const char* kRepairMarkName = "VRNXMAIN.IDX.REPAIR";

// Writes the mark with the line the program ended with. Never throws: the
// program is already ending, and the start-up check finds a broken index
// without the mark too; returns false when the mark could not be written.
bool WriteRepairMark(const std::filesystem::path& dir, const std::string& why) noexcept;

// The line stored in the mark, or nothing when there is no mark.
std::optional<std::string> ReadRepairMark(const std::filesystem::path& dir);

void RemoveRepairMark(const std::filesystem::path& dir);

}  // namespace varnolix
