#pragma once

#include <optional>
#include <string>
#include <vector>

#include "screen/ui.h"

namespace varnolix {

// A menu: element 0 is its title, elements 1..n its items in display order.
// A menu whose last item begins with "RETURN" is a sub-menu whose last item is
// chosen with Esc; any other menu's last item is chosen with "Q".
using MenuTable = std::vector<std::string>;

// Where MenuScreen draws a menu; computed from the table alone.
struct MenuLayout {
  int width = 0;  // w
  int left = 0;
  int right = 0;
  int top = 2;
  int bottom = 0;
  int titleCol = 0;  // column of the table's own title
  std::string prompt;
  std::string keys;  // the accepted keys in item order (Esc as code 27)
};
MenuLayout LayOutMenu(const MenuTable& table);

// A title shown in place of the table's own, at a column of its own.
struct MenuTitle {
  std::string text;
  int col = 0;
};

// Clears the screen, draws the menu (under title when given, else under the
// table's own title, centred) and waits for one of its keys; returns the
// chosen item number 1..n. Refused keys sound the bell. A note (at most 78
// characters) is shown centred on row 22, below the menu.
int MenuScreen(Ui& ui, const MenuTable& table, const std::optional<MenuTitle>& title = std::nullopt,
               const std::string& note = "");

// The double-line frame with corners at (top,left) and (bottom,right); it
// does not merge with lines already on the screen.
void DrawMenuBox(Ui& ui, int left, int right, int top, int bottom);

}  // namespace varnolix
