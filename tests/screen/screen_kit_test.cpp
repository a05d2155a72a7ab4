/*
 * Checks box drawing and field highlighting by reading single cells back from the fixture's
 * screen. What a corner becomes depends on what its cell held before DrawBox ran, so the tests put
 * the underlying glyphs or boxes down first. ShowFieldHighlighted takes its position, width and
 * text from the form arrays at CurField, which the last test fills before the call.
 */
#include "screen/screen_kit.h"

#include <gtest/gtest.h>

#include "support/ui_fixture.h"

namespace varnolix {
namespace {

using testing::UiFixture;

TEST(DrawBox, PlainCornersOnACleanScreen) {
  UiFixture f;
  // Arguments are top, left, width, height, and both sizes count the border: the right edge is 10
  // + 6 - 1 = 15, the bottom 5 + 4 - 1 = 8.
  DrawBox(f.ui, 5, 10, 6, 4);
  EXPECT_EQ(f.screen.CharAt(5, 10), cp437::kTopLeft);
  EXPECT_EQ(f.screen.CharAt(5, 15), cp437::kTopRight);
  EXPECT_EQ(f.screen.CharAt(8, 10), cp437::kBottomLeft);
  EXPECT_EQ(f.screen.CharAt(8, 15), cp437::kBottomRight);
  for (int col = 11; col <= 14; ++col) {
    EXPECT_EQ(f.screen.CharAt(5, col), cp437::kHorizontal);
    EXPECT_EQ(f.screen.CharAt(8, col), cp437::kHorizontal);
  }
  EXPECT_EQ(f.screen.CharAt(6, 10), cp437::kVertical);
  EXPECT_EQ(f.screen.CharAt(7, 15), cp437::kVertical);
  EXPECT_EQ(f.screen.CharAt(6, 11), ' ');
}

TEST(DrawBox, StackedHeadingAndBodyShareTheirLine) {
  UiFixture f;
  DrawBox(f.ui, 1, 1, 79, 3);
  // Row 3 is also the heading's bottom line (1 + 3 - 1), so the new top corners land on its bottom
  // corners and must join them as tees.
  DrawBox(f.ui, 3, 1, 79, 22);
  EXPECT_EQ(f.screen.CharAt(3, 1), cp437::kTeeRight);
  EXPECT_EQ(f.screen.CharAt(3, 79), cp437::kTeeLeft);
  EXPECT_EQ(f.screen.CharAt(24, 1), cp437::kBottomLeft);
  EXPECT_EQ(f.screen.CharAt(24, 79), cp437::kBottomRight);
  // A box inside the body starts on blanks and gets plain corners.
  DrawBox(f.ui, 20, 3, 20, 3);
  EXPECT_EQ(f.screen.CharAt(20, 3), cp437::kTopLeft);
}

// What each corner becomes over what is already on the screen.
TEST(DrawBox, CornerJunctionTables) {
  struct Case {
    const char* name;
    int corner;  // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
    unsigned char under;
    unsigned char drawn;
  };
  const Case cases[] = {
      {"TL over blank", 0, ' ', cp437::kTopLeft},
      {"TL over top-right", 0, cp437::kTopRight, cp437::kTeeDown},
      {"TL over vertical", 0, cp437::kVertical, cp437::kTeeRight},
      {"TL over bottom-left", 0, cp437::kBottomLeft, cp437::kTeeRight},
      {"TL over bottom-right", 0, cp437::kBottomRight, cp437::kCross},
      {"TL over cross", 0, cp437::kCross, cp437::kCross},
      {"TL over letter", 0, 'X', 'X'},
      {"TR over blank", 1, ' ', cp437::kTopRight},
      {"TR over bottom-right", 1, cp437::kBottomRight, cp437::kTeeLeft},
      {"TR over tee-up", 1, cp437::kTeeUp, cp437::kCross},
      {"TR over cross", 1, cp437::kCross, cp437::kCross},
      {"TR over top-left", 1, cp437::kTopLeft, cp437::kTopLeft},
      {"BL over blank", 2, ' ', cp437::kBottomLeft},
      {"BL over bottom-right", 2, cp437::kBottomRight, cp437::kTeeUp},
      {"BL over letter", 2, 'Q', 'Q'},
      {"BR over anything", 3, cp437::kCross, cp437::kBottomRight},
  };
  for (const Case& c : cases) {
    // A fresh screen for each case, or the previous box's edges would lie under the next corner.
    UiFixture f;
    const int top = 5, left = 10, width = 8, height = 5;
    // Corner 3, for example, is probed at row 5 + 5 - 1 = 9, column 10 + 8 - 1 = 17.
    const int row = c.corner < 2 ? top : top + height - 1;
    const int col = (c.corner % 2 == 0) ? left : left + width - 1;
    f.screen.Locate(row, col);
    f.screen.PutChar(c.under);
    DrawBox(f.ui, top, left, width, height);
    EXPECT_EQ(f.screen.CharAt(row, col), c.drawn) << c.name;
  }
}

TEST(ShowFieldHighlighted, PadsInGreenAndRestoresNormalColour) {
  UiFixture f;
  f.ui.form.FieldRow[3] = 7;
  f.ui.form.FieldCol[3] = 20;
  f.ui.form.FieldWidth[3] = 6;
  f.ui.form.FieldValue[3] = "ABC";
  f.ui.form.CurField = 3;
  f.screen.Locate(7, 20);
  // Eight X's under a six-wide field: padding must blank columns 23 to 25 and leave 26 and 27
  // alone.
  f.screen.Print("XXXXXXXX");
  ShowFieldHighlighted(f.ui);
  EXPECT_EQ(f.Text(7, 20, 8), "ABC   XX");
  for (int col = 20; col < 26; ++col) {
    EXPECT_EQ(f.screen.At(7, col).fg, 10);
    EXPECT_EQ(f.screen.At(7, col).bg, 0);
  }
  EXPECT_EQ(f.screen.Foreground(), 7);
  EXPECT_EQ(f.screen.Background(), 0);
}

}  // namespace
}  // namespace varnolix
