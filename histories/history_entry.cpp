#include "histories/history_entry.h"

#include <string>

#include "histories/history_file_ops.h"
#include "histories/history_form.h"
#include "screen/form_editor.h"
#include "screen/prompt_line.h"
#include "screen/screen_kit.h"
#include "shell/menu_screen.h"
#include "shell/session.h"

namespace varnolix {
namespace {

namespace hf = history_field;

constexpr int kReturnToMainMenu = 6;

// A refusal the user must read before going on, in the prompt line's rows.
void ShowProblem(Ui& ui, const std::string& problem) {
  Screen& screen = ui.screen();
  screen.Normal();
  screen.SetWindow(21, 24);
  screen.ClearWindow();
  screen.Locate(21, 1);
  screen.Print(problem);
  screen.Locate(22, 1);
  screen.Print("Nothing was filed. Hit any key to go on.....");
  screen.SetCursorVisible(true);
  ui.console.WaitKey();
  screen.ResetWindow();
}

void NoSuchSlideMessage(Session& session) {
  Ui& ui = session.ui;
  Screen& screen = ui.screen();
  screen.Normal();
  PutLabel(ui, 20, 12, std::string(57, ' '));
  screen.Reverse();
  PutLabel(ui, 20, 12, "There is no slide filed with that number:  HIT <ENTER> ");
  screen.SetCursorVisible(true);
  while (ui.console.WaitKey() != "\r") {
  }
  screen.Normal();
}

void NewForm(Session& session) {
  session.ui.kit.EditExitCode = 0;
  ClearFormTable(session.ui);
  DrawHistoryForm(session);
}

enum class After { kMenu, kSameForm, kLeave };

// One run of the form and what it leads to.
After RunHistoryForm(Session& session) {
  Ui& ui = session.ui;
  RunFlags& flags = ui.flags;
  for (;;) {
    RunForm(ui);
    const int result = ui.kit.EditExitCode;
    if (result == exit_code::kNoSlideForHistory) {
      NoSuchSlideMessage(session);
      ui.SlideNumberText.clear();
      flags.RepeatEntry = false;
      NewForm(session);
      continue;
    }
    if (result != exit_code::kNext) {
      // Esc, or any ending that did not complete the form: nothing is filed.
      flags.RepeatEntry = false;
      if (!flags.SlideEntryMode) ui.SlideNumberText.clear();
      return After::kMenu;
    }

    if (auto problem = FileHistory(session)) {
      ShowProblem(ui, *problem);
      flags.RepeatEntry = false;
      if (!flags.SlideEntryMode) ui.SlideNumberText.clear();
      return After::kMenu;
    }
    const std::string& command = ui.form.FieldValue[hf::kCommand];
    if (command == "F") {
      flags.RepeatEntry = false;
      return After::kMenu;
    }
    if (command == "R") {
      // The facts stay on the screen for the next slide; the letter does not.
      flags.RepeatEntry = true;
      const FormFieldTable& form = ui.form;
      ui.screen().Normal();
      PutLabel(ui, form.FieldRow[hf::kCommand], form.FieldCol[hf::kCommand], " ");
      return After::kSameForm;
    }
    if (flags.SlideEntryMode) return After::kLeave;
    flags.RepeatEntry = false;
    NewForm(session);
  }
}

}  // namespace

void EnterHistories(Session& session) {
  Ui& ui = session.ui;
  RunFlags& flags = ui.flags;
  if (session.slides.ReadHeader().NextRecordNumber < 3) {
    std::string ignored;
    PromptLine(ui, prompt_kind::kNoRecords, prompt_subject::kSlide, ignored);
    return;
  }

  flags.HistoryEntryMode = true;
  flags.RepeatEntry = false;
  session.CurrentHistoryRecord = session.histories.ReadHeader().NextRecordNumber;
  // A file that cannot take another history is said at once, not after a
  // whole form has been typed.
  if (auto problem = HistoryFilingProblem(session)) {
    ShowProblem(ui, *problem);
    flags.HistoryEntryMode = false;
    session.CurrentHistoryKind = 0;
    return;
  }
  // The ditto key would bring back the slide form's values when entry comes
  // from new-slide entry; the history form has none of its own.
  const bool dittoAllowed = flags.DittoAllowed;
  flags.DittoAllowed = false;

  for (;;) {
    ui.kit.EditExitCode = 0;
    if (!flags.RepeatEntry) {
      session.CurrentHistoryKind = 0;
      MenuScreen(ui, HistoryEntryMenu(), session.CurrentHistoryKind);
      if (session.CurrentHistoryKind == kReturnToMainMenu) break;
      NewForm(session);
    }
    if (RunHistoryForm(session) == After::kLeave) break;
  }
  flags.HistoryEntryMode = false;
  flags.DittoAllowed = dittoAllowed;
}

}  // namespace varnolix
