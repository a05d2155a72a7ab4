/*
 * Checks how a menu table becomes a framed screen and how a key becomes a choice. Entry 0 of a
 * table is the title and the entries after it are the items, so the number MenuScreen returns is
 * also the index of the chosen entry. The layout tests compare the computed positions first, then
 * draw the menu and read the characters left on the screen. The key tests script refused keys
 * before an accepted one and count the bells.
 */
#include "screen/menu_screen.h"

#include <gtest/gtest.h>

#include "histories/history_entry.h"
#include "recall/recall.h"
#include "screen/screen_kit.h"
#include "shell/main_loop.h"
#include "support/ui_fixture.h"
#include "utilities/utility_menu.h"

namespace varnolix {
namespace {

using testing::UiFixture;

struct LayoutCase {
  const char* name;
  // Holds the function, not the table, so the table is fetched only when a test runs and not while
  // the constants are being set up.
  const MenuTable& (*table)();
  int w, left, right, bottom, titleCol;
  const char* prompt;
};

// The numbers in a row depend on each other: left and right add up to 80, and bottom is the number
// of items plus 7. The main menu has 9 items, A to H and Q, so its bottom is row 16. A menu that
// gains an item needs a new bottom and prompt here, and a longer item may change the width and the
// columns too.
const LayoutCase kLayouts[] = {
    {"Main", MainMenu, 45, 14, 66, 16, 36, " A B C D E F G H Q ==>"},
    {"HistoryEntry", HistoryEntryMenu, 25, 24, 56, 13, 31, " A B C D E or <ESC> ==>"},
    {"SlideRecall", SlideRecallMenu, 42, 16, 64, 17, 28, " A B C D E F G H I or <ESC> ==>"},
    {"HistoryRecall", HistoryRecallMenu, 48, 13, 67, 18, 28, " A B C D E F G H I J or <ESC> ==>"},
    {"Utility", UtilityMenu, 22, 26, 54, 10, 34, " A B or <ESC> ==>"},
};

// GoogleTest finds this overload by argument type and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class MenuLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MenuLayouts, FrameTitleItemsAndPromptWhereTheyBelong) {
  const LayoutCase& c = GetParam();
  const MenuTable& table = c.table();
  MenuLayout layout = LayOutMenu(table);
  EXPECT_EQ(layout.width, c.w);
  EXPECT_EQ(layout.left, c.left);
  EXPECT_EQ(layout.right, c.right);
  EXPECT_EQ(layout.bottom, c.bottom);
  EXPECT_EQ(layout.titleCol, c.titleCol);
  EXPECT_EQ(layout.prompt, c.prompt);

  // MenuScreen needs an accepted key to return. The menu stays on the screen afterwards, which is
  // what the checks below read.
  UiFixture f;
  f.keyboard.Type("A");
  EXPECT_EQ(MenuScreen(f.ui, table), 1);

  // The title entry is not an item. Items start at row 5, so the last is on row n + 4, followed by
  // a rule, the prompt and the frame's bottom on n + 5, n + 6 and n + 7.
  const int n = static_cast<int>(table.size()) - 1;
  EXPECT_EQ(f.screen.CharAt(2, c.left), cp437::kTopLeft);
  EXPECT_EQ(f.screen.CharAt(2, c.right), cp437::kTopRight);
  EXPECT_EQ(f.screen.CharAt(c.bottom, c.left), cp437::kBottomLeft);
  EXPECT_EQ(f.screen.CharAt(c.bottom, c.right), cp437::kBottomRight);
  for (int row = 3; row < c.bottom; ++row) {
    EXPECT_EQ(f.screen.CharAt(row, c.left), cp437::kVertical) << "row " << row;
    EXPECT_EQ(f.screen.CharAt(row, c.right), cp437::kVertical) << "row " << row;
  }
  EXPECT_EQ(f.Row(1), std::string(25, ' ') + "* * * V A R N O L I X * * *");
  EXPECT_EQ(f.Text(3, c.titleCol, static_cast<int>(table[0].size())), table[0]);
  EXPECT_EQ(f.Text(4, c.left + 3, c.w), std::string(static_cast<std::size_t>(c.w), '\xC4'));
  EXPECT_EQ(f.Text(n + 5, c.left + 3, c.w), std::string(static_cast<std::size_t>(c.w), '\xC4'));
  EXPECT_EQ(f.Text(5, c.left + 3, 3 + static_cast<int>(table[1].size())), "A) " + table[1]);
  // rfind with position 0 tests for a prefix. A last item that begins with RETURN is labelled with
  // the Esc key, any other with Q.
  const std::string last = (table[n].rfind("RETURN", 0) == 0 ? "<ESC> " : "Q) ") + table[n];
  EXPECT_EQ(f.Text(n + 4, c.left + 3, static_cast<int>(last.size())), last);
  EXPECT_EQ(f.Text(n + 6, c.left + 3, static_cast<int>(layout.prompt.size())), layout.prompt);
  EXPECT_EQ(f.display.Bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(AllMenus, MenuLayouts, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
  const char* name;
  const MenuTable& (*table)();
  std::string keys;  // refused keys first, then the accepted one
  int choice;
  int bells;
};

// Esc picks the last item in the menus that offer it, so its number is the item count: 6 for
// history entry, 10 for slide recall. Each refused key rings once and the menu goes on waiting, so
// "Qqb" gives two bells and then choice 2.
TEST(MenuScreen, AcceptedAndRefusedKeys) {
  const KeyCase cases[] = {
      {"lower a", MainMenu, "a", 1, 0},
      {"upper A", MainMenu, "A", 1, 0},
      {"q quits", MainMenu, "q", 9, 0},
      {"I is not an item of the main menu", MainMenu, "IB", 2, 1},
      {"Esc refused in the main menu", MainMenu, "\x1bh", 8, 1},
      {"arrow refused", MainMenu, keys::kUp + "c", 3, 1},
      {"Esc in history entry", HistoryEntryMenu, "\x1b", 6, 0},
      {"F refused in history entry", HistoryEntryMenu, "Fe", 5, 1},
      {"Esc in slide recall", SlideRecallMenu, "\x1b", 10, 0},
      {"i in slide recall", SlideRecallMenu, "i", 9, 0},
      {"Esc in history recall", HistoryRecallMenu, "\x1b", 11, 0},
      {"J in history recall", HistoryRecallMenu, "J", 10, 0},
      {"Esc in utility", UtilityMenu, "\x1b", 3, 0},
      {"Q refused in utility", UtilityMenu, "Qqb", 2, 2},
  };
  for (const KeyCase& c : cases) {
    UiFixture f;
    // Extended keys arrive as two bytes; script each byte pair as one key.
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      if (c.keys[i] == '\0') {
        // Pressed separately, the two bytes would count as two refused keys and ring twice; the
        // extra step of i skips the second byte.
        f.keyboard.Press(c.keys.substr(i, 2));
        ++i;
      } else {
        f.keyboard.Press(std::string(1, c.keys[i]));
      }
    }
    EXPECT_EQ(MenuScreen(f.ui, c.table()), c.choice) << c.name;
    EXPECT_EQ(f.display.Bells(), c.bells) << c.name;
  }
}

TEST(MenuScreen, PrintOutTitlesReplaceTheRecallTitles) {
  UiFixture f;
  f.keyboard.Type("\x1b");
  // The third argument replaces the title only. The items still come from the table, so Esc
  // returns 10 as it does under the table's own title.
  EXPECT_EQ(MenuScreen(f.ui, SlideRecallMenu(), RecallMenuTitle(RecallHalf::kSlides, true)), 10);
  EXPECT_EQ(f.Text(3, 29, 20), "SLIDE PRINT-OUT MENU");
  // Searching the whole row also catches remains of the longer or shifted table title beside the
  // new one.
  EXPECT_EQ(f.Row(3).find("RECALL"), std::string::npos);

  UiFixture g;
  g.keyboard.Type("\x1b");
  MenuScreen(g.ui, HistoryRecallMenu(), RecallMenuTitle(RecallHalf::kHistories, true));
  EXPECT_EQ(g.Text(3, 28, 22), "HISTORY PRINT-OUT MENU");
  EXPECT_EQ(g.Row(3).find("RECALL"), std::string::npos);

  // On the screen the recall menus keep their own titles.
  for (const RecallHalf half : {RecallHalf::kSlides, RecallHalf::kHistories}) {
    EXPECT_FALSE(RecallMenuTitle(half, false).has_value());
  }
}

TEST(MenuScreen, SlideRecallFirstItemKeepsItsTrailingBlank) {
  // The length stands in for the blank: without it the item would have 32 characters.
  EXPECT_EQ(SlideRecallMenu()[1].size(), 33u);
}

}  // namespace
}  // namespace varnolix
