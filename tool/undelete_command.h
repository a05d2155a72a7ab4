#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace varnolix {

// The options of undelete as given on the command line.
struct UndeleteArguments {
  std::optional<std::string> history;  // --history N
  bool slideOnly = false;
  bool dryRun = false;
};

extern const char* const kDeletedUsage;
extern const char* const kUndeleteUsage;

// What is wrong with the operands and options of deleted or undelete, or "".
std::string CheckUndeleteArguments(const std::string& command,
                                   const std::vector<std::string>& operands,
                                   const UndeleteArguments& options, bool help);

// varnolix-tool deleted and undelete, on the files of dir (locked, and an
// interrupted change finished), with the snapshots in backups: deleted tells
// from them when a slide was deleted, undelete takes one before it changes
// anything. Return the exit status.
int ListDeletedRecords(const std::filesystem::path& dir, const std::filesystem::path& backups,
                       std::ostream& out, std::ostream& err);
int Undelete(const std::filesystem::path& dir, const std::filesystem::path& backups,
             const std::vector<std::string>& operands, const UndeleteArguments& options,
             std::ostream& out, std::ostream& err);

}  // namespace varnolix
