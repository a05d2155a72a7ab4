#include "histories/history_entry.h"

#include <string>
#include <vector>

#include "histories/history_checks.h"
#include "histories/history_file_ops.h"
#include "histories/history_form.h"
#include "index/index_walk.h"
#include "index/key_catalogue.h"
#include "platform/keyboard.h"
#include "records/slide_number.h"
#include "records/whereabouts.h"
#include "screen/form_editor.h"
#include "screen/format.h"
#include "screen/menu_screen.h"
#include "screen/prompt_line.h"
#include "screen/screen_kit.h"
#include "session/session.h"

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
  // A problem of two lines (what, then what to do) takes two rows.
  const std::size_t lineEnd = problem.find('\n');
  screen.Locate(21, 1);
  screen.Print(problem.substr(0, lineEnd));
  int row = 22;
  if (lineEnd != std::string::npos) {
    screen.Locate(row++, 1);
    screen.Print(problem.substr(lineEnd + 1));
  }
  screen.Locate(row, 1);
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

HistoryFormUse EntryUse(bool fromSlideEntry) {
  return fromSlideEntry ? HistoryFormUse::kEntryForNewSlide : HistoryFormUse::kEntry;
}

void NewForm(Session& session, int kind, bool fromSlideEntry) {
  ClearFormTable(session.ui);
  DrawHistoryForm(session, kind, EntryUse(fromSlideEntry));
}

// The live histories of the slide in the slide buffer, numbered slideNumber,
// through its entries in the history-by-slide index.
std::vector<HistoryRecord> HistoriesOfSlide(Session& session, const std::string& slideNumber) {
  std::vector<HistoryRecord> found;
  const std::string sequence = SlideNumber::TypedSequence(Trim(slideNumber));
  IndexWalk walk(session.index, session.ir, kHistorySlideIndex);
  for (auto e = walk.Seek(sequence); e && e->key == sequence; e = walk.After(*e)) {
    HistoryRecord h = session.histories.Read(e->record);
    if (h.RecordNumber == e->record && h.SlideRecordNumber == session.slide.RecordNumber) {
      found.push_back(std::move(h));
    }
  }
  return found;
}

// Asks whether to file a history that clashes with where the work is, on the
// prompt line's rows, which are given back as they were. True for Y; N and
// Esc say no.
bool FileAnyway(Ui& ui, const std::string& sentence) {
  Screen& screen = ui.screen();
  constexpr int kFirstRow = 21;
  constexpr int kLastRow = 24;
  std::vector<Cell> saved;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    for (int col = 1; col <= Screen::kCols; ++col) saved.push_back(screen.At(row, col));
  }
  const int cursorRow = screen.CursorRow();
  const int cursorCol = screen.CursorCol();
  const bool cursorVisible = screen.CursorVisible();

  screen.Normal();
  screen.SetWindow(kFirstRow, kLastRow);
  screen.ClearWindow();
  // Broken into lines at blanks, so a long place name cuts no word; the
  // question goes on a line of its own when the last one has no room.
  constexpr std::size_t kWidth = Screen::kCols;
  const std::string question = "File anyway? (Y/N)";
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < sentence.size()) {
    std::size_t end = sentence.size();
    if (end - at > kWidth) {
      const std::size_t blank = sentence.rfind(' ', at + kWidth);
      end = blank != std::string::npos && blank > at ? blank : at + kWidth;
    }
    lines.push_back(sentence.substr(at, end - at));
    at = sentence.find_first_not_of(' ', end);
    if (at == std::string::npos) break;
  }
  if (!lines.empty() && lines.back().size() + 1 + question.size() <= kWidth) {
    lines.back() += " " + question;
  } else {
    lines.push_back(question);
  }
  int row = kFirstRow;
  for (const std::string& line : lines) {
    if (row > kLastRow) break;
    screen.Locate(row++, 1);
    screen.Print(line);
  }
  screen.SetCursorVisible(true);
  ui.console.Bell();
  std::string key;
  do {
    key = UpperCase(ui.console.WaitKey());
  } while (key != "Y" && key != "N" && key != keys::kEsc);

  screen.ResetWindow();
  std::size_t i = 0;
  for (int r = kFirstRow; r <= kLastRow; ++r) {
    for (int col = 1; col <= Screen::kCols; ++col, ++i) {
      screen.SetColor(saved[i].fg, saved[i].bg);
      screen.Locate(r, col);
      screen.PutChar(saved[i].ch);
    }
  }
  screen.Normal();
  screen.Locate(cursorRow, cursorCol);
  screen.SetCursorVisible(cursorVisible);
  return key == "Y";
}

// Whether the completed form may be filed for the slide numbered
// slideNumber: always, unless the history clashes with where the work is on
// its date and the user says no.
bool MayFile(Session& session, const std::string& slideNumber, int kind) {
  const HistoryRecord candidate =
      BuildHistoryRecord(session, slideNumber, session.store.NextHistoryRecord(), kind);
  if (candidate.Kind < 1 || candidate.Kind > 4) return true;
  const std::optional<Whereabouts> clash = FilingClash(
      HistoriesOfSlide(session, slideNumber), candidate, CenturyWindow(session.clock.Date()));
  if (!clash) return true;
  return FileAnyway(session.ui, ClashSentence(Trim(slideNumber), *clash));
}

enum class After { kMenu, kSameForm, kLeave };

// One run of the form for a history of the kind, and what it leads to.
// `repeat` is set when the user asked for the same facts for another slide,
// which the next run of the form starts from. slideNumber is the slide the
// form is carried in with, and afterwards the one it chose (empty: none).
After RunHistoryForm(Session& session, int kind, bool fromSlideEntry, bool& repeat,
                     std::string& slideNumber) {
  Ui& ui = session.ui;
  const HistoryFormUse use = EntryUse(fromSlideEntry);
  bool resume = false;
  for (;;) {
    FormSetup setup;
    setup.start = repeat ? FormStart::kRepeated : FormStart::kNew;
    setup.heading = SlideHeading::kHistory;
    // Reached from new-slide entry, the form is for the slide just filed; a
    // repeated entry, or one from the menu, starts without a slide.
    if (!resume && (repeat || !fromSlideEntry)) slideNumber.clear();
    setup.carriedSlideNumber = slideNumber;
    setup.slideLocked = fromSlideEntry;
    // The ditto key would bring back the slide form's values when entry
    // comes from new-slide entry; the history form has none of its own.
    setup.dittoAllowed = false;
    setup.title = session.slide.Title;
    setup.check = [&session, use, &slideNumber](int field, FieldEnd key) {
      return CheckHistoryField(session, use, field, key, slideNumber);
    };
    // Sent back from the clash question: the form as the user left it.
    const FormResult result = resume ? ResumeForm(ui, setup, hf::kCommand) : RunForm(ui, setup);
    resume = false;
    if (result == FormResult::kNoSlideForHistory) {
      NoSuchSlideMessage(session);
      slideNumber.clear();
      repeat = false;
      NewForm(session, kind, fromSlideEntry);
      continue;
    }
    if (result != FormResult::kDone) {
      // Esc, or any ending that did not complete the form: nothing is filed.
      repeat = false;
      if (!fromSlideEntry) slideNumber.clear();
      return After::kMenu;
    }

    if (!MayFile(session, slideNumber, kind)) {
      resume = true;
      continue;
    }
    if (auto problem = FileHistory(session, slideNumber, kind)) {
      ShowProblem(ui, *problem);
      repeat = false;
      if (!fromSlideEntry) slideNumber.clear();
      return After::kMenu;
    }
    const std::string& command = ui.form.FieldValue[hf::kCommand];
    if (command == "F") {
      repeat = false;
      return After::kMenu;
    }
    if (command == "R") {
      // The facts stay on the screen for the next slide; the letter does not.
      repeat = true;
      const FormFieldTable& form = ui.form;
      ui.screen().Normal();
      PutLabel(ui, form.FieldRow[hf::kCommand], form.FieldCol[hf::kCommand], " ");
      return After::kSameForm;
    }
    if (fromSlideEntry) return After::kLeave;
    repeat = false;
    NewForm(session, kind, fromSlideEntry);
  }
}

}  // namespace

bool EnterHistories(Session& session, bool fromSlideEntry, const std::string& slideNumber) {
  Ui& ui = session.ui;
  if (session.slides.ReadHeader().NextRecordNumber < 3) {
    PromptLine(ui, prompt_kind::kNoRecords, prompt_subject::kSlide);
    return false;
  }

  bool repeat = false;
  // The slide of the form: carried in, then the one each form chooses.
  std::string chosen = slideNumber;
  // A file that cannot take another history is said at once, not after a
  // whole form has been typed.
  if (auto problem = session.store.HistoryFilingProblem()) {
    ShowProblem(ui, *problem);
    return false;
  }
  bool leftToMainMenu = false;
  // The kind chosen on the menu, 1..5 (kReturnToMainMenu leaves).
  int kind = 0;
  for (;;) {
    if (!repeat) {
      kind = MenuScreen(ui, HistoryEntryMenu());
      leftToMainMenu = kind == kReturnToMainMenu;
      if (leftToMainMenu) break;
      NewForm(session, kind, fromSlideEntry);
    }
    if (RunHistoryForm(session, kind, fromSlideEntry, repeat, chosen) == After::kLeave) break;
  }
  return leftToMainMenu;
}

const MenuTable& HistoryEntryMenu() {
  static const MenuTable table{"HISTORY ENTRY MENU",
                               "SLIDES SUBMITTED",
                               "SHOWS/PLACES EXHIBITED",
                               "SALES",
                               "GIFTS",
                               "AWARDS",
                               "RETURN TO MAIN MENU"};
  return table;
}

}  // namespace varnolix
