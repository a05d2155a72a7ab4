/*
 * Draws the photo-facts form, fills its field table and turns the values back into record facts.
 * DrawPhotoForm comes first: it loads the layout into the shared table in session.ui.form, then
 * empties the values or copies in the photo buffer. Editing changes the values in that table, and
 * FactsFromForm reads them from there. Fact i sits in field i + 2 throughout, so the layout must
 * keep the order of the record.
 */
#include "photofacts/photo_form.h"

#include <string>
#include <string_view>

#include "screen/form_editor.h"
#include "screen/format.h"
#include "screen/screen_kit.h"
#include "session/session.h"

namespace varnolix {
namespace {

struct Label {
  int row;
  int col;
  const char* text;
};

// Labels and fields are placed by separate tables, so a field that moves needs its label moved
// too. "SLIDE # " starts at column 36 and is 8 long, which puts the slide number field at 44.
constexpr Label kLabels[] = {
    {2, 36, "SLIDE # "},
    {2, 21, "PHOTO FACTS -- "},
    {6, 3, "Camera"},
    {6, 33, "Lens"},
    {6, 57, "Filter"},
    {8, 3, "Film"},
    {8, 37, "f.stop"},
    {8, 53, "Exposure"},
    {10, 3, "Zone info."},
    {10, 43, "Lights"},
    {12, 3, "Film Developer"},
    {12, 41, "Temp."},
    {12, 55, "Time"},
    {14, 3, "Paper"},
    {14, 46, "Paper dev."},
    {16, 3, "Enlarger"},
    {16, 35, "f.stop"},
    {16, 50, "Time"},
    {18, 3, "Comment/Date/etc. "},
};

// Indexed by field number. The fact fields have the widths of their record
// fields, so what fits on the form fits in the record.
constexpr FormFieldLayout kFields[photo_form::kFieldCount + 1] = {
    {},
    {2, 44, 11, "U", "", 0, 2, 0, 2},       // slide number
    {6, 10, 21, "U", "", 1, 3, 1, 5},       // Camera
    {6, 38, 17, "A", "", 2, 4, 2, 5},       // Lens
    {6, 64, 14, "U", "", 3, 5, 2, 5},       // Filter
    {8, 8, 27, "U", "", 4, 6, 2, 8},        // Film
    {8, 44, 5, "A", "", 5, 7, 5, 8},        // FStop
    {8, 62, 12, "A", "", 6, 8, 5, 8},       // Exposure
    {10, 14, 27, "U", "", 7, 9, 5, 10},     // ZoneInfo
    {10, 50, 28, "U", "", 8, 10, 8, 10},    // Lights
    {12, 18, 21, "U", "", 9, 11, 8, 13},    // FilmDeveloper
    {12, 47, 5, "A", "", 10, 12, 10, 13},   // DeveloperTemp
    {12, 60, 18, "A", "", 11, 13, 10, 13},  // DeveloperTime
    {14, 9, 35, "U", "", 12, 14, 10, 15},   // Paper
    {14, 57, 21, "U", "", 13, 15, 13, 15},  // PaperDeveloper
    {16, 12, 21, "U", "", 14, 16, 13, 18},  // Enlarger
    {16, 42, 5, "A", "", 15, 17, 15, 18},   // EnlargerFStop
    {16, 55, 23, "A", "", 16, 18, 15, 18},  // EnlargerTime
    {18, 25, 53, "U", "", 17, 19, 15, 19},  // Comment
    {23, 47, 1, "C", "", 18, 0, 18, 0},     // command
};

// The record being edited, in its fields and on the screen.
void ShowRecord(Session& session) {
  Ui& ui = session.ui;
  FormFieldTable& form = ui.form;
  PutReverse(ui, 4, 3, "Title: " + Trim(session.slide.Title));
  form.FieldValue[photo_form::kSlideField] = session.photo.SlideNumber;
  for (int i = 0; i < PhotoFactsRecord::kFactCount; ++i) {
    // Fact 0 goes to field 2 and fact 16 to field 18.
    form.FieldValue[photo_form::kFirstFact + i] = session.photo.Facts[static_cast<std::size_t>(i)];
  }
  ui.screen().Normal();
  for (int f = photo_form::kSlideField; f <= photo_form::kLastFact; ++f) {
    // The padding is for the display only; the table keeps the value as the record holds it.
    PutLabel(ui, form.FieldRow[f], form.FieldCol[f],
             PadTo(form.FieldValue[f], static_cast<std::size_t>(form.FieldWidth[f])));
  }
}

}  // namespace

void DrawPhotoForm(Session& session, PhotoFormFill fill, bool fromSlideEntry) {
  Ui& ui = session.ui;
  Screen& screen = ui.screen();
  screen.Normal();
  screen.Clear();
  DrawBox(ui, 1, 1, 79, 3);
  DrawBox(ui, 3, 1, 79, 22);
  for (const Label& label : kLabels) PutLabel(ui, label.row, label.col, label.text);
  DrawBox(ui, 19, 9, 61, 4);
  if (fromSlideEntry) {
    PutLabel(ui, 20, 27, "(F)ile, (ESC) don't file");
  } else {
    PutLabel(ui, 20, 12, "(F)ile/next PhotoFacts, (ESC) return to Menu/don't file");
  }
  PutLabel(ui, 21, 18, "Use arrow keys to make entries/corrections");
  PutLabel(ui, 23, 28, "Select Option ==>");

  // Must come before ShowRecord, which takes each row, column and width from the table loaded
  // here.
  LoadFormTable(ui.form, kFields, photo_form::kCommandLetters);
  if (fill == PhotoFormFill::kStored) {
    ShowRecord(session);
  } else {
    // Fields count from 1, so the bound is inclusive and takes in the command field, 19; slot 0
    // belongs to no field.
    for (int f = 0; f <= photo_form::kFieldCount; ++f) ui.form.FieldValue[f].clear();
  }
}

bool PhotoFactUpperCase(int fact) {
  // The string_view makes this compare the text; two plain char pointers would compare addresses.
  // Fact 0 (Camera) has type U and gives true, fact 1 (Lens) has A and gives false. A fact outside
  // 0 to 16 would read an entry that is no fact, or run off the table.
  return std::string_view(kFields[photo_form::kFirstFact + fact].type) == "U";
}

PhotoFacts FactsFromForm(const Ui& ui) {
  PhotoFacts facts;
  for (int i = 0; i < PhotoFactsRecord::kFactCount; ++i) {
    // An empty field comes back as blanks of the full width, not as an empty string.
    facts[static_cast<std::size_t>(i)] =
        PadTo(ui.form.FieldValue[photo_form::kFirstFact + i],
              PhotoFactsRecord::kFacts[static_cast<std::size_t>(i)].width);
  }
  return facts;
}

}  // namespace varnolix
