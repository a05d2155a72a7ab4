/*
 * Draws labels, highlighted fields and double-line boxes by moving the cursor and printing there.
 * Apart from the form field, all output goes through PutLabel, with the reverse video and blanking
 * helpers setting the colour before it. DrawBox looks at what is already on the screen, so boxes
 * that share lines join up only when the neighbour was drawn first.
 */
#include "screen/screen_kit.h"

#include <algorithm>
#include <string>

#include "screen/format.h"

namespace varnolix {

void PutLabel(Ui& ui, int row, int col, std::string_view text) {
  ui.screen().Locate(row, col);
  ui.screen().Print(text);
}

namespace {

// The new corner keeps the arms of the old character and adds its own, so ╔ over ╗ gives ╦.
// Characters not listed stay as they are.
unsigned char TopLeftOver(unsigned char c) {
  switch (c) {
    case ' ': return cp437::kTopLeft;
    case cp437::kTopRight: return cp437::kTeeDown;
    case cp437::kVertical:
    case cp437::kBottomLeft: return cp437::kTeeRight;
    case cp437::kBottomRight:
    case cp437::kCross: return cp437::kCross;
    default: return c;
  }
}

unsigned char TopRightOver(unsigned char c) {
  switch (c) {
    case ' ': return cp437::kTopRight;
    case cp437::kBottomRight: return cp437::kTeeLeft;
    case cp437::kTeeUp:
    case cp437::kCross: return cp437::kCross;
    default: return c;
  }
}

unsigned char BottomLeftOver(unsigned char c) {
  switch (c) {
    case ' ': return cp437::kBottomLeft;
    case cp437::kBottomRight: return cp437::kTeeUp;
    default: return c;
  }
}

std::string Edge(unsigned char left, int width, unsigned char right) {
  std::string line(1, static_cast<char>(left));
  // A width of 2 or less gives just the two corners; width 5 puts three line cells between them.
  if (width > 2)
    line.append(static_cast<std::size_t>(width - 2), static_cast<char>(cp437::kHorizontal));
  line.push_back(static_cast<char>(right));
  return line;
}

}  // namespace

void DrawBox(Ui& ui, int row, int col, int width, int height) {
  Screen& screen = ui.screen();
  const int right = col + width - 1;
  const int bottom = row + height - 1;

  // Both corners must be read before the edge is printed over them.
  unsigned char topLeft = TopLeftOver(screen.CharAt(row, col));
  unsigned char topRight = TopRightOver(screen.CharAt(row, right));
  PutLabel(ui, row, col, Edge(topLeft, width, topRight));

  const std::string side(1, static_cast<char>(cp437::kVertical));
  // Stops above the bottom row, whose left cell is still to be read for its junction.
  for (int r = row + 1; r < bottom; ++r) {
    PutLabel(ui, r, col, side);
    PutLabel(ui, r, right, side);
  }

  unsigned char bottomLeft = BottomLeftOver(screen.CharAt(bottom, col));
  PutLabel(ui, bottom, col, Edge(bottomLeft, width, cp437::kBottomRight));
}

void ShowFieldHighlighted(Ui& ui) {
  const int f = ui.form.CurField;
  if (f < 1 || f > FormFieldTable::kCapacity) return;
  Screen& screen = ui.screen();
  // A negative width counts as 0, since the cast to size_t would make it huge.
  const int width = std::max(ui.form.FieldWidth[f], 0);
  screen.Green();
  screen.Locate(ui.form.FieldRow[f], ui.form.FieldCol[f]);
  screen.Print(PadTo(ui.form.FieldValue[f], static_cast<std::size_t>(width)));
  screen.Normal();
  // The line end moves the cursor down but never scrolls the form.
  const int row = ui.form.FieldRow[f];
  screen.Locate(row < Screen::kRows ? row + 1 : row, 1);
}

void PutReverse(Ui& ui, int row, int col, std::string_view text) {
  ui.screen().Reverse();
  PutLabel(ui, row, col, text);
  ui.screen().Normal();
}

void PutReverseOnRow(Ui& ui, int row, int col, std::string_view text) {
  // With 80 columns, a text at column 75 has 80 - 75 + 1 = 6 cells; a column past the edge leaves
  // 0.
  const auto room = static_cast<std::size_t>(std::max(Screen::kCols - col + 1, 0));
  PutReverse(ui, row, col, text.substr(0, std::min(text.size(), room)));
}

void Blank(Ui& ui, int row, int col, int cells) {
  ui.screen().Normal();
  PutLabel(ui, row, col, std::string(static_cast<std::size_t>(cells), ' '));
}

}  // namespace varnolix
