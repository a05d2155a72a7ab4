/*
 * Scripted keys are queued on a fake keyboard, EditField reads them, and the tests compare the
 * returned text and ending code, the bells rung, and the characters and colours left on the
 * screen. Three tables drive parameterised suites: one checks the state after the edit, one a full
 * field that waits for its ending key, and one the screen after each single key. The last suite
 * and some single tests use ProbedUi, which keeps a copy of the screen for each key read, so they
 * can look at the field while it is still being edited. The keys have to be queued before
 * EditField is called, since the call returns only when the edit has ended.
 */
#include "screen/field_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/format.h"
#include "screen/key_script.h"
#include "support/ui_fixture.h"

namespace varnolix {
namespace {

using testing::CellsColoured;
using testing::CellsText;
using testing::Feed;
using testing::KeyScript;
using testing::ProbedUi;
using testing::UiFixture;

// Rows and columns count from 1. Expected cursor positions below are written as offsets from kCol,
// so kCol + 3 is the fourth cell of the field.
constexpr int kRow = 5;
constexpr int kCol = 10;

// Four of the parameters are strings, so swapping mask and options still compiles and merely tests
// something else. A caller that leaves out the last argument gets a field that ends by itself once
// its last cell is filled.
FieldSetup Field(const std::string& type, int width, const std::string& mask,
                 const std::string& options, const std::string& initial,
                 FullField full = FullField::kEnds) {
  FieldSetup field;
  field.row = kRow;
  field.col = kCol;
  field.type = type;
  field.width = width;
  field.mask = mask;
  field.options = options;
  field.initial = initial;
  field.full = full;
  return field;
}

// Short names keep the table rows below readable. The two codes kLeftEnd and kRightEnd carry a
// suffix because kLeft and kRight are already the names of key strings in this namespace.
constexpr FieldEnd kNext = FieldEnd::kNext;
constexpr FieldEnd kEsc = FieldEnd::kEsc;
constexpr FieldEnd kDown = FieldEnd::kDown;
constexpr FieldEnd kPgDn = FieldEnd::kPgDn;
constexpr FieldEnd kLeftEnd = FieldEnd::kLeft;
constexpr FieldEnd kEnd = FieldEnd::kEnd;
constexpr FieldEnd kRightEnd = FieldEnd::kRight;
constexpr FieldEnd kHome = FieldEnd::kHome;
constexpr FieldEnd kUp = FieldEnd::kUp;
constexpr FieldEnd kPgUp = FieldEnd::kPgUp;

// What a finished field shows: its mask with the value over it.
std::string Shown(const std::string& mask, int width, const std::string& value) {
  // With the mask "  /  /  ", width 8 and the value "12/" the result is "12/  /  ": the value
  // covers the first three cells and the mask shows through in the rest. An empty mask gives a
  // blank field.
  std::string shown = PadTo(mask, static_cast<std::size_t>(width));
  // Both the replaced length and the inserted part are limited to the field's size, so a value
  // longer than the field cannot make the expected string longer than the cells it is compared
  // with.
  shown.replace(0, std::min(value.size(), shown.size()), value.substr(0, shown.size()));
  return shown;
}

// Rows are filled by position, so the order of these members must match the columns of the table;
// a new member belongs at the end or in every row.
struct EditCase {
  // Becomes part of the test's name, so it must be unique within the suite and made of letters,
  // digits and underscores, as GoogleTest requires.
  const char* name;
  std::string type;
  int width;
  std::string mask;
  std::string options;
  std::string initial;
  // An entry is either text typed character by character or one special key, so {"AB", kEnter} is
  // three key presses. The script must finish with the key that ends the edit, because leftover
  // keys fail the test.
  KeyScript keys;
  // The text EditField returns, which can differ from what the screen shows: Esc and a leading
  // double quote are the two such cases.
  std::string text;
  FieldEnd end;
  // An exact count, which is how the table tells a refused key from one that is silently ignored:
  // a letter in a number field gives 0, a wrong letter in a command field gives 1.
  int bells;
};

// Some rows turn on where the cursor stands. In RightInsideTextMovesOneCell, two Lefts after "ABC"
// reach B, Right moves to C and X overtypes it, giving "ABX". In
// RightBackOnFirstCellEndsWithTypedText, three Lefts reach the first cell, where Right ends the
// edit instead of moving. InsertOnFirstCellFillsTheField needs no Enter, because the inserted D
// makes four characters in a field of four.
class EditFieldKeys : public ::testing::TestWithParam<EditCase> {};

// The fixture is built inside the body, so each row starts with its own screen, keyboard and bell
// count and the rows can run in any order.
TEST_P(EditFieldKeys, EndsWithTextCodeAndScreen) {
  const EditCase& c = GetParam();
  UiFixture f;
  Feed(f.keyboard, c.keys);

  const FieldResult r =
      EditField(f.ui.console, Field(c.type, c.width, c.mask, c.options, c.initial));

  EXPECT_EQ(r.text, c.text);
  EXPECT_EQ(r.end, c.end);
  EXPECT_EQ(f.display.Bells(), c.bells);
  // The edit must end on the last key, not before it.
  EXPECT_EQ(f.keyboard.Remaining(), 0u);
  // After a ditto the cells still hold the old value in reverse video, so neither of the checks
  // below would hold. The test is on the whole text: a quote typed later, as in "A\"", is an
  // ordinary character and goes on to the screen checks.
  if (c.text == kDittoText) return;  // left as drawn for editing; see its own test
  // Esc takes the typed text off the screen, so the cells are compared with the bare mask.
  const std::string value = c.end == FieldEnd::kEsc ? std::string() : c.text;
  EXPECT_EQ(f.Text(kRow, kCol, c.width), Shown(c.mask, c.width, value));
  // Foreground 7 on background 0 is the normal colour. The field is drawn as 0 on 7 during the
  // edit, so this shows that the end of the edit redrew the full width, not just the typed part.
  EXPECT_TRUE(CellsColoured(f.screen, kRow, kCol, c.width, 7, 0));
}

// The blanks are the cells the user types into; the slashes are put in by the editor as the cursor
// reaches them. Six keys "120591" therefore fill all eight cells as "12/05/91".
const std::string kDate = "  /  /  ";
const std::string kMonthYear = "  /  ";
const std::string kEnter = keys::kEnter;
const std::string kLeft = keys::kLeft;
const std::string kRight = keys::kRight;
const std::string kIns = keys::kIns;
const std::string kDel = keys::kDel;
const std::string kBs = keys::kBackspace;

// clang-format off
INSTANTIATE_TEST_SUITE_P(EditField, EditFieldKeys, ::testing::Values(
    //       name                                     type wid mask        opts   initial   keys                                                text        code bells
    EditCase{"EnterKeepsOldValue",                    "U", 10, "",         "",    "ABCDEF", {kEnter},                                           "ABCDEF",   kNext, 0},
    EditCase{"TypedTextReplacesLongerOldValue",       "U", 10, "",         "",    "ABCDEF", {"AB", kEnter},                                     "AB",       kNext, 0},
    EditCase{"FullFieldEndsByItself",                 "A", 2,  "",         "",    "",       {"xy"},                                             "xy",       kNext, 0},
    EditCase{"DateMaskTypesItsSlashes",               "P", 8,  kDate,      "",    "",       {"120591"},                                         "12/05/91", kNext, 0},
    EditCase{"MonthYearWithABlank",                   "P", 5,  kMonthYear, "",    "",       {"5 91"},                                           "5 /91",    kNext, 0},
    EditCase{"ParenthesisMaskTypedAsFirstKey",        "P", 5,  "(   )",    "",    "",       {"123"},                                            "(123)",    kNext, 0},
    EditCase{"BackspaceOverTypedSlash",               "P", 5,  kMonthYear, "",    "",       {"12", kBs, kEnter},                                "12",       kNext, 0},
    EditCase{"NumberIgnoresLettersSilently",          "N", 6,  "",         "",    "",       {"1a2b.5", kEnter},                                 "12.5",     kNext, 0},
    EditCase{"CommandTakesLowerCaseOption",           "C", 1,  "",         "FAP", "",       {"x", "a"},                                         "A",        kNext, 1},
    EditCase{"CommandBeepsForEachRefusedKey",         "C", 1,  "",         "FAP", "",       {"x1 p"},                                           "P",        kNext, 3},
    EditCase{"UpperCaseTurnsLettersAndDropsTilde",    "U", 10, "",         "",    "",       {"b~`1{|}", kEnter},                                "B`1",      kNext, 0},
    EditCase{"FreeTextKeepsCaseAndBraces",            "A", 10, "",         "",    "",       {"aB~{", kEnter},                                   "aB~{",     kNext, 0},
    EditCase{"RightOnFirstCellKeepsOldValue",         "U", 10, "",         "",    "OLD",    {kRight},                                           "OLD",      kRightEnd, 0},
    EditCase{"LeftOnFirstCellDropsTypedText",         "U", 10, "",         "",    "OLD",    {"AB", kLeft, kLeft, kLeft},                        "OLD",      kLeftEnd, 0},
    EditCase{"RightJustAfterTypedTextEnds",           "U", 10, "",         "",    "OLD",    {"AB", kRight},                                     "AB",       kRightEnd, 0},
    EditCase{"RightInsideTextMovesOneCell",           "U", 10, "",         "",    "",       {"ABC", kLeft, kLeft, kRight, "X", kEnter},         "ABX",      kNext, 0},
    EditCase{"RightBackOnFirstCellEndsWithTypedText", "U", 10, "",         "",    "OLD",    {"ABC", kLeft, kLeft, kLeft, kRight},               "ABC",      kRightEnd, 0},
    EditCase{"DittoAsFirstKeyReturnsAtOnce",          "U", 10, "",         "",    "OLD",    {"\""},                                             "\"",       kNext, 0},
    EditCase{"DittoAsFirstKeyOfNumberField",          "N", 4,  "",         "",    "",       {"\""},                                             "\"",       kNext, 0},
    EditCase{"DittoLaterIsOrdinary",                  "A", 10, "",         "",    "",       {"A\"", kEnter},                                    "A\"",      kNext, 0},
    EditCase{"CtrlDEmptiesTheField",                  "U", 10, "",         "",    "OLD",    {"AB", keys::kCtrlD},                               "",         kNext, 0},
    EditCase{"InsertOnFirstCellFillsTheField",        "U", 4,  "",         "",    "",       {"ABC", kLeft, kLeft, kLeft, kIns, "D"},            "DABC",     kNext, 0},
    EditCase{"OvertypeOnFirstCell",                   "U", 4,  "",         "",    "",       {"ABC", kLeft, kLeft, kLeft, "X", kEnter},          "XBC",      kNext, 0},
    EditCase{"InsTwiceIsOvertypeAgain",               "U", 4,  "",         "",    "",       {"ABC", kLeft, kLeft, kLeft, kIns, kIns, "X", kEnter}, "XBC",   kNext, 0},
    EditCase{"InsertInsideText",                      "A", 10, "",         "",    "",       {"ACD", kLeft, kLeft, kIns, "B", kEnter},           "ABCD",     kNext, 0},
    EditCase{"BackspaceAtEndOfText",                  "U", 10, "",         "",    "",       {"ABC", kBs, kEnter},                               "AB",       kNext, 0},
    EditCase{"BackspaceThenRetype",                   "U", 10, "",         "",    "",       {"ABC", kBs, "X", kEnter},                          "ABX",      kNext, 0},
    EditCase{"BackspaceOnFirstCellDoesNothing",       "U", 10, "",         "",    "OLD",    {kBs, "A", kEnter},                                 "A",        kNext, 0},
    // Backspace inside the text sets everything from the cursor on back to the
    // mask while the typed length drops by one only.
    EditCase{"BackspaceInsideTextResetsTheRest",      "U", 10, "",         "",    "",       {"ABCD", kLeft, kLeft, kBs, kEnter},                "A  ",      kNext, 0},
    EditCase{"DelRemovesTheCharacterUnderTheCursor",  "U", 10, "",         "",    "",       {"ABCD", kLeft, kLeft, kLeft, kDel, kEnter},        "ACD",      kNext, 0},
    EditCase{"DelPutsTheMaskBackAtTheEnd",            "P", 8,  kDate,      "",    "",       {"1205", kLeft, kLeft, kLeft, kDel, kEnter},        "12/5/",    kNext, 0},
    EditCase{"DelAfterTheTextDoesNothing",            "U", 10, "",         "",    "",       {"AB", kDel, kEnter},                               "AB",       kNext, 0},
    EditCase{"OtherControlsAndExtendedKeysIgnored",   "A", 10, "",         "",    "",       {"A\x01\x7f", keys::Extended(59), "B", kEnter},     "AB",       kNext, 0},
    EditCase{"HomeEndsWithTypedText",                 "U", 10, "",         "",    "OLD",    {"AB", keys::kHome},                                "AB",       kHome, 0},
    EditCase{"UpEnds",                                "U", 10, "",         "",    "OLD",    {"AB", keys::kUp},                                  "AB",       kUp, 0},
    EditCase{"PgUpEnds",                              "U", 10, "",         "",    "OLD",    {"AB", keys::kPgUp},                                "AB",       kPgUp, 0},
    EditCase{"EndEnds",                               "U", 10, "",         "",    "OLD",    {"AB", keys::kEnd},                                 "AB",       kEnd, 0},
    EditCase{"DownEnds",                              "U", 10, "",         "",    "OLD",    {"AB", keys::kDown},                                "AB",       kDown, 0},
    EditCase{"PgDnEnds",                              "U", 10, "",         "",    "OLD",    {"AB", keys::kPgDn},                                "AB",       kPgDn, 0},
    EditCase{"NavigationWithoutTypingKeepsOldValue",  "U", 10, "",         "",    "OLD",    {keys::kDown},                                      "OLD",      kDown, 0},
    EditCase{"EscLeavesOnlyTheMask",                  "P", 8,  kDate,      "",    "OLD",    {"12", keys::kEsc},                                 "",         kEsc, 0},
    // Code page 437 characters as the terminal delivers them (one byte each).
    EditCase{"UpperCaseUsesTheCodePagesCapitals",     "U", 20, "",         "",    "",       {"Hommage \x85 C\x82zanne", kEnter},                "HOMMAGE \x85 C\x90ZANNE", kNext, 0},
    EditCase{"UpperCaseKeepsLettersWithoutCapital",   "U", 10, "",         "",    "",       {"\xE1\x98\xE3" "\xA4" "\x81" "\xE5", kEnter},          "\xE1\x98\xE3" "\xA5" "\x9A" "\xE4", kNext, 0},
    EditCase{"FreeTextKeepsAccentsAndLines",          "A", 10, "",         "",    "",       {"\x82\xCD\x9C", kEnter},                         "\x82\xCD\x9C", kNext, 0},
    EditCase{"NumberIgnoresAccentsSilently",          "N", 4,  "",         "",    "",       {"1\x82", keys::kUnknownChar, "2", kEnter},           "12",       kNext, 0},
    EditCase{"CommandBeepsForAnAccent",               "C", 1,  "",         "FAP", "",       {"\x82", keys::kUnknownChar, "f"},                    "F",        kNext, 2},
    EditCase{"UnknownCharacterBeepsAndIsNotStored",   "U", 10, "",         "",    "",       {"A", keys::kUnknownChar, "B", kEnter},              "AB",       kNext, 1},
    EditCase{"FunctionKeysAreIgnoredInAField",        "U", 10, "",         "",    "",       {"A", keys::FunctionKey(1), keys::FunctionKey(12), keys::kShiftTab, "B", kEnter}, "AB", kNext, 0}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });
// clang-format on

// A field that waits for its ending key once it is full: the prompt line's.
struct WaitCase {
  // Type, width and old value are the same for all rows (upper case, 4 cells, "OLD"), so a row
  // gives just the keys and what comes of them.
  const char* name;
  KeyScript keys;
  std::string text;
  FieldEnd end;
  // Each character typed past the last cell is refused with one bell: "ABCDEF" in four cells keeps
  // "ABCD" and rings twice, for E and for F.
  int bells;
};

// Once "ABCD" is typed the cursor stands behind the last cell, so two Lefts put it on C.
// Overtyping there gives "ABXD"; inserting pushes C into the last cell and D out of the field,
// giving "ABXC". Backspace from behind the last cell removes D, after which X can be typed in its
// place.
class EditFieldFullWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(EditFieldFullWaits, ForItsEndingKey) {
  const WaitCase& c = GetParam();
  UiFixture f;
  Feed(f.keyboard, c.keys);

  // The old value is there to be replaced: no row expects "OLD" back, since all of them type over
  // it or leave with Esc.
  const FieldResult r = EditField(f.ui.console, Field("U", 4, "", "", "OLD", FullField::kWaits));

  EXPECT_EQ(r.text, c.text);
  EXPECT_EQ(r.end, c.end);
  EXPECT_EQ(f.display.Bells(), c.bells);
  // This is what proves the waiting. Had the fourth character ended the edit, the keys after it
  // would still be queued.
  EXPECT_EQ(f.keyboard.Remaining(), 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EditField, EditFieldFullWaits, ::testing::Values(
    WaitCase{"EnterAfterTheFullField",      {"ABCD", kEnter},                        "ABCD", kNext, 0},
    WaitCase{"KeysPastTheEndAreRefused",    {"ABCDEF", kEnter},                      "ABCD", kNext, 2},
    WaitCase{"BackspaceCorrectsTheLastCell", {"ABCD", kBs, "X", kEnter},             "ABCX", kNext, 0},
    WaitCase{"OvertypeInsideTheFullField",  {"ABCD", kLeft, kLeft, "X", kEnter},     "ABXD", kNext, 0},
    WaitCase{"InsertDropsTheLastCell",      {"ABCD", kLeft, kLeft, kIns, "X", kEnter}, "ABXC", kNext, 0},
    WaitCase{"UpEndsTheFullField",          {"ABCD", keys::kUp},                     "ABCD", kUp, 0},
    WaitCase{"EscEndsTheFullField",         {"ABCD", keys::kEsc},                    "",     kEsc, 0},
    WaitCase{"DelPastTheTextDoesNothing",   {"ABCD", keys::kDel, kEnter},            "ABCD", kNext, 0}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(EditField, FullDateWaitsForEnterAfterItsTypedSlashes) {
  // Eight cells are full after six keys because both slashes are filled in by the editor. The
  // count of remaining keys then shows that Enter was read by this edit and not left for the next
  // one.
  UiFixture f;
  f.keyboard.Type("120591");
  f.keyboard.Press(kEnter);

  const FieldResult r = EditField(f.ui.console, Field("P", 8, kDate, "", "", FullField::kWaits));

  EXPECT_EQ(r.text, "12/05/91");
  EXPECT_EQ(f.keyboard.Remaining(), 0u);
}

// Keys one at a time: a text entry of a script is split into its characters.
KeyScript OneByOne(const KeyScript& script) {
  // Splitting lets the caller cut a script after any single key press. {"AB", "C"} becomes "A",
  // "B", "C", while a special key that takes more than one byte stays whole.
  KeyScript keys;
  for (const std::string& entry : script) {
    // A leading zero byte marks a key made of several bytes, and cutting it apart would feed its
    // bytes as separate keys. The check for an empty entry has to come first: entry[0] of an empty
    // string is also a zero byte, so the entry would be passed on as a key instead of being
    // dropped.
    if (!entry.empty() && entry[0] == '\0') {
      keys.push_back(entry);
    } else {
      // Calls the string constructor that takes a count and a character, making a string of one
      // character.
      for (char c : entry) keys.emplace_back(1, c);
    }
  }
  return keys;
}

// There is no column for options, which the test passes as empty, so a command field with option
// letters cannot be described here.
struct ShownCase {
  const char* name;
  std::string type;
  int width;
  std::string mask;
  std::string initial;
  // With kEnds a script must stay short of the last cell, because a prefix that fills the field
  // would end the edit before the added Enter. The rows that type "SUMMER" into six cells use
  // kWaits for that reason.
  FullField full;
  // Written without a closing Enter; the test adds one to every prefix.
  KeyScript keys;
  std::string kept;  // EditText after all the keys and Enter
};

// In BackspaceInsideTypedText three Lefts after "WINTER" reach T. Backspace steps onto N and
// blanks from there on, leaving "WI" with a typed length of 5, and X then gives "WIX" with two
// blanks. In InsertOnTheFirstCellOfOldValue the inserted X replaces "WINTER" rather than pushing
// it along, and BackspaceToNothingKeepsOld brings the old value back once nothing typed is left.
class EditFieldShowsWhatItKeeps : public ::testing::TestWithParam<ShownCase> {};

// After every key the field on the screen must be what Enter pressed at that
// moment keeps. Each prefix of the keys is replayed in a fresh edit ending
// with Enter: the screen just before that Enter is compared with the value
// the Enter gave.
TEST_P(EditFieldShowsWhatItKeeps, AfterEveryKey) {
  const ShownCase& c = GetParam();
  const KeyScript keys = OneByOne(c.keys);
  // The upper bound is included, so n keys give n + 1 replays. For "AB" these are Enter alone, A
  // then Enter, and A, B then Enter; the first one checks the field as it is drawn before anything
  // is typed.
  for (std::size_t k = 0; k <= keys.size(); ++k) {
    // Enter finishes an edit for good, so the next longer prefix has to start again on a new
    // screen.
    ProbedUi p;
    KeyScript prefix(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(k));
    prefix.push_back(kEnter);
    Feed(p.script, prefix);

    const FieldResult r =
        EditField(p.ui.console, Field(c.type, c.width, c.mask, "", c.initial, c.full));

    // Has to hold before the screens are looked at: if the edit ended early, the last one kept
    // would not be the screen Enter was pressed on. An ASSERT leaves the test body, so longer
    // prefixes are not tried either.
    ASSERT_EQ(p.script.Remaining(), 0u) << "the edit ended before Enter, after key " << k;
    // One screen is kept per key read, which makes k for the prefix and one for Enter. The last is
    // the screen as it stood when Enter was about to be read.
    ASSERT_EQ(p.seen.size(), k + 1);
    const Screen& beforeEnter = p.seen.back();
    EXPECT_EQ(CellsText(beforeEnter, kRow, kCol, c.width), Shown(c.mask, c.width, r.text))
        << "after " << k << " keys";
    EXPECT_TRUE(CellsColoured(beforeEnter, kRow, kCol, c.width, 0, 7)) << "after " << k << " keys";
    // The screen comparison cannot tell "WIX" from "WIX" followed by two blanks, since both look
    // the same over an empty mask. Comparing the final text itself pins down its length.
    if (k == keys.size()) {
      EXPECT_EQ(r.text, c.kept);
    }
  }
}

// These say what a full field does, and should not be confused with kEnd, which is the code for an
// edit ended by the End key.
const FullField kEnds = FullField::kEnds;
const FullField kWaits = FullField::kWaits;

// clang-format off
INSTANTIATE_TEST_SUITE_P(EditField, EditFieldShowsWhatItKeeps, ::testing::Values(
    //        name                              type wid mask        initial   full    keys                                       kept
    ShownCase{"BackspaceInsideTypedText",       "U", 10, "",         "",       kEnds,  {"WINTER", kLeft, kLeft, kLeft, kBs, "X"},  "WIX  "},
    ShownCase{"TypingOverAnOldValue",           "U", 10, "",         "WINTER", kEnds,  {"AB"},                                     "AB"},
    ShownCase{"InsertInsideTextOverOldValue",   "U", 10, "",         "WINTER", kEnds,  {"SN", kLeft, kIns, "X"},                   "SXN"},
    ShownCase{"InsertOnTheFirstCellOfOldValue", "U", 10, "",         "WINTER", kEnds,  {kIns, "X"},                                "X"},
    ShownCase{"BackspaceToNothingKeepsOld",     "U", 10, "",         "OLD",    kEnds,  {"A", kBs},                                 "OLD"},
    ShownCase{"DelInsideTextOverOldValue",      "U", 10, "",         "WINTER", kEnds,  {"ABC", kLeft, kLeft, kDel},                "AC"},
    ShownCase{"BackspaceInsideADate",           "P", 8,  kDate,      "",       kEnds,  {"1205", kLeft, kLeft, kBs},                "12/  "},
    ShownCase{"InsertBeforeADateSlash",         "P", 5,  kMonthYear, "",       kEnds,  {"1", kLeft, kIns, "2"},                    "21"},
    ShownCase{"InsertIntoAFullWaitingField",    "U", 6,  "",         "WINTER", kWaits, {"SUMMER", kLeft, kLeft, kIns, "X"},        "SUMMXE"},
    ShownCase{"BackspaceInAFullWaitingField",   "U", 6,  "",         "",       kWaits, {"SUMMER", kLeft, kLeft, kBs, "X"},         "SUMX "}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(EditField, ShowsMaskAndValueInReverseVideoWhileEditing) {
  ProbedUi p;
  Feed(p.script, {"1", "2", kEnter});

  const FieldResult r = EditField(p.ui.console, Field("P", 8, kDate, "", "3"));

  // Three keys give three screens: seen[0] is before "1", seen[1] before "2" and seen[2] before
  // Enter. The size is asserted because the lines below index up to 2.
  ASSERT_EQ(p.seen.size(), 3u);
  // The old value "3" lies over the first blank of the mask, and the cursor is on the first cell
  // rather than behind the value, as the first typed character will replace it.
  const Screen& atStart = p.seen[0];
  EXPECT_EQ(CellsText(atStart, kRow, kCol, 8), "3 /  /  ");
  EXPECT_TRUE(CellsColoured(atStart, kRow, kCol, 8, 0, 7));
  EXPECT_TRUE(atStart.CursorVisible());
  EXPECT_EQ(atStart.CursorRow(), kRow);
  EXPECT_EQ(atStart.CursorCol(), kCol);
  // After "1" the cursor stands on the second cell; after "2" the slash has
  // been typed for the user and the cursor is past it.
  EXPECT_EQ(p.seen[1].CursorCol(), kCol + 1);
  EXPECT_EQ(CellsText(p.seen[2], kRow, kCol, 8), "12/  /  ");
  EXPECT_EQ(p.seen[2].CursorCol(), kCol + 3);
  EXPECT_TRUE(CellsColoured(p.seen[2], kRow, kCol, 8, 0, 7));
  // The rest of the row is not part of the field.
  EXPECT_TRUE(CellsColoured(p.seen[2], kRow, kCol + 8, 5, 7, 0));

  // The slash filled in by the editor counts as typed text, so two keys return three characters,
  // while the blanks and the slash behind them belong to the mask and are not returned.
  EXPECT_EQ(r.text, "12/");
  EXPECT_EQ(CellsText(p.screen, kRow, kCol, 8), "12/  /  ");
  EXPECT_TRUE(CellsColoured(p.screen, kRow, kCol, 8, 7, 0));
  // Besides the field's cells, the current colour must be back to normal, or whatever is printed
  // next would come out in reverse video.
  EXPECT_EQ(p.screen.Foreground(), 7);
  EXPECT_EQ(p.screen.Background(), 0);
}

TEST(EditField, InsertAndDeleteRedrawTheWholeField) {
  ProbedUi p;
  // Ten key presses: A, C, D, Left, Left, Ins, B, Left, Del, Enter. The screen before the eighth,
  // the third from the end, shows the insert, and the last one shows the deletion.
  Feed(p.script, {"ACD", kLeft, kLeft, kIns, "B", kLeft, kDel, kEnter});

  const FieldResult r = EditField(p.ui.console, Field("A", 6, "", "", ""));

  // Before the Left that follows the inserted B, and before the Enter.
  const Screen& afterInsert = p.seen[p.seen.size() - 3];
  EXPECT_EQ(CellsText(afterInsert, kRow, kCol, 6), "ABCD  ");
  EXPECT_EQ(afterInsert.CursorCol(), kCol + 2);
  const Screen& afterDelete = p.seen.back();
  // The fourth cell must be blank again. Moving C and D one cell left without redrawing the rest
  // would leave a second D there.
  EXPECT_EQ(CellsText(afterDelete, kRow, kCol, 6), "ACD   ");
  EXPECT_EQ(afterDelete.CursorCol(), kCol + 1);
  EXPECT_EQ(r.text, "ACD");
}

TEST(EditField, DelKeepsTheMaskInPlaceBehindTheText) {
  ProbedUi p;
  // The editor turns "1205" into "12/05/" with the cursor behind it; three Lefts put it on the 0,
  // which Del removes.
  Feed(p.script, {"1205", kLeft, kLeft, kLeft, kDel, kEnter});

  const FieldResult r = EditField(p.ui.console, Field("P", 8, kDate, "", ""));

  // The text is now "12/5/", and the sixth cell, no longer covered by it, shows the mask's own
  // slash again. That is why two slashes stand together on the screen while just one is returned.
  EXPECT_EQ(CellsText(p.seen.back(), kRow, kCol, 8), "12/5//  ");
  EXPECT_EQ(p.seen.back().CursorCol(), kCol + 3);
  EXPECT_EQ(r.text, "12/5/");
}

TEST(EditField, DittoLeavesTheFieldAsDrawnForEditing) {
  UiFixture f;
  // No Enter is queued: a double quote as the first key ends the edit by itself.
  f.keyboard.Type("\"");

  const FieldResult r = EditField(f.ui.console, Field("U", 6, "", "", "OLD"));

  EXPECT_EQ(r.text, "\"");
  EXPECT_EQ(r.end, FieldEnd::kNext);
  // The quote is returned but not drawn, and the cells keep the reverse video of the edit. Drawing
  // the value that the ditto stands for is left to the caller.
  EXPECT_EQ(f.Text(kRow, kCol, 6), "OLD   ");
  EXPECT_TRUE(CellsColoured(f.screen, kRow, kCol, 6, 0, 7));
  // Later output is in the normal colour all the same.
  EXPECT_EQ(f.screen.Foreground(), 7);
  EXPECT_EQ(f.screen.Background(), 0);
}

// The description is an input only: the same field edited twice starts from
// the same value, mask and options each time.
TEST(EditField, TheSameFieldCanBeEditedAgain) {
  UiFixture f;
  const FieldSetup command = Field("C", 1, "X", "FAP", "F");
  // Keys for both edits are queued in advance: the first edit takes the Enter, the second takes z
  // and the other Enter.
  f.keyboard.Press(kEnter);
  f.keyboard.Type("z");
  f.keyboard.Press(kEnter);

  const FieldResult first = EditField(f.ui.console, command);
  const FieldResult second = EditField(f.ui.console, command);

  EXPECT_EQ(first.text, "F");
  EXPECT_EQ(second.text, "F");
  // The one bell is for z in the second edit, which shows that the option letters still apply
  // there and that the refused key did not replace "F".
  EXPECT_EQ(f.display.Bells(), 1);
  EXPECT_EQ(f.Text(kRow, kCol, 1), "F");
}

TEST(EditField, FieldIsCutAtTheRightEdgeOfTheScreen) {
  UiFixture f;
  FieldSetup field;
  // On a screen of 80 columns a field starting in column 78 has three cells left, so the width of
  // 10 is cut to 3.
  field.row = 10;
  field.col = 78;
  field.width = 10;
  field.type = "A";
  field.initial = "0123456789";
  f.keyboard.Type("abc");

  const FieldResult r = EditField(f.ui.console, field);

  EXPECT_EQ(r.text, "abc");
  // The edit ended without Enter, so the third character filled the field: the cut width counts
  // for typing as well as for drawing.
  EXPECT_EQ(r.end, FieldEnd::kNext);
  EXPECT_EQ(f.Text(10, 78, 3), "abc");
  // Ten characters of old value drawn uncut would have run on into this row.
  EXPECT_EQ(f.Row(11), "");
}

TEST(EditField, WidthBelowOneIsOneCell) {
  UiFixture f;
  FieldSetup field;
  field.row = 3;
  field.col = 1;
  // Without a lower limit there would be no cell to type into. Treated as one cell, the field is
  // full after a single key and ends by itself.
  field.width = 0;
  f.keyboard.Type("q");

  const FieldResult r = EditField(f.ui.console, field);

  EXPECT_EQ(r.text, "q");
  EXPECT_EQ(f.Row(3), "q");
}

}  // namespace
}  // namespace varnolix
