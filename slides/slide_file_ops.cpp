/*
 * Builds a slide record from the form's texts on top of the one in the slide buffer, so the photo
 * link carries over.
 */
#include "slides/slide_file_ops.h"

#include <algorithm>
#include <limits>

#include "records/slide_number.h"
#include "screen/format.h"
#include "session/session.h"
#include "slides/slide_form.h"

namespace varnolix {
namespace {

std::int16_t ListNumber(const std::string& value) {
  const std::int32_t n = WholeValue(value);
  // Clamped before the cast: 40000 becomes 32767, where a bare cast would wrap to -25536.
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(
      n, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

SlideRecord SlideFromForm(const Session& session, const std::string& slideNumber,
                          std::int32_t record) {
  const auto& v = session.ui.form.FieldValue;
  SlideRecord s = session.slide;
  s.RecordNumber = record;
  s.SlideNumber = SlideNumber::Field(slideNumber);
  s.DateCreated = PadTo(v[slide_field::kDate], 5);
  s.Height = PadTo(v[slide_field::kHeight], 4);
  s.Width = PadTo(v[slide_field::kWidth], 4);
  s.Subject = ListNumber(v[slide_field::kSubject]);
  // KeysToAdd counts keys from the same upper-case texts; change both together, or the room check
  // counts other keys than those filed.
  s.KeyWords = PadTo(UpperCase(v[slide_field::kKeyWords]), 50);
  s.Title = PadTo(UpperCase(v[slide_field::kTitle]), 50);
  s.Media = ListNumber(v[slide_field::kMedia]);
  return s;
}

}  // namespace varnolix
