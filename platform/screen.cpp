/*
 * Turns printed text into coloured cells in a fixed grid, wrapping and scrolling as needed. Print
 * passes bytes to PutChar, which first calls LineEnd if a wrap is pending; LineEnd scrolls when
 * the cursor is on the window's bottom row. Cells keep the colours current when they were written.
 */
#include "platform/screen.h"

#include <algorithm>

namespace varnolix {

Screen::Screen() {
  Clear();
}

Cell& Screen::CellAt(int row, int col) {
  // Unlike At, this does not clamp, so callers must pass a position in range. Row 2, column 1
  // gives index 80.
  return cells_[(row - 1) * kCols + (col - 1)];
}

const Cell& Screen::At(int row, int col) const {
  row = std::clamp(row, 1, kRows);
  col = std::clamp(col, 1, kCols);
  return cells_[(row - 1) * kCols + (col - 1)];
}

std::uint8_t Screen::CharAt(int row, int col) const {
  return At(row, col).ch;
}

std::string Screen::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= kCols; ++col) text.push_back(static_cast<char>(CharAt(row, col)));
  return text;
}

void Screen::Clear() {
  Cell blank{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
  cells_.fill(blank);
  row_ = 1;
  col_ = 1;
  pendingWrap_ = false;
  ++version_;
}

void Screen::ClearWindow() {
  Cell blank{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
  for (int row = windowTop_; row <= windowBottom_; ++row) {
    for (int col = 1; col <= kCols; ++col) CellAt(row, col) = blank;
  }
  row_ = windowTop_;
  col_ = 1;
  pendingWrap_ = false;
  ++version_;
}

void Screen::SetWindow(int top, int bottom) {
  top = std::clamp(top, 1, kRows);
  // Clamping to top keeps at least one row: 10 and 5 give 10 to 10.
  bottom = std::clamp(bottom, top, kRows);
  windowTop_ = top;
  windowBottom_ = bottom;
  row_ = top;
  col_ = 1;
}

void Screen::ResetWindow() {
  windowTop_ = 1;
  windowBottom_ = kDefaultWindowBottom;
}

void Screen::SetColor(int fg, int bg) {
  fg_ = fg & 0x0F;
  bg_ = bg & 0x0F;
}

void Screen::Locate(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  pendingWrap_ = false;
  ++version_;
}

void Screen::ScrollWindow() {
  // Runs from the top down so each row is copied before it is overwritten.
  for (int row = windowTop_; row < windowBottom_; ++row) {
    for (int col = 1; col <= kCols; ++col) CellAt(row, col) = CellAt(row + 1, col);
  }
  Cell blank{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
  for (int col = 1; col <= kCols; ++col) CellAt(windowBottom_, col) = blank;
}

void Screen::LineEnd() {
  pendingWrap_ = false;
  col_ = 1;
  // On row 25 with the window ending at 24, neither branch runs: the cursor returns to column 1 of
  // the same row.
  if (row_ == windowBottom_) {
    ScrollWindow();
  } else if (row_ < kRows) {
    ++row_;
  }
  ++version_;
}

void Screen::PutChar(std::uint8_t ch) {
  if (pendingWrap_) LineEnd();
  CellAt(row_, col_) = Cell{ch, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
  ++version_;
  if (col_ < kCols) {
    ++col_;
  } else {
    pendingWrap_ = true;
  }
}

void Screen::Print(std::string_view text) {
  for (char c : text) {
    // A byte 10 is not a line end; it is stored as a cell.
    if (c == '\r') {
      LineEnd();
    } else {
      PutChar(static_cast<std::uint8_t>(c));
    }
  }
}

void Screen::PrintLine(std::string_view text) {
  Print(text);
  LineEnd();
}

}  // namespace varnolix
