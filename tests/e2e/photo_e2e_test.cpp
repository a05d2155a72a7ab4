// Main-menu item 3 through the real program in a terminal: photo facts filed
// for a slide, a slide refused, and the filed facts opened again in a second
// run; the files checked byte by byte afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "photofacts/photo_fixture.h"
#include "platform/bytes.h"
#include "records/photo_facts_record.h"
#include "support/temp_dir.h"
#include "support/tmux_driver.h"

namespace varnolix {
namespace {

using testing::PhotoFixture;
using testing::TmuxSession;
using Key = TmuxSession::Key;

// Returns the field with its padding, so expected values must be filled with blanks to the full
// width. The caller must keep offset plus width within the record, as nothing is checked here.
std::string Text(const std::vector<std::uint8_t>& record, std::size_t offset, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(record.data() + offset), width);
}

// Everything but the index header, which records when the file was last opened.
std::vector<std::vector<std::uint8_t>> StoredData(const PhotoFixture& f) {
  // The index must hold at least 256 bytes, the length of the header cut off, or the erase would
  // run past its end.
  std::vector<std::uint8_t> index = f.Bytes("VRNXMAIN.IDX");
  index.erase(index.begin(), index.begin() + 256);
  return {index, f.Bytes("VRNXMAIN.DAT"), f.Bytes("VRNXLOG.DAT"), f.Bytes("VRNXCAMR.DAT")};
}

// The ASSERT macros return from this helper only, so after a failure here the calling test goes
// on. The session must already be on its way back to the main menu.
void Quit(TmuxSession& tmux) {
  ASSERT_TRUE(tmux.WaitForText("MAIN MENU")) << tmux.ScreenText();
  tmux.SendKeys("q");
  const std::optional<int> status = tmux.WaitForExit();
  ASSERT_TRUE(status.has_value()) << tmux.ScreenText();
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(tmux.TtyAfter(), tmux.TtyBefore());
}

// The first run files facts for one slide and is refused for another; the records are then read
// straight from the files. The second run files the same facts unchanged, which must leave the
// stored data as it was.
TEST(PhotoEndToEnd, FactsFiledForASlideAndOpenedAgainInTheNextRun) {
  PhotoFixture f;
  f.AddSlide(18, "HARBOUR AT DUSK");  // 89-00001-CR, record 2
  f.AddSlide(5, "RIVER");             // 89-00002-CE, record 3
  // The fixture lets go of its files before the program starts and opens them again only after the
  // second run.
  f.Close();
  TmuxSession::Options options;
  options.workingDirectory = f.dir.path();

  {
    TmuxSession tmux({VARNOLIX_BINARY}, options);
    ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();
    tmux.SendKeys("c");
    ASSERT_TRUE(tmux.WaitForText("(F)ile/next PhotoFacts, (ESC) return to Menu/don't file"))
        << tmux.ScreenText();
    // No slide is chosen yet, so the place for its number is blank.
    EXPECT_TRUE(tmux.Capture()[1].starts_with("║                   PHOTO FACTS -- SLIDE #      "))
        << tmux.ScreenText();
    tmux.SendKeys("1");
    tmux.SendKey(Key::kEnter);
    ASSERT_TRUE(tmux.WaitForText("TITLE:  HARBOUR AT DUSK")) << tmux.ScreenText();
    EXPECT_NE(tmux.Capture()[1].find("SLIDE # 89-00001-CR"), std::string::npos);
    tmux.SendKeys("nikon f");
    tmux.SendKey(Key::kEnter);
    tmux.SendKeys("50mm f1.4");
    tmux.SendKey(Key::kEnter);
    // End and Up jump to the comment field past the fields in between, which therefore stay blank
    // in the record.
    tmux.SendKey(Key::kEnd);
    tmux.SendKey(Key::kUp);
    tmux.SendKeys("cold morning");
    tmux.SendKey(Key::kEnter);
    tmux.SendKeys("f");

    // The next form takes the second slide, which is not photographic.
    ASSERT_TRUE(tmux.WaitForRow(
        4, "║                                                                             ║"))
        << tmux.ScreenText();
    // This slide was added with media 5, which is not photographic, so its facts are refused. The
    // first, with media 18, was accepted.
    tmux.SendKeys("2");
    tmux.SendKey(Key::kEnter);
    ASSERT_TRUE(tmux.WaitForText("This slide not for a photographic media:   HIT <ENTER>"))
        << tmux.ScreenText();
    tmux.SendKey(Key::kEnter);
    ASSERT_TRUE(tmux.WaitForText("Use arrow keys to make entries/corrections"))
        << tmux.ScreenText();
    // Escape leaves without filing, so the second slide gets no photo record.
    tmux.SendKey(Key::kEscape);
    Quit(tmux);
  }

  const std::vector<std::uint8_t> photo =
      testing::RecordBytes(f.dir / "VRNXCAMR.DAT", PhotoFactsRecord::kLength, 2);
  ASSERT_EQ(photo.size(), PhotoFactsRecord::kLength);
  EXPECT_EQ(GetInt32(photo, 0), 2);
  EXPECT_EQ(GetInt32(photo, 4), 2);
  EXPECT_EQ(Text(photo, 8, 11), "89-00001-CR");
  // The fields follow one another without gaps: 19 + 21 = 40, 40 + 17 = 57, 57 + 262 = 319. Camera
  // and comment are stored in capitals, the lens as it was typed.
  EXPECT_EQ(Text(photo, 19, 21), "NIKON F              ");
  EXPECT_EQ(Text(photo, 40, 17), "50mm f1.4        ");
  EXPECT_EQ(Text(photo, 57, 262), std::string(262, ' '));
  EXPECT_EQ(Text(photo, 319, 53), "COLD MORNING" + std::string(41, ' '));
  // Two records in all: record 1, which the file keeps for itself, and the one filed.
  EXPECT_EQ(f.Bytes("VRNXCAMR.DAT").size(), 2 * PhotoFactsRecord::kLength);
  EXPECT_EQ(GetInt32(f.PhotoRecord(1), 0), 3);
  // Offset 15 of a slide holds the number of its photo record: 2 for the first slide, 0 for the
  // refused one, which has none.
  EXPECT_EQ(GetInt32(f.SlideBytes(2), 15), 2);
  EXPECT_EQ(GetInt32(f.SlideBytes(3), 15), 0);
  const auto filed = StoredData(f);

  {
    TmuxSession tmux({VARNOLIX_BINARY}, options);
    ASSERT_TRUE(tmux.WaitForText("==>")) << tmux.ScreenText();
    tmux.SendKeys("C");
    ASSERT_TRUE(tmux.WaitForText("Select Option ==>")) << tmux.ScreenText();
    // The sequence with its leading zeros finds the same slide as the plain 1 of the first run.
    tmux.SendKeys("00001");
    tmux.SendKey(Key::kEnter);
    ASSERT_TRUE(tmux.WaitForText("Title: HARBOUR AT DUSK")) << tmux.ScreenText();
    const std::vector<std::string> rows = tmux.Capture();
    EXPECT_TRUE(
        rows[5].starts_with("║ Camera NIKON F                Lens 50mm f1.4          Filter"))
        << tmux.ScreenText();
    EXPECT_NE(rows[17].find("Comment/Date/etc.     COLD MORNING"), std::string::npos);
    // tmux counts from 0, so this is row 23, column 47.
    EXPECT_EQ(tmux.Format("#{cursor_y},#{cursor_x}"), "22,46") << "on the command field";
    // Files the form with nothing changed; the blank row 4 that follows shows that the next form
    // is up.
    tmux.SendKeys("F");
    ASSERT_TRUE(tmux.WaitForRow(
        4, "║                                                                             ║"))
        << tmux.ScreenText();
    tmux.SendKey(Key::kEscape);
    Quit(tmux);
  }

  f.Reopen();
  // The index finds the photo record under the five-digit sequence of the slide.
  EXPECT_EQ(f.PhotoIndexEntry("00001"), 2);
  f.Close();
  // Reopening may have changed the index header, which StoredData leaves out of the comparison.
  EXPECT_EQ(StoredData(f), filed) << "opening and filing unchanged facts writes nothing";
}

}  // namespace
}  // namespace varnolix
