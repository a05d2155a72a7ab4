#pragma once

#include <cstdint>
#include <vector>

#include "histories/history_edit.h"
#include "recall/recall_fixture.h"
#include "session/session.h"

namespace varnolix::testing {

// Slide 89-00001-CA (record 2) with a show of 04/15/89 (history 2) and a
// submission of the same day (history 3).
struct HistoryEditSet {
  HistoryEditSet() {
    f.FileSlide({"05/89", 3, 1, "WINTER LIGHT", "BARN"});
    f.FileHistory({2, 2, "04/15/89", "CITY GALLERY", "SPRING SHOW"});
    f.FileHistory({2, 1, "04/15/89", "ART CLUB", "OPEN CALL"});
  }
  // Edits history r as the display does: it and its slide in the buffers.
  void Edit(int r) {
    Session& s = f.session();
    s.history = s.histories.Read(r);
    s.slide = s.slides.Read(s.history.SlideRecordNumber);
    EditHistory(s, purpose);
  }
  HistoryEditPurpose purpose = HistoryEditPurpose::kEdit;
  std::vector<std::uint8_t> HistoryBytes(int r) {
    const auto all = f.Bytes("VRNXLOG.DAT");
    const auto from = all.begin() + (r - 1) * 188;
    return {from, from + 188};
  }
  RecallFixture f;
};

// From the command field: occasion, amount, then the event date.
inline void ToEventDate(RecallFixture& f) {
  for (int i = 0; i < 3; ++i) f.keyboard.Press(keys::kUp);
}

}  // namespace varnolix::testing
