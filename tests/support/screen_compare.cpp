/*
 * Turns a screen into trimmed UTF-8 rows and compares them with a text file, reporting the first
 * row that differs. In update mode the file is written instead and the comparison counts as a
 * match.
 */
#include "support/screen_compare.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/cp437.h"
#include "platform/text.h"

namespace varnolix::testing {

std::string TrimmedRow(const Screen& screen, int row) {
  return TrimRight(screen.RowText(row));
}

std::string ScreenText(const Screen& screen) {
  std::string out;
  for (int row = 1; row <= Screen::kRows; ++row) {
    out += Cp437ToUtf8(TrimmedRow(screen, row));
    out += '\n';
  }
  return out;
}

std::string CompareWithSavedScreen(const Screen& screen, const std::string& name) {
  const std::string path = std::string(VARNOLIX_TEST_DATA) + "/screens/" + name + ".txt";
  const std::string actual = ScreenText(screen);
  const char* update = std::getenv("VARNOLIX_UPDATE_SCREENS");
  // Only the exact value "1" switches to writing; with any other value the comparison goes on.
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return "no saved screen " + path + " (run with VARNOLIX_UPDATE_SCREENS=1 to create it)";
  std::stringstream saved;
  saved << in.rdbuf();
  const std::string expected = saved.str();
  if (expected == actual) return {};

  std::istringstream e(expected), a(actual);
  std::string el, al;
  for (int row = 1; row <= Screen::kRows; ++row) {
    std::getline(e, el);
    std::getline(a, al);
    if (el != al) {
      return "row " + std::to_string(row) + " differs\n  saved:  [" + el + "]\n  actual: [" + al +
             "]";
    }
  }
  // Reached when the rows match one by one but the whole texts do not, for example when the saved
  // file has further lines or lacks the last newline.
  return "screens differ after row 25";
}

}  // namespace varnolix::testing
