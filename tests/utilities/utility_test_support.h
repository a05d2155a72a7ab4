/*
 * Lets a test compare the data files byte for byte around an action, and check a text on the
 * screen together with its colour. A test takes a snapshot, runs the action, edits the snapshot
 * where a change is expected, and then requires the files to equal it.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "support/session_fixture.h"

namespace varnolix::testing {

inline const char* const kDataFiles[] = {"VRNXMAIN.IDX", "VRNXMAIN.DAT", "VRNXLOG.DAT",
                                         "VRNXCAMR.DAT"};

using FileBytes = std::map<std::string, std::vector<std::uint8_t>>;

inline FileBytes Snapshot(const SessionFixture& f) {
  FileBytes files;
  for (const char* name : kDataFiles) files[name] = f.Bytes(name);
  return files;
}

inline void ExpectFilesAre(const SessionFixture& f, const FileBytes& expected) {
  for (const char* name : kDataFiles) {
    // Comparing inside EXPECT_TRUE keeps a failure down to the file's name, where EXPECT_EQ would
    // print the bytes. at() throws when the expected set lacks a name.
    EXPECT_TRUE(f.Bytes(name) == expected.at(name)) << name << " changed";
  }
}

// The bytes with RecordNumber (the first four bytes) of record n set to 0.
inline void ZeroRecordNumber(std::vector<std::uint8_t>& file, std::size_t recordLength,
                             std::int64_t n) {
  // Records count from 1: with a recordLength of 64, record 3 starts at byte 128.
  const std::size_t at = static_cast<std::size_t>(n - 1) * recordLength;
  PutInt32(std::span(file).subspan(at, recordLength), 0, 0);
}

// Whether the text stands at (row, col) in the colour fg on black.
inline ::testing::AssertionResult ShownInColour(const Screen& screen, int row, int col,
                                                const std::string& text, int fg) {
  // Columns count from 1 and string positions from 0, so column 5 is position 4.
  const std::string shown =
      screen.RowText(row).substr(static_cast<std::size_t>(col - 1), text.size());
  if (shown != text) {
    return ::testing::AssertionFailure()
           << "row " << row << " col " << col << " shows '" << shown << "'";
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Cell& cell = screen.At(row, col + static_cast<int>(i));
    if (cell.fg != fg || cell.bg != 0) {
      return ::testing::AssertionFailure() << "row " << row << " col " << col + i << " colour "
                                           << int(cell.fg) << " on " << int(cell.bg);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace varnolix::testing
