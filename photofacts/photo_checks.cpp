#include "photofacts/photo_checks.h"

#include <string>

#include "index/key_catalogue.h"
#include "photofacts/photo_form.h"
#include "records/lists.h"
#include "records/slide_number.h"
#include "screen/form_editor.h"
#include "screen/format.h"
#include "screen/screen_kit.h"
#include "session/session.h"

namespace varnolix {
namespace {

// The slide typed in field 1: found, it is read into the slide buffer and
// decides whether the form goes on to new photo facts.
void CheckSlideNumber(Session& session) {
  Ui& ui = session.ui;
  ScreenKit& kit = ui.kit;
  const std::string value = ui.form.FieldValue[photo_form::kSlideField];
  // The number must be confirmed with Enter; a text that is neither a whole
  // slide number nor starts with a sequence is no slide.
  if (value.empty() || kit.EditExitCode != exit_code::kNext ||
      (value.size() < 11 && NumericValue(value) == 0)) {
    kit.EditExitCode = exit_code::kRefused;
    return;
  }

  const std::string sequence = SlideNumber::TypedSequence(value);
  IndexRequest& ir = session.ir;
  ir.IndexMode = "G";
  ir.AIN = kSlideSequenceIndex;
  ir.IKEY = sequence;
  session.CallIndex();
  if (ir.KEY != sequence) {
    kit.EditExitCode = exit_code::kNoSlideForPhoto;
    return;
  }

  session.slide = session.slides.Read(ir.IndexRecNo);
  ui.SlideNumberText = session.slide.SlideNumber;
  if (session.slide.PhotoRecordNumber != 0) {
    kit.EditExitCode = exit_code::kHasPhotoFacts;
    return;
  }
  // A medium outside the list is no photographic medium either.
  if (!IsPhotoMedium(session.slide.Media)) {
    kit.EditExitCode = exit_code::kNotPhotographic;
    return;
  }

  ui.form.FieldValue[photo_form::kSlideField] = ui.SlideNumberText;
  ui.screen().Normal();
  PutLabel(ui, 2, 44, std::string(12, ' '));
  PutReverse(ui, 2, 44, ui.SlideNumberText);
  PutReverse(ui, 4, 3, "TITLE:  " + Trim(session.slide.Title));
}

}  // namespace

void CheckPhotoField(Session& session) {
  Ui& ui = session.ui;
  const int f = ui.form.CurField;
  if (f == photo_form::kSlideField) {
    CheckSlideNumber(session);
  } else if (f >= photo_form::kFirstFact && f < ui.form.FieldCount) {
    if (!Trim(ui.form.FieldValue[f]).empty()) session.PhotoDataEntered = true;
  } else if (f == ui.form.FieldCount && f > photo_form::kSlideField) {
    if (ui.form.FieldValue[f].empty() && ui.kit.EditExitCode == exit_code::kNext) {
      ui.kit.EditExitCode = exit_code::kRefused;
    }
  } else {
    ui.kit.EditExitCode = exit_code::kRefused;
  }
}

}  // namespace varnolix
