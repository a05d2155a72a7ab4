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
