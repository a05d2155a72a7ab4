/*
 * Draws the slide form on a fresh session's screen and reads cells back: against a saved screen,
 * at chosen list and border positions, and for entry, edit and deletion. No keys are typed, so the
 * checks cover only what DrawSlideForm itself leaves on the screen and in the form table.
 */
#include "slides/slide_form.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/form_editor.h"
#include "screen/format.h"
#include "support/screen_compare.h"
#include "support/session_fixture.h"

namespace varnolix {
namespace {

using testing::CompareWithSavedScreen;
using testing::SessionFixture;

TEST(SlideForm, NewSlideScreenAsSaved) {
  SessionFixture f;
  // The screen is not blank before drawing, so the comparison also covers what becomes of older
  // text.
  f.screen.Print("left over from the menu");
  ClearFormTable(f.ui());
  DrawSlideForm(f.session(), SlideFormUse::kEntry);
  EXPECT_EQ(CompareWithSavedScreen(f.screen, "slide_form_new"), "");
  // Everything is drawn in the normal colours.
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= Screen::kCols; ++col) {
      // ASSERT stops at the first wrong cell instead of reporting every cell of a miscoloured
      // screen.
      ASSERT_EQ(f.screen.At(row, col).fg, 7) << row << "," << col;
      ASSERT_EQ(f.screen.At(row, col).bg, 0) << row << "," << col;
    }
  }
}

TEST(SlideForm, ListsSitInTheirColumnsAndTheBoxesJoin) {
  SessionFixture f;
  DrawSlideForm(f.session(), SlideFormUse::kEntry);
  // Subjects 1, 4, 7, 10 across row 6 from column 14, 16 cells each.
  EXPECT_EQ(f.Text(6, 14, 16), "1) Still Life   ");
  EXPECT_EQ(f.Text(6, 30, 16), "4) People       ");
  EXPECT_EQ(f.Text(6, 46, 16), " 7) Figure(s)   ");
  EXPECT_EQ(f.Text(6, 62, 16), "10) Birds       ");
  // Numbers run down a column: 10 is in row 6, so 12 is two rows lower.
  EXPECT_EQ(f.Text(8, 62, 16), "12) Other       ");
  // Media 1, 6, 11, a blank, then 16 across row 13 from column 12.
  EXPECT_EQ(f.Text(13, 12, 16), " 1) Watercolor  ");
  EXPECT_EQ(f.Text(13, 28, 16), "  6) Pencil     ");
  EXPECT_EQ(f.Text(13, 44, 16), "11) Collage     ");
  EXPECT_EQ(f.Text(13, 60, 17), "  16) Tempra     ");
  // Starts one column later than the check of 16, with one blank fewer, so both numbers begin in
  // column 62.
  EXPECT_EQ(f.Text(17, 61, 16), " 20) Photo,Other");
  // The second box's top edge is the first box's bottom edge.
  EXPECT_EQ(f.screen.CharAt(3, 1), 204);   // ╠
  EXPECT_EQ(f.screen.CharAt(3, 79), 185);  // ╣
  // In code page 437, 200 is ╚, 201 is ╔ and 188 is ╝.
  EXPECT_EQ(f.screen.CharAt(24, 1), 200);
  EXPECT_EQ(f.screen.CharAt(19, 5), 201);
  EXPECT_EQ(f.screen.CharAt(22, 75), 188);
}

TEST(SlideForm, ModeLineAndCommandLettersFollowTheUse) {
  struct Case {
    SlideFormUse use;
    // Row 20 is padded to 68; with both sides and one blank that makes 71 cells, columns 5 to 75.
    std::string row20, row21, letters;
  };
  const Case cases[] = {
      {SlideFormUse::kEntry, "<F>ile, <A>dd History/File, <P>rint/File, <ESC> to Menu, don't file ",
       "Use arrow keys to make entries/corrections", "FAP"},
      {SlideFormUse::kEdit, "Editing slide entry: <F> to file changes, <ESC> cancel, don't file ",
       "Use arrow keys to make entries/corrections", "F"},
      {SlideFormUse::kDeletion,
       "    To start deletion of this slide, hit <D>; otherwise hit <ESC> ", "", "D"},
  };
  for (const Case& c : cases) {
    SessionFixture f;
    DrawSlideForm(f.session(), c.use);
    // Inside the small box, whose sides are at columns 5 and 75.
    EXPECT_EQ(f.Text(20, 5, 71), "\xBA " + PadTo(c.row20, 68) + "\xBA") << c.letters;
    // The arrow-key hint fills all 42 cells; for deletion the empty text demands 42 blanks.
    EXPECT_EQ(f.Text(21, 17, 42), PadTo(c.row21, 42)) << c.letters;
    EXPECT_EQ(f.Text(23, 27, 17), "Select Option ==>");
    EXPECT_EQ(f.ui().form.OptionLetters[slide_field::kCommand], c.letters);
  }
}

}  // namespace
}  // namespace varnolix
