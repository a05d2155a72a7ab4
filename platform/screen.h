#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace varnolix {

// One character cell: a code page 437 character code and its colours
// (standard 16-colour text attributes).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

// The in-memory 80 x 25 text screen everything draws on. Rows and columns
// count from 1. Printing happens at the cursor in the current colours and
// wraps after column 80; a line end, or wrapping, on the bottom row of the text
// window scrolls the window up by one row. The text window is rows 1 to 24
// unless narrowed (the prompt line uses rows 21 to 24); row 25 is outside the
// normal window and is only written by positioning the cursor there.
class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kDefaultWindowBottom = 24;

  Screen();

  // Clears the whole screen in the current colours; the cursor goes home.
  void Clear();
  // Clears the text window only; the cursor goes to its first row.
  void ClearWindow();
  void SetWindow(int top, int bottom);
  void ResetWindow();
  int WindowTop() const { return windowTop_; }
  int WindowBottom() const { return windowBottom_; }

  void SetColor(int fg, int bg);
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }
  void Normal() { SetColor(7, 0); }
  void Reverse() { SetColor(0, 7); }
  void Green() { SetColor(10, 0); }

  void Locate(int row, int col);
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
  bool CursorVisible() const { return cursorVisible_; }

  // Prints the text at the cursor; a byte 13 in the text acts as a line end.
  void Print(std::string_view text);
  // Print followed by a line end.
  void PrintLine(std::string_view text);
  void LineEnd();
  // Writes one character at the cursor and advances it.
  void PutChar(std::uint8_t ch);

  std::uint8_t CharAt(int row, int col) const;
  const Cell& At(int row, int col) const;
  // The 80 characters of a row as bytes.
  std::string RowText(int row) const;
  // Increments on every change, so a display can tell whether to redraw.
  std::uint64_t Version() const { return version_; }

 private:
  void ScrollWindow();
  Cell& CellAt(int row, int col);

  std::array<Cell, kRows * kCols> cells_{};
  int row_ = 1;
  int col_ = 1;
  int fg_ = 7;
  int bg_ = 0;
  int windowTop_ = 1;
  int windowBottom_ = kDefaultWindowBottom;
  bool cursorVisible_ = false;
  // A character written in column 80 wraps only when the next one comes, so
  // a full row followed by a line end moves down one row, not two.
  bool pendingWrap_ = false;
  std::uint64_t version_ = 0;
};

}  // namespace varnolix
