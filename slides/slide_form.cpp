/*
 * Draws the slide form and loads its field layout for entry, editing or deletion. The fixed labels
 * and the subject and media lists are the same in each use; the mode line and the command letters
 * differ. Drawing comes first and LoadFormTable last, after which the form table is ready for the
 * caller to fill or run.
 */
#include "slides/slide_form.h"

#include <string>

#include "records/lists.h"
#include "screen/form_editor.h"
#include "screen/screen_kit.h"
#include "session/session.h"

namespace varnolix {
namespace {

// Indexed by field number; 0 is not a field.
constexpr FormFieldLayout kFields[slide_field::kCount + 1] = {
    {},
    {4, 24, 5, "P", "  /  ", 0, 2, 0, 4},
    {4, 49, 4, "N", "", 1, 3, 1, 4},
    {4, 72, 4, "N", "", 2, 4, 1, 4},
    {6, 11, 2, "N", "", 3, 5, 1, 5},
    {10, 26, 50, "U", "", 4, 6, 4, 6},
    {11, 26, 50, "U", "", 5, 7, 5, 7},
    {13, 9, 2, "N", "", 6, 8, 6, 8},
    {23, 45, 1, "C", "", 7, 0, 7, 0},
};

// Subjects run down three rows in four columns, so row r holds r, r+3, r+6, r+9.
std::string SubjectRow(int first) {
  // With first at 1 the row joins subjects 1, 4, 7 and 10; the loop stops at kSubjectCount, so a
  // shorter list just gives a shorter row.
  std::string line;
  for (int n = first; n <= kSubjectCount; n += 3)
    line += SubjectList()[static_cast<std::size_t>(n)];
  return line;
}

// Media run down five rows: three columns, a blank, then the photographic column.
std::string MediaRow(int first) {
  // Called with first from 1 to 5; row 5 joins entries 5, 10, 15 and 20, so the list must reach
  // index 20.
  const auto& media = MediaList();
  return media[static_cast<std::size_t>(first)] + media[static_cast<std::size_t>(first + 5)] +
         media[static_cast<std::size_t>(first + 10)] + " " +
         media[static_cast<std::size_t>(first + 15)];
}

}  // namespace

void DrawSlideForm(Session& session, SlideFormUse use) {
  Ui& ui = session.ui;
  Screen& screen = ui.screen();
  screen.ResetWindow();
  screen.Normal();
  screen.Clear();

  DrawBox(ui, 1, 1, 79, 3);
  DrawBox(ui, 3, 1, 79, 22);

  PutLabel(ui, 2, 21, "S L I D E S  - - - - - -  Slide #");
  PutLabel(ui, 4, 3, "Date Created (mm/yy)");
  PutLabel(ui, 4, 34, "Height(inches)");
  PutLabel(ui, 4, 58, "Width(inches)");
  PutLabel(ui, 6, 3, "Subject");
  for (int r = 0; r < 3; ++r) PutLabel(ui, 6 + r, 14, SubjectRow(1 + r));
  PutLabel(ui, 10, 3, "Key Words (_,_,_,_etc)");
  PutLabel(ui, 11, 20, "Title");
  PutLabel(ui, 13, 3, "Media");
  for (int r = 0; r < 5; ++r) PutLabel(ui, 13 + r, 12, MediaRow(1 + r));

  DrawBox(ui, 19, 5, 71, 4);
  std::string options;
  if (use == SlideFormUse::kEntry) {
    PutLabel(ui, 20, 7, "<F>ile, <A>dd History/File, <P>rint/File, <ESC> to Menu, don't file ");
    options = "FAP";
  } else if (use == SlideFormUse::kEdit) {
    PutLabel(ui, 20, 7, "Editing slide entry: <F> to file changes, <ESC> cancel, don't file ");
    options = "F";
  } else {
    PutLabel(ui, 20, 7, "    To start deletion of this slide, hit <D>; otherwise hit <ESC> ");
    options = "D";
  }
  // The deletion view offers only a command to confirm, so it leaves out the hint about entries.
  if (use != SlideFormUse::kDeletion)
    PutLabel(ui, 21, 17, "Use arrow keys to make entries/corrections");
  PutLabel(ui, 23, 27, "Select Option ==>");

  // The mode line is only text; these letters are what the form table receives, so the two must be
  // changed together.
  LoadFormTable(ui.form, kFields, options);
}

}  // namespace varnolix
