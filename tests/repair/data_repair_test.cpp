/*
 * Checks that damaged data directories are mended, or refused untouched, in the same way by the
 * start-up repair and by the rebuild-index tool. BuildSet writes a sound set of real files, a
 * damage step then changes their raw bytes, and Repair runs one of the two routes and returns its
 * report as text. The expected record numbers, counters and slide numbers all follow from what
 * BuildSet files, so a change there shifts them. State passes between steps only through files in
 * a temporary directory, and each case gets a new one.
 */
#include "repair/data_repair.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "repair/data_set_builder.h"
#include "repair/index_repair.h"
#include "repair/integrity_check.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "tool/tool_cli.h"
#include "tool/tool_run.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

constexpr auto& kFiles = testing::kDataSetFiles;

// Nine slides (records 2 to 10); slides 2, 4, 6 and 8 have a history
// (records 2 to 5); slide 3 (record 4) is photographic with photo facts
// (record 2). The last slide has no history, so cutting it off leaves
// nothing that refers to it.
void BuildSet(const fs::path& dir, bool photos = true) {
  // The builder closes the index and the data files when it goes out of scope at the end of this
  // function, so the damage steps work on closed, complete files.
  DataSetBuilder b(dir);
  for (int i = 1; i <= 9; ++i) {
    DataSetBuilder::Slide typed;
    typed.title = "STUDY " + std::to_string(i);
    // Media 18 gives a slide number ending in R and media 5 one ending in E, so slide 3 is
    // 91-00003-CR and slide 9 is 91-00009-CE. Without photos slide 3 gets media 5 too, and nothing
    // refers to VRNXCAMR.DAT.
    typed.media = i == 3 && photos ? 18 : 5;
    const std::int32_t n = b.AddSlide(typed);
    // AddHistory takes the slide's record number, not its place in the loop: slide 2 is record 3,
    // because record 1 is the header.
    if (i % 2 == 0) b.AddHistory(n);
  }
  if (photos) b.AddPhoto(4);
}

std::string Lines(const CheckReport& report) {
  std::string text;
  for (const Problem& p : report.problems) text += FormatProblem(p) + "\n";
  return text;
}

using testing::ToolRun;
constexpr auto Tool = testing::RunToolCaptured;

// The same repairs come from the start-up and from rebuild-index: each case
// runs through both.
enum class Via { kStartUp, kRebuildIndex };

std::string ViaName(Via via) {
  return via == Via::kStartUp ? "start-up" : "rebuild-index";
}

// What the repair reported, as one text: reasons and affected records.
std::string Repair(const fs::path& dir, Via via) {
  // Both output streams are joined, so a case need not know on which of them the tool prints a
  // line.
  if (via == Via::kRebuildIndex) {
    const ToolRun r = Tool({"rebuild-index", "--dir", dir.string()});
    return r.out + r.err;
  }
  FixedClock clock{"12-22-2026", "10:30:00"};
  const RepairOutcome outcome = RepairDataDirectory(dir, clock, false);
  std::string text;
  // The "Why: " prefix is added here and not by the repair. The mended cases use it to mark the
  // lines that are expected from the start-up only.
  for (const std::string& r : outcome.reasons) text += "Why: " + r + "\n";
  for (const AffectedRecord& a : outcome.affected) text += FormatAffected(a) + "\n";
  return text;
}

void Truncate(const fs::path& file, std::uintmax_t bytes) {
  fs::resize_file(file, bytes);
}

template <typename Record>
Record ReadRecord(const fs::path& file, std::int64_t n) {
  // Records count from 1 and lie back to back, so record 4 of the slide file starts at 3 * 136 =
  // 408. The file must hold record n in full, since the span is formed without a length check.
  const std::vector<std::uint8_t> all = ReadBytes(file);
  const auto at = static_cast<std::size_t>(n - 1) * Record::kLength;
  return Record::DecodeFrom(std::span<const std::uint8_t>(all.data() + at, Record::kLength));
}

DataFileHeader Header(const fs::path& file, std::size_t length, bool withSequence) {
  // The header fills the place of record 1, so length is the record length of that file.
  // withSequence is true for the slide file only, whose header also carries NextSlideSequence.
  const std::vector<std::uint8_t> all = ReadBytes(file);
  return DataFileHeader::DecodeFrom(std::span<const std::uint8_t>(all.data(), length),
                                    withSequence);
}

template <typename Record>
void RewriteRecord(const fs::path& file, std::int64_t n, const Record& r) {
  // Only the data file changes. The index keeps the keys of the old contents, which is the state a
  // run leaves when it is killed between writing a record and updating its keys.
  std::vector<std::uint8_t> all = ReadBytes(file);
  const auto bytes = r.Encode();
  std::copy(bytes.begin(), bytes.end(),
            all.begin() + static_cast<std::ptrdiff_t>((n - 1) * Record::kLength));
  WriteBytes(file, all);
}

void SetSlideSequenceCounter(const fs::path& dir, std::int32_t next) {
  std::vector<std::uint8_t> all = ReadBytes(dir / "VRNXMAIN.DAT");
  // The counter is four bytes at offset 4 of the header, lowest byte first: 100000 becomes A0 86
  // 01 00 in hex. The bytes before it, with NextRecordNumber, stay as they are.
  for (int i = 0; i < 4; ++i) all[4 + i] = static_cast<std::uint8_t>(next >> (8 * i));
  WriteBytes(dir / "VRNXMAIN.DAT", all);
}

// Damage that the repair mends: made on real files, repaired by the start-up
// or by rebuild-index, the report naming what was done, `check` sound
// afterwards and the files as the case says.
struct Mended {
  const char* name;
  // Runs on a sound set from BuildSet, with all its files closed.
  std::function<void(const fs::path&)> damage;
  // Pieces of text that must occur somewhere in the report, in any order. Entries starting with
  // "Why: " are looked for after the start-up only.
  std::vector<std::string> reported;
  // Looks at the repaired files directly, before the general check runs.
  std::function<void(const fs::path&)> after;
};

std::vector<Mended> MendedCases() {
  return {
      {"slide file cut inside its last record",
       [](const fs::path& dir) { Truncate(dir / "VRNXMAIN.DAT", 10 * 136 - 37); },
       {"Why: a data file ended in a partial record",
        "VRNXMAIN.DAT record 10: a partial record of 99 of 136 bytes",
        "saved in VRNXMAIN.DAT.10.partial"},
       [](const fs::path& dir) {
         // The cut leaves 1323 bytes: nine whole records (1224) and 99 bytes of the tenth. The
         // repair brings the file back to ten whole records, and the tenth is marked deleted by a
         // RecordNumber of 0.
         EXPECT_EQ(fs::file_size(dir / "VRNXMAIN.DAT"), 10u * 136);
         EXPECT_EQ(ReadRecord<SlideRecord>(dir / "VRNXMAIN.DAT", 10).RecordNumber, 0);
         // The header accounts for the set-aside record: the next slide goes
         // after it.
         EXPECT_EQ(Header(dir / "VRNXMAIN.DAT", 136, true).NextRecordNumber, 11);
         const std::vector<std::uint8_t> saved = ReadBytes(dir / "VRNXMAIN.DAT.10.partial");
         ASSERT_EQ(saved.size(), 99u);
         // The saved bytes are the record's own: its RecordNumber and number.
         EXPECT_EQ(saved[0], 10);
         EXPECT_EQ(std::string(saved.begin() + 4, saved.begin() + 15), "91-00009-CE");
       }},
      {"history file cut inside its last record",
       [](const fs::path& dir) { Truncate(dir / "VRNXLOG.DAT", 5 * 188 - 100); },
       {"VRNXLOG.DAT record 5: a partial record of 88 of 188 bytes",
        "saved in VRNXLOG.DAT.5.partial"},
       [](const fs::path& dir) {
         // Here 840 bytes are left, four whole records (752) and 88 bytes of record 5. The counter
         // stays at 6, so the number of the lost history is not handed out again.
         EXPECT_EQ(fs::file_size(dir / "VRNXLOG.DAT"), 5u * 188);
         EXPECT_EQ(ReadRecord<HistoryRecord>(dir / "VRNXLOG.DAT", 5).RecordNumber, 0);
         EXPECT_EQ(Header(dir / "VRNXLOG.DAT", 188, false).NextRecordNumber, 6);
         EXPECT_EQ(ReadBytes(dir / "VRNXLOG.DAT.5.partial").size(), 88u);
       }},
      {"photo-facts file cut inside its only record",
       [](const fs::path& dir) { Truncate(dir / "VRNXCAMR.DAT", 372 + 20); },
       {"VRNXCAMR.DAT record 2: a partial record of 20 of 372 bytes",
        "VRNXMAIN.DAT record 4: slide 91-00003-CR: its PhotoRecordNumber 2 names no record of "
        "VRNXCAMR.DAT"},
       [](const fs::path& dir) {
         // The cut keeps the header and 20 bytes of record 2. With those photo facts gone, the
         // link in slide record 4 has to be cleared as well, so one cut is reported in two files.
         EXPECT_EQ(fs::file_size(dir / "VRNXCAMR.DAT"), 2u * 372);
         EXPECT_EQ(ReadRecord<SlideRecord>(dir / "VRNXMAIN.DAT", 4).PhotoRecordNumber, 0);
       }},
      {"a torn write of a new slide past the header's counter",
       [](const fs::path& dir) {
         // The first 40 bytes of record 11 as a filing writes them.
         std::vector<std::uint8_t> all = ReadBytes(dir / "VRNXMAIN.DAT");
         // The last record is copied out first because inserting into a vector can move its
         // storage, which would invalidate iterators into that same vector.
         const std::vector<std::uint8_t> copy(all.end() - 136, all.end());
         all.insert(all.end(), copy.begin(), copy.begin() + 40);
         // Record 11 starts at offset 1360 with its RecordNumber, lowest byte first. The other
         // three bytes of that number are already zero in the copy of record 10.
         all[10 * 136] = 11;
         const std::string number = "91-00010-CE";
         std::copy(number.begin(), number.end(), all.begin() + 10 * 136 + 4);
         WriteBytes(dir / "VRNXMAIN.DAT", all);
       },
       {"VRNXMAIN.DAT record 11: a partial record of 40 of 136 bytes"},
       [](const fs::path& dir) {
         // The header still said 11 for the next record and 10 for the next sequence. Both must
         // move past the torn record, which took record 11 and, by its number 91-00010-CE,
         // sequence 10.
         const DataFileHeader h = Header(dir / "VRNXMAIN.DAT", 136, true);
         EXPECT_EQ(h.NextRecordNumber, 12);
         // The sequence the torn record carried is never given again.
         EXPECT_EQ(h.NextSlideSequence, 11);
       }},
      {"an edit from photographic to media 5 killed before the photo facts went",
       [](const fs::path& dir) {
         // The slide record alone is rewritten. It still links to photo record 2, whose own copy
         // of the slide number still ends in CR.
         SlideRecord s = ReadRecord<SlideRecord>(dir / "VRNXMAIN.DAT", 4);
         s.Media = 5;
         s.SlideNumber = "91-00003-CE";
         RewriteRecord(dir / "VRNXMAIN.DAT", 4, s);
       },
       {"Why: a run was interrupted in the middle of a change",
        "VRNXCAMR.DAT record 2: photo facts of slide 91-00003-CE: the slide's media is now 5 (not "
        "photographic)",
        "deleted and unlinked"},
       [](const fs::path& dir) {
         // Both ends must go together: a deleted photo record with the link left in the slide, or
         // the reverse, would leave the two files in disagreement.
         EXPECT_EQ(ReadRecord<PhotoFactsRecord>(dir / "VRNXCAMR.DAT", 2).RecordNumber, 0);
         EXPECT_EQ(ReadRecord<SlideRecord>(dir / "VRNXMAIN.DAT", 4).PhotoRecordNumber, 0);
       }},
      {"an edit from one photographic medium to another killed before the photo facts went",
       [](const fs::path& dir) {
         // Media 19 is photographic too, yet the photo facts are expected to go, because they were
         // entered for the former medium. Compare the next case, where the medium stays.
         SlideRecord s = ReadRecord<SlideRecord>(dir / "VRNXMAIN.DAT", 4);
         s.Media = 19;
         s.SlideNumber = "91-00003-CS";
         RewriteRecord(dir / "VRNXMAIN.DAT", 4, s);
       },
       {"VRNXCAMR.DAT record 2: photo facts of slide 91-00003-CS: the slide's media is now 19;",
        "deleted and unlinked"},
       [](const fs::path& dir) {
         EXPECT_EQ(ReadRecord<PhotoFactsRecord>(dir / "VRNXCAMR.DAT", 2).RecordNumber, 0);
         EXPECT_EQ(ReadRecord<SlideRecord>(dir / "VRNXMAIN.DAT", 4).PhotoRecordNumber, 0);
       }},
      {"an edit of the year only killed before the photo facts were renamed",
       [](const fs::path& dir) {
         // Only the year part of the number changes, from 91 to 92. The media letter R is the
         // same, so the photo facts still belong to the slide and are kept, with their copy of the
         // number brought up to date.
         SlideRecord s = ReadRecord<SlideRecord>(dir / "VRNXMAIN.DAT", 4);
         s.DateCreated = "03/92";
         s.SlideNumber = "92-00003-CR";
         RewriteRecord(dir / "VRNXMAIN.DAT", 4, s);
       },
       {"VRNXCAMR.DAT record 2: photo facts of slide 92-00003-CR: the copy of the slide number"},
       [](const fs::path& dir) {
         const PhotoFactsRecord p = ReadRecord<PhotoFactsRecord>(dir / "VRNXCAMR.DAT", 2);
         EXPECT_EQ(p.RecordNumber, 2);
         EXPECT_EQ(p.SlideNumber, "92-00003-CR");
         EXPECT_EQ(ReadRecord<SlideRecord>(dir / "VRNXMAIN.DAT", 4).PhotoRecordNumber, 2);
       }},
      {"a photo link past the end of VRNXCAMR.DAT",
       [](const fs::path& dir) {
         // Record 6 is slide 5, of media 5, which never had photo facts. The link is therefore
         // cleared and no photo record is lost.
         SlideRecord s = ReadRecord<SlideRecord>(dir / "VRNXMAIN.DAT", 6);
         s.PhotoRecordNumber = 40;
         RewriteRecord(dir / "VRNXMAIN.DAT", 6, s);
       },
       {"Why: a slide linked to photo facts that VRNXCAMR.DAT does not hold",
        "VRNXMAIN.DAT record 6: slide 91-00005-CE: its PhotoRecordNumber 40 names no record of "
        "VRNXCAMR.DAT (it holds records up to 2); the link is cleared"},
       [](const fs::path& dir) {
         EXPECT_EQ(ReadRecord<SlideRecord>(dir / "VRNXMAIN.DAT", 6).PhotoRecordNumber, 0);
       }},
      {"a negative photo link",
       [](const fs::path& dir) {
         SlideRecord s = ReadRecord<SlideRecord>(dir / "VRNXMAIN.DAT", 7);
         s.PhotoRecordNumber = -3;
         RewriteRecord(dir / "VRNXMAIN.DAT", 7, s);
       },
       {"VRNXMAIN.DAT record 7: slide 91-00006-CE: its PhotoRecordNumber -3 names no record"},
       [](const fs::path& dir) {
         EXPECT_EQ(ReadRecord<SlideRecord>(dir / "VRNXMAIN.DAT", 7).PhotoRecordNumber, 0);
       }},
      {"NextSlideSequence at the limit",
       [](const fs::path& dir) { SetSlideSequenceCounter(dir, 100000); },
       {"VRNXMAIN.DAT record 1: the header's NextSlideSequence 100000 left no slide number to "
        "give; set back to 10, what the records need"},
       [](const fs::path& dir) {
         // The nine slides carry sequences 1 to 9, so the lowest counter that repeats no number is
         // 10.
         EXPECT_EQ(Header(dir / "VRNXMAIN.DAT", 136, true).NextSlideSequence, 10);
       }},
      {"NextSlideSequence at the largest int32",
       [](const fs::path& dir) { SetSlideSequenceCounter(dir, 2147483647); },
       {"NextSlideSequence 2147483647 left no slide number to give; set back to 10"},
       [](const fs::path& dir) {
         EXPECT_EQ(Header(dir / "VRNXMAIN.DAT", 136, true).NextSlideSequence, 10);
       }},
  };
}

TEST(DataRepair, DamageIsMendedByTheStartUpAndByRebuildIndexAndCheckIsSoundAfterwards) {
  for (const Mended& c : MendedCases()) {
    for (Via via : {Via::kStartUp, Via::kRebuildIndex}) {
      SCOPED_TRACE(std::string(c.name) + " via " + ViaName(via));
      TempDir dir;
      BuildSet(dir.path());
      // The set must be sound before it is damaged, or a problem found at the end could come from
      // BuildSet and not from the repair.
      ASSERT_TRUE(CheckDataDirectory(dir.path()).Sound());
      c.damage(dir.path());
      const std::string report = Repair(dir.path(), via);
      for (const std::string& line : c.reported) {
        // The tool names the records; the reasons are the start-up's.
        if (via == Via::kRebuildIndex && line.rfind("Why: ", 0) == 0) continue;
        EXPECT_NE(report.find(line), std::string::npos) << "missing: " << line << "\n" << report;
      }
      c.after(dir.path());
      // The check covers the whole directory, index included, and so also catches keys left out of
      // step by a case whose own look at the files does not touch the index.
      const CheckReport check = CheckDataDirectory(dir.path());
      EXPECT_TRUE(check.Sound()) << Lines(check);
    }
  }
}

TEST(DataRepair, CheckReportsACounterThatBlocksEveryFilingButNotOneThatLeavesRoom) {
  struct Case {
    std::int32_t next;
    bool reported;
  };
  // A slide number holds five digits, so 99999 is the last sequence that can still be given and
  // 100000 is the first that blocks. 500 skips numbers above the needed 10 but leaves room, which
  // is no problem.
  const Case cases[] = {{100000, true}, {2147483647, true}, {99999, false}, {500, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    TempDir dir;
    BuildSet(dir.path());
    SetSlideSequenceCounter(dir.path(), c.next);
    const CheckReport report = CheckDataDirectory(dir.path());
    const std::string lines = Lines(report);
    EXPECT_EQ(report.Sound(), !c.reported) << lines;
    if (c.reported) {
      EXPECT_NE(
          lines.find("VRNXMAIN.DAT record 1: header: NextSlideSequence " + std::to_string(c.next) +
                     " is past the last sequence a slide number holds (99999) and past "
                     "what the records need (10)"),
          std::string::npos)
          << lines;
    }
  }
}

// An empty (or missing) data file that other records or the index still
// refer to is refused by the start-up and by rebuild-index, and check
// reports it; nothing is written. With nothing referring to it, an empty
// file is simply new.
TEST(DataRepair, AnEmptyFileThatIsStillReferredToStopsEverythingAndChangesNothing) {
  struct Case {
    const char* name;
    const char* file;
    bool remove;       // missing rather than empty
    bool photos;       // the set has photo facts
    // Both the refusal of the start-up and the line from check must contain this text.
    const char* says;  // "" when the file is new and nothing is refused
  };
  // The counts come from BuildSet: four histories, which together have twelve index entries, and
  // one photo record with one link from its slide and one index key.
  const Case cases[] = {
      {"slide file emptied", "VRNXMAIN.DAT", false, true,
       "VRNXMAIN.DAT is empty (length 0), but 4 histories of VRNXLOG.DAT, 1 photo facts record "
       "of VRNXCAMR.DAT and "},
      {"slide file removed", "VRNXMAIN.DAT", true, true,
       "VRNXMAIN.DAT is missing, but 4 histories"},
      {"history file emptied", "VRNXLOG.DAT", false, true,
       "VRNXLOG.DAT is empty (length 0), but 12 entries of VRNXMAIN.IDX still refer to its "
       "records"},
      {"photo-facts file emptied", "VRNXCAMR.DAT", false, true,
       "VRNXCAMR.DAT is empty (length 0), but 1 slide of VRNXMAIN.DAT and 1 entry of "
       "VRNXMAIN.IDX still refer to its records"},
      {"an empty photo-facts file nothing refers to", "VRNXCAMR.DAT", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    BuildSet(dir.path(), c.photos);
    if (c.remove) {
      fs::remove(dir / c.file);
    } else {
      Truncate(dir / c.file, 0);
    }
    // Taken after the damage, so that the emptied file itself must also stay empty.
    std::vector<std::vector<std::uint8_t>> before;
    for (const char* f : kFiles) before.push_back(ReadBytes(dir / f));
    const auto names = [&] {
      std::vector<std::string> all;
      for (const auto& e : fs::directory_iterator(dir.path())) all.push_back(e.path().filename());
      // A directory iterator gives names in no set order, so they are sorted before two listings
      // are compared.
      std::sort(all.begin(), all.end());
      return all;
    };
    const std::vector<std::string> namesBefore = names();

    // The check and the tool run first and the start-up after them, all on the same directory. The
    // comparison of bytes and names further down therefore covers all three.
    const std::string check = Lines(CheckDataDirectory(dir.path()));
    const ToolRun rebuild = Tool({"rebuild-index", "--dir", dir.path().string()});
    std::string startUp;
    if (*c.says != '\0') {
      FixedClock clock{"12-22-2026", "10:30:00"};
      try {
        RepairDataDirectory(dir.path(), clock, false);
        // Reached only when no FatalError was thrown, which means the repair did not refuse the
        // directory.
        ADD_FAILURE() << "the start-up went on";
      } catch (const FatalError& e) {
        startUp = e.what();
      }
      EXPECT_NE(startUp.find(c.says), std::string::npos) << startUp;
      EXPECT_NE(startUp.find("Restore " + std::string(c.file) + " from a backup"),
                std::string::npos)
          << startUp;
      EXPECT_EQ(rebuild.status, kToolProblems);
      // Without a slide file the tool has nothing to rebuild from at all.
      EXPECT_NE(rebuild.err.find(c.remove ? "VRNXMAIN.DAT is missing" : c.says), std::string::npos)
          << rebuild.err;
      EXPECT_NE(check.find(std::string(c.file) + ": file: " + c.says), std::string::npos) << check;
      std::size_t i = 0;
      for (const char* f : kFiles) EXPECT_EQ(ReadBytes(dir / f), before[i++]) << f;
      // The same names before and after show that no missing file was created and no saved copy
      // was left beside the others.
      EXPECT_EQ(names(), namesBefore);
    } else {
      // The file is new: the program gives it its header when it opens it.
      FixedClock clock{"12-22-2026", "10:30:00"};
      EXPECT_NO_THROW(RepairDataDirectory(dir.path(), clock, false));
      // "still refer" is part of the refusal wording, so its absence shows that the empty file was
      // not taken for a lost one.
      EXPECT_EQ(rebuild.err.find("still refer"), std::string::npos) << rebuild.err;
      EXPECT_EQ(check.find("still refer"), std::string::npos) << check;
    }
  }
}

TEST(DataRepair, ASecondPartialRecordAtTheSameNumberKeepsTheFirstSavedCopy) {
  TempDir dir;
  BuildSet(dir.path());
  // Stands for a copy saved by an earlier repair. Its three bytes cannot be confused with the 99
  // that the cut below leaves of record 10.
  WriteBytes(dir / "VRNXMAIN.DAT.10.partial", {1, 2, 3});
  Truncate(dir / "VRNXMAIN.DAT", 10 * 136 - 37);
  const std::string report = Repair(dir.path(), Via::kRebuildIndex);
  // The name is already taken, so the new copy gets a further number, here 2, and the older bytes
  // are not overwritten.
  EXPECT_NE(report.find("saved in VRNXMAIN.DAT.10.partial.2"), std::string::npos) << report;
  EXPECT_EQ(ReadBytes(dir / "VRNXMAIN.DAT.10.partial"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(ReadBytes(dir / "VRNXMAIN.DAT.10.partial.2").size(), 99u);
}

}  // namespace
}  // namespace varnolix
