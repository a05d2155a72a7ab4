/*
 * Checks the prompt that takes over rows 21 to 24: the message goes on rows 21 and 22 and the
 * answer is typed on row 23. PromptLine gets a kind, which picks the wording, and a subject, which
 * names the thing asked for; together they decide the width and type of the field. An answer ended
 * by Enter is trimmed and kept in the Ui's LastPromptEntry, and a later prompt can quote it. The
 * tests script the keys first, since PromptLine returns only after one that ends it, and then read
 * the result, the screen and the remaining keys.
 */
#include "screen/prompt_line.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/field_editor.h"
#include "screen/key_script.h"
#include "support/scripted_keyboard.h"
#include "support/ui_fixture.h"

namespace varnolix {
namespace {

using testing::CellsColoured;
using testing::CellsText;
using testing::Feed;
using testing::KeyScript;
using testing::ProbedUi;
using testing::UiFixture;

const std::string kEnter = keys::kEnter;
const std::string kEsc = keys::kEsc;

// Every row gets its own letter and colours, so any cell changed shows.
void FillScreen(Screen& screen) {
  // Row 1 is filled with B and row 21 with V in colour 5 on 7, so neighbouring rows differ in both
  // letter and colour.
  for (int row = 1; row <= Screen::kRows; ++row) {
    screen.SetColor(row % 16, (row / 3) % 8);
    screen.Locate(row, 1);
    screen.Print(std::string(Screen::kCols, static_cast<char>('A' + row)));
  }
  // Without this the colours of the last row would still be set when the prompt starts to draw.
  screen.Normal();
}

// ASSERT_EQ leaves only this helper at the first differing cell, so one damaged row does not
// produce a failure for each of its columns, and the calling test goes on.
void ExpectRowsUnchanged(const Screen& before, const Screen& after, int first, int last) {
  for (int row = first; row <= last; ++row) {
    for (int col = 1; col <= Screen::kCols; ++col) {
      ASSERT_EQ(after.At(row, col), before.At(row, col)) << "row " << row << " col " << col;
    }
  }
}

// The key field is 0 unless a cursor key ended the prompt; then it holds that key's number, such
// as 8 for Up or 2 for Down. A cursor key ends the prompt only once something has been typed, and
// blanks count as typing. The typed text is then dropped, so the result is empty.
struct ReturnCase {
  const char* name;
  KeyScript keys;
  std::string result;
  PromptEnd end;
  int key;
  std::string lastEntry;
};

class PromptLineReturns : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(PromptLineReturns, HowItEndedTheAnswerAndLastEntry) {
  const ReturnCase& c = GetParam();
  UiFixture f;
  FillScreen(f.screen);
  const Screen before = f.screen;
  // A known old value shows which endings store an answer: Enter overwrites it, while Esc and the
  // cursor keys must leave it alone.
  f.ui.LastPromptEntry = "OLD";
  Feed(f.keyboard, c.keys);

  const PromptResult r = PromptLine(f.ui, prompt_kind::kTypeIn, prompt_subject::kSlideNumber);

  EXPECT_EQ(r.text, c.result);
  EXPECT_EQ(r.end, c.end);
  EXPECT_EQ(r.key, c.key);
  EXPECT_EQ(r.Escaped(), c.end == PromptEnd::kEsc);
  EXPECT_EQ(f.ui.LastPromptEntry, c.lastEntry);
  // A leftover key would mean that the prompt ended too early, and the next screen would receive
  // it.
  EXPECT_EQ(f.keyboard.Remaining(), 0u);
  // The prompt may touch only rows 21 to 24, so the rows above them and row 25 below must keep
  // their cells.
  ExpectRowsUnchanged(before, f.screen, 1, 20);
  ExpectRowsUnchanged(before, f.screen, 25, 25);
  EXPECT_EQ(f.Row(21), "Type in the slide # and hit <ENTER> or <ESC> for Menu");
  EXPECT_EQ(f.Row(22), "");
  EXPECT_EQ(f.Row(24), "");
  // The prompt moves the top of the window to row 21 while it asks. It must put the full window
  // back, or later output would stay confined to the lower rows.
  EXPECT_EQ(f.screen.WindowTop(), 1);
  EXPECT_EQ(f.screen.WindowBottom(), Screen::kDefaultWindowBottom);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(PromptLine, PromptLineReturns, ::testing::Values(
    //         name                          keys                                   result end                  key last
    ReturnCase{"EscAtOnce",                  {kEsc},                                "",    PromptEnd::kEsc,     0,  "OLD"},
    ReturnCase{"EscAfterTyping",             {"12", kEsc},                          "",    PromptEnd::kEsc,     0,  "OLD"},
    ReturnCase{"EnterReturnsTrimmedValue",   {" 12 ", kEnter},                      "12",  PromptEnd::kEntered, 0,  "12"},
    ReturnCase{"EmptyAndBlankAreAskedAgain", {kEnter, "   ", kEnter, "9", kEnter},  "9",   PromptEnd::kEntered, 0,  "9"},
    ReturnCase{"UpAfterTypingGivesEmpty",    {"12", keys::kUp},                     "",    PromptEnd::kKey,     8,  "OLD"},
    ReturnCase{"PgDnAfterTypingGivesEmpty",  {"12", keys::kPgDn},                   "",    PromptEnd::kKey,     3,  "OLD"},
    ReturnCase{"BlanksThenDownGiveEmpty",    {"  ", keys::kDown},                   "",    PromptEnd::kKey,     2,  "OLD"},
    ReturnCase{"UpWithoutTypingAsksAgain",   {keys::kUp, keys::kHome, "5", kEnter}, "5",   PromptEnd::kEntered, 0,  "5"}),
    [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(PromptLine, EnterOnTheEmptyFieldNeverReturns) {
  // The script holds one key. Enter on an empty field makes the prompt ask again, and the scripted
  // keyboard throws when no key is left, so the exception proves that the call was still waiting.
  UiFixture f;
  f.keyboard.Press(kEnter);

  EXPECT_THROW(PromptLine(f.ui, prompt_kind::kTypeIn, prompt_subject::kTitle), ScriptExhausted);
  // The window is restored even when an exception ends the call.
  EXPECT_EQ(f.screen.WindowTop(), 1);
}

TEST(PromptLine, NoRecordFoundQuotesTheLastEntryOnTwoRows) {
  UiFixture f;
  // This first prompt supplies the value quoted by the second. Both must use the same fixture,
  // because the last entry lives in its Ui.
  Feed(f.keyboard, {"  12 ", kEnter});
  PromptLine(f.ui, prompt_kind::kTypeIn, prompt_subject::kSlideNumber);
  ASSERT_EQ(f.ui.LastPromptEntry, "12");

  f.keyboard.Press(kEsc);
  EXPECT_TRUE(
      PromptLine(f.ui, prompt_kind::kNoRecordFound, prompt_subject::kSlideNumber).Escaped());

  // The quoted value is the trimmed "12", not the typed text with its leading blanks.
  EXPECT_EQ(f.Row(21), "No record found for 12");
  EXPECT_EQ(f.Row(22), "Enter another slide # and hit <ENTER> or <ESC> for Menu");
  // An answer stays visible on row 23 after its prompt ends, so the empty row shows that the
  // second prompt cleared the "12" left by the first.
  EXPECT_EQ(f.Row(23), "");
}

struct MessageCase {
  const char* name;
  int kind;
  int subject;
  std::string lastEntry;
  std::string row21;
  std::string row22;
};

class PromptLineMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(PromptLineMessages, ShowTheMessageOnRowsTwentyOneAndTwentyTwo) {
  const MessageCase& c = GetParam();
  UiFixture f;
  FillScreen(f.screen);
  f.ui.LastPromptEntry = c.lastEntry;
  // Esc ends every kind of prompt used here and leaves the message on the screen to be read.
  f.keyboard.Press(kEsc);

  PromptLine(f.ui, c.kind, c.subject);

  // In the long case the fixed words take 20 cells, which leaves 60 of the 80 for the quoted
  // value.
  EXPECT_EQ(f.Row(21), c.row21);
  EXPECT_EQ(f.Row(22), c.row22);
  EXPECT_EQ(f.Row(23), "");
  EXPECT_EQ(f.Row(24), "");
  // The row was filled in colour 5 on 7, so 7 on 0 across all 80 cells shows that the part beyond
  // the message was cleared as well.
  EXPECT_TRUE(CellsColoured(f.screen, 21, 1, 80, 7, 0));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(PromptLine, PromptLineMessages, ::testing::Values(
    MessageCase{"TypeInYear",          1, 3,  "",     "Type in the year and hit <ENTER> or <ESC> for Menu", ""},
    MessageCase{"TypeInPlaceOrShow",   1, 19, "",     "Type in the place or show name and hit <ENTER> or <ESC> for Menu", ""},
    MessageCase{"NoRecordFoundTitle",  2, 9,  "SUN",  "No record found for SUN", "Enter another title and hit <ENTER> or <ESC> for Menu"},
    MessageCase{"AllOrYear",           3, 10, "",     "(A)ll, or enter a specific year  or <ESC> for Menu  (A or yy or <ESC>)", ""},
    MessageCase{"NoSlides",            4, 12, "",     "No slide records in the index. Hit any LETTER key to proceed.....", ""},
    MessageCase{"NoHistories",         4, 11, "",     "No history records in the index. Hit any LETTER key to proceed.....", ""},
    MessageCase{"NoSalesForTheYear",   5, 15, "1991", "No sales records for the year 1991", "Enter another year and hit <ENTER> or <ESC> for Menu"},
    MessageCase{"NoMatch",             6, 6,  "ROSE", "No match was found for ROSE", "Enter another key word and hit <ENTER> or <ESC> for Menu"},
    // A quoted value too long for the row is cut at the edge rather than
    // pushing the message into the input row.
    MessageCase{"LongEntryIsCut",      2, 1,  std::string(150, 'W'), "No record found for " + std::string(60, 'W'),
                "Enter another place or competition and hit <ENTER> or <ESC> for Menu"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });
// clang-format on

struct FieldCase {
  const char* name;
  int kind;
  int subject;
  std::string typed;  // exactly fills the field
  std::string result;
};

// The one-key acknowledgement ends at its key; every other kind waits.
bool WaitsForEnter(const FieldCase& c) {
  // The acknowledgement field is one cell wide and ends as soon as it is filled, so an extra key
  // or Enter scripted for it would never be read.
  return c.kind != prompt_kind::kNoRecords;
}

class PromptLineField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(PromptLineField, WidthAndTypeFollowKindAndSubject) {
  // The same subject can have different widths under different kinds: subject 9 takes 50
  // characters when typed in, but 39 after a failed match.
  const FieldCase& c = GetParam();
  UiFixture f;
  f.keyboard.Type(c.typed);
  // A key past the full field is refused with the bell and changes nothing;
  // Enter then ends the answer. Both would be left over for the next screen
  // if the full field ended the input.
  if (WaitsForEnter(c)) {
    f.keyboard.Type("7");
    f.keyboard.Press(kEnter);
  }

  const PromptResult r = PromptLine(f.ui, c.kind, c.subject);

  EXPECT_EQ(r.text, c.result);
  // The one-key acknowledgement also reports kEntered, although no Enter was pressed.
  EXPECT_EQ(r.end, PromptEnd::kEntered);
  EXPECT_EQ(f.keyboard.Remaining(), 0u);
  // The single bell belongs to the key past the full field. Characters that the field type does
  // not allow, such as the "a" in "19a91", are dropped without a bell, or the count would be
  // higher.
  EXPECT_EQ(f.display.Bells(), WaitsForEnter(c) ? 1 : 0);
  EXPECT_EQ(f.Row(23), c.result);
}

std::string Sevens(int n) {
  // A 7 is accepted by digit fields and text fields alike and has no upper case, so the expected
  // result equals what was typed.
  return std::string(static_cast<std::size_t>(n), '7');
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(PromptLine, PromptLineField, ::testing::Values(
    FieldCase{"Place",                1, 1,  Sevens(38),    Sevens(38)},
    FieldCase{"YearDigitsOnly",       1, 3,  "19a91",       "1991"},
    FieldCase{"SubjectNumber",        1, 4,  "12",          "12"},
    FieldCase{"MediaNumber",          1, 5,  "2x0",         "20"},
    FieldCase{"KeyWord",              1, 6,  Sevens(50),    Sevens(50)},
    FieldCase{"KeyWordText",          1, 7,  Sevens(50),    Sevens(50)},
    FieldCase{"SlideNumberUpperCase", 1, 8,  "91-00012-ca", "91-00012-CA"},
    FieldCase{"Title",                1, 9,  Sevens(50),    Sevens(50)},
    FieldCase{"AllOrYear",            3, 10, "a~199",       "A199"},
    FieldCase{"PlaceOrCompetition39", 1, 18, Sevens(39),    Sevens(39)},
    FieldCase{"PlaceOrShowName39",    1, 19, Sevens(39),    Sevens(39)},
    FieldCase{"NoRecordFoundSlide",   2, 8,  Sevens(11),    Sevens(11)},
    FieldCase{"AcknowledgeOneKey",    4, 12, "q",           "Q"},
    FieldCase{"AnotherYearDigits",    5, 13, "y2001",       "2001"},
    FieldCase{"NoMatchText39",        6, 9,  Sevens(39),    Sevens(39)}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(PromptLine, InputFieldIsInReverseVideoAtRowTwentyThree) {
  // The reverse video is gone once the prompt returns, so the screen has to be examined while it
  // waits. The probe copies it before each key.
  ProbedUi p;
  Feed(p.script, {"7", kEnter});

  const PromptResult r = PromptLine(p.ui, prompt_kind::kTypeIn, prompt_subject::kYear);

  // Two scripted keys give two copies. The check must stop the test on failure, because the next
  // line reads the first copy.
  ASSERT_EQ(p.seen.size(), 2u);
  const Screen& asking = p.seen[0];
  // Colour 0 on 7 is reverse video. It covers exactly the 4 cells of the year field, and the other
  // 76 cells of the row stay normal.
  EXPECT_TRUE(CellsColoured(asking, 23, 1, 4, 0, 7));
  EXPECT_TRUE(CellsColoured(asking, 23, 5, 76, 7, 0));
  EXPECT_EQ(asking.CursorRow(), 23);
  EXPECT_EQ(asking.CursorCol(), 1);
  EXPECT_TRUE(asking.CursorVisible());
  EXPECT_EQ(asking.WindowTop(), 21);
  EXPECT_EQ(CellsText(asking, 21, 1, 16), "Type in the year");
  EXPECT_EQ(r.text, "7");
}

TEST(PromptLine, WritesItsWidthsAndTypesIntoTheFormTable) {
  UiFixture f;
  FormFieldTable& form = f.ui.form;
  // The table is used from row 1. The fill values 99 and "Z" are ones the prompt does not write,
  // so any row still holding them was left alone.
  for (int row = 1; row <= FormFieldTable::kCapacity; ++row) {
    form.FieldWidth[row] = 99;
    form.FieldType[row] = "Z";
  }
  f.keyboard.Press(kEsc);

  PromptLine(f.ui, prompt_kind::kNoRecords, prompt_subject::kSlide);

  // Index 0 is only a placeholder that lets the lists line up with the rows. Rows 2 and 13 keep
  // the fill values; the others are written although this prompt asks about a single subject.
  // Callers therefore cannot expect their own settings in those rows to survive a prompt.
  const int widths[] = {0, 38, 99, 4, 2, 2, 50, 50, 11, 50, 4, 1, 1, 99};
  const char* types[] = {"", "U", "Z", "N", "N", "N", "U", "U", "U", "U", "U", "C", "C", "Z"};
  for (int row = 1; row <= 13; ++row) {
    EXPECT_EQ(form.FieldWidth[row], widths[row]) << "row " << row;
    EXPECT_EQ(form.FieldType[row], types[row]) << "row " << row;
  }
}

TEST(PromptLine, UnknownKindReturnsAsCancelledWithoutDrawing) {
  UiFixture f;
  FillScreen(f.screen);
  const Screen before = f.screen;

  // No key is scripted, and asking for one would throw, so returning at all shows that an unknown
  // kind never reaches the input. Callers see the same ending as for Esc, with an empty text.
  const PromptResult r = PromptLine(f.ui, 7, prompt_subject::kYear);

  EXPECT_EQ(r.text, "");
  EXPECT_EQ(r.end, PromptEnd::kEsc);
  ExpectRowsUnchanged(before, f.screen, 1, Screen::kRows);
}

}  // namespace
}  // namespace varnolix
