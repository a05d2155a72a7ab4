#pragma once

#include "screen/field_editor.h"
#include "screen/form_editor.h"

namespace varnolix::testing {

// The tables of the field checks' tests give what a check made of an edit as
// one number: the key the cursor then moves by (a FieldEnd), kRefused, or the
// form's ending.
namespace outcome {
constexpr int kRefused = 12;
constexpr int kHasPhotoFacts = 13;
constexpr int kNotPhotographic = 14;
constexpr int kNoSlideForPhoto = 15;
constexpr int kNoSlideForHistory = 16;
}  // namespace outcome

inline int OutcomeCode(const FieldVerdict& verdict, FieldEnd key) {
  switch (verdict.kind) {
    case FieldVerdict::Kind::kAccept: return static_cast<int>(key);
    case FieldVerdict::Kind::kAcceptAsEnter: return static_cast<int>(FieldEnd::kNext);
    case FieldVerdict::Kind::kRefuse: return outcome::kRefused;
    case FieldVerdict::Kind::kEndForm:
      switch (verdict.ending) {
        case FormResult::kHasPhotoFacts: return outcome::kHasPhotoFacts;
        case FormResult::kNotPhotographic: return outcome::kNotPhotographic;
        case FormResult::kNoSlideForPhoto: return outcome::kNoSlideForPhoto;
        case FormResult::kNoSlideForHistory: return outcome::kNoSlideForHistory;
        case FormResult::kDone:
        case FormResult::kEsc: break;
      }
      return -1;
  }
  return -1;
}

// Where the cursor goes after the check of `field`.
inline int CursorAfter(const FieldVerdict& verdict, int field) {
  return verdict.kind == FieldVerdict::Kind::kRefuse && verdict.field != 0 ? verdict.field : field;
}

}  // namespace varnolix::testing
