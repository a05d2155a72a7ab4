#include "histories/history_checks.h"

#include <algorithm>
#include <string>

#include "histories/history_form.h"
#include "records/whereabouts.h"
#include "screen/form_editor.h"
#include "screen/format.h"
#include "screen/screen_kit.h"
#include "session/session.h"
#include "store/slide_lookup.h"

namespace varnolix {
namespace {

namespace hf = history_field;

bool Empty(const Ui& ui, int f) {
  return ui.form.FieldValue[f].empty();
}

FieldVerdict NoSuchSlide(std::string& chosenSlideNumber) {
  chosenSlideNumber.clear();
  return FieldVerdict::End(FormResult::kNoSlideForHistory);
}

// The slide number must be confirmed with Enter and name a filed slide; the
// slide found is what the history is filed for, and its number is the one
// chosen.
FieldVerdict CheckSlideNumber(Session& session, FieldEnd key, std::string& chosenSlideNumber) {
  Ui& ui = session.ui;
  const std::string value = ui.form.FieldValue[hf::kSlideNumber];
  if (key != FieldEnd::kNext || !CanNameASlide(value)) return FieldVerdict::Refuse();

  const std::optional<std::int16_t> record = session.store.FindSlideRecord(value);
  if (!record) return NoSuchSlide(chosenSlideNumber);

  // A record number from the index outside the file stops the program as a
  // damaged file (DataFile::Read); a slide marked deleted is no slide to file
  // a history for, even if the index still names it.
  SlideRecord slide = session.slides.Read(*record);
  if (slide.RecordNumber == 0) return NoSuchSlide(chosenSlideNumber);
  session.slide = std::move(slide);

  chosenSlideNumber = session.slide.SlideNumber;
  ui.form.FieldValue[hf::kSlideNumber] = chosenSlideNumber;
  Blank(ui, kHistorySlideNumberRow, kHistorySlideNumberCol, kSlideNumberCells);
  PutReverseOnRow(ui, kHistorySlideNumberRow, kHistorySlideNumberCol, chosenSlideNumber);
  // The slide may have been changed on the same form: the old title goes first.
  Blank(ui, kHistoryTitleRow, kHistoryTitleCol, kTitleLineCells);
  PutReverseOnRow(ui, kHistoryTitleRow, kHistoryTitleCol, "TITLE:  " + Trim(session.slide.Title));
  return FieldVerdict::Accept();
}

// Place, street, city and state are required, and a cursor or page key
// cannot leave the block before it is complete: it moves on as Enter would.
FieldVerdict CheckAddressField(Ui& ui, int f, FieldEnd key) {
  if (Empty(ui, f)) return FieldVerdict::Refuse();
  if (key == FieldEnd::kNext) {
    ShowFieldHighlighted(ui);
    return FieldVerdict::Accept();
  }
  const bool blockIncomplete = f < hf::kState ? (Empty(ui, hf::kPlace) || Empty(ui, hf::kStreet) ||
                                                 Empty(ui, hf::kCity) || Empty(ui, hf::kState))
                                              : Empty(ui, hf::kEventDate);
  if (!blockIncomplete) return FieldVerdict::Accept();
  ShowFieldHighlighted(ui);
  return FieldVerdict::AcceptAsEnter();
}

FieldVerdict CheckZip(Ui& ui) {
  std::string& zip = ui.form.FieldValue[hf::kZip];
  if (zip.empty()) return FieldVerdict::Accept();
  HistoryValue checked = AcceptedHistoryValue(hf::kZip, zip);
  zip = std::move(checked.value);
  if (checked.refused) return FieldVerdict::Refuse();
  ShowFieldHighlighted(ui);
  return FieldVerdict::Accept();
}

// A history filed with a date that is now refused (a day past the month's
// end) keeps it through an edit that leaves the date as it was.
FieldVerdict CheckDate(Session& session, HistoryFormUse use, int f, bool required) {
  Ui& ui = session.ui;
  std::string& date = ui.form.FieldValue[f];
  if (date.empty()) return required ? FieldVerdict::Refuse() : FieldVerdict::Accept();
  const std::string& stored =
      f == hf::kEventDate ? session.history.EventDate : session.history.FollowUpDate;
  const bool asStored = use == HistoryFormUse::kEdit && date == Trim(stored);
  const std::string formatted = AcceptedHistoryValue(f, date).value;
  if (!formatted.empty() || !asStored) date = formatted;
  if (date.empty()) return FieldVerdict::Refuse();
  ShowFieldHighlighted(ui);
  return FieldVerdict::Accept();
}

FieldVerdict CheckAmount(Ui& ui) {
  std::string& amount = ui.form.FieldValue[hf::kAmount];
  amount = AcceptedHistoryValue(hf::kAmount, amount).value;
  ShowFieldHighlighted(ui);
  return FieldVerdict::Accept();
}

}  // namespace

HistoryValue AcceptedHistoryValue(int field, std::string value) {
  switch (field) {
    case hf::kPlace:
    case hf::kStreet:
    case hf::kCity:
    case hf::kState: return {value, value.empty()};
    case hf::kZip:
      // A zip of zeros means none; a short one is no zip.
      if (value.empty() || NumericValue(value) == 0) return {"", false};
      if (value.size() < 5) return {"", true};
      return {value, false};
    case hf::kEventDate:
    case hf::kFollowUpDate: {
      // The event date is required; the follow-up date may stay empty.
      if (value.empty()) return {"", field == hf::kEventDate};
      std::string date = FormatDate(value);
      const bool refused = date.empty();
      return {std::move(date), refused};
    }
    case hf::kAmount:
      if (NumericValue(value) == 0) return {"", false};
      return {value, false};
    case hf::kOccasion: return {value, false};
    default: return {value, true};
  }
}

FieldVerdict CheckHistoryField(Session& session, HistoryFormUse use, int f, FieldEnd key,
                               std::string& chosenSlideNumber) {
  Ui& ui = session.ui;
  switch (f) {
    case hf::kSlideNumber: return CheckSlideNumber(session, key, chosenSlideNumber);
    case hf::kPlace:
    case hf::kStreet:
    case hf::kCity:
    case hf::kState: return CheckAddressField(ui, f, key);
    case hf::kZip: return CheckZip(ui);
    case hf::kEventDate: return CheckDate(session, use, f, true);
    case hf::kFollowUpDate: return CheckDate(session, use, f, false);
    case hf::kAmount: return CheckAmount(ui);
    case hf::kOccasion:
      if (!Empty(ui, f)) ShowFieldHighlighted(ui);
      return FieldVerdict::Accept();
    case hf::kCommand:
      if (Empty(ui, f) && key == FieldEnd::kNext) return FieldVerdict::Refuse();
      return FieldVerdict::Accept();
    default: return FieldVerdict::Refuse();
  }
}

std::string ClashSentence(const std::string& slideNumber, const Whereabouts& clash) {
  std::string text = "Slide " + slideNumber;
  if (clash.state == WhereState::kGone) {
    text += (clash.kind == 4 ? " was given " : " was sold ") + clash.since + " to " + clash.place;
  } else {
    text += " is out at " + clash.place + " since " + clash.since +
            (clash.until.empty() ? " (no return date)" : " until " + clash.until);
  }
  return text + ".";
}

}  // namespace varnolix
