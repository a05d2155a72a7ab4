/*
 * Lays out a menu, draws it and waits for a choice. LayOutMenu works out the box, the prompt and
 * the accepted keys from the table alone; MenuScreen draws from that layout and turns a key's
 * position in it into the item number. Both ask IsSubMenu about the last item, so its label on the
 * screen and the key that chooses it agree.
 */
#include "screen/menu_screen.h"

#include <cmath>

#include "screen/screen_kit.h"

namespace varnolix {

namespace {

constexpr const char* kProductTitle = "* * * V A R N O L I X * * *";

// Halves go to the even column under the default rounding mode: 25.5 gives 26, and so does 26.5.
int RoundHalfEven(double value) {
  return static_cast<int>(std::nearbyint(value));
}

// True only when the last element starts with "RETURN". The table must not be empty, as back()
// needs an element.
bool IsSubMenu(const MenuTable& table) {
  return table.back().rfind("RETURN", 0) == 0;
}

}  // namespace

MenuLayout LayOutMenu(const MenuTable& table) {
  MenuLayout layout;
  const int n = static_cast<int>(table.size()) - 1;
  const bool subMenu = IsSubMenu(table);

  layout.prompt = " ";
  for (int i = 1; i <= n; ++i) {
    std::string label;
    if (i < n) {
      // Code 65 is "A", so item 1 gets "A", item 2 "B" and so on. One key is added per item, which
      // keeps the keys in item order.
      label = std::string(1, static_cast<char>(64 + i));
      layout.keys += label;
    } else if (subMenu) {
      label = "or <ESC>";
      layout.keys += '\x1b';
    } else {
      label = "Q";
      layout.keys += label;
    }
    layout.prompt += label + " ";
  }
  layout.prompt += "==>";

  std::size_t longest = table[0].size();
  for (int i = 1; i <= n; ++i)
    longest = std::max(longest, table[static_cast<std::size_t>(i)].size());
  // The 3 extra cells hold a label such as "A) " before the longest text.
  int w = static_cast<int>(longest) + 3;
  if (static_cast<int>(layout.prompt.size()) >= w) w = static_cast<int>(layout.prompt.size()) + 1;
  layout.width = w;

  // With a longest text of 20, w is 23: left is 25.5 rounded to 26 and right is 54, so the box is
  // centred on column 40.
  layout.left = RoundHalfEven(37.0 - w / 2.0);
  layout.right = 80 - layout.left;
  layout.top = 2;
  // Leaves room for the items on rows 5 to n + 4, then the lower rule, the prompt and the frame's
  // bottom line.
  layout.bottom = n + 7;
  layout.titleCol = RoundHalfEven(
      layout.left + (layout.right - static_cast<double>(table[0].size()) - layout.left) / 2.0);
  return layout;
}

void DrawMenuBox(Ui& ui, int left, int right, int top, int bottom) {
  Screen& screen = ui.screen();
  // The floor of 0 keeps a box with no room between its corners from turning a negative count into
  // a huge unsigned length.
  const std::string horizontal(static_cast<std::size_t>(std::max(right - left - 1, 0)),
                               static_cast<char>(cp437::kHorizontal));
  screen.Locate(top, left);
  screen.Print(std::string(1, static_cast<char>(cp437::kTopLeft)) + horizontal +
               static_cast<char>(cp437::kTopRight));
  for (int row = top + 1; row < bottom; ++row) {
    screen.Locate(row, left);
    screen.PutChar(cp437::kVertical);
    screen.Locate(row, right);
    screen.PutChar(cp437::kVertical);
  }
  screen.Locate(bottom, left);
  screen.Print(std::string(1, static_cast<char>(cp437::kBottomLeft)) + horizontal +
               static_cast<char>(cp437::kBottomRight));
}

int MenuScreen(Ui& ui, const MenuTable& table, const std::optional<MenuTitle>& title,
               const std::string& note) {
  Screen& screen = ui.screen();
  screen.Normal();
  screen.Clear();
  const MenuLayout layout = LayOutMenu(table);
  const int n = static_cast<int>(table.size()) - 1;
  const bool subMenu = IsSubMenu(table);

  DrawMenuBox(ui, layout.left, layout.right, layout.top, layout.bottom);

  for (int i = 1; i <= n; ++i) {
    std::string label;
    if (i < n) {
      label = std::string(1, static_cast<char>(64 + i)) + ") ";
    } else {
      label = subMenu ? "<ESC> " : "Q) ";
    }
    PutLabel(ui, i + 4, layout.left + 3, label + table[static_cast<std::size_t>(i)]);
  }

  const std::string product = kProductTitle;
  PutLabel(ui, 1, RoundHalfEven((80.0 - static_cast<double>(product.size())) / 2.0), product);

  if (title) {
    PutLabel(ui, 3, title->col, title->text);
  } else {
    PutLabel(ui, 3, layout.titleCol, table[0]);
  }

  const std::string rule(static_cast<std::size_t>(layout.width),
                         static_cast<char>(cp437::kSingleHorizontal));
  PutLabel(ui, 4, layout.left + 3, rule);
  PutLabel(ui, n + 5, layout.left + 3, rule);

  if (!note.empty()) {
    // Cut before centring, so the longest note starts at column 1 and stays within the 80 columns.
    const std::string shown = note.substr(0, 78);
    PutLabel(ui, 22, RoundHalfEven((80.0 - static_cast<double>(shown.size())) / 2.0), shown);
  }
  // Last, so that the cursor waits after it.
  PutLabel(ui, n + 6, layout.left + 3, layout.prompt);
  screen.SetCursorVisible(true);

  for (;;) {
    std::string key = ui.console.WaitKey();
    // Only one-character keys can choose an item; a longer key string falls through to the bell.
    if (key.size() == 1) {
      char c = key[0];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      // Small letters are folded first, so with keys "ABQ" a typed "b" is found at position 1 and
      // returns item 2.
      std::size_t pos = layout.keys.find(c);
      if (pos != std::string::npos) return static_cast<int>(pos) + 1;
    }
    ui.console.Bell();
  }
}

}  // namespace varnolix
