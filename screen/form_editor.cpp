#include "screen/form_editor.h"

#include <algorithm>
#include <string>

#include "screen/format.h"
#include "screen/screen_kit.h"

namespace varnolix {
namespace {

// Where each form's heading shows the slide it is about.
struct Heading {
  int numberCol;
  int titleCol;
  const char* titleLabel;
};
constexpr int kNumberRow = 2;
constexpr int kTitleRow = 4;
constexpr Heading kHistoryHeading{54, 4, "TITLE:   "};
constexpr Heading kPhotoHeading{44, 3, "TITLE:  "};

void ShowCarriedSlide(Ui& ui, const Heading& heading, const std::string& number,
                      const std::string& title) {
  Blank(ui, kNumberRow, heading.numberCol, kSlideNumberCells);
  PutReverseOnRow(ui, kNumberRow, heading.numberCol, number);
  PutReverseOnRow(ui, kTitleRow, heading.titleCol, heading.titleLabel + Trim(title));
}

void StartEntry(Ui& ui, const FormSetup& setup, int count) {
  FormFieldTable& form = ui.form;
  std::string carried = setup.carriedSlideNumber;
  if (setup.start == FormStart::kNew) {
    for (int f = 0; f <= count; ++f) form.FieldValue[f].clear();
  } else if (setup.start == FormStart::kRepeated) {
    // Another slide for the same facts: only the slide and the command go.
    carried.clear();
    form.FieldValue[1].clear();
    form.FieldValue[count].clear();
    Blank(ui, kNumberRow, kHistoryHeading.numberCol, kSlideNumberCells);
    Blank(ui, kTitleRow, kHistoryHeading.titleCol, kTitleLineCells);
  }

  form.CurField = 1;
  if (carried.empty()) return;
  form.FieldValue[1] = carried;
  if (setup.heading == SlideHeading::kHistory) {
    ShowCarriedSlide(ui, kHistoryHeading, carried, setup.title);
    form.CurField = 2;
  } else if (setup.heading == SlideHeading::kPhoto) {
    ShowCarriedSlide(ui, kPhotoHeading, carried, setup.title);
    form.CurField = 2;
  }
}

// A navigation column names the field to go to; 0, or a field the form does
// not have, leaves the cursor where it is.
int Follow(int target, int current, int count) {
  return (target >= 1 && target <= count) ? target : current;
}

FieldSetup FieldOf(const FormFieldTable& form, int f) {
  FieldSetup field;
  field.row = form.FieldRow[f];
  field.col = form.FieldCol[f];
  field.width = form.FieldWidth[f];
  field.type = form.FieldType[f];
  field.mask = form.FieldMask[f];
  if (form.FieldType[f] == "C") field.options = form.OptionLetters[f];
  field.initial = form.FieldValue[f];
  return field;
}

// Draws field f as a field already left: its mask with the value over it,
// in the normal colour.
void ShowFieldValue(Ui& ui, int f) {
  const FormFieldTable& form = ui.form;
  const auto width = static_cast<std::size_t>(std::clamp(
      form.FieldWidth[f], 1, Screen::kCols - std::clamp(form.FieldCol[f], 1, Screen::kCols) + 1));
  std::string shown = PadTo(form.FieldMask[f], width);
  const std::string& value = form.FieldValue[f];
  shown.replace(0, std::min(value.size(), width), value, 0, std::min(value.size(), width));
  ui.screen().Normal();
  PutLabel(ui, form.FieldRow[f], form.FieldCol[f], shown);
}

// The cursor's next field after an accepted edit of field f that ended
// with `key`.
int NextField(const FormFieldTable& form, int f, FieldEnd key, int count) {
  switch (key) {
    case FieldEnd::kNext: return f < count ? f + 1 : 0;
    case FieldEnd::kDown: return Follow(form.FieldDown[f], f, count);
    case FieldEnd::kPgDn:
    case FieldEnd::kEnd: return count;
    case FieldEnd::kLeft: return Follow(form.FieldLeft[f], f, count);
    case FieldEnd::kRight: return Follow(form.FieldRight[f], f, count);
    case FieldEnd::kHome:
    case FieldEnd::kPgUp: return 1;
    case FieldEnd::kUp: return Follow(form.FieldUp[f], f, count);
    case FieldEnd::kEsc: break;
  }
  return f;
}

// Edits field after field from CurField until the form is completed, left
// with Esc or ended by a field check.
FormResult RunFields(Ui& ui, const FormSetup& setup, int count) {
  FormFieldTable& form = ui.form;
  while (form.CurField != 0) {
    form.CurField = std::clamp(form.CurField, 1, count);
    const int edited = form.CurField;
    FieldResult edit = EditField(ui.console, FieldOf(form, edited));
    if (edit.end == FieldEnd::kEsc) return FormResult::kEsc;

    std::string text = std::move(edit.text);
    const bool ditto = text == kDittoText;
    if (ditto) text = setup.dittoAllowed ? form.FieldPrevious[edited] : std::string();
    form.FieldValue[edited] = Trim(text);
    // The editor leaves a dittoed field as drawn for editing; it shows its
    // new value in the normal colour like any field left.
    if (ditto) ShowFieldValue(ui, edited);

    const FieldVerdict verdict =
        setup.check ? setup.check(edited, edit.end) : FieldVerdict::Accept();
    switch (verdict.kind) {
      case FieldVerdict::Kind::kAccept:
        form.CurField = NextField(form, edited, edit.end, count);
        break;
      case FieldVerdict::Kind::kAcceptAsEnter:
        form.CurField = NextField(form, edited, FieldEnd::kNext, count);
        break;
      case FieldVerdict::Kind::kRefuse:
        form.CurField = std::clamp(verdict.field != 0 ? verdict.field : edited, 1, count);
        ui.console.Bell();
        break;
      case FieldVerdict::Kind::kEndForm:
        if (verdict.ending != FormResult::kHasPhotoFacts) ui.console.Bell();
        return verdict.ending;
    }
    if (form.CurField == 1 && setup.slideLocked) form.CurField = 2;
  }
  return FormResult::kDone;
}

}  // namespace

void LoadFormTable(FormFieldTable& form, std::span<const FormFieldLayout> fields,
                   std::string_view commandLetters) {
  form.FieldCount = static_cast<int>(fields.size()) - 1;
  for (int f = 1; f <= form.FieldCount; ++f) {
    const FormFieldLayout& layout = fields[static_cast<std::size_t>(f)];
    form.FieldRow[f] = layout.row;
    form.FieldCol[f] = layout.col;
    form.FieldWidth[f] = layout.width;
    form.FieldType[f] = layout.type;
    form.FieldMask[f] = layout.mask;
    form.OptionLetters[f].clear();
    form.FieldLeft[f] = layout.left;
    form.FieldRight[f] = layout.right;
    form.FieldUp[f] = layout.up;
    form.FieldDown[f] = layout.down;
  }
  form.OptionLetters[form.FieldCount] = std::string(commandLetters);
}

void ClearFormTable(Ui& ui) {
  FormFieldTable& form = ui.form;
  for (int f = 1; f <= FormFieldTable::kCapacity; ++f) {
    form.FieldType[f].clear();
    form.FieldMask[f].clear();
    form.OptionLetters[f].clear();
  }
}

FormResult RunForm(Ui& ui, const FormSetup& setup) {
  FormFieldTable& form = ui.form;
  const int count = std::clamp(form.FieldCount, 0, FormFieldTable::kCapacity);
  if (count == 0) {
    form.CurField = 0;
    return FormResult::kDone;
  }

  if (setup.start == FormStart::kOnCommand) {
    form.CurField = count;
  } else {
    StartEntry(ui, setup, count);
  }
  return RunFields(ui, setup, count);
}

FormResult ResumeForm(Ui& ui, const FormSetup& setup, int from) {
  FormFieldTable& form = ui.form;
  const int count = std::clamp(form.FieldCount, 0, FormFieldTable::kCapacity);
  if (count == 0) {
    form.CurField = 0;
    return FormResult::kDone;
  }
  form.CurField = std::clamp(from, 1, count);
  return RunFields(ui, setup, count);
}

}  // namespace varnolix
