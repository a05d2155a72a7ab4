#include "photofacts/photo_checks.h"

#include <string>

#include "photofacts/photo_form.h"
#include "records/lists.h"
#include "screen/form_editor.h"
#include "screen/format.h"
#include "screen/screen_kit.h"
#include "session/session.h"
#include "store/slide_lookup.h"

namespace varnolix {
namespace {

// The slide typed in field 1: found, it is read into the slide buffer, its
// number is the one chosen, and it decides whether the form goes on to new
// photo facts.
FieldVerdict CheckSlideNumber(Session& session, FieldEnd key, std::string& chosenSlideNumber) {
  Ui& ui = session.ui;
  const std::string value = ui.form.FieldValue[photo_form::kSlideField];
  // The number must be confirmed with Enter; a text that is neither a whole
  // slide number nor starts with a sequence is no slide.
  if (key != FieldEnd::kNext || !CanNameASlide(value)) return FieldVerdict::Refuse();

  const std::optional<std::int16_t> record = session.store.FindSlideRecord(value);
  if (!record) return FieldVerdict::End(FormResult::kNoSlideForPhoto);

  session.slide = session.slides.Read(*record);
  chosenSlideNumber = session.slide.SlideNumber;
  if (session.slide.PhotoRecordNumber != 0) return FieldVerdict::End(FormResult::kHasPhotoFacts);
  // A medium outside the list is no photographic medium either.
  if (!IsPhotoMedium(session.slide.Media)) return FieldVerdict::End(FormResult::kNotPhotographic);

  ui.form.FieldValue[photo_form::kSlideField] = chosenSlideNumber;
  ui.screen().Normal();
  PutLabel(ui, 2, 44, std::string(12, ' '));
  PutReverse(ui, 2, 44, chosenSlideNumber);
  PutReverse(ui, 4, 3, "TITLE:  " + Trim(session.slide.Title));
  return FieldVerdict::Accept();
}

}  // namespace

FieldVerdict CheckPhotoField(Session& session, bool& dataEntered, int f, FieldEnd key,
                             std::string& chosenSlideNumber) {
  Ui& ui = session.ui;
  if (f == photo_form::kSlideField) return CheckSlideNumber(session, key, chosenSlideNumber);
  if (f >= photo_form::kFirstFact && f < ui.form.FieldCount) {
    if (!Trim(ui.form.FieldValue[f]).empty()) dataEntered = true;
    return FieldVerdict::Accept();
  }
  if (f == ui.form.FieldCount && f > photo_form::kSlideField) {
    if (ui.form.FieldValue[f].empty() && key == FieldEnd::kNext) return FieldVerdict::Refuse();
    return FieldVerdict::Accept();
  }
  return FieldVerdict::Refuse();
}

}  // namespace varnolix
