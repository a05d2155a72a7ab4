/*
 * Leads the user from an explanation through the recall and a last question to the deletion of one
 * history. The recall hands its choice over in the session's history buffer; the record number is
 * taken from there before the form is drawn, and the record is read afresh once the user confirms.
 * Its index keys are then built from the stored fields, and the marked record is written before
 * its three entries are removed.
 */
#include "utilities/history_deletion.h"

#include <cstdint>
#include <string>
#include <vector>

#include "histories/history_display.h"
#include "histories/history_edit.h"
#include "index/key_catalogue.h"
#include "records/slide_number.h"
#include "screen/screen_kit.h"
#include "session/session.h"
#include "utilities/deletion_steps.h"

namespace varnolix {
namespace {

constexpr int kAnswerRow = 22;
constexpr int kAnswerCol = 46;

void DrawExplanation(Ui& ui) {
  Screen& screen = ui.screen();
  screen.Normal();
  screen.Clear();
  PutLabel(ui, 1, 1, std::string(25, ' '));
  screen.Green();
  PutLabel(ui, 1, 26, "EXPLANATION OF DELETE PROCEDURE");
  screen.Normal();
  PutLabel(ui, 5, 10, "Deleting a history from the data base does not result in deleting");
  PutLabel(ui, 6, 1, "the slide with which the history is associated. However, all keys to the");
  PutLabel(ui, 7, 1, "particular history being deleted are removed from the index file, and the");
  PutLabel(ui, 8, 1, "data record is flagged so that it cannot later be recalled in any manner.");
  PutLabel(ui, 10, 10, "If you want to proceed, hit <D> to go to the HISTORY RECALL");
  PutLabel(ui, 11, 1, "MENU; you may then recall histories until you find the one you want to");
  PutLabel(ui, 12, 1,
           "delete. However, if you have now changed your mind and do not want to delete");
  PutLabel(ui, 13, 1, "a history, just hit <ESC>........");
  PutLabel(ui, 21, 1, "Hit <D> to recall histories, <ESC> for Utility Menu");
}

void ShowLastChance(Ui& ui) {
  Screen& screen = ui.screen();
  screen.Green();
  // Blanks columns 5 to 74 of the row, since the form stays on the screen and the warning from
  // column 10 is shorter than that.
  PutLabel(ui, 19, 5, std::string(70, ' '));
  PutLabel(ui, 19, 10, "LAST CHANCE!!! HIT <ESC> TO AVOID DELETION OR <Y> TO DELETE");
  PutLabel(ui, 20, 11, "Delete permanently removes this history from the database");
  screen.Normal();
  screen.Locate(kAnswerRow, kAnswerCol);
}

// Marks the history first and removes its entries afterwards, so that an
// interruption leaves a history every reader skips.
void Delete(Session& session, std::int16_t record) {
  session.history = session.histories.Read(record);
  // The keys come from the fields as filed, because an entry is found only by its exact key and
  // record. They are used by position: 0 for the slide index, 1 for year and kind, 2 for kind and
  // year.
  const std::vector<IndexKey> keys = HistoryKeys(HistoryKeyFieldsOf(
      session.history.SlideNumber, session.history.Kind, session.history.EventDate));
  session.history.RecordNumber = 0;
  session.store.WriteHistory(record, session.history);

  // A failed removal ends the program with the mark already written and the later entries still in
  // place: if index 8 fails, the entry in 6 is gone and the one in 9 remains.
  if (!RemoveIndexEntry(session, kHistorySlideIndex, keys[0].key, record)) {
    session.FailBrokenIndex("Delete of history failed AIN.% = 6");
  }
  if (!RemoveIndexEntry(session, kHistoryYearKindIndex, keys[1].key, record)) {
    FailAfterClearing(session, "Delete failed in hist delete; AIN.% = 8. Hit key");
  }
  if (!RemoveIndexEntry(session, kHistoryKindYearIndex, keys[2].key, record)) {
    FailAfterClearing(session, "Delete failed in hist delete AIN.% = 9; Hit key");
  }
  session.store.SyncAll();
}

}  // namespace

void DeleteHistory(Session& session, const HistoryRecall& recall) {
  Ui& ui = session.ui;
  DrawExplanation(ui);
  if (!WaitForLetter(ui, 'D')) return;

  if (!recall(session)) return;

  // The recall presents live histories only, so the buffer's own number is
  // the record it was read from (and one the index can carry).
  const auto chosen = static_cast<std::int16_t>(session.history.RecordNumber);
  // The history form only draws the chosen history for the question.
  EditHistory(session, HistoryEditPurpose::kShowForDeletion);

  ShowLastChance(ui);
  if (!WaitForLetter(ui, 'Y')) return;

  // The number saved before the form is passed on, so the deletion does not depend on what the
  // form leaves in the buffer.
  Delete(session, chosen);
}

}  // namespace varnolix
