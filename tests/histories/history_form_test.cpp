/*
 * Checks how the history form looks and how the cursor moves on it. DrawHistoryForm paints the
 * form for a kind and a use; the tests then compare screen cells, a saved screen or the form table
 * with what is expected. Where keys are needed they are queued first, because EnterHistories and
 * RunForm read them until they return. The fixture's screen copies, taken at each key request,
 * show afterwards what the form looked like in between.
 */
#include "histories/history_form.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "histories/history_entry.h"
#include "history_test_support.h"
#include "screen/form_editor.h"

namespace varnolix {
namespace {

namespace hf = history_field;
using testing::HistoryFacts;
using testing::HistoryFixture;

const std::string kEnter = keys::kEnter;
const std::string kEsc = keys::kEsc;

TEST(HistoryForm, AnEmptySubmissionFormFromTheMainMenu) {
  HistoryFixture f;
  DrawHistoryForm(f.session(), 1, HistoryFormUse::kEntry);
  EXPECT_EQ(testing::CompareWithSavedScreen(f.screen, "history_form_submission"), "");
}

TEST(HistoryForm, AFilledShowFormPutsEachValueInItsField) {
  HistoryFixture f;
  f.AddSlide("89-00012-CA", 3, 1, "WINTER LIGHT");
  HistoryFacts facts;
  facts.followUpDate = "050189";
  facts.amount = "125.50";
  f.Keys({"B", "12", kEnter});
  // Keys returns the total queued so far, here 4 + 76 = 80, and screen 80 is the one shown when
  // the command letter is asked for, with the facts typed and nothing filed yet.
  const std::size_t command = f.Keys(facts.FromPlace());
  f.Keys({"F", kEsc});
  EnterHistories(f.session(), false, {});
  EXPECT_EQ(testing::CompareWithSavedScreen(f.ScreenAt(command), "history_form_filled_show"), "");
}

TEST(HistoryForm, CommandLineAndOptionLettersFollowTheKindAndTheUse) {
  using Use = HistoryFormUse;
  struct Case {
    Use use;
    int kind;
    const char* letters;
    int col;
    const char* line;
  };
  // The option letters do not follow from the text shown: R is there for kinds 1 and 2 in entry
  // and for kind 2 in editing, but not when the slide is new.
  const Case cases[] = {
      {Use::kEntry, 1, "FNR", 6,
       "(F)ile/Menu, (N)ext submission/File, (R)epeat/File, (ESC) don't file"},
      {Use::kEntry, 2, "FNR", 6,
       "(F)ile/Menu, (N)ext exhibit/File, (R)epeat/File, (ESC) don't file"},
      {Use::kEntry, 3, "FN", 11, "(F)ile/Menu, (N)ext sale/File, (ESC) to Menu, don't file"},
      {Use::kEntry, 4, "FN", 11, "(F)ile/Menu, (N)ext gift/File, (ESC) to Menu, don't file"},
      {Use::kEntry, 5, "FN", 11, "(F)ile/Menu, (N)ext award/File, (ESC) to Menu, don't file"},
      {Use::kEntryForNewSlide, 1, "FN", 11,
       "(F)ile/Menu, (N)ext slide/File, (ESC) to Menu, don't file"},
      {Use::kEntryForNewSlide, 4, "FN", 11,
       "(F)ile/Menu, (N)ext slide/File, (ESC) to Menu, don't file"},
      {Use::kEdit, 2, "FNR", 6,
       "Editing history entry: <F> to file changes, <ESC> cancel, don't file"},
      {Use::kDeletion, 3, "FN", 6,
       "Deleting a history entry: <D> to delete, <ESC> cancel; don't delete."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HistoryFixture f;
    DrawHistoryForm(f.session(), c.kind, c.use);
    const FormFieldTable& form = f.ui().form;
    EXPECT_EQ(form.FieldCount, 11);
    EXPECT_EQ(form.OptionLetters[hf::kCommand], c.letters);
    // The text must stand among blanks over all 73 cells: at column 11, 7 blanks come first, and
    // those after the text run to column 76.
    const std::string line = c.line;
    // Inside the inner box, columns 4 to 76.
    EXPECT_EQ(
        HistoryFixture::Cells(f.screen, 19, 4, 73),
        std::string(static_cast<std::size_t>(c.col - 4), ' ') + line +
            std::string(static_cast<std::size_t>(77 - c.col - static_cast<int>(line.size())), ' '));
    EXPECT_EQ(HistoryFixture::Cells(f.screen, 20, 17, 42),
              c.use == Use::kDeletion ? std::string(42, ' ')
                                      : "Use arrow keys to make entries/corrections");
    EXPECT_EQ(HistoryFixture::Cells(f.screen, 22, 29, 17), "Select Option ==>");
  }
}

TEST(HistoryForm, AKindOutsideTheFiveIsDrawnWithErrorLabels) {
  HistoryFixture f;
  DrawHistoryForm(f.session(), 9, HistoryFormUse::kEntry);
  EXPECT_EQ(HistoryFixture::Cells(f.screen, 2, 16, 37), "         E R R O R    - - - - Slide #");
  EXPECT_EQ(HistoryFixture::Cells(f.screen, 6, 4, 7), "ERROR !");
  EXPECT_EQ(f.ui().form.OptionLetters[hf::kCommand], "FN");
}

// The arrows walk the form by its rows and columns; the slide number of a
// history being edited cannot be reached.
TEST(HistoryForm, ArrowsMoveBetweenFieldsOfACompleteForm) {
  HistoryFixture f;
  Session& s = f.session();
  DrawHistoryForm(s, 1, HistoryFormUse::kEdit);
  // Fields are numbered from 1, so the first value is a filler, and the command, field 11, stays
  // empty.
  const char* values[] = {"",      "89-00012-CA", "GALLERY ONE", "12 MAIN ST", "DAYTON", "OHIO",
                          "45501", "04/15/89",    "05/01/89",    "25",         "SHOW",   ""};
  for (int i = 1; i <= 11; ++i) s.ui.form.FieldValue[i] = values[i];

  const std::string up = keys::kUp, down = keys::kDown, left = keys::kLeft, right = keys::kRight;
  // Each pair is a key and the field it should lead to, starting on the command. Up and Down pass
  // over 8, 6 and 4, which Left visits; keys that cannot move on, such as Up or Left on 2, leave
  // the cursor where it is.
  const std::vector<std::pair<std::string, int>> moves = {
      {up, 10},   {up, 9},     {up, 7},    {up, 5},          {up, 3},          {up, 2},
      {up, 2},    {down, 3},   {down, 5},  {down, 7},        {down, 9},        {down, 10},
      {down, 11}, {right, 11}, {left, 11}, {up, 10},         {left, 9},        {left, 8},
      {left, 7},  {left, 6},   {left, 5},  {left, 4},        {left, 3},        {left, 2},
      {left, 2},  {right, 3},  {right, 4}, {keys::kHome, 2}, {keys::kEnd, 11},
  };
  std::vector<std::size_t> marks;
  for (const auto& move : moves) marks.push_back(f.Keys({move.first}));
  // Esc ends the form and also gives the last move its screen: the fixture copies the screen only
  // while keys are left to read.
  f.Keys({kEsc});
  FormSetup setup;
  setup.start = FormStart::kOnCommand;
  setup.heading = SlideHeading::kHistory;
  setup.slideLocked = true;
  RunForm(s.ui, setup);

  // Returns 0 when the cursor is not exactly at a field's row and column, which matches no
  // expected move.
  auto fieldAt = [&](const Screen& screen) {
    for (int i = 1; i <= 11; ++i) {
      if (s.ui.form.FieldRow[i] == screen.CursorRow() &&
          s.ui.form.FieldCol[i] == screen.CursorCol())
        return i;
    }
    return 0;
  };
  EXPECT_EQ(fieldAt(f.ScreenAt(0)), 11);
  for (std::size_t i = 0; i < moves.size(); ++i) {
    EXPECT_EQ(fieldAt(f.ScreenAt(marks[i])), moves[i].second) << "move " << i;
  }
  EXPECT_EQ(f.display.Bells(), 0);
}

}  // namespace
}  // namespace varnolix
