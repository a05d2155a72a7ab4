#include "utilities/slide_deletion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "index/key_catalogue.h"
#include "platform/keyboard.h"
#include "records/slide_number.h"
#include "screen/format.h"
#include "screen/prompt_line.h"
#include "screen/screen_kit.h"
#include "session/session.h"
#include "slides/slide_edit.h"
#include "utilities/deletion_steps.h"

namespace varnolix {
namespace {

// Where the deletion asks its two questions: the slide form's command field.
constexpr int kAnswerRow = 23;
constexpr int kAnswerCol = 45;

// The removals of a slide's histories and photo facts have no line of their
// own in the slide's key maintenance; these name the index that failed.
constexpr const char* kHistoryFailLines[] = {
    "Delete of history failed in slide delete AIN.% = 6; Hit key",
    "Delete of history failed in slide delete AIN.% = 8; Hit key",
    "Delete of history failed in slide delete AIN.% = 9; Hit key",
};
constexpr const char* kPhotoFailLine =
    "Delete of photofacts failed in slide delete AIN.% = 14; Hit key";
constexpr const char* kMarkFailLine = "Add of *D* failed in slide delete AIN.% = 13; Hit key";

void DrawExplanation(Ui& ui) {
  Screen& screen = ui.screen();
  screen.Normal();
  PutLabel(ui, 1, 1, std::string(25, ' '));
  screen.Green();
  PutLabel(ui, 1, 26, "EXPLANATION OF DELETE PROCEDURE");
  screen.Normal();
  PutLabel(ui, 4, 10, "Deleting a slide from the data base results in elimination of");
  PutLabel(ui, 5, 1, "all keys to that slide record and to all histories and photofacts, if");
  PutLabel(ui, 6, 1, "any, that are associated with that slide. The slide number cannot be");
  PutLabel(ui, 7, 1, "re-used. The actual data records remain in the .DAT file, but are flagged");
  PutLabel(ui, 8, 1, "so that they cannot later be recalled.");
  PutLabel(ui, 10, 10, "If you want to proceed, enter the slide number you want to delete.");
  PutLabel(ui, 11, 1, "The slide will appear on the screen, and you will be advised as to the");
  PutLabel(ui, 12, 1, "presence of associated histories or photofacts. After that you will be");
  PutLabel(ui, 13, 1, "given an opportunity to change your mind or to proceed....");
}

// The "*D*" entry is the one index entry a deleted slide keeps, so a full
// index file must stop the deletion before the user has chosen anything.
void RefuseIndexFull(Ui& ui, const IndexEngine& index) {
  Screen& screen = ui.screen();
  screen.Normal();
  screen.Clear();
  PutReverse(ui, 21, 1, "The index file VRNXMAIN.IDX is full: no slide can be deleted now.");
  PutReverse(ui, 22, 1, index.RoomHint());
  PutReverse(ui, 23, 1, "Nothing was deleted. Hit any key for the Utility Menu ");
  ui.console.WaitKey();
}

// Whether the index holds any entry. "F" reads only, where a "G" on an index
// that has no root yet would create its empty root leaf: nothing is to be
// written before the deletion is confirmed.
bool HasEntries(Session& session, std::int16_t ain) {
  IndexRequest& ir = session.ir;
  ir.IndexMode = "F";
  ir.AIN = ain;
  session.CallIndex();
  return ir.LOCATE == 1;
}

// Asks for a slide number until one of a live slide is typed; returns its
// record number, or nothing after Esc. The slide is left in the slide buffer.
std::optional<std::int16_t> AskForSlide(Session& session) {
  Ui& ui = session.ui;
  IndexRequest& ir = session.ir;
  PromptResult entry = PromptLine(ui, prompt_kind::kTypeIn, prompt_subject::kSlideNumber);
  for (;;) {
    if (entry.Escaped()) return std::nullopt;
    const std::string sequence = SlideNumber::TypedSequence(entry.text);
    ir.KEY.clear();
    if (HasEntries(session, kSlideSequenceIndex)) {
      ir.IndexMode = "G";
      ir.AIN = kSlideSequenceIndex;
      ir.IKEY = sequence;
      session.CallIndex();
    }
    if (ir.KEY == sequence) {
      const std::int16_t record = ir.IndexRecNo;
      session.slide = session.slides.Read(record);
      // A record already marked is not offered again, whatever entries the
      // index may still hold for it.
      if (session.slide.RecordNumber == record) return record;
    }
    entry = PromptLine(ui, prompt_kind::kNoRecordFound, prompt_subject::kSlideNumber);
  }
}

// The record numbers of the histories filed under the sequence in index 6, in
// record-number order.
std::vector<std::int16_t> HistoriesOf(Session& session, const std::string& sequence) {
  IndexRequest& ir = session.ir;
  std::vector<std::int16_t> records;
  if (!HasEntries(session, kHistorySlideIndex)) return records;
  ir.IndexMode = "G";
  ir.AIN = kHistorySlideIndex;
  ir.IKEY = sequence;
  session.CallIndex();
  while (ir.KEY == sequence) {
    records.push_back(ir.IndexRecNo);
    ir.IndexMode = "N";
    ir.IKEY = sequence;
    session.CallIndex();
    if (ir.LOCATE != 1) break;
  }
  return records;
}

void ShowCounts(Ui& ui, std::size_t histories, bool hasPhotoFacts) {
  Screen& screen = ui.screen();
  screen.Green();
  if (histories == 0) {
    PutLabel(ui, 24, 1, "NO HISTORY FOR THIS SLIDE");
  } else {
    PutLabel(ui, 24, 1, "HISTORIES FOR THIS SLIDE = " + std::to_string(histories) + " ");
  }
  PutLabel(ui, 24, 61, hasPhotoFacts ? "PHOTOFACTS DO EXIST" : "NO PHOTOFACTS EXIST");
  PutLabel(ui, 20, 11, std::string(61, ' '));
  PutLabel(ui, 20, 10, "LAST CHANCE!!! HIT <ESC> TO AVOID DELETION OR <Y> TO DELETE");
  PutLabel(ui, 21, 8, "Delete removes slide and all associated histories and photofacts");
  screen.Normal();
  screen.Locate(kAnswerRow, kAnswerCol);
}

// Everything the deletion will change, read before anything is written: a
// link or an index entry that points outside its file then ends the program
// with every file as it was.
struct SlideDeletionPlan {
  std::int16_t slideRecord = 0;
  std::string sequence;
  SlideRecord slide;
  std::vector<std::int16_t> historyRecords;
  std::vector<HistoryRecord> histories;
  std::int32_t photoRecord = 0;
  bool photoLive = false;
};

SlideDeletionPlan ReadPlan(Session& session, std::int16_t slideRecord,
                           const std::vector<std::int16_t>& historyRecords) {
  SlideDeletionPlan plan;
  plan.slideRecord = slideRecord;
  plan.slide = session.slides.Read(slideRecord);
  plan.sequence = SlideNumber::Stored(plan.slide.SlideNumber).sequence;
  plan.historyRecords = historyRecords;
  for (std::int16_t h : historyRecords) plan.histories.push_back(session.histories.Read(h));
  plan.photoRecord = plan.slide.PhotoRecordNumber;
  if (plan.photoRecord != 0) {
    plan.photoLive = session.photos.Read(plan.photoRecord).RecordNumber != 0;
  }
  return plan;
}

void RemoveHistories(Session& session, const SlideDeletionPlan& plan) {
  for (std::size_t i = 0; i < plan.historyRecords.size(); ++i) {
    const std::int16_t record = plan.historyRecords[i];
    session.history = plan.histories[i];
    // A history already marked is what an interrupted history deletion leaves
    // (it marks first, then removes its entries): its year entries may be
    // gone already, and it is not marked again.
    const bool live = session.history.RecordNumber != 0;
    const std::vector<IndexKey> keys = HistoryKeys(HistoryKeyFieldsOf(
        session.history.SlideNumber, session.history.Kind, session.history.EventDate));
    // Index 6 by the sequence it was found under, so the entry found is the
    // entry removed.
    if (!RemoveIndexEntry(session, kHistorySlideIndex, plan.sequence, record)) {
      session.FailBrokenIndex(kHistoryFailLines[0]);
    }
    if (!RemoveIndexEntry(session, kHistoryYearKindIndex, keys[1].key, record) && live) {
      session.FailBrokenIndex(kHistoryFailLines[1]);
    }
    if (!RemoveIndexEntry(session, kHistoryKindYearIndex, keys[2].key, record) && live) {
      session.FailBrokenIndex(kHistoryFailLines[2]);
    }
    if (live) {
      session.history.RecordNumber = 0;
      session.store.WriteHistory(record, session.history);
    }
  }
}

void Delete(Session& session, const SlideDeletionPlan& plan) {
  // The slide's own entries first, "*D*" after them: a slide whose key words
  // include *D* would otherwise lose the mark with its key words.
  session.slide = plan.slide;
  session.store.UpdateSlideKeys(KeyUpdate::kRemove, session.slide, plan.slideRecord);

  IndexRequest& ir = session.ir;
  ir.IndexMode = "I";
  ir.AIN = kKeyWordIndex;
  ir.NKEY = std::string(kDeletedSlideKey);
  ir.IndexRecNo = plan.slideRecord;
  session.CallIndex();
  if (ir.IndexStatus != kIndexStatusDone) session.FailBrokenIndex(kMarkFailLine);

  session.slide.RecordNumber = 0;
  session.store.WriteSlide(plan.slideRecord, session.slide);
  // The slide's mark is on the disk before any mark of its histories and
  // photo facts: the start-up repair finishes a deletion from the slide's
  // mark, and a live slide must never be left with its histories marked.
  session.store.SyncBarrier(DataKind::kSlides);

  RemoveHistories(session, plan);

  // The slide keeps its link: the marked record says which photo facts went
  // with it.
  if (plan.photoRecord != 0) {
    std::optional<std::string> failLine;
    if (plan.photoLive) failLine = kPhotoFailLine;
    session.photo = session.store.MarkPhotoFactsDeleted(plan.photoRecord, plan.sequence, failLine);
  }
  session.store.SyncAll();
}

}  // namespace

void DeleteSlide(Session& session) {
  Ui& ui = session.ui;
  Screen& screen = ui.screen();
  screen.Normal();
  screen.Clear();
  if (!session.index.HasRoomFor(1)) return RefuseIndexFull(ui, session.index);
  DrawExplanation(ui);

  const std::optional<std::int16_t> slideRecord = AskForSlide(session);
  if (!slideRecord) return;

  // What the questions show is taken from the slide as read, not from what
  // the form leaves behind.
  const SlideRecord chosen = session.slide;
  EditSlide(session, SlideEditPurpose::kShowForDeletion);

  screen.Locate(kAnswerRow, kAnswerCol);
  if (!WaitForLetter(ui, 'D')) return;

  const std::vector<std::int16_t> histories =
      HistoriesOf(session, SlideNumber::Stored(chosen.SlideNumber).sequence);
  ShowCounts(ui, histories.size(), chosen.PhotoRecordNumber != 0);
  if (!WaitForLetter(ui, 'Y')) return;

  // A broken-index line is printed at the cursor: from the start of row 23
  // it stands on one row, clear of the box and the counts.
  screen.Locate(kAnswerRow, 1);
  Delete(session, ReadPlan(session, *slideRecord, histories));
}

}  // namespace varnolix
