#include "screen/form_editor.h"

#include <algorithm>
#include <string>

#include "screen/format.h"
#include "screen/screen_kit.h"

namespace varnolix {
namespace {

constexpr int kSlideNumberCells = 12;
constexpr int kTitleLineCells = 58;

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

bool InEditMode(const RunFlags& flags) {
  return flags.PhotoEditMode || flags.SlideEditMode || flags.HistoryEditMode;
}

// Forms opened for a slide that was just filed, or for a stored record, must
// keep the slide they belong to.
bool SlideNumberLocked(const RunFlags& flags) {
  return (flags.SlideEntryMode && flags.HistoryEntryMode) ||
         (flags.SlideEntryMode && flags.PhotoEntryMode) || flags.PhotoEditMode ||
         flags.HistoryEditMode;
}

void Blank(Ui& ui, int row, int col, int cells) {
  ui.screen().Normal();
  PutLabel(ui, row, col, std::string(static_cast<std::size_t>(cells), ' '));
}

// A reverse-video text cut at the screen edge, so a long title cannot wrap.
void PutReverseOnRow(Ui& ui, int row, int col, std::string_view text) {
  const auto room = static_cast<std::size_t>(std::max(Screen::kCols - col + 1, 0));
  PutReverse(ui, row, col, text.substr(0, std::min(text.size(), room)));
}

void ShowCarriedSlide(Ui& ui, const Heading& heading) {
  Blank(ui, kNumberRow, heading.numberCol, kSlideNumberCells);
  PutReverseOnRow(ui, kNumberRow, heading.numberCol, ui.SlideNumberText);
  const std::string title = ui.currentSlideTitle ? Trim(ui.currentSlideTitle()) : std::string();
  PutReverseOnRow(ui, kTitleRow, heading.titleCol, heading.titleLabel + title);
}

void StartEntry(Ui& ui, int count) {
  FormFieldTable& form = ui.form;
  const RunFlags& flags = ui.flags;
  if (!flags.RepeatEntry) {
    for (int f = 0; f <= count; ++f) form.FieldValue[f].clear();
  } else if (flags.HistoryEntryMode) {
    // Another slide for the same facts: only the slide and the command go.
    ui.SlideNumberText.clear();
    form.FieldValue[1].clear();
    form.FieldValue[count].clear();
    Blank(ui, kNumberRow, kHistoryHeading.numberCol, kSlideNumberCells);
    Blank(ui, kTitleRow, kHistoryHeading.titleCol, kTitleLineCells);
  }

  const bool slideForm = flags.SlideEntryMode && !flags.HistoryEntryMode && !flags.PhotoEntryMode;
  const bool historyFromMenu =
      !flags.SlideEntryMode && flags.HistoryEntryMode && !flags.RepeatEntry;
  if (slideForm || historyFromMenu) ui.SlideNumberText.clear();

  form.CurField = 1;
  if (ui.SlideNumberText.empty()) return;
  form.FieldValue[1] = ui.SlideNumberText;
  if (flags.HistoryEntryMode) {
    ShowCarriedSlide(ui, kHistoryHeading);
    form.CurField = 2;
  } else if (flags.PhotoEntryMode) {
    ShowCarriedSlide(ui, kPhotoHeading);
    form.CurField = 2;
  }
}

// A navigation column names the field to go to; 0, or a field the form does
// not have, leaves the cursor where it is.
int Follow(int target, int current, int count) {
  return (target >= 1 && target <= count) ? target : current;
}

FieldSpec FieldOf(const FormFieldTable& form, int f) {
  FieldSpec field;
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

// Edits field after field from CurField until the form is completed, left
// with Esc or ended by a field check.
void RunFields(Ui& ui, int count) {
  FormFieldTable& form = ui.form;
  ScreenKit& kit = ui.kit;
  while (form.CurField != 0) {
    form.CurField = std::clamp(form.CurField, 1, count);
    const int edited = form.CurField;
    FieldResult edit = EditField(ui.console, FieldOf(form, edited));
    kit.EditExitCode = static_cast<int>(edit.end);
    if (edit.end == FieldEnd::kEsc) return;

    std::string text = std::move(edit.text);
    const bool ditto = text == kDittoText;
    if (ditto) text = ui.flags.DittoAllowed ? form.FieldPrevious[edited] : std::string();
    form.FieldValue[edited] = Trim(text);
    // The editor leaves a dittoed field as drawn for editing; it shows its
    // new value in the normal colour like any field left.
    if (ditto) ShowFieldValue(ui, edited);

    if (ui.checkField) ui.checkField(ui);

    // The check may have sent the cursor elsewhere; the keys act from there.
    const int f = std::clamp(form.CurField, 1, count);
    switch (kit.EditExitCode) {
      case exit_code::kNext: form.CurField = f < count ? f + 1 : 0; break;
      case exit_code::kDown: form.CurField = Follow(form.FieldDown[f], f, count); break;
      case exit_code::kPgDn:
      case exit_code::kEnd: form.CurField = count; break;
      case exit_code::kLeft: form.CurField = Follow(form.FieldLeft[f], f, count); break;
      case exit_code::kRight: form.CurField = Follow(form.FieldRight[f], f, count); break;
      case exit_code::kHome:
      case exit_code::kPgUp: form.CurField = 1; break;
      case exit_code::kUp: form.CurField = Follow(form.FieldUp[f], f, count); break;
      case exit_code::kRefused:
        form.CurField = f;
        ui.console.Bell();
        break;
      case exit_code::kHasPhotoFacts: return;
      default: ui.console.Bell(); return;
    }
    if (form.CurField == 1 && SlideNumberLocked(ui.flags)) form.CurField = 2;
  }
}

}  // namespace

void ClearFormTable(Ui& ui) {
  FormFieldTable& form = ui.form;
  for (int f = 1; f <= FormFieldTable::kCapacity; ++f) {
    form.FieldType[f].clear();
    form.FieldMask[f].clear();
    form.OptionLetters[f].clear();
  }
  ScreenKit& kit = ui.kit;
  kit.LabelRow = 0;
  kit.LabelCol = 0;
  kit.LabelText.clear();
}

void RunForm(Ui& ui) {
  FormFieldTable& form = ui.form;
  ScreenKit& kit = ui.kit;
  kit.EditExitCode = exit_code::kNext;
  const int count = std::clamp(form.FieldCount, 0, FormFieldTable::kCapacity);
  if (count == 0) {
    form.CurField = 0;
    return;
  }

  if (InEditMode(ui.flags)) {
    form.CurField = count;
  } else {
    StartEntry(ui, count);
  }
  RunFields(ui, count);
}

void ResumeForm(Ui& ui, int from) {
  FormFieldTable& form = ui.form;
  ui.kit.EditExitCode = exit_code::kNext;
  const int count = std::clamp(form.FieldCount, 0, FormFieldTable::kCapacity);
  if (count == 0) {
    form.CurField = 0;
    return;
  }
  form.CurField = std::clamp(from, 1, count);
  RunFields(ui, count);
}

}  // namespace varnolix
