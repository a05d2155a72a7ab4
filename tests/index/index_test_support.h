/*
 * Gives the index tests two ways at one index file: free functions that read and write its
 * 256-byte records directly on disk, and a fixture that sends requests to a real engine. A test
 * typically files keys through the fixture, then checks the raw records, where record 1 is the
 * header and nodes start at record 2. The functions that change the file rewrite it whole without
 * the engine's knowledge, so the tests close the engine first and reopen it afterwards.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "index/index_engine.h"
#include "index/index_header.h"
#include "index/index_node.h"
#include "index/index_request.h"
#include "platform/clock.h"
#include "support/fixed_clock.h"

namespace varnolix::index_test {

// A fresh directory under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrnx-index-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the string holds the real directory name only
    // after this call.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    // The error_code overload reports a failed removal without throwing, which in a destructor
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the directory while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(0, std::ios::end);
  // tellg gives -1 when the file could not be opened; raising that to 0 makes a missing file read
  // as empty.
  std::vector<std::uint8_t> bytes(
      static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

inline void WriteFileBytes(const std::filesystem::path& path,
                           const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Record n (from 1) of a file of 256-byte records; empty when the file ends before it.
inline std::vector<std::uint8_t> Record(const std::filesystem::path& path, int n) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(n - 1) * 256);
  std::vector<std::uint8_t> bytes(256);
  in.read(reinterpret_cast<char*>(bytes.data()), 256);
  // A record cut short by the end of the file counts as absent too.
  if (in.gcount() != 256) return {};
  return bytes;
}

inline IndexNode NodeAt(const std::filesystem::path& path, int n) {
  std::vector<std::uint8_t> bytes = Record(path, n);
  EXPECT_EQ(bytes.size(), 256u) << "record " << n;
  // The size is tested first, so Problem sees only whole records. A bad record fails the test
  // without stopping it, and the caller goes on with an empty node.
  if (bytes.size() != 256u || IndexNode::Problem(bytes)) {
    ADD_FAILURE() << "record " << n << " is not a node";
    return IndexNode();
  }
  return IndexNode::FromRecord(bytes);
}

inline std::int16_t Int16At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // Low byte first: 4, 1 gives 260, and 255, 255 gives -1. Both bytes must exist, while Record
  // returns an empty vector for an absent record.
  return static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline void PutNode(const std::filesystem::path& path, int record, const IndexNode& node) {
  std::vector<std::uint8_t> file = ReadFileBytes(path);
  // A record past the end extends the file, with zeros in any gap: record 5 needs 1280 bytes.
  if (file.size() < static_cast<std::size_t>(record) * 256)
    file.resize(static_cast<std::size_t>(record) * 256);
  std::copy(node.Bytes().begin(), node.Bytes().end(),
            file.begin() + static_cast<long>(record - 1) * 256);
  WriteFileBytes(path, file);
}

// Records count from 1 but bytes from 0, so record 2, byte 0 is file offset 256. The record must
// already exist, and only the low eight bits of value are kept.
inline void PatchByte(const std::filesystem::path& path, int record, int byte, int value) {
  std::vector<std::uint8_t> file = ReadFileBytes(path);
  file[static_cast<std::size_t>(record - 1) * 256 + static_cast<std::size_t>(byte)] =
      static_cast<std::uint8_t>(value);
  WriteFileBytes(path, file);
}

inline void PatchHeader(const std::filesystem::path& path,
                        const std::function<void(IndexHeader&)>& change) {
  std::vector<std::uint8_t> file = ReadFileBytes(path);
  IndexHeader header = IndexHeader::DecodeFrom(std::span(file.data(), 256));
  change(header);
  header.EncodeTo(std::span(file.data(), 256));
  WriteFileBytes(path, file);
}

// Levels of the tree of index ain, counted along the leftmost path.
inline int Levels(const std::filesystem::path& path, int ain) {
  // The root numbers start at byte 28, two bytes per index: index 5 has its root at byte 36. A
  // root of 0 means no tree and gives 0 levels.
  int r = Int16At(Record(path, 1), 28 + 2 * static_cast<std::size_t>(ain - 1));
  int levels = 0;
  // The limit ends the loop even if damaged child pointers form a ring.
  while (r != 0 && levels < 20) {
    ++levels;
    const IndexNode node = NodeAt(path, r);
    // A leaf's AO names no child (a split leaf holds -1), so the path must end here.
    r = node.IsLeaf() ? 0 : node.AO();
  }
  return levels;
}

// A stored key: the text and the record number, high byte first.
inline std::string Stored(const std::string& text, int record) {
  // With the high byte first, comparing stored keys as strings puts equal texts in record order:
  // 33 is 0, 33 and sorts before 288, which is 1, 32.
  return text + std::string{static_cast<char>(record >> 8), static_cast<char>(record & 0xFF)};
}

// An engine on a fresh directory with its file open, and one request block
// that every helper goes through, as a session holds them.
class EngineFixture {
 public:
  EngineFixture() : engine_(std::make_unique<IndexEngine>(FilePath(), clock)) { Open(); }

  std::filesystem::path FilePath() const { return dir.Path() / "VRNXMAIN.IDX"; }
  // The reference is good only until Reopen, which replaces the engine.
  IndexEngine& Engine() { return *engine_; }

  void Open() {
    req.IndexMode = "O";
    engine_->Perform(req);
  }
  void Close() {
    req.IndexMode = "C";
    engine_->Perform(req);
  }
  // Closes the file and opens it again through a new engine, as the next run does.
  void Reopen() {
    // Tests also call this after their own Close, so the engine may get "C" twice.
    Close();
    engine_ = std::make_unique<IndexEngine>(FilePath(), clock);
    Open();
  }

  // Returns the shared block itself, so the next request overwrites the result. Fields not set
  // here keep their values from the request before.
  IndexRequest& Run(const std::string& mode, int ain) {
    req.IndexMode = mode;
    req.AIN = static_cast<std::int16_t>(ain);
    engine_->Perform(req);
    return req;
  }
  // LOCATE comes back 1 if the key was already stored and 0 if it was not. Record numbers must fit
  // an int16, so 32767 is the highest.
  IndexRequest& Insert(int ain, const std::string& text, int record) {
    req.NKEY = text;
    req.IndexRecNo = static_cast<std::int16_t>(record);
    return Run("I", ain);
  }
  // Text and record together name the entry; LOCATE is 1 when it was removed and 0 when there was
  // none.
  IndexRequest& Delete(int ain, const std::string& text, int record) {
    req.NKEY = text;
    req.IndexRecNo = static_cast<std::int16_t>(record);
    return Run("D", ain);
  }
  IndexRequest& Get(int ain, const std::string& text) {
    req.IKEY = text;
    return Run("G", ain);
  }

  // Every entry of the index, from "F" along "N".
  std::vector<std::pair<std::string, int>> WalkForward(int ain) {
    std::vector<std::pair<std::string, int>> seen;
    // "N" goes on from the engine's current position, so no other request may come between the
    // steps. An index without entries fails at "F" and gives an empty list.
    for (Run("F", ain); req.LOCATE == 1; Run("N", ain)) seen.emplace_back(req.KEY, req.IndexRecNo);
    return seen;
  }
  // Every entry of the index, from "L" along "P", in ascending order again.
  std::vector<std::pair<std::string, int>> WalkBackward(int ain) {
    std::vector<std::pair<std::string, int>> seen;
    for (Run("L", ain); req.LOCATE == 1; Run("P", ain)) seen.emplace_back(req.KEY, req.IndexRecNo);
    return {seen.rbegin(), seen.rend()};
  }

  // Declared before engine_, dir and clock exist when the engine is built and outlive it, so the
  // directory is removed only after the engine is gone.
  TempDir dir;
  FixedClock clock{"03-15-1991", "10:20:30"};
  IndexRequest req;

 private:
  std::unique_ptr<IndexEngine> engine_;
};

}  // namespace varnolix::index_test
