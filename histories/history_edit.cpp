/*
 * Puts a stored history from the session's buffer on its form, either to be looked at or to be
 * changed. The texts go from a copy of the buffer into the form's values. When the form is
 * completed they go back over a freshly read record, which is rewritten and becomes the buffer. A
 * changed event date first moves the history's entries in the two year indexes, because their keys
 * are built from it. The index calls share one request in the session, so each answer must be read
 * before the next call.
 */
#include "histories/history_edit.h"

#include <string>

#include "histories/history_checks.h"
#include "histories/history_form.h"
#include "index/key_catalogue.h"
#include "records/lists.h"
#include "records/slide_number.h"
#include "screen/field_editor.h"
#include "screen/form_editor.h"
#include "screen/format.h"
#include "screen/screen_kit.h"
#include "session/session.h"

namespace varnolix {
namespace {

using namespace history_field;

constexpr const char* kYearKindDeleteFailed = "Delete failed in hist edit; AIN.% = 8. Hit key";
constexpr const char* kKindYearDeleteFailed = "Delete failedIN HIST EDIT AIN.% = 9; Hit key";
constexpr const char* kYearKindAddFailed = "Add failed in hist edit; AIN.% = 8. Hit key";
constexpr const char* kKindYearAddFailed = "Add failed in hist edit; AIN.% = 9. Hit key";

constexpr int kNumberRow = 2;
constexpr int kNumberCol = 55;
constexpr int kListsRow = 4;
constexpr int kListsCol = 4;
// Must match the place of field 11 in the layout table of history_form.cpp, also row 22, column
// 46.
constexpr int kCommandRow = 22;
constexpr int kCommandCol = 46;

// Fields 2 to 10 and the record's texts they edit, with the widths the
// record keeps.
struct EditedText {
  int field;
  std::string HistoryRecord::*text;
  std::size_t width;
};
// Read in both directions, to fill the form and to write the record back. A text missing here
// would show blank and keep its stored value.
constexpr EditedText kEditedTexts[] = {
    {kPlace, &HistoryRecord::Place, 38},
    {kStreet, &HistoryRecord::Street, 26},
    {kCity, &HistoryRecord::City, 19},
    {kState, &HistoryRecord::State, 13},
    {kZip, &HistoryRecord::Zip, 5},
    {kEventDate, &HistoryRecord::EventDate, 8},
    {kFollowUpDate, &HistoryRecord::FollowUpDate, 8},
    {kAmount, &HistoryRecord::Amount, 8},
    {kOccasion, &HistoryRecord::Occasion, 38},
};

void Fail(Session& session, const char* line) {
  session.ui.screen().Normal();
  session.ui.screen().Clear();
  session.FailBrokenIndex(line);
}

// Leaves the index's answer in session.ir, where the caller has to look for it.
void SendKey(Session& session, std::int32_t record, const char* mode, std::int16_t ain,
             const std::string& key) {
  IndexRequest& ir = session.ir;
  ir.IndexMode = mode;
  ir.AIN = ain;
  ir.NKEY = key;
  ir.IndexRecNo = static_cast<std::int16_t>(record);
  session.CallIndex();
}

// Moves the history's entries in the two year indexes (filed under the keys
// of `filed`) to the new event date.
void RekeyYear(Session& session, std::int32_t record, const HistoryKeyFields& filed,
               const std::string& newDate) {
  // A reference, so each test below sees the answer to the call just made.
  const IndexRequest& ir = session.ir;
  SendKey(session, record, "D", kHistoryYearKindIndex, YearKindKey(filed));
  if (ir.LOCATE != 1) Fail(session, kYearKindDeleteFailed);
  SendKey(session, record, "D", kHistoryKindYearIndex, KindYearKey(filed));
  if (ir.LOCATE != 1) Fail(session, kKindYearDeleteFailed);

  // The session's buffer still holds the stored record here, so the new keys differ from the old
  // ones in the date alone.
  const HistoryKeyFields moved =
      HistoryKeyFieldsOf(session.history.SlideNumber, session.history.Kind, newDate);
  // A refused key would leave the history out of the year searches for good.
  SendKey(session, record, "I", kHistoryYearKindIndex, YearKindKey(moved));
  if (ir.IndexStatus != kIndexStatusDone) Fail(session, kYearKindAddFailed);
  SendKey(session, record, "I", kHistoryKindYearIndex, KindYearKey(moved));
  if (ir.IndexStatus != kIndexStatusDone) Fail(session, kKindYearAddFailed);
}

}  // namespace

void EditHistory(Session& session, HistoryEditPurpose purpose) {
  Ui& ui = session.ui;
  FormFieldTable& form = ui.form;
  const bool deleting = purpose == HistoryEditPurpose::kShowForDeletion;

  ClearFormTable(ui);
  DrawHistoryForm(session, session.history.Kind,
                  deleting ? HistoryFormUse::kDeletion : HistoryFormUse::kEdit);
  // Drawing the form loads its table but leaves the values, so those of an earlier form are
  // emptied here.
  for (int f = 1; f <= form.FieldCount; ++f) form.FieldValue[f].clear();

  // A copy, because the old texts are still needed after the form has run: the old date decides
  // whether the indexes change.
  const HistoryRecord stored = session.history;
  const std::int32_t filedAt = stored.RecordNumber;
  const HistoryKeyFields filed =
      HistoryKeyFieldsOf(stored.SlideNumber, stored.Kind, stored.EventDate);
  for (const EditedText& t : kEditedTexts) form.FieldValue[t.field] = stored.*t.text;

  PutReverse(ui, kNumberRow, kNumberCol, stored.SlideNumber);
  PutReverse(ui, kListsRow, kListsCol,
             "Subject: " + SubjectText(stored.Subject) + "   Media: " + MediaText(stored.Media));
  for (int f = kPlace; f <= kOccasion; ++f) {
    form.CurField = f;
    ShowFieldHighlighted(ui);
  }
  ui.screen().Locate(kCommandRow, kCommandCol);
  // Only the drawing is wanted here: no key is read and nothing is changed, and the cursor waits
  // on the command field.
  if (deleting) return;

  FormSetup setup;
  setup.start = FormStart::kOnCommand;
  setup.heading = SlideHeading::kHistory;
  setup.slideLocked = true;
  // The slide stays the stored one: field 1 is never checked here.
  std::string chosenSlideNumber = stored.SlideNumber;
  setup.check = [&session, &chosenSlideNumber](int field, FieldEnd key) {
    return CheckHistoryField(session, HistoryFormUse::kEdit, field, key, chosenSlideNumber);
  };
  const bool completed = RunForm(ui, setup) == FormResult::kDone;
  // The recall goes on with the next history whether or not the user filed.
  if (!completed) return;

  const std::string& newDate = form.FieldValue[kEventDate];
  // Slide number and kind cannot change on this form, so with the same date both keys stay valid.
  // A change from 03/05/91 to 04/05/91 takes two deletions and two insertions.
  if (newDate != stored.EventDate) {
    // Deleted entries free no node records: test for room before removing any.
    if (!session.index.HasRoomFor(2)) {
      session.ShowMessage(24, 1, std::string(kIndexFullLine));
      session.ShowMessage(25, 1, session.index.RoomHint());
      ui.console.WaitKey();
      // Leaves before anything is written, so changes to the other fields are not filed either.
      return;
    }
    RekeyYear(session, filedAt, filed, newDate);
  }

  // Starting from the filed record keeps what the form does not edit, such as kind, subject, media
  // and the slide's record number.
  HistoryRecord record = session.histories.Read(filedAt);
  for (const EditedText& t : kEditedTexts)
    record.*t.text = PadTo(form.FieldValue[t.field], t.width);
  session.store.RewriteHistory(filedAt, record);
  session.history = record;
}

}  // namespace varnolix
