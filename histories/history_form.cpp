/*
 * Draws the history form and loads the table the form editor works from. The kind selects the
 * labels, while the use selects the command line, and both together decide the option letters.
 * Labels and field positions are kept in separate places but share the same rows, so moving one
 * means moving the other.
 */
#include "histories/history_form.h"

#include <array>
#include <string_view>

#include "screen/form_editor.h"
#include "screen/screen_kit.h"
#include "session/session.h"

namespace varnolix {
namespace {

// Holds just the wording that changes with the kind; labels such as City and Zip are written
// directly when the form is drawn.
struct FormLabels {
  std::string_view title;  // row 2, column 16; the slide number follows at column 54
  std::string_view place;
  std::string_view eventDate;
  std::string_view followUpDate;
  std::string_view amount;
  std::string_view occasion;
};

// Indexed by kind; element 0 stands for any kind outside 1..5.
constexpr std::array<FormLabels, 6> kLabels{{
    {"         E R R O R    - - - - Slide #", "ERROR !", "ERROR !", "ERROR !", "ERROR !",
     "ERROR !"},
    {"S U B M I S S I O N S - - - - Slide #", "Sent to", "Date submitted (mm/dd/yy)",
     "Date Returned (mm/dd/yy)", "Entry fee", "Name of competition, or comment"},
    {"S H O W S / E X H I B I T S - Slide #", "Shown at", "Date opened    (mm/dd/yy)",
     "Date Closed   (mm/dd/yy)", "Entry fee", "Name of show, or comment"},
    {"         S A L E S    - - - - Slide #", "Sold to", "Date sold      (mm/dd/yy)",
     "Date delivered(mm/dd/yy)", "Sale price", "                   Comment"},
    {"         G I F T S    - - - - Slide #", "Given to", "Date given     (mm/dd/yy)",
     "Date delivered(mm/dd/yy)", "Valuation", "                   Comment"},
    {"       A W A R D S    - - - - Slide #", "Awarded by", "Date awarded    (mm/dd/yy)",
     "Date received (mm/dd/yy)", "Award amt.", "Competition/Award type"},
}};

bool KnownKind(int kind) {
  return kind >= 1 && kind <= 5;
}

// Keeps the index inside the table whatever a record carries: kind 3 gives "Sold to", while 0, -1
// or 7 give element 0.
const FormLabels& LabelsFor(int kind) {
  return kLabels[KnownKind(kind) ? static_cast<std::size_t>(kind) : 0];
}

// The column goes with the length of the text: the 68-character lines start at column 6 and end at
// 73, shorter ones start at 11.
struct CommandLine {
  int col;
  std::string_view text;
};

// The use is tested before the kind, so only entry from the main menu gets words of its own for
// each kind.
CommandLine CommandLineFor(HistoryFormUse use, int kind) {
  if (use == HistoryFormUse::kEdit)
    return {6, "Editing history entry: <F> to file changes, <ESC> cancel, don't file"};
  if (use == HistoryFormUse::kDeletion)
    return {6, "Deleting a history entry: <D> to delete, <ESC> cancel; don't delete."};
  if (use == HistoryFormUse::kEntryForNewSlide)
    return {11, "(F)ile/Menu, (N)ext slide/File, (ESC) to Menu, don't file"};
  switch (kind) {
    case 1: return {6, "(F)ile/Menu, (N)ext submission/File, (R)epeat/File, (ESC) don't file"};
    case 2: return {6, "(F)ile/Menu, (N)ext exhibit/File, (R)epeat/File, (ESC) don't file"};
    case 3: return {11, "(F)ile/Menu, (N)ext sale/File, (ESC) to Menu, don't file"};
    case 4: return {11, "(F)ile/Menu, (N)ext gift/File, (ESC) to Menu, don't file"};
    case 5: return {11, "(F)ile/Menu, (N)ext award/File, (ESC) to Menu, don't file"};
    // The menu only offers kinds 1..5; a form for any other kind files nothing
    // useful, so it offers no words for it.
    default: return {11, ""};
  }
}

// Field 0 is not a field.
constexpr std::array<FormFieldLayout, history_field::kCount + 1> kFields{{
    {0, 0, 0, "", "", 0, 0, 0, 0},
    {2, 54, 11, "U", "", 0, 2, 0, 2},
    {6, 15, 38, "U", "", 1, 3, 1, 3},
    {8, 19, 26, "U", "", 2, 4, 2, 5},
    {8, 54, 19, "U", "", 3, 5, 3, 5},
    {10, 10, 13, "U", "", 4, 6, 3, 7},
    {10, 33, 5, "N", "", 5, 7, 5, 7},
    {12, 30, 8, "P", "  /  /  ", 6, 8, 5, 9},
    {12, 67, 8, "P", "  /  /  ", 7, 9, 7, 9},
    {14, 16, 8, "N", "", 8, 10, 7, 10},
    {16, 37, 38, "U", "", 9, 11, 9, 11},
    {22, 46, 1, "C", "", 11, 0, 10, 0},
}};

// Repeating the facts for another slide makes sense only for submissions and
// shows entered from the main menu.
std::string_view OptionLettersFor(HistoryFormUse use, int kind) {
  // Kind 2 from the main menu gives FNR; kind 3, or kind 2 for a new slide, gives FN. For entry, R
  // must be allowed exactly where the command line offers (R)epeat.
  return (use != HistoryFormUse::kEntryForNewSlide && (kind == 1 || kind == 2)) ? "FNR" : "FN";
}

}  // namespace

void DrawHistoryForm(Session& session, int kind, HistoryFormUse use) {
  Ui& ui = session.ui;
  const FormLabels& labels = LabelsFor(kind);

  ui.screen().Normal();
  ui.screen().Clear();
  DrawBox(ui, 1, 1, 79, 3);
  DrawBox(ui, 3, 1, 79, 22);
  // Every title is 37 characters long and ends at column 52, which leaves the slide number's field
  // at column 54 clear.
  PutLabel(ui, 2, 16, labels.title);

  PutLabel(ui, 6, 4, labels.place);
  PutLabel(ui, 8, 4, "Street Address");
  PutLabel(ui, 8, 49, "City");
  PutLabel(ui, 10, 4, "State");
  PutLabel(ui, 10, 29, "Zip");
  // The date's field starts at column 30, so this label has room for 26 characters. The one for
  // awards uses them all.
  PutLabel(ui, 12, 4, labels.eventDate);
  PutLabel(ui, 12, 42, labels.followUpDate);
  PutLabel(ui, 14, 4, labels.amount);
  PutLabel(ui, 16, 4, labels.occasion);

  DrawBox(ui, 18, 3, 75, 4);
  const CommandLine command = CommandLineFor(use, kind);
  PutLabel(ui, 19, command.col, command.text);
  // A history shown for deletion is drawn without running the form, so there is nothing to correct
  // with the arrow keys.
  if (use != HistoryFormUse::kDeletion)
    PutLabel(ui, 20, 17, "Use arrow keys to make entries/corrections");
  // These 17 characters end at column 45, right before the command field at 46.
  PutLabel(ui, 22, 29, "Select Option ==>");

  LoadFormTable(ui.form, kFields, OptionLettersFor(use, kind));
}

}  // namespace varnolix
