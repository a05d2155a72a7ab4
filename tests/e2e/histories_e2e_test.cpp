// Histories through the real program in a terminal: a slide typed in, a
// submission added to it straight from new-slide entry, a sale entered from
// the main menu, and the records and index entries they leave behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "index/index_check.h"
#include "index/index_engine.h"
#include "platform/bytes.h"
#include "platform/clock.h"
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
using testing::TypeField;
using Key = TmuxSession::Key;

// Place to occasion of the history form.
void HistoryFacts(TmuxSession& tmux, const std::string& place, const std::string& date,
                  const std::string& amount) {
  TypeField(tmux, place, 38);
  TypeField(tmux, "12 main st", 26);
  TypeField(tmux, "dayton", 19);
  TypeField(tmux, "oh", 13);
  TypeField(tmux, "45501", 5);
  TypeField(tmux, date, 6);
  TypeField(tmux, "", 6);
  TypeField(tmux, amount, 8);
  TypeField(tmux, "spring show", 38);
}

void Put(std::vector<std::uint8_t>& record, std::size_t offset, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    record[offset + i] = static_cast<std::uint8_t>(text[i]);
}

// A history as the program must have filed it for slide 91-00001-CA (record
// 2, subject 3, media 1).
std::vector<std::uint8_t> Expected(int record, int kind, const std::string& place,
                                   const std::string& date, const std::string& amount) {
  std::vector<std::uint8_t> r(188, ' ');
  PutInt32(r, 0, record);
  PutInt32(r, 4, 2);
  PutInt16(r, 8, static_cast<std::int16_t>(kind));
  Put(r, 10, "91-00001-CA");
  PutInt16(r, 21, 3);
  PutInt16(r, 23, 1);
  Put(r, 25, place);
  Put(r, 63, "12 MAIN ST");
  Put(r, 89, "DAYTON");
  Put(r, 108, "OH");
  Put(r, 121, "45501");
  Put(r, 126, date);
  Put(r, 142, amount);
  Put(r, 150, "SPRING SHOW");
  return r;
}

TEST(HistoriesEndToEnd, ASlideAndTwoHistoriesReachTheFilesAndTheIndex) {
  TmuxSession tmux({VARNOLIX_BINARY});
  ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();

  // A slide, filed with "A" to add a history to it at once.
  tmux.SendKeys("a");
  ASSERT_TRUE(tmux.WaitForText("Select Option ==>")) << tmux.ScreenText();
  testing::TypeSlideForm(tmux, "3 91", "3", "barn", "winter light", "1");
  ASSERT_TRUE(tmux.WaitForText("91-00001-CA")) << tmux.ScreenText();
  tmux.SendKeys("a");
  ASSERT_TRUE(tmux.WaitForText("HISTORY ENTRY MENU")) << tmux.ScreenText();

  // A submission: the form opens on the place with the slide already shown.
  tmux.SendKeys("a");
  ASSERT_TRUE(tmux.WaitForText("TITLE:   WINTER LIGHT")) << tmux.ScreenText();
  std::vector<std::string> rows = tmux.Capture();
  EXPECT_EQ(rows[1],
            "║              S U B M I S S I O N S - - - - Slide # 91-00001-CA              ║");
  EXPECT_NE(tmux.CaptureWithEscapes()[1].find("\033[30m\033[47m91-00001-CA"), std::string::npos)
      << tmux.CaptureWithEscapes()[1];
  EXPECT_EQ(rows[18],
            "║ ║       (F)ile/Menu, (N)ext slide/File, (ESC) to Menu, don't file         ║ ║");
  EXPECT_EQ(tmux.Format("#{cursor_y},#{cursor_x}"), "5,14");  // row 6, column 15
  HistoryFacts(tmux, "gallery one", "041591", "0");
  tmux.SendKeys("r");  // refused: no repeat for a slide just filed
  tmux.SendKeys("f");
  ASSERT_TRUE(tmux.WaitForText("HISTORY ENTRY MENU")) << tmux.ScreenText();
  // RETURN TO MAIN MENU also ends new-slide entry.
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("MAIN MENU")) << tmux.ScreenText();
  ASSERT_TRUE(tmux.WaitForText("Q) QUIT THIS PROGRAM")) << tmux.ScreenText();

  // A sale from the main menu; its empty form looks as drawn headless.
  tmux.SendKeys("b");
  ASSERT_TRUE(tmux.WaitForText("HISTORY ENTRY MENU")) << tmux.ScreenText();
  tmux.SendKeys("a");
  ASSERT_TRUE(tmux.WaitForText("Select Option ==>")) << tmux.ScreenText();
  const std::vector<std::string> saved = SavedScreenRows("history_form_submission");
  ASSERT_EQ(saved.size(), 25u);
  rows = tmux.Capture();
  for (std::size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(rows[i], saved[i]) << "row " << i + 1;
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("HISTORY ENTRY MENU")) << tmux.ScreenText();
  tmux.SendKeys("c");
  ASSERT_TRUE(tmux.WaitForText("S A L E S")) << tmux.ScreenText();
  TypeField(tmux, "1", 11);
  ASSERT_TRUE(tmux.WaitForText("TITLE:  WINTER LIGHT")) << tmux.ScreenText();
  HistoryFacts(tmux, "a. buyer", "063091", "125.50");
  tmux.SendKeys("f");
  ASSERT_TRUE(tmux.WaitForText("HISTORY ENTRY MENU")) << tmux.ScreenText();
  tmux.SendKey(Key::kEscape);
  ASSERT_TRUE(tmux.WaitForText("Q) QUIT THIS PROGRAM")) << tmux.ScreenText();
  tmux.SendKeys("q");
  std::optional<int> status = tmux.WaitForExit();
  ASSERT_TRUE(status.has_value()) << tmux.ScreenText();
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(tmux.WaitForBells(1)) << "no bell";

  const std::filesystem::path dir = tmux.WorkingDirectory();
  const auto histories = dir / "VRNXLOG.DAT";
  ASSERT_EQ(std::filesystem::file_size(histories), 3u * 188);
  EXPECT_EQ(GetInt32(RecordBytes(histories, 188, 1), 0), 4);
  EXPECT_EQ(RecordBytes(histories, 188, 2), Expected(2, 1, "GALLERY ONE", "04/15/91", ""));
  EXPECT_EQ(RecordBytes(histories, 188, 3), Expected(3, 3, "A. BUYER", "06/30/91", "125.50"));

  const auto indexPath = dir / "VRNXMAIN.IDX";
  EXPECT_EQ(CheckIndexFile(indexPath), std::vector<std::string>{});
  FixedClock clock{"12-22-2026", "10:30:00"};
  IndexEngine engine(indexPath, clock);
  IndexRequest open;
  open.MULTKEY = 1;
  open.AIN = 1;
  open.IndexMode = "O";
  engine.Perform(open);
  using E = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(IndexEntries(engine, 1), (E{{"00001", 2}}));
  EXPECT_EQ(IndexEntries(engine, 6), (E{{"00001", 2}, {"00001", 3}}));
  EXPECT_EQ(IndexEntries(engine, 8), (E{{"911", 2}, {"913", 3}}));
  EXPECT_EQ(IndexEntries(engine, 9), (E{{"191", 2}, {"391", 3}}));
}

}  // namespace
}  // namespace varnolix
