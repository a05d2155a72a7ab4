#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace varnolix {

// One entry for a bulk build: a key text of index ain and the record number
// it carries, as an "I" request would take them.
struct BulkEntry {
  std::int16_t ain = 0;
  std::string text;
  std::int16_t record = 0;
};

// The entries of a bulk build in one byte buffer, each stored key (text
// without trailing blanks, then the record number) placed once: no
// allocation per key, and the sort moves small fixed-size references only.
class BulkKeys {
 public:
  void Reserve(std::size_t entries, std::size_t textBytes);
  // Throws FatalError when the engine refuses the entry (index number outside
  // 1..16, text too long, record number below 1), naming it.
  void Add(std::int16_t ain, std::string_view text, std::int16_t record);
  std::size_t Size() const { return refs_.size(); }

 private:
  friend class BulkKeysAccess;
  struct Ref {
    std::uint64_t prefix;  // the first 8 key bytes, big-endian, zero-padded
    std::uint32_t offset;
    std::uint16_t length;
    std::int16_t ain;
    std::int16_t record;
  };
  std::vector<char> bytes_;
  std::vector<Ref> refs_;
};

// What a bulk build wrote.
struct BulkBuildResult {
  std::size_t entries = 0;  // stored entries (an entry given twice is stored once)
  int nodes = 0;            // node records in the file
};

// Leaves and internal nodes of a bulk build are filled to this many used
// bytes at most: the engine's fit rule (230) less room for later insertions,
// about 75 % of the 255-byte node area.
inline constexpr int kBulkFillLimit = 191;

// Writes a new index file at path holding exactly the given entries, in the
// form the engine keeps them (duplicate-key mode: the text without trailing
// blanks, then the record number), every tree built bottom-up from its
// sorted entries in one pass: the leaves filled up to kBulkFillLimit and
// chained, then each level of internal nodes over the one below, up to the
// root. The result is a tree like the engine's own (every internal node
// routes its first child through AO and has two children or more) that its
// requests keep working on. The whole
// file is written at once and flushed. Throws FatalError when an entry is
// refused by the engine's rules (text too long, record number below 1) or
// the trees need more node records than a file can hold.
// The file is made anew (a file of that name is removed first) through fs.
BulkBuildResult BuildIndexFile(const std::filesystem::path& path, std::vector<BulkEntry> entries,
                               const Clock& clock, FileSystem& fs = PosixFileSystem());
BulkBuildResult BuildIndexFile(const std::filesystem::path& path, BulkKeys keys, const Clock& clock,
                               FileSystem& fs = PosixFileSystem());

}  // namespace varnolix
