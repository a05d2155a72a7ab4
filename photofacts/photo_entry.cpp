#include "photofacts/photo_entry.h"

#include <cstdint>
#include <string>

#include "photofacts/photo_checks.h"
#include "photofacts/photo_form.h"
#include "platform/keyboard.h"
#include "records/lists.h"
#include "screen/form_editor.h"
#include "screen/prompt_line.h"
#include "screen/screen_kit.h"
#include "session/session.h"
#include "store/photo_facts_ops.h"

namespace varnolix {
namespace {

constexpr const char* kNotPhotographicMessage =
    "This slide not for a photographic media:   HIT <ENTER> ";
constexpr const char* kNoSlideMessage = "There is no slide filed with that number:  HIT <ENTER> ";
constexpr const char* kEmptyRecordQuestion = "DO YOU REALLY WANT TO FILE AN EMPTY RECORD? (Y/N) ";
constexpr const char* kFileFullMessage =
    "VRNXCAMR.DAT is full (32767 records): photo facts not filed.  Hit any key ";
constexpr const char* kIndexFullMessage =
    "The index file VRNXMAIN.IDX is full: photo facts not filed.  Hit any key ";

void WaitForEnter(Session& session) {
  while (session.ui.console.WaitKey() != keys::kEnter) {
  }
}

// The slide could not take photo facts: said on the option box, confirmed
// with Enter.
void ShowRefusal(Session& session, const char* message) {
  Ui& ui = session.ui;
  Blank(ui, 21, 12, 57);
  ui.screen().Reverse();
  PutLabel(ui, 21, 12, message);
  WaitForEnter(session);
  ui.screen().Normal();
}

// Nothing was filed: said on the prompt line until a key is pressed.
// hint, when there is one, is the line after the message.
void ShowNotFiled(Session& session, const char* message, const std::string& hint = {}) {
  Screen& screen = session.ui.screen();
  screen.Normal();
  screen.SetWindow(21, 24);
  screen.ClearWindow();
  screen.ResetWindow();
  session.ShowMessage(21, 1, message);
  if (!hint.empty()) session.ShowMessage(22, 1, hint);
  session.ui.console.WaitKey();
}

bool ConfirmEmptyRecord(Session& session) {
  Ui& ui = session.ui;
  Blank(ui, 21, 14, 55);
  ui.screen().Reverse();
  ui.console.Bell();
  PutLabel(ui, 21, 14, kEmptyRecordQuestion);
  ui.screen().Normal();
  const std::string key = ui.console.WaitKey();
  return key == "Y" || key == "y";
}

// Files the form's photo facts for the slide in the slide buffer, numbered
// slideNumber.
void FileNew(Session& session, const std::string& slideNumber) {
  const std::int32_t slideRecord = session.slide.RecordNumber;
  const PhotoFiling result = session.store.FileNewPhotoFacts(
      slideRecord, slideNumber, FactsFromForm(session.ui), session.photo);
  if (result == PhotoFiling::kFiled) session.slide.PhotoRecordNumber = session.photo.RecordNumber;
  if (result == PhotoFiling::kFileFull) ShowNotFiled(session, kFileFullMessage);
  if (result == PhotoFiling::kIndexFull)
    ShowNotFiled(session, kIndexFullMessage, session.index.RoomHint());
}

// A slide handed over by new-slide entry is not looked up on the form, so it
// is checked here: photo facts only for a photographic slide that has none.
bool CarriedSlideTakesPhotoFacts(const Session& session) {
  return IsPhotoMedium(session.slide.Media) && session.slide.PhotoRecordNumber == 0;
}

// How one form ended: filed or declined, left with Esc, or a slide that
// cannot take photo facts (the form is shown afresh).
enum class Pass { kDone, kEscaped, kRefused };

// One form: the slide chosen, then new photo facts filed or declined, or the
// slide's photo facts edited. slideNumber is the slide the form is carried in
// with, and afterwards the one it chose (emptied when it was refused).
Pass RunOnePass(Session& session, bool fromSlideEntry, std::string& slideNumber) {
  Ui& ui = session.ui;

  // Set by the form's checks when any photographic fact is non-blank.
  bool dataEntered = false;
  // Set when the slide already has photo facts and the pass edits them.
  bool editing = false;

  ClearFormTable(ui);
  DrawPhotoForm(session, PhotoFormFill::kEmpty, fromSlideEntry);
  FormSetup setup;
  setup.start = FormStart::kNew;
  setup.heading = SlideHeading::kPhoto;
  setup.carriedSlideNumber = slideNumber;
  // Reached from new-slide entry, the form is for the slide just filed.
  setup.slideLocked = fromSlideEntry;
  // The ditto key copies a field of the slide filed last, which means
  // nothing on this form: it gives an empty field here.
  setup.dittoAllowed = false;
  setup.title = session.slide.Title;
  setup.check = [&session, &dataEntered, &slideNumber](int field, FieldEnd key) {
    return CheckPhotoField(session, dataEntered, field, key, slideNumber);
  };
  FormResult result = RunForm(ui, setup);
  if (result == FormResult::kEsc) return Pass::kEscaped;

  std::int32_t editedRecord = 0;
  if (result == FormResult::kHasPhotoFacts) {
    editing = true;
    editedRecord = session.slide.PhotoRecordNumber;
    session.photo = session.photos.Read(editedRecord);
    ClearFormTable(ui);
    DrawPhotoForm(session, PhotoFormFill::kStored, fromSlideEntry);
    setup.start = FormStart::kOnCommand;
    setup.slideLocked = true;
    result = RunForm(ui, setup);
    if (result == FormResult::kEsc) return Pass::kEscaped;
  } else if (result == FormResult::kNotPhotographic || result == FormResult::kNoSlideForPhoto) {
    ShowRefusal(session,
                result == FormResult::kNotPhotographic ? kNotPhotographicMessage : kNoSlideMessage);
    slideNumber.clear();
    return Pass::kRefused;
  }

  if (editing) {
    // A fact emptied with Ctrl+D leaves nothing non-blank behind, yet it is a
    // change the user filed.
    const PhotoFacts facts = FactsFromForm(ui);
    if (dataEntered || PhotoFactsChanged(session.photo, facts)) {
      session.photo.Facts = facts;
      session.store.RewritePhoto(editedRecord, session.photo);
    }
  } else if (dataEntered || ConfirmEmptyRecord(session)) {
    FileNew(session, slideNumber);
  }
  return Pass::kDone;
}

}  // namespace

void EnterPhotoFacts(Session& session, bool fromSlideEntry, const std::string& slideNumber) {
  if (session.store.NextSlideRecord() < 3) {
    PromptLine(session.ui, prompt_kind::kNoRecords, prompt_subject::kSlide);
    return;
  }

  if (fromSlideEntry && !slideNumber.empty() && !CarriedSlideTakesPhotoFacts(session)) return;

  // The slide of the form: carried in, then the one each form chooses; a
  // form from the menu after the first starts without one.
  std::string chosen = slideNumber;
  for (;;) {
    const Pass pass = RunOnePass(session, fromSlideEntry, chosen);
    if (pass == Pass::kRefused) continue;
    if (fromSlideEntry || pass == Pass::kEscaped) return;
    chosen.clear();
  }
}

}  // namespace varnolix
