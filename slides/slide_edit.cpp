#include "slides/slide_edit.h"

#include <optional>
#include <string>

#include "filing/photo_file_ops.h"
#include "index/index_walk.h"
#include "index/key_catalogue.h"
#include "records/lists.h"
#include "records/slide_number.h"
#include "screen/field_editor.h"
#include "screen/form_editor.h"
#include "screen/format.h"
#include "screen/screen_kit.h"
#include "session/session.h"
#include "slides/slide_checks.h"
#include "slides/slide_file_ops.h"
#include "slides/slide_form.h"

namespace varnolix {
namespace {

using namespace slide_field;

constexpr const char* kTitleDeleteFailed = "Delete failed IN SLIDE EDIT, TITLE; hit key";
constexpr const char* kYearDeleteFailed = "DELETE OF YR FAILED IN SLIDE EDIT";
constexpr const char* kSubjectDeleteFailed = "DELETE OF SUBJECT FAILEDIN SLIDE EDIT";
constexpr const char* kMediaDeleteFailed = "DELETE OF MEDIA FAILED IN SLIDE EDIT";
constexpr const char* kPhotoDeleteFailed = "DELETE FAILED FOR PHOTOREC IN SLIDE EDIT";

std::string LastChars(const std::string& text, std::size_t n) {
  return text.size() <= n ? text : text.substr(text.size() - n);
}

SlideKeyFields KeyFieldsOf(const SlideRecord& slide) {
  return SlideKeyFieldsOf(slide.SlideNumber, slide.Subject, slide.Media, slide.Title,
                          slide.KeyWords);
}

// The key fields the form will file: what WriteSlideFromForm makes of the
// field values.
SlideKeyFields KeyFieldsOfForm(const Session& session) {
  const auto& v = session.ui.form.FieldValue;
  return SlideKeyFieldsOf(session.ui.SlideNumberText, WholeValue(v[kSubject]),
                          WholeValue(v[kMedia]), UpperCase(v[kTitle]), UpperCase(v[kKeyWords]));
}

// The slide number of the edited slide: the year of the date created, the
// sequence the slide keeps, and the letters of the subject and media. The
// checks compose it as the fields are left; composing it once more here
// makes sure the number filed matches the final fields whatever way the form
// took to its end.
SlideNumber EditedSlideNumber(const Session& session) {
  const auto& v = session.ui.form.FieldValue;
  return {LastChars(v[kDate], 2), session.CurrentSlideSequence,
          std::string(1, ListLetter(WholeValue(v[kSubject]))),
          std::string(1, ListLetter(WholeValue(v[kMedia])))};
}

bool RemoveKey(Session& session, std::int16_t ain, const std::string& key) {
  IndexRequest& ir = session.ir;
  ir.IndexMode = "D";
  ir.AIN = ain;
  ir.NKEY = key;
  ir.IndexRecNo = static_cast<std::int16_t>(session.CurrentSlideRecord);
  session.CallIndex();
  return ir.LOCATE == 1;
}

// A key the engine refuses would leave the slide out of a search for good,
// so a refusal ends the program like a missing key.
void AddKey(Session& session, std::int16_t ain, const std::string& key) {
  IndexRequest& ir = session.ir;
  ir.IndexMode = "I";
  ir.AIN = ain;
  ir.NKEY = key;
  ir.IndexRecNo = static_cast<std::int16_t>(session.CurrentSlideRecord);
  session.CallIndex();
  if (ir.IndexStatus != kIndexStatusDone) session.FailBrokenIndex(AddFailLine(ain));
}

// Moves the slide's entry in one index when its key text changed.
void MoveKey(Session& session, std::int16_t ain, const std::string& oldKey,
             const std::string& newKey, const char* failLine) {
  if (oldKey == newKey) return;
  if (!RemoveKey(session, ain, oldKey)) session.FailBrokenIndex(failLine);
  AddKey(session, ain, newKey);
}

void RekeyKeyWords(Session& session, const std::string& oldList, const std::string& newList) {
  session.UpdateKeyWords(KeyUpdate::kRemove, oldList);
  session.UpdateKeyWords(KeyUpdate::kAdd, Trim(newList));
}

// Carries the new slide number, subject and media into every live history
// of the slide.
void RenameHistories(Session& session, std::int16_t subject, std::int16_t media) {
  const std::string& sequence = session.CurrentSlideSequence;
  IndexWalk walk(session.index, session.ir, kHistorySlideIndex);
  for (auto e = walk.Seek(sequence); e && e->key == sequence; e = walk.After(*e)) {
    HistoryRecord history = session.histories.Read(e->record);
    if (history.RecordNumber == 0) continue;
    history.SlideNumber = SlideNumber::Field(session.ui.SlideNumberText);
    history.Subject = subject;
    history.Media = media;
    session.histories.Write(e->record, history);
  }
}

// How many index entries the edit may add, for the room test before it
// changes anything.
int KeysToAdd(const SlideKeyFields& before, const SlideKeyFields& after, bool keyWordsChanged) {
  int keys = 0;
  if (keyWordsChanged) keys += static_cast<int>(DistinctKeyWords(after.KeyWords).size());
  if (TitleKey(before) != TitleKey(after)) ++keys;
  if (SlideYearKey(before) != SlideYearKey(after)) ++keys;
  if (SubjectYearKey(before) != SubjectYearKey(after)) ++keys;
  if (MediaYearKey(before) != MediaYearKey(after)) ++keys;
  return keys;
}

void LoadForm(Session& session, const SlideRecord& slide) {
  FormFieldTable& form = session.ui.form;
  for (int f = 1; f <= form.FieldCount; ++f) {
    form.FieldValue[f].clear();
    form.FieldPrevious[f].clear();
  }
  form.FieldValue[kDate] = slide.DateCreated;
  form.FieldValue[kHeight] = slide.Height;
  form.FieldValue[kWidth] = slide.Width;
  form.FieldValue[kSubject] = TwoDigit(slide.Subject);
  form.FieldValue[kKeyWords] = slide.KeyWords;
  form.FieldValue[kTitle] = slide.Title;
  form.FieldValue[kMedia] = TwoDigit(slide.Media);
  for (int f = kDate; f <= kMedia; ++f) form.FieldPrevious[f] = form.FieldValue[f];
}

}  // namespace

SlideEdited EditSlide(Session& session, SlideEditPurpose purpose) {
  Ui& ui = session.ui;
  FormFieldTable& form = ui.form;
  const bool deleting = purpose == SlideEditPurpose::kShowForDeletion;

  ClearFormTable(ui);
  DrawSlideForm(session, deleting ? SlideFormUse::kDeletion : SlideFormUse::kEdit);

  const SlideRecord stored = session.slide;
  session.CurrentSlideRecord = stored.RecordNumber;
  ui.SlideNumberText = stored.SlideNumber;
  session.CurrentSlideSequence = SlideNumber::Stored(stored.SlideNumber).sequence;
  LoadForm(session, stored);

  Screen& screen = ui.screen();
  screen.Normal();
  PutLabel(ui, kSlideNumberRow, kSlideNumberCol, std::string(kSlideNumberCells, ' '));
  PutReverse(ui, kSlideNumberRow, kSlideNumberCol, ui.SlideNumberText);
  for (int f = kDate; f <= kMedia; ++f) {
    form.CurField = f;
    ShowFieldHighlighted(ui);
  }
  if (deleting) return SlideEdited::kDrawnOnly;

  FormSetup setup;
  setup.start = FormStart::kOnCommand;
  SlideFormState state;
  state.editing = true;
  state.keptSequence = session.CurrentSlideSequence;
  setup.check = [&session, &state](int field, FieldEnd key) {
    return CheckSlideField(session, state, field, key);
  };
  if (RunForm(ui, setup) != FormResult::kDone) {
    // Esc, or any other way the form ended without its command: nothing is filed.
    return SlideEdited::kBackToMenu;
  }

  ui.SlideNumberText = EditedSlideNumber(session).Text();
  const SlideKeyFields before = KeyFieldsOf(stored);
  const SlideKeyFields after = KeyFieldsOfForm(session);
  const auto& v = form.FieldValue;
  const bool keyWordsChanged = DistinctKeyWords(UpperCase(form.FieldPrevious[kKeyWords])) !=
                               DistinctKeyWords(UpperCase(v[kKeyWords]));

  // Deleted entries free no node records, so the room for what the edit adds
  // is tested before anything is changed.
  if (!session.index.HasRoomFor(KeysToAdd(before, after, keyWordsChanged))) {
    session.ShowMessage(24, 1, std::string(kIndexFullLine));
    session.ShowMessage(25, 1, session.index.RoomHint());
    ui.console.WaitKey();
    return SlideEdited::kBackToMenu;
  }

  // The lines of a broken index are printed where the cursor stands: below
  // the form, so that they can be read.
  screen.Normal();
  screen.Locate(24, 1);
  if (keyWordsChanged) {
    RekeyKeyWords(session, UpperCase(form.FieldPrevious[kKeyWords]), UpperCase(v[kKeyWords]));
  }
  if (TitleKey(before) != TitleKey(after)) {
    if (!RemoveKey(session, kTitleIndex, TitleKey(before))) {
      screen.Normal();
      screen.Clear();
      session.FailBrokenIndex(kTitleDeleteFailed);
    }
    AddKey(session, kTitleIndex, TitleKey(after));
  }

  session.slide.PhotoRecordNumber = stored.PhotoRecordNumber;
  if (Trim(ui.SlideNumberText) == Trim(stored.SlideNumber)) {
    WriteSlideFromForm(session);
    session.SyncAll();
    return SlideEdited::kGoOn;
  }

  MoveKey(session, kSlideYearIndex, SlideYearKey(before), SlideYearKey(after), kYearDeleteFailed);
  MoveKey(session, kSubjectYearIndex, SubjectYearKey(before), SubjectYearKey(after),
          kSubjectDeleteFailed);
  MoveKey(session, kMediaYearIndex, MediaYearKey(before), MediaYearKey(after), kMediaDeleteFailed);

  WriteSlideFromForm(session);
  const SlideRecord renamed = session.slide;
  RenameHistories(session, renamed.Subject, renamed.Media);

  if (stored.Media >= FirstPhotoMedium && stored.PhotoRecordNumber != 0) {
    if (renamed.Media != stored.Media) {
      // Photo facts belong to the medium they were taken for: a new medium
      // leaves the slide without them. The slide with its new media reaches
      // the disk first: the start-up repair finishes the change from it,
      // where the old slide beside deleted photo facts would be neither the
      // slide before the edit nor after it.
      session.SyncBarrier(session.slides);
      MarkPhotoFactsDeleted(session, stored.PhotoRecordNumber, session.CurrentSlideSequence,
                            std::string(kPhotoDeleteFailed));
      // And the mark before the link goes: a slide that no longer links to
      // live photo facts naming it would leave them to no one.
      session.SyncBarrier(session.photos);
      session.slide = session.slides.Read(session.CurrentSlideRecord);
      session.slide.PhotoRecordNumber = 0;
      session.slides.Write(session.CurrentSlideRecord, session.slide);
    } else {
      SetPhotoSlideNumber(session, stored.PhotoRecordNumber,
                          SlideNumber::Field(ui.SlideNumberText));
    }
  }
  session.SyncAll();
  return SlideEdited::kBackToMenu;
}

}  // namespace varnolix
