#include "shell/start_up_repair.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "index/index_header.h"
#include "index/index_node.h"
#include "index/key_catalogue.h"
#include "platform/bytes.h"
#include "platform/display.h"
#include "platform/fatal_error.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "repair/data_set_builder.h"
#include "repair/integrity_check.h"
#include "repair/repair_mark.h"
#include "session/session.h"
#include "support/fixed_clock.h"
#include "support/recording_printer.h"
#include "support/screen_compare.h"
#include "support/scripted_keyboard.h"
#include "support/temp_dir.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::ReadBytes;
using testing::TempDir;
namespace fs = std::filesystem;

// Keeps the text of every screen presented, so that the report can be read
// after the repair has cleared it for the main menu.
class ScreenRecorder : public Display {
 public:
  void Present(const Screen& screen) override { screens.push_back(testing::ScreenText(screen)); }
  void Bell() override {}
  // Whether some screen showed the text; a report line the screen wrapped
  // (continued on the next row, indented) counts as one line.
  bool Showed(const std::string& text) const {
    for (const std::string& s : screens) {
      std::string joined;
      for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\n') {
          joined += s[i];
          continue;
        }
        joined += ' ';
        while (i + 1 < s.size() && s[i + 1] == ' ') ++i;
      }
      if (joined.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string All() const {
    std::string all;
    for (const std::string& s : screens) all += s + "\n----\n";
    return all;
  }
  std::vector<std::string> screens;
};

std::string Lines(const CheckReport& report) {
  std::string text;
  for (const Problem& p : report.problems) text += FormatProblem(p) + "\n";
  return text;
}

std::string FileText(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class StartUpRepair : public ::testing::Test {
 protected:
  // Ten slides, the even ones with a history, slide 3 (record 4)
  // photographic with photo facts.
  void BuildSet() {
    DataSetBuilder b(dir.path());
    for (int i = 1; i <= 10; ++i) {
      DataSetBuilder::Slide typed;
      typed.title = "STUDY " + std::to_string(i);
      typed.media = i == 3 ? 18 : 5;
      const std::int32_t n = b.AddSlide(typed);
      if (i % 2 == 0) b.AddHistory(n);
    }
    b.AddPhoto(4);
  }

  // Starts the program as main() does: repair, then StartUp. One key is
  // waiting for the report.
  RepairOutcome Start() {
    keyboard.Type(" ");
    session_ = std::make_unique<Session>(screen, display, keyboard, printer, clock, dir.path());
    RepairOutcome outcome = RepairIndexAtStartUp(*session_);
    session_->StartUp();
    return outcome;
  }

  // The record the index gives for a key text, as a search of the program
  // would find it (0: not found).
  std::int16_t Find(std::int16_t ain, const std::string& text) {
    IndexRequest& r = session_->ir;
    r.IndexMode = "G";
    r.AIN = ain;
    r.IKEY = text;
    session_->CallIndex();
    return r.KEY == text ? r.IndexRecNo : 0;
  }

  void TearDown() override {
    if (session_ && session_->index.IsOpen()) session_->ShutDown();
  }

  void ExpectSound() {
    if (session_ && session_->index.IsOpen()) session_->ShutDown();
    const CheckReport report = CheckDataDirectory(dir.path());
    EXPECT_TRUE(report.Sound()) << Lines(report);
  }

  TempDir dir;
  FixedClock clock{"12-22-2026", "10:30:00"};
  Screen screen;
  ScreenRecorder display;
  ScriptedKeyboard keyboard;
  RecordingPrinter printer;
  std::unique_ptr<Session> session_;
};

TEST_F(StartUpRepair, ASoundDirectoryIsNeitherShownNorWritten) {
  BuildSet();
  std::vector<std::vector<std::uint8_t>> before;
  for (const char* f : {"VRNXMAIN.IDX", "VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"}) {
    before.push_back(ReadBytes(dir / f));
  }
  keyboard.Type(" ");
  Session session(screen, display, keyboard, printer, clock, dir.path());
  EXPECT_FALSE(RepairIndexAtStartUp(session).repaired);
  EXPECT_EQ(keyboard.Remaining(), 1u);  // no report waited for a key
  EXPECT_TRUE(display.screens.empty());
  std::size_t i = 0;
  for (const char* f : {"VRNXMAIN.IDX", "VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"}) {
    EXPECT_EQ(ReadBytes(dir / f), before[i++]) << f;
  }
  EXPECT_FALSE(fs::exists(dir / kRepairLogName));
  EXPECT_FALSE(fs::exists(dir / "VRNXMAIN.IDX.bak"));
}

TEST_F(StartUpRepair, TheFirstRunInAnEmptyDirectoryCreatesNothingOfItsOwn) {
  Session session(screen, display, keyboard, printer, clock, dir.path());
  EXPECT_FALSE(RepairIndexAtStartUp(session).repaired);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(StartUpRepair, AnIndexWithoutItsSlideFileIsLeftForTheUserToRestore) {
  BuildSet();
  fs::rename(dir / "VRNXMAIN.DAT", dir / "elsewhere.DAT");
  const std::vector<std::uint8_t> index = ReadBytes(dir / "VRNXMAIN.IDX");
  Session session(screen, display, keyboard, printer, clock, dir.path());
  // The start stops before a new slide file could take over the old
  // slides' numbers.
  try {
    RepairIndexAtStartUp(session);
    ADD_FAILURE() << "the start went on without VRNXMAIN.DAT";
  } catch (const FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("VRNXMAIN.DAT is missing, but 5 histories"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(ReadBytes(dir / "VRNXMAIN.IDX"), index);
  EXPECT_FALSE(fs::exists(dir / "VRNXMAIN.DAT"));
}

// Changes the two bytes at the end of key `key` of the first leaf of index
// ain (the record number the key carries) to carry `record` instead, leaving
// the pointer stored with it as it is.
void SetKeySuffix(const fs::path& d, int ain, int key, std::int16_t record) {
  std::vector<std::uint8_t> all = ReadBytes(d / "VRNXMAIN.IDX");
  auto node = [&](int r) {
    return std::span<const std::uint8_t>(all.data() + (r - 1) * IndexNode::kRecordLength,
                                         IndexNode::kRecordLength);
  };
  int r = IndexHeader::DecodeFrom(node(1)).ROOT[static_cast<std::size_t>(ain - 1)];
  ASSERT_GE(r, 2);
  while (!IndexNode::FromRecord(node(r)).IsLeaf()) r = IndexNode::FromRecord(node(r)).AO();
  const IndexNode leaf = IndexNode::FromRecord(node(r));
  ASSERT_GE(leaf.Count(), key);
  const std::string_view stored = leaf.Key(key);
  const std::size_t end =
      static_cast<std::size_t>(r - 1) * IndexNode::kRecordLength +
      static_cast<std::size_t>(stored.data() + stored.size() -
                               reinterpret_cast<const char*>(leaf.Bytes().data()));
  all[end - 2] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(record) >> 8);
  all[end - 1] = static_cast<std::uint8_t>(record & 0xFF);
  testing::WriteBytes(d / "VRNXMAIN.IDX", all);
}

// Damage to the index itself: each is rebuilt before the main menu, with the
// reason shown and logged, and every record is found again.
struct IndexTrouble {
  const char* name;
  std::function<void(const fs::path&)> cause;
  const char* reason;
};

void PrintTo(const IndexTrouble& t, std::ostream* os) {
  *os << t.name;
}

class StartUpIndexRepair : public StartUpRepair,
                           public ::testing::WithParamInterface<IndexTrouble> {};

TEST_P(StartUpIndexRepair, RebuildsBeforeTheMainMenuAndSaysWhy) {
  BuildSet();
  GetParam().cause(dir.path());
  // What the start-up repairs is what the check reports.
  const CheckReport before = CheckDataDirectory(dir.path());
  EXPECT_FALSE(before.Sound());

  const RepairOutcome outcome = Start();
  ASSERT_TRUE(outcome.repaired);
  EXPECT_TRUE(display.Showed("REPAIRING THE INDEX FILE VRNXMAIN.IDX")) << display.All();
  EXPECT_TRUE(display.Showed("Rebuilding the indexes from the data files:")) << display.All();
  EXPECT_TRUE(display.Showed(GetParam().reason)) << display.All();
  EXPECT_TRUE(display.Showed("Hit any key to go on to the main menu")) << display.All();
  EXPECT_TRUE(keyboard.Empty());
  EXPECT_NE(FileText(dir / kRepairLogName).find(GetParam().reason), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / kRepairMarkName));

  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(Find(kTitleIndex, "STUDY " + std::to_string(i)), i + 1);
    EXPECT_EQ(Find(kSlideSequenceIndex, "0000" + std::to_string(i % 10)), i % 10 ? i + 1 : 0);
  }
  EXPECT_EQ(Find(kPhotoSlideIndex, "00003"), 2);
  ExpectSound();
}

INSTANTIATE_TEST_SUITE_P(
    Repair, StartUpIndexRepair,
    ::testing::Values(
        IndexTrouble{"IndexMissing", [](const fs::path& d) { fs::remove(d / "VRNXMAIN.IDX"); },
                     "the index file VRNXMAIN.IDX was missing"},
        IndexTrouble{"HeaderReinitialised",
                     [](const fs::path& d) {
                       std::vector<std::uint8_t> all = ReadBytes(d / "VRNXMAIN.IDX");
                       all[113] ^= 0x01;  // signature word 3
                       testing::WriteBytes(d / "VRNXMAIN.IDX", all);
                     },
                     "had no valid header"},
        IndexTrouble{"RepairMark",
                     [](const fs::path& d) {
                       ASSERT_TRUE(WriteRepairMark(d, "DELETE OF YR FAILED IN SLIDE EDIT"));
                     },
                     "DELETE OF YR FAILED IN SLIDE EDIT"},
        IndexTrouble{
            "EntryMissing",
            [](const fs::path& d) {
              DataSetBuilder b(d);
              ASSERT_EQ(b.Request("D", kTitleIndex, "STUDY 4", 5).LOCATE, 1);
            },
            "VRNXMAIN.DAT record 5: slide 91-00004-CE: its index entries were out of step"},
        // A key of index 2 carrying record 0 while its node points to its
        // slide: every walk that meets it would follow one or the other.
        IndexTrouble{"KeyCarriesAnotherRecord",
                     [](const fs::path& d) { SetKeySuffix(d, kSlideYearIndex, 1, 0); },
                     "key 1: the key carries record 0 but points to record 2"},
        IndexTrouble{"KeyCarriesAnotherLiveRecord",
                     [](const fs::path& d) { SetKeySuffix(d, kTitleIndex, 1, 7); },
                     "key 1: the key carries record 7 but points to record"},
        IndexTrouble{"PartialLastRecord",
                     [](const fs::path& d) {
                       std::vector<std::uint8_t> all = ReadBytes(d / "VRNXMAIN.IDX");
                       all.resize(all.size() + 100, 0);
                       testing::WriteBytes(d / "VRNXMAIN.IDX", all);
                     },
                     "the file ends in a partial record of 100 bytes"},
        IndexTrouble{"LongerThanAnyIndex",
                     [](const fs::path& d) { fs::resize_file(d / "VRNXMAIN.IDX", 2'700'000'000); },
                     "VRNXMAIN.IDX is 2700000000 bytes long, more than the 32767 records"},
        IndexTrouble{"EntryForNoRecord",
                     [](const fs::path& d) {
                       DataSetBuilder b(d);
                       b.Request("I", kSlideSequenceIndex, "00099", 99);
                     },
                     "(0 entries missing, 1 entry too many)"}),
    [](const ::testing::TestParamInfo<IndexTrouble>& info) {
      return std::string(info.param.name);
    });

// The report and the mark beside the data files are written and read through
// no symbolic link: a link in their place (as root: to any file of the
// system) is refused, and what it points to is neither changed nor shown.
// A report longer than the screen shows the whole lines that fit (a wrapped
// line is never cut off at the bottom) and then, at the latest on row 22,
// how many more the log holds. The report's lines take two rows each; the
// repair mark's reason takes one, and moves the last line that fits.
class StartUpRepairLongReport : public StartUpRepair, public ::testing::WithParamInterface<bool> {};

TEST_P(StartUpRepairLongReport, EndsWithTheCountOfTheLinesLeftOut) {
  const bool marked = GetParam();
  {
    DataSetBuilder b(dir.path());
    for (int i = 1; i <= 30; ++i) {
      const std::int32_t n = b.AddSlide({});
      b.Request("I", kKeyWordIndex, "EXTRA", n);
    }
  }
  if (marked) std::ofstream{dir / kRepairMarkName};
  ASSERT_TRUE(Start().repaired);
  const std::string* report = nullptr;
  for (const std::string& s : display.screens) {
    if (s.find("THE INDEX FILE VRNXMAIN.IDX WAS REPAIRED") != std::string::npos) report = &s;
  }
  ASSERT_NE(report, nullptr) << display.All();
  std::vector<std::string> rows;
  std::string row;
  for (char c : *report) {
    if (c == '\n') {
      rows.push_back(row);
      row.clear();
    } else {
      row += c;
    }
  }
  rows.push_back(row);
  ASSERT_GE(rows.size(), 24u);
  const auto trimmed = [](std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };
  // The count follows the last whole line that fits: on row 21 or 22.
  int countRow = 23;
  while (countRow > 3 && trimmed(rows[countRow - 1]).empty()) --countRow;
  EXPECT_GE(countRow, 21) << *report;
  for (int r = 3; r < countRow; ++r) EXPECT_NE(trimmed(rows[r - 1]), "") << "row " << r;
  const std::string last = trimmed(rows[countRow - 1]);
  const std::string tail = std::string(" more lines in ") + kRepairLogName;
  ASSERT_EQ(last.rfind("... ", 0), 0u) << *report;
  ASSERT_GE(last.size(), tail.size() + 5);
  EXPECT_EQ(last.substr(last.size() - tail.size()), tail) << last;
  EXPECT_GT(std::stoi(last.substr(4)), 0);
  EXPECT_NE(rows[23].find("Hit any key to go on to the main menu"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(RepairMark, StartUpRepairLongReport, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithTheRepairMark" : "WithoutIt";
                         });

TEST_F(StartUpRepair, ALinkInPlaceOfTheReportOrTheMarkIsNotFollowed) {
  BuildSet();
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directory(elsewhere);
  std::ofstream(elsewhere / "secret") << "THE FIRST LINE OF A SECRET FILE\n";
  std::ofstream(elsewhere / "log") << "a log of another program\n";
  fs::create_symlink(elsewhere / "secret", dir / kRepairMarkName);
  fs::create_symlink(elsewhere / "log", dir / kRepairLogName);

  const RepairOutcome outcome = Start();
  ASSERT_TRUE(outcome.repaired) << "the mark in place still asks for the rebuild";
  EXPECT_FALSE(display.Showed("SECRET")) << display.All();
  EXPECT_TRUE(display.Showed("The report was not kept: Cannot open " +
                             (dir / kRepairLogName).string() + ": it is a symbolic link"))
      << display.All();
  EXPECT_FALSE(display.Showed("This report is also kept in")) << display.All();
  EXPECT_EQ(FileText(elsewhere / "secret"), "THE FIRST LINE OF A SECRET FILE\n");
  EXPECT_EQ(FileText(elsewhere / "log"), "a log of another program\n");
  EXPECT_TRUE(fs::is_symlink(dir / kRepairLogName));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / kRepairMarkName))) << "the link itself goes";
  ExpectSound();

  // Written by a program ending on a broken index: refused, target kept.
  fs::create_symlink(elsewhere / "secret", dir / kRepairMarkName);
  EXPECT_FALSE(WriteRepairMark(dir.path(), "DELETE OF YR FAILED IN SLIDE EDIT"));
  EXPECT_EQ(FileText(elsewhere / "secret"), "THE FIRST LINE OF A SECRET FILE\n");
}

TEST_F(StartUpRepair, ASlideFiledPastItsCounterIsTakenIn) {
  BuildSet();
  {
    DataSetBuilder b(dir.path());
    DataSetBuilder::Slide typed;
    typed.title = "LATE ARRIVAL";
    // Killed after the record and two of its keys, before the counter.
    EXPECT_EQ(b.AddSlide(typed, {2, false}), 12);
  }
  const RepairOutcome outcome = Start();
  ASSERT_TRUE(outcome.repaired);
  EXPECT_TRUE(
      display.Showed("VRNXMAIN.DAT record 12: slide 91-00011-CR: filed when the program was "
                     "interrupted; taken in"))
      << display.All();
  EXPECT_EQ(session_->store.NextSlideRecord(), 13);
  EXPECT_EQ(session_->store.NextSlideSequence(), 12);
  EXPECT_EQ(Find(kTitleIndex, "LATE ARRIVAL"), 12);
  EXPECT_EQ(Find(kKeyWordIndex, "SNOW"), 2);
  ExpectSound();
}

TEST_F(StartUpRepair, AnIncompleteSlidePastItsCounterIsSetAsideAndItsNumberNotGivenAgain) {
  BuildSet();
  {
    DataSetBuilder b(dir.path());
    DataSetBuilder::Slide typed;
    typed.title = "TORN";
    EXPECT_EQ(b.AddSlide(typed, {1, false}), 12);
    SlideRecord torn = b.ReadSlide(12);
    torn.Subject = 0x2020;  // half of it never reached the disk
    b.WriteSlide(12, torn);
  }
  const RepairOutcome outcome = Start();
  ASSERT_TRUE(outcome.repaired);
  EXPECT_TRUE(display.Showed("VRNXMAIN.DAT record 12: an incomplete slide record past the"))
      << display.All();
  EXPECT_EQ(session_->store.NextSlideRecord(), 13);
  EXPECT_EQ(Find(kSlideSequenceIndex, "00011"), 0);  // its one key is gone
  EXPECT_EQ(session_->slides.Read(12).RecordNumber, 0);
  EXPECT_EQ(session_->slides.Read(12).Title.substr(0, 4), "TORN");  // the bytes are kept
  ExpectSound();
}

TEST_F(StartUpRepair, AHistoryFiledPastItsCounterIsTakenIn) {
  BuildSet();
  {
    DataSetBuilder b(dir.path());
    EXPECT_EQ(b.AddHistory(4, 3, "06/01/92", "A BUYER", "", {0, false}), 7);
  }
  const RepairOutcome outcome = Start();
  ASSERT_TRUE(outcome.repaired);
  EXPECT_TRUE(display.Showed("VRNXLOG.DAT record 7: history of slide 91-00003-CR: filed when"))
      << display.All();
  EXPECT_EQ(session_->store.NextHistoryRecord(), 8);
  EXPECT_EQ(Find(kHistoryKindYearIndex, "392"), 7);
  ExpectSound();
}

TEST_F(StartUpRepair, AnIncompleteHistoryPastItsCounterIsSetAside) {
  BuildSet();
  {
    DataSetBuilder b(dir.path());
    EXPECT_EQ(b.AddHistory(4, 3, "06/01/92", "A BUYER", "", {1, false}), 7);
    HistoryRecord torn = b.ReadHistory(7);
    torn.EventDate = "  /  /  ";  // half of it never reached the disk
    b.WriteHistory(7, torn);
  }
  const RepairOutcome outcome = Start();
  ASSERT_TRUE(outcome.repaired);
  EXPECT_TRUE(display.Showed("VRNXLOG.DAT record 7: an incomplete history record past the"))
      << display.All();
  EXPECT_EQ(session_->store.NextHistoryRecord(), 8);
  EXPECT_EQ(session_->histories.Read(7).RecordNumber, 0);
  EXPECT_EQ(session_->histories.Read(7).Place.substr(0, 7), "A BUYER");  // the bytes are kept
  EXPECT_EQ(Find(kHistoryKindYearIndex, "392"), 0);
  ExpectSound();
}

TEST_F(StartUpRepair, IncompletePhotoFactsPastTheCounterAreSetAsideAndTheSlideUnlinked) {
  BuildSet();
  {
    DataSetBuilder b(dir.path());
    DataSetBuilder::Slide typed;
    typed.media = 17;
    const std::int32_t slide = b.AddSlide(typed);
    // Killed after the slide was linked, before the counter; the photo
    // record's slide number never reached the disk.
    EXPECT_EQ(b.AddPhoto(slide, "LEICA", true, {0, false}), 3);
    PhotoFactsRecord torn = b.ReadPhoto(3);
    torn.SlideNumber = std::string(11, ' ');
    b.WritePhoto(3, torn);
  }
  const RepairOutcome outcome = Start();
  ASSERT_TRUE(outcome.repaired);
  EXPECT_TRUE(display.Showed("VRNXCAMR.DAT record 3: an incomplete photo facts record past the"))
      << display.All();
  EXPECT_EQ(session_->store.NextPhotoRecord(), 4);
  EXPECT_EQ(session_->photos.Read(3).RecordNumber, 0);
  EXPECT_EQ(session_->slides.Read(12).PhotoRecordNumber, 0);
  EXPECT_EQ(Find(kPhotoSlideIndex, "00011"), 0);
  ExpectSound();
}

TEST_F(StartUpRepair, PhotoFactsFiledPastTheCounterAreTakenInAndLinked) {
  BuildSet();
  {
    DataSetBuilder b(dir.path());
    DataSetBuilder::Slide typed;
    typed.media = 17;
    const std::int32_t slide = b.AddSlide(typed);
    // Killed after the photo record, before the slide was linked to it.
    EXPECT_EQ(b.AddPhoto(slide, "LEICA", false), 3);
  }
  const RepairOutcome outcome = Start();
  ASSERT_TRUE(outcome.repaired);
  EXPECT_EQ(session_->slides.Read(12).PhotoRecordNumber, 3);
  EXPECT_EQ(session_->store.NextPhotoRecord(), 4);
  EXPECT_EQ(Find(kPhotoSlideIndex, "00011"), 3);
  ExpectSound();
}

TEST_F(StartUpRepair, AnInterruptedSlideDeletionIsFinished) {
  BuildSet();
  {
    DataSetBuilder b(dir.path());
    b.AddHistory(5, 2, "01/02/93");
    b.AddHistory(5, 5, "02/03/94");
    b.DeleteSlide(5, 1);  // killed after the first of its three histories
  }
  const RepairOutcome outcome = Start();
  ASSERT_TRUE(outcome.repaired);
  EXPECT_TRUE(display.Showed("history of the deleted slide 91-00004-CE: the interrupted deletion"))
      << display.All();
  int histories = 0;
  for (std::int64_t h = 2; h < session_->store.NextHistoryRecord(); ++h) {
    const HistoryRecord r = session_->histories.Read(h);
    if (r.SlideRecordNumber == 5) {
      ++histories;
      EXPECT_EQ(r.RecordNumber, 0) << "history " << h;
    }
  }
  EXPECT_EQ(histories, 3);
  EXPECT_EQ(Find(kHistorySlideIndex, "00004"), 0);
  EXPECT_EQ(Find(kKeyWordIndex, "*D*"), 5);
  ExpectSound();
}

TEST_F(StartUpRepair, HistoriesOfAnInterruptedSlideEditGetTheNewSlideNumber) {
  BuildSet();
  {
    DataSetBuilder b(dir.path());
    b.AddHistory(5, 2, "01/02/93");
    // The edit changed the year: keys moved, the slide rewritten, then the
    // program was killed before the histories were renamed.
    SlideRecord s = b.ReadSlide(5);
    for (const IndexKey& k : SlideKeys(DataSetBuilder::Fields(s))) b.Request("D", k.AIN, k.key, 5);
    s.DateCreated = "03/95";
    s.SlideNumber = "95" + s.SlideNumber.substr(2);
    for (const IndexKey& k : SlideKeys(DataSetBuilder::Fields(s))) b.Request("I", k.AIN, k.key, 5);
    b.WriteSlide(5, s);
  }
  const RepairOutcome outcome = Start();
  ASSERT_TRUE(outcome.repaired);
  int histories = 0;
  for (std::int64_t h = 2; h < session_->store.NextHistoryRecord(); ++h) {
    const HistoryRecord r = session_->histories.Read(h);
    if (r.SlideRecordNumber == 5) {
      ++histories;
      EXPECT_EQ(r.SlideNumber, "95-00004-CE") << "history " << h;
    }
  }
  EXPECT_EQ(histories, 2);
  ExpectSound();
}

}  // namespace
}  // namespace varnolix
