#include "slides/slide_entry.h"

#include <string>

#include "index/key_catalogue.h"
#include "records/lists.h"
#include "records/slide_number.h"
#include "screen/form_editor.h"
#include "screen/format.h"
#include "screen/screen_kit.h"
#include "session/session.h"
#include "slides/slide_checks.h"
#include "slides/slide_display.h"
#include "slides/slide_file_ops.h"
#include "slides/slide_form.h"

namespace varnolix {
namespace {

constexpr const char* kNotPrinted =
    "Not printed: the printer file VRNXPRN.TXT could not be written.";

// Says on the prompt line why nothing is filed and waits for a key; the flow
// then goes back to the main menu.
// hint, when there is one, is the line after the reason.
void RefuseOnPromptLine(Ui& ui, const std::string& reason, const std::string& hint = {}) {
  Screen& screen = ui.screen();
  screen.Normal();
  screen.SetWindow(21, 24);
  screen.ClearWindow();
  screen.ResetWindow();
  PutReverse(ui, 21, 1, reason.substr(0, Screen::kCols));
  int row = 22;
  if (!hint.empty()) PutReverse(ui, row++, 1, hint.substr(0, Screen::kCols));
  PutReverse(ui, row, 1, "No slide was filed. Hit any key for the menu ");
  ui.console.WaitKey();
}

// The keys the slide in the form, numbered slideNumber, will add, counted as
// filing will send them.
int KeysToAdd(const Session& session, const std::string& slideNumber) {
  const auto& v = session.ui.form.FieldValue;
  const SlideKeyFields fields = SlideKeyFieldsOf(
      slideNumber, WholeValue(v[slide_field::kSubject]), WholeValue(v[slide_field::kMedia]),
      UpperCase(v[slide_field::kTitle]), UpperCase(v[slide_field::kKeyWords]));
  return static_cast<int>(SlideKeys(fields).size());
}

void ResetForNewSlide(Session& session) {
  session.slide.PhotoRecordNumber = 0;
}

// After "P": the slide is printed, and only N or A go on; returns the one
// typed.
std::string PrintAndAskNextOrHistory(Session& session, const SlideCompanions& companions) {
  Ui& ui = session.ui;
  const bool printed = PrintSlide(session, companions, false);
  session.printer.EndPrintOut();
  const std::string blank(68, ' ');
  ui.screen().Normal();
  PutLabel(ui, 20, 7, blank);
  PutLabel(ui, 21, 7, blank);
  PutLabel(ui, 20, 20, "(N)ext slide or (A)dd history? ");
  if (!printed) PutReverse(ui, 21, 7, kNotPrinted);
  PutLabel(ui, 23, 45, "  ");
  ui.screen().Locate(23, 45);
  for (;;) {
    const std::string key = ui.console.WaitKey();
    if (key == "N" || key == "n" || key == "A" || key == "a") return UpperCase(key);
  }
}

// Writes the slide numbered slideNumber, its keys and the new counters; the
// slide stays in the buffer.
void FileSlide(Session& session, const std::string& slideNumber) {
  session.slide = SlideFromForm(session, slideNumber, session.store.NextSlideRecord());
  session.store.FileSlide(session.slide);
}

}  // namespace

void EnterNewSlides(Session& session, const SlideCompanions& companions) {
  Ui& ui = session.ui;
  FormFieldTable& form = ui.form;
  // The ditto key brings back a field of the slide filed before, so it
  // works from the second slide of a run on.
  bool dittoAllowed = false;
  for (;;) {
    ResetForNewSlide(session);
    if (auto refusal = session.store.NewSlideRefusal()) {
      RefuseOnPromptLine(ui, *refusal);
      return;
    }

    ClearFormTable(ui);
    DrawSlideForm(session, SlideFormUse::kEntry);
    FormSetup setup;
    setup.start = FormStart::kNew;
    setup.dittoAllowed = dittoAllowed;
    SlideFormState state;
    setup.check = [&session, &state](int field, FieldEnd key) {
      return CheckSlideField(session, state, field, key);
    };
    if (RunForm(ui, setup) == FormResult::kEsc) return;
    // The number the checks composed from the completed form.
    const std::string slideNumber = state.slideNumber;

    // Nothing is written unless every key of the slide fits: a slide without
    // its keys could never be found again.
    if (!session.index.HasRoomFor(KeysToAdd(session, slideNumber))) {
      RefuseOnPromptLine(ui, "The index file VRNXMAIN.IDX is full: this slide's keys do not fit.",
                         session.index.RoomHint());
      return;
    }
    FileSlide(session, slideNumber);

    for (int f = 1; f < slide_field::kCount; ++f) form.FieldPrevious[f] = form.FieldValue[f];
    // "F", "A" or "P"; after "P", "N" or "A".
    std::string command = form.FieldValue[slide_field::kCommand];

    if (command == "P") command = PrintAndAskNextOrHistory(session, companions);
    if (session.slide.Media >= FirstPhotoMedium && companions.enterPhotoFacts)
      companions.enterPhotoFacts(session, true, slideNumber);
    if (command == "A") {
      if (companions.enterHistories && companions.enterHistories(session, true, slideNumber))
        return;
    }
    dittoAllowed = true;
  }
}

}  // namespace varnolix
