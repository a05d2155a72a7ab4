#pragma once

// screen/: the screen kit, field and form editors, prompt line, menu widget
// and value formatting the flows draw with. It uses platform only.

#include <string_view>

#include "screen/ui.h"

namespace varnolix {

// Code page 437 line characters.
namespace cp437 {
constexpr unsigned char kHorizontal = 205;        // ═
constexpr unsigned char kVertical = 186;          // ║
constexpr unsigned char kTopLeft = 201;           // ╔
constexpr unsigned char kTopRight = 187;          // ╗
constexpr unsigned char kBottomLeft = 200;        // ╚
constexpr unsigned char kBottomRight = 188;       // ╝
constexpr unsigned char kTeeDown = 203;           // ╦
constexpr unsigned char kTeeUp = 202;             // ╩
constexpr unsigned char kTeeRight = 204;          // ╠
constexpr unsigned char kTeeLeft = 185;           // ╣
constexpr unsigned char kCross = 206;             // ╬
constexpr unsigned char kSingleHorizontal = 196;  // ─
}  // namespace cp437

// Prints text at (row, col) in the current colour; the cursor is left after
// the text.
void PutLabel(Ui& ui, int row, int col, std::string_view text);
// Draws a double-line box with its top left corner at (row, col), turning
// corners that fall on an existing box's lines into junctions.
void DrawBox(Ui& ui, int row, int col, int width, int height);
// Shows field CurField's value padded to its width in bright green, then a
// line end; normal colour afterwards.
void ShowFieldHighlighted(Ui& ui);
// Prints text at a position in reverse video and returns to normal colour.
void PutReverse(Ui& ui, int row, int col, std::string_view text);
// The same, cut at the screen edge, so a long title cannot wrap.
void PutReverseOnRow(Ui& ui, int row, int col, std::string_view text);
// Blanks `cells` cells from a position, in normal colour.
void Blank(Ui& ui, int row, int col, int cells);

}  // namespace varnolix
