#pragma once

#include "recall/recall_fixture.h"
#include "session/session.h"
#include "slides/slide_edit.h"

namespace varnolix::testing {

// Record 2: 89-00001-CR, photographic, with photo facts (photo record 2)
// and two histories (records 2 and 3). Record 3: 90-00002-AA with one
// history (record 4), which no edit of record 2 may touch.
struct EditSet {
  EditSet() {
    f.FileSlide({"05/89", 3, 18, "WINTER LIGHT", "BARN, SNOW"});
    f.FileSlide({"06/90", 1, 1, "SUMMER", "FIELD"});
    f.FilePhotoFacts(2);
    f.FileHistory({2, 1, "04/15/89"});
    f.FileHistory({2, 2, "05/01/90"});
    f.FileHistory({3, 3, "07/04/91"});
  }
  // Edits slide record r as the display does: the slide in the buffer.
  void Edit(int r) {
    Session& s = f.session();
    s.slide = s.slides.Read(r);
    result = EditSlide(s, purpose);
  }
  SlideEdited Exit() const { return result; }
  SlideEditPurpose purpose = SlideEditPurpose::kEdit;
  SlideEdited result = SlideEdited::kDrawnOnly;
  RecallFixture f;
};

}  // namespace varnolix::testing
