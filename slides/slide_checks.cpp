/*
 * Decides whether the cursor may leave a field of the slide form, and where it goes when it may
 * not. CheckSlideField passes the field to its own check, which refuses a bad value and, for
 * certain ending keys, sends the cursor to the first required field still empty. Checks that can
 * affect the slide number then call ComposeSlideNumber, which joins the field values with what
 * SlideFormState carries and shows the result. AcceptedSlideValue applies the value rules alone,
 * with no form, session or screen.
 */
#include "slides/slide_checks.h"

#include <initializer_list>
#include <optional>
#include <string>

#include "records/lists.h"
#include "records/slide_number.h"
#include "screen/form_editor.h"
#include "screen/format.h"
#include "screen/screen_kit.h"
#include "session/session.h"
#include "slides/slide_form.h"

namespace varnolix {
namespace {

using namespace slide_field;

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

std::string LastChars(const std::string& text, std::size_t n) {
  return text.size() <= n ? text : text.substr(text.size() - n);
}

bool AllDigits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The date created as mm/yy, or nothing when it is refused. Anything but
// digits is refused, because the year becomes part of the slide number and
// of the year keys; the month's range is MonthAccepted's.
std::optional<std::string> NormalisedDate(const std::string& value) {
  if (value.size() < 3) return std::nullopt;
  const std::size_t slash = value.find('/');
  if (slash == std::string::npos || slash == 0 || slash == value.size() - 1) return std::nullopt;
  if (value.find('/', slash + 1) != std::string::npos) return std::nullopt;
  // A digit at the end also proves that the year is not blank, which AllDigits would not notice:
  // it answers true for an empty text.
  if (value.back() < '0' || value.back() > '9') return std::nullopt;
  const std::string month = WithoutBlanks(value.substr(0, slash));
  const std::string year = WithoutBlanks(value.substr(slash + 1));
  if (!AllDigits(month) || !AllDigits(year)) return std::nullopt;
  if (NumericValue(month) < 1) return std::nullopt;
  // The added zero fills up a single digit and LastChars drops what is too much: 3/7 becomes
  // 03/07, and 3/1985 becomes 03/85.
  return LastChars("0" + month, 2) + "/" + LastChars("0" + year, 2);
}

// A month outside 1 to 12 is refused; a slide filed with one before keeps
// it through an edit that leaves the date as it was.
bool MonthInRange(const std::string& value) {
  // Without a slash the whole text is read as the month, so 12 passes here; it is NormalisedDate
  // that refuses it for its form.
  const double month = NumericValue(WithoutBlanks(value.substr(0, value.find('/'))));
  return month >= 1 && month <= 12;
}

bool MonthAccepted(const Session& session, const SlideFormState& state, const std::string& value) {
  if (MonthInRange(value)) return true;
  // Relies on session.slide still holding the stored slide while the form runs. A slide filed with
  // 13/85 may keep 13/85, but 13/86 is refused.
  return state.editing && value == Trim(session.slide.DateCreated);
}

bool InRange(const std::string& value, double low, double high) {
  const double n = NumericValue(value);
  return n >= low && n <= high;
}

bool Missing(const Ui& ui, int field) {
  const std::string& v = ui.form.FieldValue[field];
  // A date field can hold its slash with neither month nor year, so a lone slash counts as empty
  // too.
  return v.empty() || (field == kDate && v == "/");
}

// The first of the fields that is still empty, where the cursor is sent.
std::optional<int> FirstMissing(const Ui& ui, std::initializer_list<int> fields) {
  for (int f : fields) {
    if (Missing(ui, f)) return f;
  }
  return std::nullopt;
}

// Accepted, unless one of the fields is still empty: then refused with the
// cursor on the first of them.
FieldVerdict UnlessMissing(const Ui& ui, std::initializer_list<int> fields) {
  if (std::optional<int> missing = FirstMissing(ui, fields))
    return FieldVerdict::RefuseAt(*missing);
  return FieldVerdict::Accept();
}

// Whether the field holds a value the slide can be filed with.
bool Fileable(const Session& session, const SlideFormState& state, int field) {
  const std::string& v = session.ui.form.FieldValue[field];
  switch (field) {
    case kDate: return NormalisedDate(v).has_value() && MonthAccepted(session, state, v);
    case kSubject: return InRange(v, 1, kSubjectCount);
    case kMedia: return InRange(v, 1, kMediaCount);
    // Key words and title need only some text. Height and width are not among the fields
    // CheckCommand asks about, as they may stay empty.
    default: return !v.empty();
  }
}

void ComposeSlideNumber(Session& session, SlideFormState& state) {
  Ui& ui = session.ui;
  const auto& v = ui.form.FieldValue;
  // Several checks call this before the form is full, so while one of the three values is wanting,
  // the number and the screen stay as they are.
  if (NumericValue(v[kDate]) == 0 || v[kSubject].empty() || v[kMedia].empty()) return;
  const char mediaLetter = ListLetter(WholeValue(v[kMedia]));
  SlideNumber number;
  // A new slide uses the year and subject letter its checks have accepted, with the store's next
  // sequence. An edited slide reads both from the fields instead: its form starts on the command
  // field, so the date and subject checks may never have run and the state may hold neither.
  if (!state.editing) {
    number.year = state.yearPart;
    number.sequence = SlideNumber::SequenceText(session.store.NextSlideSequence());
    number.subjectLetter = state.subjectLetter;
  } else {
    number.year = LastChars(v[kDate], 2);
    number.sequence = state.keptSequence;
    number.subjectLetter = std::string(1, ListLetter(WholeValue(v[kSubject])));
  }
  number.mediaLetter = std::string(1, mediaLetter);
  // The blanked cells are the number's and the one after it.
  static_assert(kSlideNumberCells == kSlideNumberWidth + 1);
  state.slideNumber = number.Text();
  ui.screen().Normal();
  PutLabel(ui, kSlideNumberRow, kSlideNumberCol, std::string(kSlideNumberCells, ' '));
  PutReverse(ui, kSlideNumberRow, kSlideNumberCol, state.slideNumber);
}

FieldVerdict CheckDate(Session& session, SlideFormState& state, FieldEnd key) {
  Ui& ui = session.ui;
  std::string& value = ui.form.FieldValue[kDate];
  const std::optional<std::string> date = NormalisedDate(value);
  if (!date || !MonthAccepted(session, state, value)) return FieldVerdict::Refuse();
  // The month was tested on the text as typed. value is the form's own field, so the normalised
  // date must be in it before the field is redrawn: 3/87 becomes 03/87, and the two characters
  // from position 3 give the year 87.
  value = *date;
  state.yearPart = date->substr(3, 2);
  ShowFieldHighlighted(ui);
  FieldVerdict verdict = FieldVerdict::Accept();
  // Other keys leave the date without asking for the rest, so the form can be filled in turn. Key
  // words are not asked for here; CheckCommand does that before filing.
  if (key == FieldEnd::kPgDn || key == FieldEnd::kEnd || key == FieldEnd::kDown)
    verdict = UnlessMissing(ui, {kSubject, kTitle, kMedia});
  // The date is accepted even when the cursor is sent to another field, so the number is composed
  // for either verdict.
  ComposeSlideNumber(session, state);
  return verdict;
}

FieldVerdict CheckSize(Session& session, SlideFormState& state, int field, FieldEnd key) {
  Ui& ui = session.ui;
  const std::string& value = ui.form.FieldValue[field];
  // An empty size passes, but one that is given must not read as zero.
  if (!value.empty() && NumericValue(value) == 0) return FieldVerdict::Refuse();
  // These keys end the check before the slide number is composed, since height and width have no
  // part in it.
  if (key == FieldEnd::kNext || key == FieldEnd::kDown || key == FieldEnd::kLeft ||
      key == FieldEnd::kRight) {
    ShowFieldHighlighted(ui);
    return FieldVerdict::Accept();
  }
  FieldVerdict verdict = FieldVerdict::Accept();
  if (key == FieldEnd::kPgDn || key == FieldEnd::kEnd) {
    verdict = UnlessMissing(ui, {kDate, kSubject, kTitle, kMedia});
  }
  ComposeSlideNumber(session, state);
  return verdict;
}

FieldVerdict CheckSubject(Session& session, SlideFormState& state) {
  Ui& ui = session.ui;
  const std::string& value = ui.form.FieldValue[kSubject];
  if (!InRange(value, 1, kSubjectCount)) return FieldVerdict::Refuse();
  // Set before ComposeSlideNumber runs, because a new slide's number takes its subject letter from
  // the state and would otherwise show the previous one.
  state.subjectLetter = std::string(1, ListLetter(WholeValue(value)));
  ShowFieldHighlighted(ui);
  ComposeSlideNumber(session, state);
  return FieldVerdict::Accept();
}

FieldVerdict CheckKeyWords(Session& session, FieldEnd key) {
  Ui& ui = session.ui;
  if (ui.form.FieldValue[kKeyWords].empty()) return FieldVerdict::Refuse();
  ShowFieldHighlighted(ui);
  // kNext leaves the key words freely; with any other key the title must be filled already.
  if (key != FieldEnd::kNext) return UnlessMissing(ui, {kTitle});
  return FieldVerdict::Accept();
}

FieldVerdict CheckTitle(Session& session) {
  Ui& ui = session.ui;
  if (ui.form.FieldValue[kTitle].empty()) return FieldVerdict::Refuse();
  // Unlike the other checks, this one wants the date and subject filled whatever key ended the
  // title, and highlights the title only when the cursor may leave.
  const FieldVerdict verdict = UnlessMissing(ui, {kDate, kSubject});
  if (verdict.kind == FieldVerdict::Kind::kAccept) ShowFieldHighlighted(ui);
  return verdict;
}

FieldVerdict CheckMedia(Session& session, SlideFormState& state, FieldEnd key) {
  Ui& ui = session.ui;
  if (!InRange(ui.form.FieldValue[kMedia], 1, kMediaCount)) return FieldVerdict::Refuse();
  ShowFieldHighlighted(ui);
  FieldVerdict verdict = FieldVerdict::Accept();
  // With kNext an empty date, subject or title is let through here and caught by CheckCommand.
  if (key != FieldEnd::kNext) verdict = UnlessMissing(ui, {kDate, kSubject, kTitle});
  ComposeSlideNumber(session, state);
  return verdict;
}

FieldVerdict CheckCommand(Session& session, SlideFormState& state, FieldEnd key) {
  Ui& ui = session.ui;
  const bool empty = ui.form.FieldValue[kCommand].empty();
  // An empty command may be left with another key, but kNext needs a command.
  if (empty && key == FieldEnd::kNext) return FieldVerdict::Refuse();
  FieldVerdict verdict = FieldVerdict::Accept();
  // The page keys reach the command field past fields that were never
  // filled, so a slide is only filed once every field it needs is
  // acceptable.
  if (!empty && key == FieldEnd::kNext) {
    // The order of this list decides where the cursor goes: when both date and title fail, it is
    // sent to the date.
    for (int f : {kDate, kSubject, kKeyWords, kTitle, kMedia}) {
      if (!Fileable(session, state, f)) {
        verdict = FieldVerdict::RefuseAt(f);
        break;
      }
    }
  }
  ComposeSlideNumber(session, state);
  return verdict;
}

}  // namespace

std::optional<std::string> AcceptedSlideValue(int field, const std::string& value) {
  switch (field) {
    case kDate:
      // There is no stored slide whose old month could be kept, so the range holds without
      // MonthAccepted's exception: 13/85 is refused here even though an edit may keep it.
      if (!MonthInRange(value)) return std::nullopt;
      return NormalisedDate(value);
    case kHeight:
    case kWidth:
      if (!value.empty() && NumericValue(value) == 0) return std::nullopt;
      return value;
    case kSubject:
      if (!InRange(value, 1, kSubjectCount)) return std::nullopt;
      return value;
    case kMedia:
      if (!InRange(value, 1, kMediaCount)) return std::nullopt;
      return value;
    case kKeyWords:
    case kTitle:
      if (value.empty()) return std::nullopt;
      // Upper case, as the slide edit also makes title and key words before it builds index keys
      // from them.
      return UpperCase(value);
    default: return std::nullopt;
  }
}

FieldVerdict CheckSlideField(Session& session, SlideFormState& state, int field, FieldEnd key) {
  switch (field) {
    case kDate: return CheckDate(session, state, key);
    case kHeight:
    case kWidth: return CheckSize(session, state, field, key);
    case kSubject: return CheckSubject(session, state);
    case kKeyWords: return CheckKeyWords(session, key);
    case kTitle: return CheckTitle(session);
    case kMedia: return CheckMedia(session, state, key);
    case kCommand: return CheckCommand(session, state, key);
    default: return FieldVerdict::Refuse();
  }
}

}  // namespace varnolix
