/*
 * Builds a data set of known shape, damages it in one way at a time and expects the check to
 * report that damage by kind and by part of its line. The CheckDamage cases then force a rebuild
 * and check again: either the whole set is sound, or the same line is still reported while the
 * index agrees with the records. The cases rely on exact record numbers, so they depend on the
 * order in which BuildSoundSet adds slides, histories and photo facts. A last test only checks,
 * without a repair.
 */
#include "repair/integrity_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "index/index_header.h"
#include "index/index_node.h"
#include "platform/bytes.h"
#include "repair/data_set.h"
#include "repair/data_set_builder.h"
#include "repair/index_repair.h"
#include "repair/repair_mark.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

// Forty slides (so that index 1 and index 13 have split into several
// leaves), histories on some, photo facts on the photographic ones, and a
// deleted slide with its histories.
void BuildSoundSet(const fs::path& dir) {
  // Record 1 of a file is its header, so slide i lands in record i + 1. Histories go to i = 3, 6,
  // ... 39 and fill records 2 to 14; photo facts go to i = 16 to 19 and 36 to 39 and fill records
  // 2 to 9. Changing a loop formula moves the records that the damage cases name.
  DataSetBuilder b(dir);
  for (int i = 1; i <= 40; ++i) {
    DataSetBuilder::Slide typed;
    typed.title = "STUDY " + std::to_string(i);
    typed.keyWords = "BARN, SNOW, WORD" + std::to_string(i % 7);
    typed.subject = 1 + i % 12;
    typed.media = 1 + i % 20;
    // The year runs from 80 to 94, so it keeps two digits; slide 7 gets "03/87".
    typed.dateCreated = (i % 2 ? "03/" : "11/") + std::to_string(80 + i % 15);
    const std::int32_t n = b.AddSlide(typed);
    // The day is 1 to 9, so the fixed 0 before it gives two digits.
    if (i % 3 == 0) b.AddHistory(n, 1 + i % 5, "05/0" + std::to_string(1 + i % 9) + "/92");
    if (typed.media >= 17) b.AddPhoto(n);
  }
  // These two become history records 15 and 16. They must be added before the slide in record 5 is
  // deleted, so that the deletion has histories to take along.
  b.AddHistory(5, 2);
  b.AddHistory(5, 3, "12/31/90", "A BUYER");
  b.DeleteSlide(5);
}

std::string Lines(const CheckReport& report) {
  std::string text;
  for (const Problem& p : report.problems) text += FormatProblem(p) + "\n";
  return text;
}

// Kind and text must match in the same problem; the right words under another kind do not count.
bool Reports(const CheckReport& report, ProblemKind kind, const std::string& text) {
  for (const Problem& p : report.problems) {
    if (p.kind == kind && FormatProblem(p).find(text) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::uint8_t> Record(const fs::path& file, std::size_t length, std::int64_t n) {
  return testing::RecordBytes(file, length, static_cast<std::size_t>(n));
}

// Overwrites record n in place and leaves the rest of the file as it was: record 3 of length 256
// starts at byte 512. The record must already exist, and the given bytes should be exactly one
// record long, or the next record is overwritten too.
void PutRecord(const fs::path& file, std::size_t length, std::int64_t n,
               const std::vector<std::uint8_t>& record) {
  std::vector<std::uint8_t> all = ReadBytes(file);
  std::copy(record.begin(), record.end(),
            all.begin() + static_cast<std::ptrdiff_t>((n - 1) * length));
  WriteBytes(file, all);
}

// The root record of index ain and the leftmost leaf below it.
std::int16_t RootOf(const fs::path& idx, int ain) {
  // The header record holds one 16-bit root number for each index from byte 28 on: index 1 at 28,
  // index 13 at 28 + 24 = 52.
  return GetInt16(Record(idx, 256, 1), 28 + 2 * static_cast<std::size_t>(ain - 1));
}
// Goes down through AO until it meets a leaf, so a root that is itself a leaf is returned at once.
// It needs an index that is still sound, and is therefore called before the damage is written.
std::int16_t LeftmostLeaf(const fs::path& idx, int ain) {
  std::int16_t r = RootOf(idx, ain);
  for (;;) {
    IndexNode node = IndexNode::FromRecord(Record(idx, 256, r));
    if (node.IsLeaf()) return r;
    r = node.AO();
  }
}

TEST(Check, ASoundDataSetPasses) {
  TempDir dir;
  BuildSoundSet(dir.path());
  const CheckReport report = CheckDataDirectory(dir.path());
  EXPECT_TRUE(report.Sound()) << Lines(report);
  // Of the forty slides only the one in record 5 is deleted.
  EXPECT_EQ(report.counts.liveSlides, 39);
  EXPECT_EQ(report.counts.deletedSlides, 1);
  // The set has 13 live histories and 8 live photo facts; the looser bounds only make sure that
  // there is enough to damage.
  EXPECT_GT(report.counts.liveHistories, 10);
  EXPECT_GT(report.counts.livePhotos, 3);
  // The set is big enough to have split the trees that the damage below
  // works on.
  EXPECT_FALSE(
      IndexNode::FromRecord(Record(dir / "VRNXMAIN.IDX", 256, RootOf(dir / "VRNXMAIN.IDX", 1)))
          .IsLeaf());
}

struct Damage {
  const char* name;
  // Receives the directory of a freshly built sound set and must leave it damaged.
  std::function<void(const fs::path& dir)> apply;
  ProblemKind kind;
  const char* text;  // a part of the line that must be reported
  // True means that the whole set must be sound after the rebuild, even where the damage was in a
  // data file. False means that the same line must be reported again, but with no missing or extra
  // entry and no fault in the index structure.
  bool rebuildMends;
};

// GoogleTest finds this by argument lookup and prints the case name for a parameter instead of its
// raw bytes.
void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.name;
}

// Each case of both instantiations below gets its own run of the one TEST_P, with its own
// directory.
class CheckDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(CheckDamage, IsReportedByNameAndRebuildMendsIndexDamage) {
  const Damage& damage = GetParam();
  TempDir dir;
  BuildSoundSet(dir.path());
  damage.apply(dir.path());

  const CheckReport before = CheckDataDirectory(dir.path());
  EXPECT_FALSE(before.Sound());
  EXPECT_TRUE(Reports(before, damage.kind, damage.text)) << Lines(before);

  // Asked before the repair, which writes an index even where there was none. In the IndexMissing
  // case there is nothing to back up, so backupKept must be false.
  const bool hadIndex = fs::exists(dir / "VRNXMAIN.IDX");
  const std::vector<std::uint8_t> oldIndex = ReadBytes(dir / "VRNXMAIN.IDX");
  FixedClock clock("12-23-2026", "09:00:00");
  // The rebuild is forced, since damage such as a Kind of 9 need not put the index out of step.
  const RepairOutcome outcome = RepairDataDirectory(dir.path(), clock, true);
  EXPECT_TRUE(outcome.repaired);
  EXPECT_EQ(outcome.rebuild.backupKept, hadIndex);
  if (hadIndex) {
    // The backup must be the damaged index byte for byte, not the rebuilt one.
    EXPECT_EQ(ReadBytes(dir / "VRNXMAIN.IDX.bak"), oldIndex);
  }
  // The backup is a second name of the old index made on purpose: no warning.
  for (const std::string& warning : outcome.rebuild.warnings) {
    EXPECT_EQ(warning.find("hard link"), std::string::npos) << warning;
  }
  // Neither the staged index nor the commit journal may stay behind after a finished rebuild.
  EXPECT_FALSE(fs::exists(dir / ".varnolix-staged-VRNXMAIN.IDX"));
  EXPECT_FALSE(fs::exists(dir / "VRNXMAIN.JNL"));

  const CheckReport after = CheckDataDirectory(dir.path());
  if (damage.rebuildMends) {
    EXPECT_TRUE(after.Sound()) << Lines(after);
  } else {
    EXPECT_TRUE(Reports(after, damage.kind, damage.text)) << Lines(after);
    // Even with bad records left in place, the new index must agree with what those records
    // derive.
    EXPECT_FALSE(after.Has(ProblemKind::kMissingEntry) || after.Has(ProblemKind::kExtraEntry) ||
                 after.Has(ProblemKind::kIndexStructure))
        << Lines(after);
  }
}

DataSetBuilder::Slide Slide7() {
  // Slide 7 as BuildSoundSet files it.
  DataSetBuilder::Slide typed;
  // Must equal the title BuildSoundSet makes for i = 7, since KeyMissing removes the entry by this
  // exact text.
  typed.title = "STUDY 7";
  typed.keyWords = "BARN, SNOW, WORD0";
  return typed;
}

// The last argument turns each case name into a part of the test name, so names must be unique
// within the suite and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Check, CheckDamage,
    ::testing::Values(
        Damage{"KeyMissing",
               [](const fs::path& dir) {
                 // Only the index entry goes; record 8 keeps its title and so still derives the
                 // entry now reported as missing.
                 DataSetBuilder b(dir);
                 EXPECT_EQ(b.Request("D", 5, Slide7().title, 8).LOCATE, 1);
               },
               ProblemKind::kMissingEntry,
               "VRNXMAIN.DAT record 8: missing entry: index 5 \"STUDY 7\"", true},
        Damage{"KeyTooMany",
               [](const fs::path& dir) { DataSetBuilder(dir).Request("I", 13, "HAYSTACK", 8); },
               ProblemKind::kExtraEntry,
               "VRNXMAIN.DAT record 8: extra entry: index 13 \"HAYSTACK\"", true},
        Damage{"KeyOfADeletedHistory",
               [](const fs::path& dir) { DataSetBuilder(dir).Request("I", 6, "00005", 16); },
               ProblemKind::kExtraEntry, "index 6 \"00005\"", true},
        Damage{"EntryPointingNowhere",
               [](const fs::path& dir) { DataSetBuilder(dir).Request("I", 1, "00099", 300); },
               ProblemKind::kEntryPointsNowhere, "index 1 \"00099\" names record 300", true},
        Damage{"NodeWithBrokenPositions",
               [](const fs::path& dir) {
                 const fs::path idx = dir / "VRNXMAIN.IDX";
                 const std::int16_t leaf = LeftmostLeaf(idx, 1);
                 std::vector<std::uint8_t> r = Record(idx, 256, leaf);
                 // The damage needs a second key. An ASSERT here leaves only the lambda, so the
                 // test body would still go on to its checks.
                 ASSERT_GE(r[0], 2);
                 r[2] = r[1];  // key 2 begins where key 1 does
                 PutRecord(idx, 256, leaf, r);
               },
               ProblemKind::kIndexStructure, "ends before its pointer", true},
        Damage{"BrokenLeafChain",
               [](const fs::path& dir) {
                 const fs::path idx = dir / "VRNXMAIN.IDX";
                 const std::int16_t leaf = LeftmostLeaf(idx, 13);
                 IndexNode node = IndexNode::FromRecord(Record(idx, 256, leaf));
                 // The leaf must have a right neighbour, or setting RPT to 0 would change nothing.
                 // Index 13 has one because the forty slides split it.
                 ASSERT_NE(node.RPT(), 0);
                 node.SetRPT(0);
                 PutRecord(idx, 256, leaf, {node.Bytes().begin(), node.Bytes().end()});
               },
               ProblemKind::kIndexStructure, "has RPT 0 where", true},
        Damage{"HeaderSignatureLost",
               [](const fs::path& dir) {
                 const fs::path idx = dir / "VRNXMAIN.IDX";
                 std::vector<std::uint8_t> r = Record(idx, 256, 1);
                 // Flipping all bits changes the byte whatever it held.
                 r[112] ^= 0xFF;
                 PutRecord(idx, 256, 1, r);
               },
               ProblemKind::kHeader, "VRNXMAIN.IDX record 1: header: the header has no signature",
               true},
        Damage{"RepairMark",
               [](const fs::path& dir) {
                 // The index itself stays sound here; the mark alone must make the check fail, and
                 // the rebuild must clear it.
                 ASSERT_TRUE(WriteRepairMark(dir, "DELETE OF YR FAILED IN SLIDE EDIT"));
               },
               ProblemKind::kFile,
               "VRNXMAIN.IDX: file: the repair mark VRNXMAIN.IDX.REPAIR says the last run ended on "
               "a broken index (DELETE OF YR FAILED IN SLIDE EDIT)",
               true},
        Damage{"IndexMissing", [](const fs::path& dir) { fs::remove(dir / "VRNXMAIN.IDX"); },
               ProblemKind::kFile, "VRNXMAIN.IDX: file: the index file is missing", true},
        Damage{"TruncatedFile",
               [](const fs::path& dir) {
                 const fs::path log = dir / "VRNXLOG.DAT";
                 // A history record is 188 bytes long, so cutting 100 leaves 88 bytes of the last
                 // one, record 16, which belongs to the deleted slide.
                 fs::resize_file(log, fs::file_size(log) - 100);
               },
               ProblemKind::kFile, "VRNXLOG.DAT: file: the file ends in a partial record of 88",
               true}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Reads the record, lets the case change it and writes it back to the same place. The builder goes
// out of scope on return, before the check opens the files.
void EditHistory(const fs::path& dir, std::int32_t n,
                 const std::function<void(HistoryRecord&)>& edit) {
  DataSetBuilder b(dir);
  HistoryRecord h = b.ReadHistory(n);
  edit(h);
  b.WriteHistory(n, h);
}

void EditSlide(const fs::path& dir, std::int32_t n, const std::function<void(SlideRecord&)>& edit) {
  DataSetBuilder b(dir);
  SlideRecord s = b.ReadSlide(n);
  edit(s);
  // The place comes from n and not from the record, so a case can store a wrong RecordNumber, such
  // as 77 in record 8.
  b.WriteSlide(n, s);
}

void EditPhoto(const fs::path& dir, std::int32_t n,
               const std::function<void(PhotoFactsRecord&)>& edit) {
  DataSetBuilder b(dir);
  PhotoFactsRecord p = b.ReadPhoto(n);
  edit(p);
  b.WritePhoto(n, p);
}

// The header is the first record, so its field offsets are file offsets. The cases use 0 for
// NextRecordNumber and 4 for NextSlideSequence.
void SetHeaderField(const fs::path& file, std::size_t offset, std::int32_t value) {
  std::vector<std::uint8_t> all = ReadBytes(file);
  PutInt32(all, offset, value);
  WriteBytes(file, all);
}

// In the sound set, slide record 17 (media 17) owns photo facts record 2 and
// slide record 4 owns history record 2; history records 15 and 16 belong to
// the deleted slide record 5.

// Damage to the records: reported by name; a rebuild brings the index in
// step with whatever the records now derive but leaves the records alone.
INSTANTIATE_TEST_SUITE_P(
    CheckRecords, CheckDamage,
    ::testing::Values(
        Damage{
            "HistoryKindOutOfRange",
            [](const fs::path& dir) { EditHistory(dir, 2, [](HistoryRecord& h) { h.Kind = 9; }); },
            ProblemKind::kField, "VRNXLOG.DAT record 2: field: Kind is 9, not 1 to 5", false},
        Damage{"HistoryEventDateBroken",
               [](const fs::path& dir) {
                 // Has the right shape, but neither month 13 nor day 45 exists.
                 EditHistory(dir, 2, [](HistoryRecord& h) { h.EventDate = "13/45/92"; });
               },
               ProblemKind::kField, "EventDate \"13/45/92\" is not a date", false},
        Damage{"HistoryPointingNowhere",
               [](const fs::path& dir) {
                 // The slides end at record 41, so 99 is past the counter;
                 // HistoryNamingNoFiledSlide covers a number below it.
                 EditHistory(dir, 2, [](HistoryRecord& h) { h.SlideRecordNumber = 99; });
               },
               ProblemKind::kLink,
               "VRNXLOG.DAT record 2: link: SlideRecordNumber 99 lies past the counter of "
               "VRNXMAIN.DAT",
               true},
        Damage{"SlidePhotoLinkPointingNowhere",
               [](const fs::path& dir) {
                 // The photo facts end at record 9, so 50 names nothing.
                 EditSlide(dir, 2, [](SlideRecord& s) { s.PhotoRecordNumber = 50; });
               },
               ProblemKind::kLink,
               "VRNXMAIN.DAT record 2: link: PhotoRecordNumber 50 names no filed record", true},
        Damage{"SlideRecordNumberWrong",
               [](const fs::path& dir) {
                 // 77 is neither the record's own number, which would make it live, nor 0, which
                 // would make it deleted.
                 EditSlide(dir, 8, [](SlideRecord& s) { s.RecordNumber = 77; });
               },
               ProblemKind::kField, "VRNXMAIN.DAT record 8: field: RecordNumber is 77", false},
        Damage{
            "SubjectOutOfRange",
            [](const fs::path& dir) { EditSlide(dir, 8, [](SlideRecord& s) { s.Subject = 13; }); },
            ProblemKind::kField, "VRNXMAIN.DAT record 8: field: Subject is 13, not 1 to 12", false},
        Damage{"SequenceCounterBehind",
               [](const fs::path& dir) {
                 std::vector<std::uint8_t> all = ReadBytes(dir / "VRNXMAIN.DAT");
                 // Forty slides have been numbered, so a next sequence of 3 would give out numbers
                 // already in use.
                 PutInt32(all, 4, 3);
                 WriteBytes(dir / "VRNXMAIN.DAT", all);
               },
               ProblemKind::kHeader,
               "VRNXMAIN.DAT record 1: header: NextSlideSequence 3 is not above", false},
        Damage{"MediaOutOfRange",
               [](const fs::path& dir) { EditSlide(dir, 8, [](SlideRecord& s) { s.Media = 21; }); },
               ProblemKind::kField, "VRNXMAIN.DAT record 8: field: Media is 21, not 1 to 20",
               false},
        Damage{"SlideDateCreatedBroken",
               [](const fs::path& dir) {
                 // Five characters long like a proper mm/yy, so the length alone cannot show the
                 // fault.
                 EditSlide(dir, 8, [](SlideRecord& s) { s.DateCreated = "3/87X"; });
               },
               ProblemKind::kField, "DateCreated \"3/87X\" is not of the form mm/yy", false},
        Damage{"SlideYearNotThatOfDateCreated",
               [](const fs::path& dir) {
                 // A well-formed date, but the slide number still carries 87 from "03/87".
                 EditSlide(dir, 8, [](SlideRecord& s) { s.DateCreated = "03/70"; });
               },
               ProblemKind::kField, "does not carry the year of DateCreated \"03/70\"", false},
        Damage{"SlideHeightNotANumber",
               [](const fs::path& dir) { EditSlide(dir, 8, [](SlideRecord& s) { s.Height = "X"; }); },
               ProblemKind::kField, "VRNXMAIN.DAT record 8: field: Height \"X", false},
        Damage{"SlideWidthNotANumber",
               [](const fs::path& dir) { EditSlide(dir, 8, [](SlideRecord& s) { s.Width = "X"; }); },
               ProblemKind::kField, "VRNXMAIN.DAT record 8: field: Width \"X", false},
        Damage{"SlideKeyWordsLowerCase",
               [](const fs::path& dir) {
                 EditSlide(dir, 8, [](SlideRecord& s) { s.KeyWords = "barn"; });
               },
               ProblemKind::kField, "record 8: field: KeyWords hold lower-case letters", false},
        Damage{"SlideTitleLowerCase",
               [](const fs::path& dir) {
                 EditSlide(dir, 8, [](SlideRecord& s) { s.Title = "study"; });
               },
               ProblemKind::kField, "record 8: field: Title holds lower-case letters", false},
        Damage{"SlideSequenceTwice",
               [](const fs::path& dir) {
                 // This builder is a temporary and is gone at the end of the statement, before
                 // EditSlide opens its own on the same files.
                 const SlideRecord eight = DataSetBuilder(dir).ReadSlide(8);
                 EditSlide(dir, 9, [&](SlideRecord& s) {
                   // Subject, media and date are copied along with the number, so that record 9
                   // agrees with itself and the repeated sequence is what stands out. Neither
                   // slide has histories whose copy of the number could differ.
                   s.SlideNumber = eight.SlideNumber;
                   s.Subject = eight.Subject;
                   s.Media = eight.Media;
                   s.DateCreated = eight.DateCreated;
                 });
               },
               ProblemKind::kField, "record 9: field: the slide sequence", false},
        Damage{"SlidePhotoLinkToDeletedPhotoFacts",
               [](const fs::path& dir) {
                 // A RecordNumber of 0 marks the photo facts as deleted while slide record 17
                 // still links to them.
                 EditPhoto(dir, 2, [](PhotoFactsRecord& p) { p.RecordNumber = 0; });
               },
               ProblemKind::kLink, "record 17: link: PhotoRecordNumber 2 names deleted photo facts",
               true},
        Damage{"SlidePhotoLinkToAnotherSlidesPhotoFacts",
               [](const fs::path& dir) {
                 // Slide record 18 had photo facts of its own in record 3; now two slides claim
                 // record 2.
                 EditSlide(dir, 18, [](SlideRecord& s) { s.PhotoRecordNumber = 2; });
               },
               ProblemKind::kLink,
               "record 18: link: PhotoRecordNumber 2 names the photo facts of slide record 17",
               false},
        Damage{"PhotoFactsOnANonPhotographicSlide",
               [](const fs::path& dir) { EditSlide(dir, 17, [](SlideRecord& s) {
                   s.Media = 3;
                   // The last letter of the slide number stands for the media, with A for 1, so
                   // Media 3 needs C. Left as it was, the number would contradict the slide's own
                   // Media as well.
                   s.SlideNumber[10] = 'C';
                 }); },
               ProblemKind::kLink,
               "record 17: link: the slide has photo facts but its Media 3 is not photographic",
               true},
        Damage{"SequenceCounterPastTheLast",
               [](const fs::path& dir) { SetHeaderField(dir / "VRNXMAIN.DAT", 4, 100000); },
               ProblemKind::kHeader, "NextSlideSequence 100000 is past the last sequence", true},
        Damage{"RecordCounterBelowTwo",
               [](const fs::path& dir) { SetHeaderField(dir / "VRNXLOG.DAT", 0, 1); },
               ProblemKind::kHeader, "VRNXLOG.DAT record 1: header: NextRecordNumber is 1", false},
        Damage{"RecordPastTheCounter",
               [](const fs::path& dir) { SetHeaderField(dir / "VRNXCAMR.DAT", 0, 9); },
               ProblemKind::kPastCounter, "VRNXCAMR.DAT record 9: past counter", true},
        Damage{"HistorySubjectOutOfRange",
               [](const fs::path& dir) {
                 // Slide record 4 still holds the proper Subject, 4, and the rebuild is expected
                 // to mend this, unlike a wrong Kind.
                 EditHistory(dir, 2, [](HistoryRecord& h) { h.Subject = 13; });
               },
               ProblemKind::kField, "VRNXLOG.DAT record 2: field: Subject is 13, not 1 to 12",
               true},
        Damage{"HistoryMediaOutOfRange",
               [](const fs::path& dir) { EditHistory(dir, 2, [](HistoryRecord& h) { h.Media = 21; }); },
               ProblemKind::kField, "VRNXLOG.DAT record 2: field: Media is 21, not 1 to 20", true},
        Damage{"HistoryPlaceBlank",
               [](const fs::path& dir) { EditHistory(dir, 2, [](HistoryRecord& h) { h.Place = ""; }); },
               ProblemKind::kField, "VRNXLOG.DAT record 2: field: Place is blank", false},
        Damage{"HistoryZipNotDigits",
               [](const fs::path& dir) { EditHistory(dir, 2, [](HistoryRecord& h) { h.Zip = "1 2"; }); },
               ProblemKind::kField, "VRNXLOG.DAT record 2: field: Zip \"1 2", false},
        Damage{"HistoryFollowUpDateBroken",
               [](const fs::path& dir) {
                 EditHistory(dir, 2, [](HistoryRecord& h) { h.FollowUpDate = "13/45/92"; });
               },
               ProblemKind::kField, "FollowUpDate \"13/45/92\" is neither blank nor a date",
               false},
        Damage{"HistoryAmountNotANumber",
               [](const fs::path& dir) { EditHistory(dir, 2, [](HistoryRecord& h) { h.Amount = "X"; }); },
               ProblemKind::kField, "VRNXLOG.DAT record 2: field: Amount \"X", false},
        Damage{"HistoryRecordNumberWrong",
               [](const fs::path& dir) {
                 EditHistory(dir, 2, [](HistoryRecord& h) { h.RecordNumber = 7; });
               },
               ProblemKind::kField, "VRNXLOG.DAT record 2: field: RecordNumber is 7", false},
        Damage{"HistoryNamingNoFiledSlide",
               [](const fs::path& dir) {
                 // Record 1 is the header: the number is within the counter but never names a
                 // slide.
                 EditHistory(dir, 2, [](HistoryRecord& h) { h.SlideRecordNumber = 1; });
               },
               ProblemKind::kLink, "record 2: link: SlideRecordNumber 1 names no filed record",
               false},
        Damage{"HistorySlideNumberNotTheSlides",
               [](const fs::path& dir) {
                 // A well-formed number of a real slide, so only the comparison with slide record
                 // 4 can show that it is wrong.
                 const SlideRecord other = DataSetBuilder(dir).ReadSlide(8);
                 EditHistory(dir, 2, [&](HistoryRecord& h) { h.SlideNumber = other.SlideNumber; });
               },
               ProblemKind::kLink, "is not that of slide record 4", false},
        Damage{"LiveHistoryOfADeletedSlide",
               [](const fs::path& dir) {
                 // The history was deleted together with slide record 5; giving it back its own
                 // number makes it live again without its slide.
                 EditHistory(dir, 15, [](HistoryRecord& h) { h.RecordNumber = 15; });
               },
               ProblemKind::kLink, "VRNXLOG.DAT record 15: link: the record is live but its slide",
               true},
        Damage{"HistoryCopyDiffersFromTheSlide",
               [](const fs::path& dir) {
                 EditSlide(dir, 4, [](SlideRecord& s) {
                   // Moves to the next subject and wraps from 12 to 1; here 4 becomes 5.
                   s.Subject = 1 + s.Subject % 12;
                   // Uses the Subject just set, so this line must come second: 5 gives '@' + 5 =
                   // 'E'. The slide then agrees with itself, and only the copies in its history
                   // are out of date.
                   s.SlideNumber[9] = static_cast<char>('@' + s.Subject);
                 });
               },
               ProblemKind::kLink, "VRNXLOG.DAT record 2: link: the copy of the slide number",
               true},
        Damage{"PhotoFactsNotLinkedBack",
               [](const fs::path& dir) {
                 // The photo facts still name slide record 17, so the link now runs one way only.
                 EditSlide(dir, 17, [](SlideRecord& s) { s.PhotoRecordNumber = 0; });
               },
               ProblemKind::kLink, "VRNXCAMR.DAT record 2: link: slide record 17 does not link back",
               false},
        Damage{"PhotoFactsCopyDiffersFromTheSlide",
               [](const fs::path& dir) {
                 EditPhoto(dir, 2, [](PhotoFactsRecord& p) {
                   // Picks a letter that differs from the present one whatever that is.
                   p.SlideNumber[10] = p.SlideNumber[10] == 'A' ? 'B' : 'A';
                 });
               },
               ProblemKind::kLink, "VRNXCAMR.DAT record 2: link: the copy of the slide number",
               true},
        Damage{
            "RecordsMissingFromTheEnd",
            [](const fs::path& dir) {
              const fs::path dat = dir / "VRNXMAIN.DAT";
              // Cuts off slide records 40 and 41. Record 40 is slide 39, which owns history record
              // 14 and photo facts record 9, so the rebuild must also deal with records whose
              // slide is gone.
              fs::resize_file(dat, fs::file_size(dat) - 2 * 136);
            },
            ProblemKind::kFile,
            "VRNXMAIN.DAT: file: the header counts records up to 41 but the file ends at record 39",
            true}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// What the check names besides the damage that a repair mends: a data file
// that cannot be read as a whole, a change left half done, an entry in an
// index no file uses, and a history whose own slide number is malformed.
TEST(Check, NamesWholeFileProblemsAndAMalformedHistorySlideNumber) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& dir)> apply;
    ProblemKind kind;
    const char* text;
  };
  // A length of 100 is less than one 188-byte history record, so not even the header is whole.
  const Case cases[] = {
      {"PhotoFileMissing", [](const fs::path& dir) { fs::remove(dir / "VRNXCAMR.DAT"); },
       ProblemKind::kFile, "VRNXCAMR.DAT: file: the file is missing"},
      {"HistoryFileShorterThanItsHeader",
       [](const fs::path& dir) { fs::resize_file(dir / "VRNXLOG.DAT", 100); }, ProblemKind::kFile,
       "VRNXLOG.DAT: file: the file has no header record"},
      {"CommitJournalLeft",
       [](const fs::path& dir) {
         WriteBytes(dir / "VRNXMAIN.JNL", {1, 2, 3});
       },
       ProblemKind::kFile, "a change of several files was interrupted"},
      {"EntryInAnUnusedIndex",
       [](const fs::path& dir) { DataSetBuilder(dir).Request("I", 11, "STRAY", 8); },
       ProblemKind::kExtraEntry, "index 11 is not used but holds \"STRAY\" for record 8"},
      {"HistorySlideNumberMalformed",
       [](const fs::path& dir) {
         // The X stands where the second digit of the year belongs; the rest of the number keeps
         // its form.
         EditHistory(dir, 2, [](HistoryRecord& h) { h.SlideNumber = "8X-00003-AA"; });
       },
       ProblemKind::kField, "VRNXLOG.DAT record 2: field: SlideNumber \"8X-00003-AA\" is not of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new directory and a new sound set, so one damage cannot hide or
    // cause another.
    TempDir dir;
    BuildSoundSet(dir.path());
    c.apply(dir.path());
    const CheckReport report = CheckDataDirectory(dir.path());
    EXPECT_FALSE(report.Sound());
    EXPECT_TRUE(Reports(report, c.kind, c.text)) << Lines(report);
  }
}

}  // namespace
}  // namespace varnolix
