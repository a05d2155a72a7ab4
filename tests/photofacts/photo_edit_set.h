#pragma once

#include "photo_fixture.h"
#include "store/record_store.h"

namespace varnolix::testing {

// Slide 89-00001-CR (record 2), photographic, titled HARBOUR AT DUSK, with
// photo facts (photo record 2) of a camera, a lens and a comment; no slide
// in the buffer, as the photo facts menu starts. False when they could not
// be filed.
inline bool FilePhotoEditingSet(PhotoFixture& f) {
  f.AddSlide(18, "HARBOUR AT DUSK");
  PhotoFacts facts;
  facts[0] = "NIKON F";
  facts[1] = "50mm";
  facts[16] = "FIRST PRINT";
  if (f.session().store.FileNewPhotoFacts(2, "89-00001-CR", facts, f.session().photo) !=
      PhotoFiling::kFiled) {
    return false;
  }
  f.session().slide = SlideRecord{};
  return true;
}

}  // namespace varnolix::testing
