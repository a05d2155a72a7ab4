// New slides through the real program in a terminal: the slide form as the
// terminal shows it, two slides (the second photographic, with its photo
// facts) typed as a user types them, and the files they leave behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "index/index_check.h"
#include "index/index_engine.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "screen/format.h"
#include "support/e2e_helpers.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "support/tmux_driver.h"

namespace varnolix {
namespace {

using testing::IndexEntries;
using testing::RecordBytes;
using testing::SavedScreenRows;
using testing::TmuxSession;
using Key = TmuxSession::Key;

// Returns exactly width bytes, padding included, so expected values must be padded to the field's
// width. Nothing is checked against the record's size: offset plus width must stay within it.
std::string TextAt(const std::vector<std::uint8_t>& r, std::size_t offset, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(r.data() + offset), width);
}

TEST(SlidesEndToEnd, TwoSlidesAndThePhotoFactsOfTheSecondReachTheFiles) {
  TmuxSession tmux({VARNOLIX_BINARY});
  ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();
  tmux.SendKeys("a");
  ASSERT_TRUE(tmux.WaitForText("Select Option ==>")) << tmux.ScreenText();

  // The form as drawn: boxes with their junctions, the lists in their
  // columns; the date field is open for typing, showing its mask.
  std::vector<std::string> expected = SavedScreenRows("slide_form_new");
  ASSERT_EQ(expected.size(), 25u);
  // An untouched copy is kept before the date row is changed below, because its second row, with
  // no slide number in it, later shows that a fresh form is up.
  const std::vector<std::string> saved = expected;
  expected[3] = "║ Date Created (mm/yy)   /       Height(inches)          Width(inches)        ║";
  std::vector<std::string> rows = tmux.Capture();
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(rows[i], expected[i]) << "row " << i + 1;

  // First slide: date 3 /91, subject 3, media 1.
  testing::TypeSlideFields(tmux, {"3 91", "8.5", "", "3", "barn, snow", "winter light", "1"});
  // The number is made from the answers: year 91, sequence 00001, subject 3 as C and media 1 as A.
  ASSERT_TRUE(tmux.WaitForText("91-00001-CA")) << tmux.ScreenText();
  // At row 2, column 55, in black on grey.
  rows = tmux.Capture();
  EXPECT_EQ(rows[1],
            "║                   S L I D E S  - - - - - -  Slide # 91-00001-CA             ║");
  EXPECT_NE(tmux.CaptureWithEscapes()[1].find("\033[30m\033[47m91-00001-CA"), std::string::npos)
      << tmux.CaptureWithEscapes()[1];
  EXPECT_EQ(rows[3].substr(0, 30), "║ Date Created (mm/yy) 03/91");
  tmux.SendKeys("f");
  // WaitForRow counts rows from 1 while the vectors count from 0, so saved[1] is row 2. Waiting
  // for the blank number keeps the next keys from reaching the form before the first slide is
  // filed.
  ASSERT_TRUE(tmux.WaitForRow(2, saved[1])) << tmux.ScreenText();

  // Second slide: photographic, so the photo form follows the filing.
  testing::TypeSlideForm(tmux, "1190", "12", "boats", "harbour", "18");
  // Subject 12 gives L and media 18 gives R.
  ASSERT_TRUE(tmux.WaitForText("90-00002-LR")) << tmux.ScreenText();
  tmux.SendKeys("F");
  ASSERT_TRUE(tmux.WaitForText("PHOTO FACTS")) << tmux.ScreenText();
  EXPECT_TRUE(tmux.WaitForText("90-00002-LR")) << tmux.ScreenText();
  tmux.SendKeys("nikon");
  tmux.SendKey(Key::kEnter);
  // End leaves the remaining photo fields blank, and the F after it files the form instead of
  // being typed into a field.
  tmux.SendKey(Key::kEnd);
  tmux.SendKeys("F");
  // Then the empty form of the next slide, which Esc leaves.
  ASSERT_TRUE(tmux.WaitForRow(2, saved[1])) << tmux.ScreenText();
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("MAIN MENU")) << tmux.ScreenText();
  tmux.SendKeys("q");
  std::optional<int> status = tmux.WaitForExit();
  // An empty status means the program did not end in the time allowed; this must stop the test
  // before the status is dereferenced.
  ASSERT_TRUE(status.has_value()) << tmux.ScreenText();
  EXPECT_EQ(*status, 0);

  const std::filesystem::path dir = tmux.WorkingDirectory();
  const auto slides = dir / "VRNXMAIN.DAT";
  // One header record and two slides of 136 bytes each make 408 bytes. Records count from 1, so
  // the slide with sequence 1 lies in record 2.
  ASSERT_EQ(std::filesystem::file_size(slides), 3u * 136);
  const auto header = RecordBytes(slides, 136, 1);
  // The first header number is one more than the records in the file, here 4 for three. The second
  // stands at 3 after sequence numbers 1 and 2 were given out.
  EXPECT_EQ(GetInt32(header, 0), 4);
  EXPECT_EQ(GetInt32(header, 4), 3);

  // The record starts as all spaces, so a field not set below, such as the width at offset 28, is
  // expected blank. Comparing all 136 bytes also catches a stray byte between or after the fields.
  std::vector<std::uint8_t> first(136, ' ');
  // Copies the text without a terminator; the spaces already there serve as its padding.
  auto put = [&](std::size_t offset, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      first[offset + i] = static_cast<std::uint8_t>(text[i]);
  };
  PutInt32(first, 0, 2);
  put(4, "91-00001-CA");
  // No photo facts are linked. The zero has to be written, since four spaces would read as another
  // number.
  PutInt32(first, 15, 0);
  put(19, "03/91");
  put(24, "8.5 ");
  PutInt16(first, 32, 3);
  put(34, "BARN, SNOW");
  put(84, "WINTER LIGHT");
  PutInt16(first, 134, 1);
  EXPECT_EQ(RecordBytes(slides, 136, 2), first);

  const auto second = RecordBytes(slides, 136, 3);
  // A slide record begins with its own record number, here 3.
  EXPECT_EQ(GetInt32(second, 0), 3);
  EXPECT_EQ(TextAt(second, 4, 11), "90-00002-LR");
  EXPECT_EQ(GetInt32(second, 15), 2) << "linked to its photo facts";
  EXPECT_EQ(TextAt(second, 19, 5), "11/90");
  EXPECT_EQ(TextAt(second, 24, 8), "        ");
  EXPECT_EQ(GetInt16(second, 32), 12);
  EXPECT_EQ(TextAt(second, 34, 50), PadTo("BOATS", 50));
  EXPECT_EQ(TextAt(second, 84, 50), PadTo("HARBOUR", 50));
  EXPECT_EQ(GetInt16(second, 134), 18);

  const auto photos = dir / "VRNXCAMR.DAT";
  ASSERT_EQ(std::filesystem::file_size(photos), 2u * 372);
  EXPECT_EQ(GetInt32(RecordBytes(photos, 372, 1), 0), 3);
  // The link runs both ways: slide record 3 names photo record 2, and this photo record holds its
  // own number 2, then the slide's record number 3 and its slide number.
  const auto photo = RecordBytes(photos, 372, 2);
  EXPECT_EQ(GetInt32(photo, 0), 2);
  EXPECT_EQ(GetInt32(photo, 4), 3);
  EXPECT_EQ(TextAt(photo, 8, 11), "90-00002-LR");
  EXPECT_EQ(TextAt(photo, 19, 21), PadTo("NIKON", 21));

  const auto histories = dir / "VRNXLOG.DAT";
  // No history was filed, so the file is the header record alone, and its first number already
  // points to record 2.
  ASSERT_EQ(std::filesystem::file_size(histories), 188u);
  EXPECT_EQ(GetInt32(RecordBytes(histories, 188, 1), 0), 2);

  const auto indexPath = dir / "VRNXMAIN.IDX";
  // The check returns a list of complaints, so an empty list means the index holds together.
  EXPECT_EQ(CheckIndexFile(indexPath), std::vector<std::string>{});
  FixedClock clock{"12-22-2026", "10:30:00"};
  IndexEngine engine(indexPath, clock);
  IndexRequest open;
  open.MULTKEY = 1;
  open.AIN = 1;
  open.IndexMode = "O";
  // The engine has to open the file before the entries can be read from it.
  engine.Perform(open);
  using E = std::vector<std::pair<std::string, int>>;
  // Each pair is a key and the record it leads to, in key order and not in order of filing.
  EXPECT_EQ(IndexEntries(engine, 1), (E{{"00001", 2}, {"00002", 3}}));
  // The year 90 comes first although its slide was filed second.
  EXPECT_EQ(IndexEntries(engine, 2), (E{{"90", 3}, {"91", 2}}));
  // These keys are the subject in two digits followed by the year, not the date: 1290 is subject
  // 12 in 1990, while that slide is dated 11/90.
  EXPECT_EQ(IndexEntries(engine, 3), (E{{"0391", 2}, {"1290", 3}}));
  // Built the same way from the media: 18 and 90 give 1890.
  EXPECT_EQ(IndexEntries(engine, 4), (E{{"0191", 2}, {"1890", 3}}));
  EXPECT_EQ(IndexEntries(engine, 5), (E{{"HARBOUR", 3}, {"WINTER LIGHT", 2}}));
  // Key words are split at the comma, so "BARN, SNOW" gives two entries that both lead to record
  // 2.
  EXPECT_EQ(IndexEntries(engine, 13), (E{{"BARN", 2}, {"BOATS", 3}, {"SNOW", 2}}));
  // Only the second slide has photo facts. Its sequence number leads to record 2 of the photo
  // file, not to its slide record 3.
  EXPECT_EQ(IndexEntries(engine, 14), (E{{"00002", 2}}));
}

}  // namespace
}  // namespace varnolix
