// The checks of the photo-facts form, field by field: the value left in the
// field and the key that left it, against the result.

#include "photofacts/photo_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "photo_fixture.h"
#include "photofacts/photo_form.h"
#include "screen/form_editor.h"
#include "support/check_outcome.h"

namespace varnolix {
namespace {

using testing::OutcomeCode;
namespace outcome = testing::outcome;

using testing::CellsColoured;
using testing::CellsText;
using testing::PhotoFixture;

// Enter leaves a field with the code for going on to the next one, so kEnter and exit_code::kNext
// are the same value in the table below.
constexpr int kEnter = exit_code::kNext;
constexpr int kDown = exit_code::kDown;
constexpr int kPgDn = exit_code::kPgDn;
constexpr int kRight = exit_code::kRight;

struct Case {
  const char* what;
  int field;
  const char* value;
  int endedWith;
  // Either one of the outcome codes or, when the field is accepted, the code of the key that left
  // it.
  int result;
  const char* slideNumber = "";  // the chosen slide number handed back
  // Turns true only for a fact with something typed in it; the slide number and the command letter
  // do not count as data.
  bool dataEntered = false;
};

TEST(PhotoChecks, EachFieldAgainstItsRule) {
  // A bare sequence is looked up and completed to the whole slide number, so "12" gives
  // "89-00012-CR". A slide that is found but cannot take new photo facts still hands back its
  // number, because the caller needs it.
  const Case cases[] = {
      {"empty slide number", 1, "", kEnter, outcome::kRefused},
      {"letters", 1, "ABC", kEnter, outcome::kRefused},
      {"zero", 1, "0", kEnter, outcome::kRefused},
      {"not confirmed with Enter", 1, "12", kDown, outcome::kRefused},
      {"Right is no Enter either", 1, "12", kRight, outcome::kRefused},
      {"sequence typed short", 1, "12", kEnter, exit_code::kNext, "89-00012-CR"},
      {"sequence with its zeros", 1, "00012", kEnter, exit_code::kNext, "89-00012-CR"},
      {"whole slide number", 1, "89-00012-CR", kEnter, exit_code::kNext, "89-00012-CR"},
      {"medium 17", 1, "1", kEnter, exit_code::kNext, "89-00001-CQ"},
      {"medium 20", 1, "4", kEnter, exit_code::kNext, "89-00004-CT"},
      {"medium 16", 1, "2", kEnter, outcome::kNotPhotographic, "89-00002-CP"},
      {"has photo facts", 1, "3", kEnter, outcome::kHasPhotoFacts, "89-00003-CR"},
      {"no such slide", 1, "7", kEnter, outcome::kNoSlideForPhoto},
      {"past the last slide", 1, "99", kEnter, outcome::kNoSlideForPhoto},
      {"a fact typed", 5, "TRI-X", kDown, kDown, "", true},
      {"the last fact", 18, "WARM", kEnter, kEnter, "", true},
      {"a fact left empty", 5, "", kEnter, kEnter},
      {"empty command with Enter", 19, "", kEnter, outcome::kRefused},
      {"empty command with PgDn", 19, "", kPgDn, kPgDn},
      {"command letter", 19, "F", kEnter, kEnter},
      {"no such field", 20, "X", kEnter, outcome::kRefused},
  };

  PhotoFixture f;
  Session& s = f.session();
  // The leading blanks are deliberate: the title line expected below is the same for each accepted
  // slide, so they must be trimmed before display.
  f.AddSlide(17, "  WINTER LIGHT");   // 00001
  f.AddSlide(16);                     // 00002
  f.AddSlide(18, "WINTER LIGHT", 5);  // 00003, has photo facts
  f.AddSlide(20);                     // 00004
  // Moves the next sequence number on to 12. The numbers 5 to 11 stay unused, which is why "7"
  // finds no slide although it lies below the last one.
  s.store.WriteSlideHeader({s.store.NextSlideRecord(), 12});
  f.AddSlide(18, "WINTER LIGHT");  // 00012

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ui& ui = s.ui;
    ClearFormTable(ui);
    DrawPhotoForm(s, PhotoFormFill::kEmpty, false);
    std::string chosenSlideNumber;
    // An empty slide buffer makes sure that a slide found there afterwards was loaded by this
    // check and not by the case before.
    s.slide = SlideRecord{};
    bool dataEntered = false;
    ui.form.CurField = c.field;
    ui.form.FieldValue[c.field] = c.value;
    const auto key = static_cast<FieldEnd>(c.endedWith);

    const FieldVerdict verdict = CheckPhotoField(s, dataEntered, c.field, key, chosenSlideNumber);

    EXPECT_EQ(OutcomeCode(verdict, key), c.result);
    EXPECT_EQ(chosenSlideNumber, c.slideNumber);
    EXPECT_EQ(dataEntered, c.dataEntered);
    // The check only judges; moving to another field is left to the caller.
    EXPECT_EQ(ui.form.CurField, c.field);
    const Screen& screen = f.screen;
    // Only an accepted slide is drawn on the form. For the refused ones, even those with a number
    // handed back, the else branch expects the cells to be still blank.
    if (c.field == 1 && c.result == exit_code::kNext) {
      EXPECT_EQ(s.slide.SlideNumber, c.slideNumber) << "the slide is in the slide buffer";
      EXPECT_EQ(ui.form.FieldValue[1], c.slideNumber);
      EXPECT_EQ(CellsText(screen, 2, 44, 11), c.slideNumber);
      EXPECT_TRUE(CellsColoured(screen, 2, 44, 11, 0, 7));
      // "TITLE:  " and the 12 letters fill 20 cells, which are the coloured ones; the 21st is
      // compared to show that nothing follows.
      EXPECT_EQ(CellsText(screen, 4, 3, 21), "TITLE:  WINTER LIGHT ");
      EXPECT_TRUE(CellsColoured(screen, 4, 3, 20, 0, 7));
    } else {
      EXPECT_EQ(CellsText(screen, 2, 44, 11), std::string(11, ' '));
      EXPECT_EQ(CellsText(screen, 4, 3, 8), std::string(8, ' '));
    }
  }
}

}  // namespace
}  // namespace varnolix
