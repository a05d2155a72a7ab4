#include "support/recording_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "platform/record_file.h"
#include "support/temp_dir.h"

namespace varnolix {
namespace {

using testing::CutStates;
using testing::FileImages;
using testing::FileOp;
using testing::RecordingFileSystem;
using testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

FileOp Write(const std::string& file, std::uint64_t offset, Bytes bytes) {
  return {FileOp::Kind::kWrite, file, offset, std::move(bytes)};
}
FileOp Sync(const std::string& file) {
  return {FileOp::Kind::kSync, file, 0, {}};
}

TEST(PowerCutStates, WritesBeforeAFilesLastFlushStayAndLaterOnesAreKeptInAnySubset) {
  // A: 1 at 0, flush, 2 at 1, 3 at 0 (over the first). B: 9 at 0, never flushed.
  const std::vector<FileOp> ops = {Write("A", 0, {1}), Sync("A"), Write("A", 1, {2}),
                                   Write("A", 0, {3}), Write("B", 0, {9})};
  const FileImages before = {{"A", {}}, {"B", {}}};
  const CutStates cuts = testing::PowerCutStates(before, ops);

  std::set<FileImages> got(cuts.states.begin(), cuts.states.end());
  EXPECT_EQ(got.size(), cuts.states.size()) << "a state came twice";
  // Cut before the flush: the first write kept or lost. After it: the first
  // write kept, the three later ones in any subset, applied in their order
  // (a hole before a kept write past the end reads as zero).
  const std::set<FileImages> expected = {
      {{"A", {}}, {"B", {}}},      {{"A", {1}}, {"B", {}}},    {{"A", {1, 2}}, {"B", {}}},
      {{"A", {3}}, {"B", {}}},     {{"A", {3, 2}}, {"B", {}}}, {{"A", {1}}, {"B", {9}}},
      {{"A", {1, 2}}, {"B", {9}}}, {{"A", {3}}, {"B", {9}}},   {{"A", {3, 2}}, {"B", {9}}},
  };
  EXPECT_EQ(got, expected);
  EXPECT_EQ(cuts.moments, 2u);
  EXPECT_EQ(cuts.largestLossSet, 3u);
  EXPECT_FALSE(cuts.sampled);
}

TEST(PowerCutStates, AFileCreatedSinceTheLastDirectoryFlushMayBeGone) {
  const std::vector<FileOp> ops = {{FileOp::Kind::kCreate, "N", 0, {}},
                                   Write("N", 0, {5}),
                                   Sync("N"),
                                   {FileOp::Kind::kSyncDirectory, "dir", 0, {}}};
  const CutStates cuts = testing::PowerCutStates({}, ops);
  const std::set<FileImages> got(cuts.states.begin(), cuts.states.end());
  const std::set<FileImages> expected = {{}, {{"N", {}}}, {{"N", {5}}}};
  EXPECT_EQ(got, expected);
}

TEST(PowerCutStates, RenamesAndRemovalsSinceTheFolderWasFlushedMayEachBeUndone) {
  // S1 and S2 staged (new objects 1, 2) and flushed, their folder flushed;
  // then S1 over A, S2 over B, J removed, and the folder flushed again.
  auto op = [](FileOp::Kind kind, std::string file, int object, std::string to = "") {
    return FileOp{kind, std::move(file), 0, {}, std::move(to), "", object};
  };
  FileOp w1 = op(FileOp::Kind::kWrite, "S1", 1);
  w1.bytes = {1};
  FileOp w2 = op(FileOp::Kind::kWrite, "S2", 2);
  w2.bytes = {2};
  const std::vector<FileOp> ops = {op(FileOp::Kind::kCreate, "S1", 1),
                                   w1,
                                   op(FileOp::Kind::kSync, "S1", 1),
                                   op(FileOp::Kind::kCreate, "S2", 2),
                                   w2,
                                   op(FileOp::Kind::kSync, "S2", 2),
                                   op(FileOp::Kind::kSyncDirectory, "", 0),
                                   op(FileOp::Kind::kRename, "S1", 1, "A"),
                                   op(FileOp::Kind::kRename, "S2", 2, "B"),
                                   op(FileOp::Kind::kRemove, "J", 3),
                                   op(FileOp::Kind::kSyncDirectory, "", 0)};
  const FileImages before = {{"A", {7}}, {"B", {8}}, {"J", {9}}};
  const CutStates cuts = testing::PowerCutStates(before, ops);
  const std::set<FileImages> got(cuts.states.begin(), cuts.states.end());
  // After the first folder flush: each of the three changes of names kept
  // or lost on its own; the staged names go only with their renames.
  for (int mask = 0; mask < 8; ++mask) {
    FileImages expected = before;
    if (mask & 1) {
      expected["A"] = {1};
    } else {
      expected["S1"] = {1};
    }
    if (mask & 2) {
      expected["B"] = {2};
    } else {
      expected["S2"] = {2};
    }
    if (mask & 4) expected.erase("J");
    EXPECT_EQ(got.count(expected), 1u) << "renames and removal kept: " << mask;
  }
  // Before it: a staged file may be missing, or there with its bytes.
  EXPECT_EQ(got.count(before), 1u);
  FileImages onlyS1 = before;
  onlyS1["S1"] = {1};
  EXPECT_EQ(got.count(onlyS1), 1u);
  // A rename never leaves the old bytes under the new name and the new ones
  // under the staged name at once, and nothing is made up.
  for (const FileImages& state : got) {
    if (state.count("S1") > 0) {
      EXPECT_EQ(state.at("A"), (std::vector<std::uint8_t>{7}));
    }
    for (const auto& [name, bytes] : state) {
      EXPECT_TRUE(before.count(name) > 0 || name == "S1" || name == "S2") << name;
    }
  }
  // Which object each name is, for a journal that names files by inode.
  int oldA = 0;
  for (std::size_t i = 0; i < cuts.states.size(); ++i) {
    if (cuts.states[i].at("A") == std::vector<std::uint8_t>{1}) {
      EXPECT_EQ(cuts.objects[i].at("A"), 1);
      ++oldA;
    }
  }
  EXPECT_GT(oldA, 0) << "no state kept A's first bytes";
  // Before the first folder flush S1 is missing, empty or {1} and S2 the
  // same (empty only while its own write is still losable): 7 states; the 8
  // after it share one of them (both staged, J there).
  EXPECT_EQ(got.size(), 7u + 8u - 1u);
}

TEST(PowerCutStates, ManyLosableWritesAreSampledWithEveryPrefixAmongThem) {
  std::vector<FileOp> ops;
  for (std::uint8_t i = 0; i < 20; ++i)
    ops.push_back(Write("A", i, {static_cast<std::uint8_t>(i + 1)}));
  const CutStates cuts = testing::PowerCutStates({{"A", {}}}, ops);
  EXPECT_TRUE(cuts.sampled);
  const std::set<FileImages> got(cuts.states.begin(), cuts.states.end());
  for (std::uint8_t kept = 0; kept <= 20; ++kept) {
    Bytes prefix;
    for (std::uint8_t i = 0; i < kept; ++i) prefix.push_back(static_cast<std::uint8_t>(i + 1));
    EXPECT_EQ(got.count({{"A", prefix}}), 1u) << kept << " writes kept";
  }
  EXPECT_GT(got.size(), CutStates::kSampledSubsets / 2);
}

TEST(FilesLeftUnsynced, NamesEachFileWrittenAfterItsLastFlushOrCreatedBeforeNoDirectoryFlush) {
  struct Case {
    const char* what;
    std::vector<FileOp> ops;
    std::vector<std::string> unsynced;
  };
  const FileOp create{FileOp::Kind::kCreate, "N", 0, {}};
  const FileOp syncDir{FileOp::Kind::kSyncDirectory, "dir", 0, {}};
  const std::vector<Case> cases = {
      {"flushed after the last write", {Write("A", 0, {1}), Sync("A")}, {}},
      {"written again after its flush", {Write("A", 0, {1}), Sync("A"), Write("A", 0, {2})}, {"A"}},
      {"another file flushed", {Write("A", 0, {1}), Sync("B")}, {"A"}},
      {"created, flushed, no directory flush", {create, Write("N", 0, {1}), Sync("N")}, {"N"}},
      {"created and the directory flushed", {create, Write("N", 0, {1}), Sync("N"), syncDir}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::FilesLeftUnsynced(c.ops), c.unsynced) << c.what;
  }
}

TEST(RecordingFileSystem, RecordsWritesAndFlushesAndFailsTheOneItIsToldTo) {
  TempDir dir;
  RecordingFileSystem files;
  RecordFile file;
  file.Open(dir / "R.DAT", 2, files);
  file.Write(1, Bytes{7, 8});
  file.Sync();
  ASSERT_EQ(files.Ops().size(), 3u);
  EXPECT_EQ(files.Ops()[0].kind, FileOp::Kind::kCreate);
  EXPECT_EQ(files.Ops()[1].kind, FileOp::Kind::kWrite);
  EXPECT_EQ(files.Ops()[1].offset, 0u);
  EXPECT_EQ(files.Ops()[1].bytes, (Bytes{7, 8}));
  EXPECT_EQ(files.Ops()[2].kind, FileOp::Kind::kSync);

  files.Clear();
  files.FailAt(2, EIO);
  file.Write(2, Bytes{1, 2});
  try {
    file.Write(3, Bytes{3, 4});
    ADD_FAILURE() << "the second write did not fail";
  } catch (const FatalError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot write record 3 " + (dir / "R.DAT").string() + ": Input/output error");
  }
  file.Sync();  // the third: no longer failing
  EXPECT_EQ(files.Changes(), 3);
  EXPECT_EQ(testing::ReadBytes(dir / "R.DAT"),
            (Bytes{7, 8, 1, 2}));  // the failed write did nothing
}

}  // namespace
}  // namespace varnolix
