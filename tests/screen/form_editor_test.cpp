/*
 * A small form of five fields is run through RunForm with scripted keys, and the tests check which
 * field it stops on, the values it stores, its result and what is drawn. FormFixture holds the
 * form's table, the setup handed to RunForm and a check hook that records every edit it is told
 * about. A test first changes the setup or the table, then calls Run, which queues the keys and
 * returns when the form has ended. The suites cover moving between fields, a locked first field,
 * the ways a form can start, a slide number carried into the heading, the ditto key and the
 * verdicts of the check.
 */
#include "screen/form_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/key_script.h"
#include "screen/screen_kit.h"
#include "support/ui_fixture.h"

namespace varnolix {
namespace {

using testing::CellsColoured;
using testing::Feed;
using testing::KeyScript;
using testing::UiFixture;

const std::string kEnter = keys::kEnter;
const std::string kEsc = keys::kEsc;
const std::string kDown = keys::kDown;
const std::string kUp = keys::kUp;
const std::string kLeft = keys::kLeft;
const std::string kRight = keys::kRight;
const std::string kHome = keys::kHome;
const std::string kEnd = keys::kEnd;
const std::string kPgUp = keys::kPgUp;
const std::string kPgDn = keys::kPgDn;

// Fields are numbered from 1, so loops over them run up to and including kCount, and the command
// field has the number kCount itself.
constexpr int kCount = 5;
constexpr int kCommand = kCount;

// A small form in two screen rows and a column, with the command field last:
//   1 (4,10)   2 (4,30)
//   3 (6,10)
//   4 (8,10)
//   5 (10,10) command, options F and X
struct FormFixture : UiFixture {
  // The hook keeps a pointer to this fixture, so a FormFixture must stay where it was built; a
  // copy's hook would still record into the original.
  FormFixture() {
    Define();
    // Accepts every edit and notes it. The value is read from the table because the form stores
    // it, trimmed, before it calls the check. An edit left with Esc does not get here, so the
    // field where Esc was pressed is not among the visits.
    setup.check = [this](int field, FieldEnd key) {
      visits.push_back(field);
      endings.push_back(static_cast<int>(key));
      checkedValues.push_back(ui.form.FieldValue[field]);
      return FieldVerdict::Accept();
    };
  }

  // Draws the form's table as a flow does: cleared first, then this form's
  // fields and options.
  void Define() {
    // The last four numbers name the field that the matching arrow key leads to; 0 means there is
    // none, and the form stays on the field.
    struct Layout {
      int row, col, width;
      const char* type;
      int left, right, up, down;
    };
    // Row 0 is a filler so that layout[f] describes field f. Fields 1 and 2 share a screen row,
    // which is why Down from field 1 leads to 3 and Right leads to 2.
    const Layout layout[kCount + 1] = {
        {},
        {4, 10, 5, "A", 0, 2, 0, 3},
        {4, 30, 5, "A", 1, 3, 1, 4},
        {6, 10, 5, "A", 2, 4, 1, 4},
        {8, 10, 5, "A", 3, 5, 3, 5},
        {10, 10, 1, "C", 4, 0, 4, 0},
    };
    // Must come before the new entries are set, as it would wipe them otherwise. It empties masks,
    // options and types but leaves the values alone, so a form that starts from stored values can
    // still find them.
    ClearFormTable(ui);
    FormFieldTable& form = ui.form;
    form.FieldCount = kCount;
    for (int f = 1; f <= kCount; ++f) {
      form.FieldRow[f] = layout[f].row;
      form.FieldCol[f] = layout[f].col;
      form.FieldWidth[f] = layout[f].width;
      form.FieldType[f] = layout[f].type;
      form.FieldLeft[f] = layout[f].left;
      form.FieldRight[f] = layout[f].right;
      form.FieldUp[f] = layout[f].up;
      form.FieldDown[f] = layout[f].down;
    }
    // The one field with option letters. A letter outside this list is refused with a bell, and a
    // lower-case one is stored as its capital.
    form.OptionLetters[kCommand] = "FX";
  }

  // The script has to bring the form to an end, by Esc, by an option letter on the command field
  // or by a verdict that ends it, because RunForm keeps asking for keys until then.
  void Run(const KeyScript& keys) {
    Feed(keyboard, keys);
    result = RunForm(ui, setup);
  }

  // Left as it is, this describes a new entry: the values are emptied and the form starts on field
  // 1.
  FormSetup setup;
  FormResult result = FormResult::kDone;

  // What the check hook saw after each edit: the field, the ending key and
  // the value.
  std::vector<int> visits;
  std::vector<int> endings;
  std::vector<std::string> checkedValues;
};

constexpr FormResult kDone = FormResult::kDone;
// Named differently from the form's own kEsc code because kEsc is the key in this namespace.
constexpr FormResult kEscaped = FormResult::kEsc;

struct MoveCase {
  const char* name;
  KeyScript keys;
  std::vector<int> visits;  // fields whose edits ended before the last key
  int endField;             // CurField when RunForm returned
  FormResult result;
  std::string command;
};

// LeftFollowsFieldLeft goes from field 1 down to 3, then left to 2, where Esc ends it: visits 1
// and 3, end field 2. EnterThroughEveryField passes fields 1 to 4 with Enter, and f on field 5
// completes the form, which sets CurField to 0. Left on 0 by completion but on the current field
// by Esc, CurField tells the two endings apart as well as the result does.
class RunFormMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(RunFormMoves, FollowTheFormsNavigation) {
  const MoveCase& c = GetParam();
  FormFixture f;

  f.Run(c.keys);

  EXPECT_EQ(f.visits, c.visits);
  EXPECT_EQ(f.ui.form.CurField, c.endField);
  EXPECT_EQ(f.result, c.result);
  EXPECT_EQ(f.ui.form.FieldValue[kCommand], c.command);
  EXPECT_EQ(f.keyboard.Remaining(), 0u);
  // Moves towards a neighbour numbered 0 are in the table too, so they must leave the form on its
  // field without a bell.
  EXPECT_EQ(f.display.Bells(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(RunForm, RunFormMoves, ::testing::Values(
    //       name                          keys                              visits           end code command
    MoveCase{"EscLeavesWithCodeOne",       {kEsc},                           {},              1,  kEscaped,   ""},
    MoveCase{"EnterGoesToNextField",       {kEnter, kEsc},                   {1},             2,  kEscaped,   ""},
    MoveCase{"FullFieldGoesToNextField",   {"abcde", kEsc},                  {1},             2,  kEscaped,   ""},
    MoveCase{"DownFollowsFieldDown",       {kDown, kEsc},                    {1},             3,  kEscaped,   ""},
    MoveCase{"RightFollowsFieldRight",     {kRight, kEsc},                   {1},             2,  kEscaped,   ""},
    MoveCase{"LeftFollowsFieldLeft",       {kDown, kLeft, kEsc},             {1, 3},          2,  kEscaped,   ""},
    MoveCase{"UpFollowsFieldUp",           {kDown, kDown, kUp, kEsc},        {1, 3, 4},       3,  kEscaped,   ""},
    MoveCase{"LeftOfZeroStays",            {kLeft, kEsc},                    {1},             1,  kEscaped,   ""},
    MoveCase{"UpOfZeroReEditsTheField",    {kUp, kEsc},                      {1},             1,  kEscaped,   ""},
    MoveCase{"EndGoesToCommandField",      {kEnd, kEsc},                     {1},             5,  kEscaped,   ""},
    MoveCase{"PgDnGoesToCommandField",     {"ab", kPgDn, kEsc},              {1},             5,  kEscaped,   ""},
    MoveCase{"HomeGoesToFirstField",       {kDown, kHome, kEsc},             {1, 3},          1,  kEscaped,   ""},
    MoveCase{"PgUpGoesToFirstField",       {kDown, kDown, kPgUp, kEsc},      {1, 3, 4},       1,  kEscaped,   ""},
    MoveCase{"DownOfZeroOnCommandStays",   {kEnd, kDown, kEsc},              {1, 5},          5,  kEscaped,   ""},
    MoveCase{"RightOfZeroOnCommandStays",  {kEnd, kRight, kEsc},             {1, 5},          5,  kEscaped,   ""},
    MoveCase{"OptionLetterCompletesForm",  {kEnd, "x"},                      {1, 5},          0,  kDone,   "X"},
    MoveCase{"EnterThroughEveryField",     {kEnter, kEnter, kEnter, kEnter, "f"}, {1, 2, 3, 4, 5}, 0, kDone, "F"}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(RunForm, EditedFieldsShowTheirValuesInTheNormalColour) {
  FormFixture f;

  // Field 1 gets "abc", field 2 gets " de", field 3 is left empty with End, and f on the command
  // field completes the form. Field 4 is skipped, so the check is called four times.
  f.Run({"abc", kEnter, " de", kEnter, kEnd, "f"});

  EXPECT_EQ(f.ui.form.FieldValue[1], "abc");
  EXPECT_EQ(f.ui.form.FieldValue[2], "de");  // blanks around a value are dropped
  EXPECT_EQ(f.checkedValues, (std::vector<std::string>{"abc", "de", "", "F"}));
  EXPECT_EQ(f.Text(4, 10, 5), "abc  ");
  // Trimming applies to the stored value alone: the screen keeps the blank that was typed in front
  // of "de".
  EXPECT_EQ(f.Text(4, 30, 5), " de  ");
  EXPECT_EQ(f.Text(10, 10, 1), "F");
  EXPECT_TRUE(CellsColoured(f.screen, 4, 10, 5, 7, 0));
  EXPECT_TRUE(CellsColoured(f.screen, 4, 30, 5, 7, 0));
  // Enter and a field that fills up both arrive as 0, so the command field ended by its letter f
  // looks the same to the check as one ended with Enter.
  EXPECT_EQ(f.endings, (std::vector<int>{0, 0, exit_code::kEnd, 0}));
}

struct LockCase {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing; each one
  // changes the default setup before the form runs.
  void (*set)(FormSetup&);
  int endField;
};

// The rows with end field 2 are exactly those that set slideLocked. A heading or a start on the
// command field does not lock anything by itself, as HistoryEntry and SlideEdit show.
class RunFormLock : public ::testing::TestWithParam<LockCase> {};

// Home and then Left from the first field reachable: field 1 unless the form
// belongs to a fixed slide.
TEST_P(RunFormLock, FirstFieldLockedOnlyForAFixedSlide) {
  FormFixture f;
  GetParam().set(f.setup);

  // End first brings forms that start on field 1 to the command field, so Home has a move to make
  // in each row. With the lock, Home stops on field 2, and Left must stay there although the table
  // names field 1 as its left neighbour.
  f.Run({kEnd, kHome, kLeft, kEsc});

  EXPECT_EQ(f.ui.form.CurField, GetParam().endField);
  EXPECT_EQ(f.result, FormResult::kEsc);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(RunForm, RunFormLock, ::testing::Values(
    LockCase{"SlideEntry",          [](FormSetup&) {},                                                                  1},
    LockCase{"HistoryEntry",        [](FormSetup& m) { m.heading = SlideHeading::kHistory; },                           1},
    LockCase{"PhotoEntry",          [](FormSetup& m) { m.heading = SlideHeading::kPhoto; m.carriedSlideNumber = ""; }, 1},
    LockCase{"SlideEdit",           [](FormSetup& m) { m.start = FormStart::kOnCommand; },                              1},
    LockCase{"HistoryFromNewSlide", [](FormSetup& m) { m.heading = SlideHeading::kHistory; m.carriedSlideNumber = "91-00012-CA"; m.slideLocked = true; }, 2},
    LockCase{"PhotoFromNewSlide",   [](FormSetup& m) { m.heading = SlideHeading::kPhoto; m.carriedSlideNumber = "91-00012-CA"; m.slideLocked = true; },   2},
    LockCase{"PhotoEdit",           [](FormSetup& m) { m.start = FormStart::kOnCommand; m.heading = SlideHeading::kPhoto; m.slideLocked = true; },     2},
    LockCase{"HistoryEdit",         [](FormSetup& m) { m.start = FormStart::kOnCommand; m.heading = SlideHeading::kHistory; m.slideLocked = true; },   2}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });
// clang-format on

void FillValues(FormFieldTable& form) {
  // Gives each element a different text, "V0" to "V5", so a value that was moved, emptied or kept
  // by mistake can be recognised by its number.
  for (int f = 0; f <= kCount; ++f) form.FieldValue[f] = "V" + std::to_string(f);
}

TEST(RunForm, NewEntryEmptiesEveryValueAndStartsOnFieldOne) {
  FormFixture f;
  FillValues(f.ui.form);

  f.Run({kEsc});

  // Starts at 0, so the element that belongs to no field has to be emptied as well.
  for (int i = 0; i <= kCount; ++i) EXPECT_EQ(f.ui.form.FieldValue[i], "") << "field " << i;
  EXPECT_EQ(f.ui.form.CurField, 1);
}

struct ModeCase {
  const char* name;
  // The one thing that varies: starting on the command field must work alike under all three
  // headings.
  SlideHeading heading;
};

class RunFormEditMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(RunFormEditMode, StartsOnTheCommandFieldWithTheStoredValues) {
  FormFixture f;
  f.setup.start = FormStart::kOnCommand;
  f.setup.heading = GetParam().heading;
  // The slide is not locked here, so this number must not replace the stored value of field 1; the
  // loop at the end expects to find "V1" there.
  f.setup.carriedSlideNumber = "91-00012-CA";
  FillValues(f.ui.form);
  // FillValues has put "V5" here, which is not one of the command field's options, so the field
  // starts empty instead.
  f.ui.form.FieldValue[kCommand] = "";

  f.Run({kEsc});

  EXPECT_EQ(f.result, FormResult::kEsc);
  EXPECT_EQ(f.ui.form.CurField, kCommand);
  // Esc is the first key and the form is already on its last field, so no edit has reached the
  // check.
  EXPECT_TRUE(f.visits.empty());
  for (int i = 1; i < kCount; ++i) EXPECT_EQ(f.ui.form.FieldValue[i], "V" + std::to_string(i));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(RunForm, RunFormEditMode, ::testing::Values(
    ModeCase{"SlideEdit",   SlideHeading::kNone},
    ModeCase{"HistoryEdit", SlideHeading::kHistory},
    ModeCase{"PhotoEdit",   SlideHeading::kPhoto}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(RunForm, RepeatedHistoryEntryKeepsTheFactsButNotTheSlide) {
  FormFixture f;
  // A repeated entry differs from a new one in what it empties: field 1 and the command go, while
  // the values of fields 2 to 4 stay for the next record.
  f.setup.start = FormStart::kRepeated;
  f.setup.heading = SlideHeading::kHistory;
  f.setup.carriedSlideNumber = "91-00012-CA";
  FillValues(f.ui.form);
  // Covers columns 50 to 69. Blanking 12 cells from column 54 ends at 65, so four X must survive
  // on either side.
  PutLabel(f.ui, 2, 50, std::string(20, 'X'));
  // Covers columns 1 to 70. Blanking 58 cells from column 4 ends at 61, which leaves three Y in
  // front and nine behind.
  PutLabel(f.ui, 4, 1, std::string(70, 'Y'));

  f.Run({kEsc});

  EXPECT_EQ(f.ui.form.FieldValue[1], "");
  EXPECT_EQ(f.ui.form.FieldValue[kCommand], "");
  for (int i = 2; i < kCount; ++i) EXPECT_EQ(f.ui.form.FieldValue[i], "V" + std::to_string(i));
  EXPECT_EQ(f.ui.form.CurField, 1);
  // The heading's slide number (12 cells from column 54) and the title line
  // (58 cells from column 4) are blanked, nothing around them.
  EXPECT_EQ(f.Text(2, 50, 20), "XXXX            XXXX");
  EXPECT_EQ(f.Text(4, 1, 3), "YYY");
  EXPECT_EQ(f.Text(4, 4, 58), std::string(58, ' '));
  EXPECT_EQ(f.Text(4, 62, 9), "YYYYYYYYY");
}

TEST(RunForm, HistoryEntryWithoutACarriedSlideStartsOnAnEmptyFieldOne) {
  FormFixture f;
  f.setup.heading = SlideHeading::kHistory;
  // Stands for a slide number left over from an earlier form. The heading alone carries no slide,
  // so the user must find the field empty.
  f.ui.form.FieldValue[1] = "91-00012-CA";

  f.Run({kEsc});

  EXPECT_EQ(f.ui.form.FieldValue[1], "");
  EXPECT_EQ(f.ui.form.CurField, 1);
}

struct CarriedCase {
  const char* name;
  SlideHeading heading;
  // Where the heading shows the slide number; it differs between the two forms, as does the column
  // of the title line below.
  int numberCol;
  int titleCol;
  // The complete expected line. The history form has three blanks after the colon and the photo
  // form two, while the blanks around the title in the setup are dropped.
  std::string title;
};

class RunFormCarriedSlide : public ::testing::TestWithParam<CarriedCase> {};

TEST_P(RunFormCarriedSlide, ShowsItInTheHeadingAndStartsOnFieldTwo) {
  const CarriedCase& c = GetParam();
  FormFixture f;
  f.setup.heading = c.heading;
  f.setup.carriedSlideNumber = "91-00012-CA";
  // The lock is what makes the form start on field 2; field 1 still receives the carried number,
  // so it is stored with the rest.
  f.setup.slideLocked = true;
  f.setup.title = "  SUNSET OVER WATER   ";
  // The slide number has 11 characters and its place in the heading 12 cells. Filling the place
  // beforehand shows that the last cell is cleared too, and in the normal colour.
  PutLabel(f.ui, 2, c.numberCol, std::string(12, 'Z'));

  f.Run({kEsc});

  EXPECT_EQ(f.ui.form.CurField, 2);
  EXPECT_EQ(f.ui.form.FieldValue[1], "91-00012-CA");
  EXPECT_EQ(f.Text(2, c.numberCol, 12), "91-00012-CA ");
  EXPECT_TRUE(CellsColoured(f.screen, 2, c.numberCol, 11, 0, 7));
  EXPECT_TRUE(CellsColoured(f.screen, 2, c.numberCol + 11, 1, 7, 0));
  // Taken from the expected line, so the reverse video is checked over the label and the title
  // together and must stop at the very next cell.
  const int titleLength = static_cast<int>(c.title.size());
  EXPECT_EQ(f.Text(4, c.titleCol, titleLength + 1), c.title + " ");
  EXPECT_TRUE(CellsColoured(f.screen, 4, c.titleCol, titleLength, 0, 7));
  EXPECT_TRUE(CellsColoured(f.screen, 4, c.titleCol + titleLength, 1, 7, 0));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(RunForm, RunFormCarriedSlide, ::testing::Values(
    CarriedCase{"HistoryForm", SlideHeading::kHistory, 54, 4, "TITLE:   SUNSET OVER WATER"},
    CarriedCase{"PhotoForm",   SlideHeading::kPhoto,   44, 3, "TITLE:  SUNSET OVER WATER"}),
    [](const ::testing::TestParamInfo<CarriedCase>& info) { return std::string(info.param.name); });
// clang-format on

struct DittoCase {
  const char* name;
  bool allowed;
  std::string previous;
  // With ditto switched off the field ends up empty; the quote itself is not stored in either
  // case.
  std::string value;
};

class RunFormDitto : public ::testing::TestWithParam<DittoCase> {};

TEST_P(RunFormDitto, ReplacesTheDoubleQuote) {
  const DittoCase& c = GetParam();
  FormFixture f;
  f.setup.dittoAllowed = c.allowed;
  f.ui.form.FieldPrevious[1] = c.previous;
  // A different text for the neighbouring field, so that taking the previous value of the wrong
  // field would show.
  f.ui.form.FieldPrevious[2] = "OTHER";

  // The quote ends the edit of field 1 without Enter and the form goes on to field 2, where Esc is
  // read.
  f.Run({"\"", kEsc});

  ASSERT_EQ(f.visits, std::vector<int>{1});
  EXPECT_EQ(f.endings, std::vector<int>{exit_code::kNext});
  EXPECT_EQ(f.ui.form.FieldValue[1], c.value);
  EXPECT_EQ(f.ui.form.CurField, 2);
  // The check draws nothing here (as in the photo-facts form), so the field
  // shows what the form itself drew after the ditto: the value, in the
  // normal colour, not the reverse video of the edit.
  EXPECT_EQ(f.Text(4, 10, 5), PadTo(c.value, 5));
  EXPECT_TRUE(CellsColoured(f.screen, 4, 10, 5, 7, 0));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(RunForm, RunFormDitto, ::testing::Values(
    DittoCase{"CopiesThePreviousValue",   true,  "12/91",   "12/91"},
    DittoCase{"TrimsThePreviousValue",    true,  " 12/91 ", "12/91"},
    DittoCase{"EmptyPreviousGivesEmpty",  true,  "",        ""},
    DittoCase{"NotAllowedGivesEmpty",     false, "12/91",   ""}),
    [](const ::testing::TestParamInfo<DittoCase>& info) { return std::string(info.param.name); });
// clang-format on

struct CheckCase {
  const char* name;
  KeyScript keys;
  // Given for the first edit only; later ones are accepted, so a refused field can be left again.
  FieldVerdict verdict;  // what the check makes of the first edit
  FormResult result;
  int endField;
  int bells;
  // Esc stays unread when the verdict ends the form at once, so 1 here means that no further field
  // was edited.
  std::size_t keysLeft;
};

class RunFormCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(RunFormCheck, CodeFromTheCheckDecidesTheMove) {
  const CheckCase& c = GetParam();
  FormFixture f;
  // Replacing the fixture's hook means visits and values are not recorded in this suite. The
  // counter and the case are captured by reference, which works because both live until Run has
  // returned.
  int calls = 0;
  f.setup.check = [&](int, FieldEnd) { return calls++ > 0 ? FieldVerdict::Accept() : c.verdict; };

  f.Run(c.keys);

  EXPECT_EQ(f.result, c.result);
  // A form ended by a verdict stays on the field that was checked, unlike one completed by an
  // option letter. AcceptAsEnter turns Down into a move to field 2, where the table's own Down
  // would lead to 3, and RefuseAt(4) jumps to the named field with a bell.
  EXPECT_EQ(f.ui.form.CurField, c.endField);
  EXPECT_EQ(f.display.Bells(), c.bells);
  EXPECT_EQ(f.keyboard.Remaining(), c.keysLeft);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(RunForm, RunFormCheck, ::testing::Values(
    //        name                          keys            verdict                                         result                         end bells left
    CheckCase{"RefusedStaysWithBell",       {kEnter, kEsc}, FieldVerdict::Refuse(),                         FormResult::kEsc,               1,  1,    0},
    CheckCase{"RefusedMovesToRequiredField",{kEnter, kEsc}, FieldVerdict::RefuseAt(4),                      FormResult::kEsc,               4,  1,    0},
    CheckCase{"NextFieldInsteadOfDown",     {kDown, kEsc},  FieldVerdict::AcceptAsEnter(),                  FormResult::kEsc,               2,  0,    0},
    CheckCase{"HasPhotoFactsEndsQuietly",   {kEnter, kEsc}, FieldVerdict::End(FormResult::kHasPhotoFacts),  FormResult::kHasPhotoFacts,     1,  0,    1},
    CheckCase{"NotPhotographicEndsWithBell",{kEnter, kEsc}, FieldVerdict::End(FormResult::kNotPhotographic),FormResult::kNotPhotographic,   1,  1,    1},
    CheckCase{"NoSlideForPhotoEndsWithBell",{kEnter, kEsc}, FieldVerdict::End(FormResult::kNoSlideForPhoto),FormResult::kNoSlideForPhoto,   1,  1,    1},
    CheckCase{"NoSlideForHistoryEnds",      {kEnter, kEsc}, FieldVerdict::End(FormResult::kNoSlideForHistory),FormResult::kNoSlideForHistory, 1, 1,  1}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(RunForm, EditorIsLoadedFromTheFieldsRow) {
  FormFixture f;
  // Set after the fixture has defined the table, since Define clears types and masks.
  f.ui.form.FieldType[1] = "P";
  f.ui.form.FieldMask[1] = "  /  ";

  // "1291" becomes "12/91", which fills the five cells and moves on to field 2 without Enter. End
  // leads to the command field, where q is refused and x completes the form.
  f.Run({"1291", kEnd, "q", "x"});

  EXPECT_EQ(f.ui.form.FieldValue[1], "12/91");
  EXPECT_EQ(f.ui.form.FieldValue[kCommand], "X");
  EXPECT_EQ(f.display.Bells(), 1);  // q is not an option of the command field
}

TEST(RunForm, EmptyFormReturnsWithoutReadingKeys) {
  UiFixture f;
  f.ui.form.FieldCount = 0;

  // Works with a setup that has no check hook, because with no fields there is no edit to check.
  // An empty form counts as done, not as escaped.
  EXPECT_EQ(RunForm(f.ui, FormSetup{}), FormResult::kDone);

  EXPECT_EQ(f.ui.form.CurField, 0);
}

// A form drawn after another must not inherit its masks, options or the
// types of fields it does not have: the next form's table sets only its own.
TEST(ClearFormTable, TheNextFormKeepsNoMaskOptionOrTypeOfTheLastOne) {
  FormFixture f;
  FormFieldTable& form = f.ui.form;
  // What the last form left: a date mask and options on field 1, a numeric
  // field past this form's fields.
  form.FieldMask[1] = "  /  ";
  form.OptionLetters[1] = "QFX";
  form.FieldType[kCount + 1] = "N";
  form.FieldValue[2] = "kept";
  // Defining the same form again plays the part of the next form: it sets no mask, no options for
  // field 1 and nothing for field 6, so what was put there above can disappear only through the
  // clearing.
  f.Define();
  EXPECT_EQ(form.FieldType[kCount + 1], "");
  EXPECT_EQ(form.FieldMask[1], "");
  EXPECT_EQ(form.OptionLetters[1], "");
  // The values are the flows' to keep or empty (a repeated entry keeps them).
  EXPECT_EQ(form.FieldValue[2], "kept");

  // Typing two letters and Enter shows the effect for the user: with the old mask still in place,
  // a slash would have been added after the "ab".
  f.Run({"ab", kEnter, kEnd, "q", "x"});

  EXPECT_EQ(f.result, kDone);
  EXPECT_EQ(form.FieldValue[1], "ab");  // typed as it is: no mask slashes
  EXPECT_EQ(form.FieldValue[kCommand], "X");
  EXPECT_EQ(f.display.Bells(), 1);  // q is no option of the command field
}

}  // namespace
}  // namespace varnolix
