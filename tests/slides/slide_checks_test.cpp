// The slide form's field checks, called as the form editor calls them: the
// value already in FieldValue, CurField the field just left and the key
// the key that ended the edit.

#include "slides/slide_checks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "screen/field_editor.h"
#include "screen/form_editor.h"
#include "slides/slide_form.h"
#include "support/check_outcome.h"
#include "support/session_fixture.h"

namespace varnolix {
namespace {

using testing::CursorAfter;
using testing::OutcomeCode;
namespace outcome = testing::outcome;

using testing::SessionFixture;
namespace sf = slide_field;

constexpr int kNext = exit_code::kNext;
// OutcomeCode folds the verdict and the key into one number: an accepted field gives back the code
// of the key that left it, a refused one gives kRefused.
constexpr int kRefused = outcome::kRefused;

// Each test gets its own session and state, but within a test the state runs on from one Check to
// the next, so the year part, subject letter and slide number can stem from an earlier call.
class SlideChecks : public ::testing::Test {
 protected:
  SlideChecks() {
    ClearFormTable(s.ui);
    DrawSlideForm(s, SlideFormUse::kEntry);
  }

  // Fills the form with the values (others empty) and checks one field.
  void Check(int field, const std::string& value, int key,
             const std::map<int, std::string>& others = {}) {
    // Drawn again for each check, so that a field coloured by an earlier case does not pass for
    // highlighted in this one.
    DrawSlideForm(s, state.editing ? SlideFormUse::kEdit : SlideFormUse::kEntry);
    for (int i = 1; i <= sf::kCount; ++i) s.ui.form.FieldValue[i].clear();
    for (const auto& [f, v] : others) s.ui.form.FieldValue[f] = v;
    // Set after the others, so the checked field's own value wins if the map names it too.
    s.ui.form.FieldValue[field] = value;
    s.ui.form.CurField = field;
    const auto end = static_cast<FieldEnd>(key);
    const FieldVerdict verdict = CheckSlideField(s, state, field, end);
    code_ = OutcomeCode(verdict, end);
    cursor_ = CursorAfter(verdict, field);
  }
  int Code() const { return code_; }
  int Cursor() const { return cursor_; }
  const std::string& Value(int field) const { return s.ui.form.FieldValue[field]; }
  // Whether the field's first cell is drawn in the accepted colour.
  bool Highlighted(int field) const {
    return f.screen.At(s.ui.form.FieldRow[field], s.ui.form.FieldCol[field]).fg == 10;
  }

  // The fixture must stay declared before s, which is bound to its session; members are
  // initialised in the order they are declared.
  SessionFixture f;
  SlideFormState state;
  Session& s = f.session();
  int code_ = -1;
  int cursor_ = 0;
};

// An accepted date is rewritten as two digits, a slash and two digits, while a refused one stays
// as typed so that the user can correct it. The other required fields are filled here, so only the
// date itself can cause a refusal.
TEST_F(SlideChecks, DateCreated) {
  struct Case {
    std::string typed;
    int code;
    std::string stored;  // the value after the check
  };
  // The month must be 1 to 12 and both parts must be present and numeric. A blank or missing digit
  // is made up with a zero: "5 /91" becomes "05/91" and "1/9" becomes "01/09".
  const Case cases[] = {
      {"5 /91", kNext, "05/91"},
      {"12/91", kNext, "12/91"},
      {"13/91", kRefused, "13/91"},
      {"13/19", kRefused, "13/19"},
      {"99/20", kRefused, "99/20"},
      {"00/19", kRefused, "00/19"},
      {"12/19", kNext, "12/19"},
      {"1/9", kNext, "01/09"},
      {"0/91", kRefused, "0/91"},
      {"/91", kRefused, "/91"},
      {"12/", kRefused, "12/"},
      {"12/9/1", kRefused, "12/9/1"},
      {"12/9x", kRefused, "12/9x"},
      {"1", kRefused, "1"},
      {"", kRefused, ""},
      {"/", kRefused, "/"},
      // Only digits: the year becomes part of the slide number and its keys.
      {"1a/91", kRefused, "1a/91"},
      {"12/x1", kRefused, "12/x1"},
  };
  for (const Case& c : cases) {
    Check(sf::kDate, c.typed, kNext, {{sf::kSubject, "3"}, {sf::kTitle, "T"}, {sf::kMedia, "1"}});
    EXPECT_EQ(Code(), c.code) << '"' << c.typed << '"';
    EXPECT_EQ(Value(sf::kDate), c.stored) << '"' << c.typed << '"';
    EXPECT_EQ(Cursor(), sf::kDate) << '"' << c.typed << '"';
    // The year part is what follows the slash in the stored form, so "1/9" gives "09". It is
    // compared for accepted dates only, since the state still carries values from earlier cases.
    if (c.code == kNext) {
      EXPECT_EQ(state.yearPart, c.stored.substr(3)) << '"' << c.typed << '"';
      EXPECT_TRUE(Highlighted(sf::kDate)) << '"' << c.typed << '"';
    }
  }
}

// A slide filed with a month above 12 keeps it through an edit: the stored
// date is let through the date check and the command field, another one
// is not.
TEST_F(SlideChecks, AStoredMonthAbove12StaysThroughAnEdit) {
  // Also makes Check draw the form for an edit instead of a new entry.
  state.editing = true;
  // The exception covers exactly this stored value: 14/19 is just as far out of range but differs
  // from it, so it is refused.
  s.slide.DateCreated = "13/19";
  state.keptSequence = "00002";
  const std::map<int, std::string> others = {
      {sf::kSubject, "3"}, {sf::kKeyWords, "BARN"}, {sf::kTitle, "T"}, {sf::kMedia, "1"}};
  struct Case {
    int field;
    std::string date;
    int code;
    int cursor;
  };
  const Case cases[] = {
      {sf::kDate, "13/19", kNext, sf::kDate},
      {sf::kDate, "14/19", kRefused, sf::kDate},
      {sf::kCommand, "13/19", kNext, sf::kCommand},
      {sf::kCommand, "14/19", kRefused, sf::kDate},
  };
  for (const Case& c : cases) {
    std::map<int, std::string> values = others;
    values[sf::kDate] = c.date;
    // The date goes in through the map in both kinds of case; when the command field is the one
    // checked, it holds "F" and the date is judged as one of the other fields.
    const std::string value = c.field == sf::kDate ? c.date : "F";
    Check(c.field, value, kNext, values);
    EXPECT_EQ(Code(), c.code) << c.field << " " << c.date;
    EXPECT_EQ(Cursor(), c.cursor) << c.field << " " << c.date;
    EXPECT_EQ(Value(sf::kDate), c.date);
  }
}

// PgDn, End and Down look for empty required fields in the order subject, title, media. Key words
// are not among them: the fourth case leaves them empty and still passes.
TEST_F(SlideChecks, DateLeftDownwardsSendsTheCursorToTheFirstMissingRequiredField) {
  struct Case {
    int key;
    std::map<int, std::string> others;
    int code, cursor;
  };
  const Case cases[] = {
      {exit_code::kPgDn, {}, kRefused, sf::kSubject},
      {exit_code::kEnd, {{sf::kSubject, "3"}}, kRefused, sf::kTitle},
      {exit_code::kDown, {{sf::kSubject, "3"}, {sf::kTitle, "T"}}, kRefused, sf::kMedia},
      {exit_code::kPgDn,
       {{sf::kSubject, "3"}, {sf::kTitle, "T"}, {sf::kMedia, "1"}},
       exit_code::kPgDn,
       sf::kDate},
      // Enter and the other keys leave the other fields to later.
      {kNext, {}, kNext, sf::kDate},
      {exit_code::kUp, {}, exit_code::kUp, sf::kDate},
  };
  for (const Case& c : cases) {
    Check(sf::kDate, "05/91", c.key, c.others);
    EXPECT_EQ(Code(), c.code) << "key " << c.key;
    EXPECT_EQ(Cursor(), c.cursor) << "key " << c.key;
  }
}

// Both sizes may be left empty, but a typed zero is refused in any spelling. Acceptance and
// highlighting are separate: Enter and Right colour the field, while Up and PgDn accept it without
// colouring it.
TEST_F(SlideChecks, HeightAndWidth) {
  struct Case {
    int field;
    std::string value;
    int key;
    std::map<int, std::string> others;
    int code, cursor;
    bool highlighted;
  };
  // Key words are missing on purpose, as leaving a size field does not ask for them.
  const std::map<int, std::string> complete = {
      {sf::kDate, "05/91"}, {sf::kSubject, "3"}, {sf::kTitle, "T"}, {sf::kMedia, "1"}};
  // For End and PgDn the search starts at the date, and a date of just "/" counts as empty, so the
  // cursor goes there before the subject.
  const Case cases[] = {
      {sf::kHeight, "0", kNext, complete, kRefused, sf::kHeight, false},
      {sf::kWidth, "0.0", kNext, complete, kRefused, sf::kWidth, false},
      {sf::kHeight, "", kNext, complete, kNext, sf::kHeight, true},
      {sf::kWidth, "11", exit_code::kRight, complete, exit_code::kRight, sf::kWidth, true},
      {sf::kHeight, "8.5", exit_code::kUp, complete, exit_code::kUp, sf::kHeight, false},
      {sf::kHeight, "8.5", exit_code::kPgDn, complete, exit_code::kPgDn, sf::kHeight, false},
      // PgDn and End first send the cursor to a required field still empty.
      {sf::kHeight,
       "8.5",
       exit_code::kPgDn,
       {{sf::kDate, "05/91"}, {sf::kSubject, "3"}, {sf::kMedia, "1"}},
       kRefused,
       sf::kTitle,
       false},
      {sf::kWidth, "", exit_code::kEnd, {{sf::kDate, "/"}}, kRefused, sf::kDate, false},
      {sf::kWidth, "", exit_code::kEnd, {{sf::kDate, "05/91"}}, kRefused, sf::kSubject, false},
  };
  for (const Case& c : cases) {
    Check(c.field, c.value, c.key, c.others);
    const std::string what =
        std::to_string(c.field) + " \"" + c.value + "\" key " + std::to_string(c.key);
    EXPECT_EQ(Code(), c.code) << what;
    EXPECT_EQ(Cursor(), c.cursor) << what;
    EXPECT_EQ(Highlighted(c.field), c.highlighted) << what;
  }
}

// Subjects run from 1 to 12 and media from 1 to 20; the cases take both ends of each list, the
// number just outside each end, and an empty value.
TEST_F(SlideChecks, SubjectAndMediaStayInsideTheirLists) {
  struct Case {
    int field;
    std::string value;
    int code;
  };
  const Case cases[] = {
      {sf::kSubject, "0", kRefused},  {sf::kSubject, "1", kNext},   {sf::kSubject, "12", kNext},
      {sf::kSubject, "13", kRefused}, {sf::kSubject, "", kRefused}, {sf::kMedia, "0", kRefused},
      {sf::kMedia, "1", kNext},       {sf::kMedia, "20", kNext},    {sf::kMedia, "21", kRefused},
      {sf::kMedia, "", kRefused},
  };
  for (const Case& c : cases) {
    Check(c.field, c.value, kNext, {{sf::kDate, "05/91"}, {sf::kTitle, "T"}});
    EXPECT_EQ(Code(), c.code) << c.field << " \"" << c.value << '"';
    EXPECT_EQ(Highlighted(c.field), c.code == kNext) << c.field << " \"" << c.value << '"';
  }
  // The subject's letter is its place in the alphabet, so 12 gives L.
  Check(sf::kSubject, "12", kNext);
  EXPECT_EQ(state.subjectLetter, "L");
  // Media left with a key other than Enter needs date, subject and title.
  Check(sf::kMedia, "5", exit_code::kUp, {{sf::kDate, "05/91"}, {sf::kSubject, "3"}});
  EXPECT_EQ(Code(), kRefused);
  EXPECT_EQ(Cursor(), sf::kTitle);
  Check(sf::kMedia, "5", kNext, {{sf::kDate, "05/91"}});
  EXPECT_EQ(Code(), kNext) << "Enter moves on";
}

// Both are refused when empty, but they look at other fields differently. Key words left with Down
// point to the missing title even though date and subject are empty too, and Enter asks for
// nothing more. The title wants date and subject even on Enter, the date first.
TEST_F(SlideChecks, KeyWordsAndTitleAreRequired) {
  Check(sf::kKeyWords, "", kNext);
  EXPECT_EQ(Code(), kRefused);
  Check(sf::kKeyWords, "BARN", exit_code::kDown);
  EXPECT_EQ(Code(), kRefused);
  EXPECT_EQ(Cursor(), sf::kTitle);
  Check(sf::kKeyWords, "BARN", kNext);
  EXPECT_EQ(Code(), kNext);

  Check(sf::kTitle, "", kNext, {{sf::kDate, "05/91"}, {sf::kSubject, "3"}});
  EXPECT_EQ(Code(), kRefused);
  EXPECT_EQ(Cursor(), sf::kTitle);
  Check(sf::kTitle, "T", kNext, {{sf::kSubject, "3"}});
  EXPECT_EQ(Cursor(), sf::kDate);
  EXPECT_EQ(Code(), kRefused);
  EXPECT_FALSE(Highlighted(sf::kTitle));
  Check(sf::kTitle, "T", kNext, {{sf::kDate, "05/91"}});
  EXPECT_EQ(Cursor(), sf::kSubject);
  // Media and key words are still empty here, which does not hold the title back.
  Check(sf::kTitle, "T", kNext, {{sf::kDate, "05/91"}, {sf::kSubject, "3"}});
  EXPECT_EQ(Code(), kNext);
  EXPECT_TRUE(Highlighted(sf::kTitle));
}

TEST_F(SlideChecks, TheCommandIsTakenOnlyWhenEveryFieldTheSlideNeedsIsFilled) {
  const std::map<int, std::string> complete = {{sf::kDate, "05/91"},
                                               {sf::kSubject, "3"},
                                               {sf::kKeyWords, "BARN"},
                                               {sf::kTitle, "T"},
                                               {sf::kMedia, "1"}};
  Check(sf::kCommand, "", kNext, complete);
  EXPECT_EQ(Code(), kRefused);
  // Going back up is allowed without a command, so the user can return to the fields above.
  Check(sf::kCommand, "", exit_code::kUp, complete);
  EXPECT_EQ(Code(), exit_code::kUp);
  Check(sf::kCommand, "F", kNext, complete);
  EXPECT_EQ(Code(), kNext);
  // PgDn from the subject reaches the command field past empty fields.
  for (int missing : {sf::kDate, sf::kSubject, sf::kKeyWords, sf::kTitle, sf::kMedia}) {
    std::map<int, std::string> others = complete;
    others.erase(missing);
    Check(sf::kCommand, "F", kNext, others);
    EXPECT_EQ(Code(), kRefused) << "field " << missing << " empty";
    EXPECT_EQ(Cursor(), missing);
  }
}

// Check stores the value under this number before calling, so FieldValue needs room for index 9
// even though the form has no such field.
TEST_F(SlideChecks, AFieldTheFormDoesNotHaveIsRefused) {
  Check(9, "X", kNext);
  EXPECT_EQ(Code(), kRefused);
}

// The number is made of the year, the next sequence in five digits, then the letters of subject
// and media. Year 91, sequence 12, subject 3 and media 1 give 91-00012-CA. It stays empty until
// the media is known.
TEST_F(SlideChecks, TheSlideNumberIsComposedAndShownInReverseAtRowTwoColumn55) {
  // Keeps the record counter as it is and sets only the sequence, to 12.
  s.store.WriteSlideHeader({s.store.NextSlideRecord(), 12});
  Check(sf::kDate, "5 /91", kNext);
  Check(sf::kSubject, "3", kNext, {{sf::kDate, "05/91"}});
  EXPECT_EQ(state.slideNumber, "") << "no media yet";
  Check(sf::kMedia, "1", kNext, {{sf::kDate, "05/91"}, {sf::kSubject, "3"}});
  EXPECT_EQ(state.slideNumber, "91-00012-CA");
  // Twelve cells are read for eleven characters, so the blank after the number is checked as well.
  EXPECT_EQ(f.Text(2, 55, 12), "91-00012-CA ");
  for (int col = 55; col < 66; ++col) {
    EXPECT_EQ(f.screen.At(2, col).fg, 0) << col;
    EXPECT_EQ(f.screen.At(2, col).bg, 7) << col;
  }
  // The reverse colours end with the number: it fills columns 55 to 65, and 66 is plain again.
  EXPECT_EQ(f.screen.At(2, 66).bg, 0);

  // A later change of the subject composes it again over the old one.
  Check(sf::kSubject, "12", kNext, {{sf::kDate, "05/91"}, {sf::kMedia, "1"}});
  EXPECT_EQ(state.slideNumber, "91-00012-LA");
  EXPECT_EQ(f.Text(2, 55, 12), "91-00012-LA ");
}

// The sequence must come from keptSequence, 00042, and not from the file's counter, set to 7 so
// that a mix-up would show.
TEST_F(SlideChecks, AnEditedSlideKeepsItsSequenceAndTakesYearAndSubjectFromTheFields) {
  state.editing = true;
  state.keptSequence = "00042";
  s.store.WriteSlideHeader({s.store.NextSlideRecord(), 7});
  // Left-over values that must not reach the number: the date field gives 89 and subject "03"
  // gives C, its leading zero making no difference. Media 18 gives R.
  state.yearPart = "77";
  state.subjectLetter = "K";
  Check(sf::kMedia, "18", kNext, {{sf::kDate, "05/89"}, {sf::kSubject, "03"}, {sf::kTitle, "T"}});
  EXPECT_EQ(state.slideNumber, "89-00042-CR");
  EXPECT_EQ(f.Text(2, 55, 11), "89-00042-CR");
}

}  // namespace
}  // namespace varnolix
