#include "slides/slide_edit.h"

#include <optional>
#include <string>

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

// The key fields the form will file under slideNumber: what SlideFromForm
// makes of the field values.
SlideKeyFields KeyFieldsOfForm(const Session& session, const std::string& slideNumber) {
  const auto& v = session.ui.form.FieldValue;
  return SlideKeyFieldsOf(slideNumber, WholeValue(v[kSubject]), WholeValue(v[kMedia]),
                          UpperCase(v[kTitle]), UpperCase(v[kKeyWords]));
}

// The slide number of the edited slide: the year of the date created, the
// sequence the slide keeps, and the letters of the subject and media. The
// checks compose it as the fields are left; composing it once more here
// makes sure the number filed matches the final fields whatever way the form
// took to its end.
SlideNumber EditedSlideNumber(const Session& session, const std::string& sequence) {
  const auto& v = session.ui.form.FieldValue;
  return {LastChars(v[kDate], 2), sequence, std::string(1, ListLetter(WholeValue(v[kSubject]))),
          std::string(1, ListLetter(WholeValue(v[kMedia])))};
}

bool RemoveKey(Session& session, std::int32_t record, std::int16_t ain, const std::string& key) {
  IndexRequest& ir = session.ir;
  ir.IndexMode = "D";
  ir.AIN = ain;
  ir.NKEY = key;
  ir.IndexRecNo = static_cast<std::int16_t>(record);
  session.CallIndex();
  return ir.LOCATE == 1;
}

// A key the engine refuses would leave the slide out of a search for good,
// so a refusal ends the program like a missing key.
void AddKey(Session& session, std::int32_t record, std::int16_t ain, const std::string& key) {
  IndexRequest& ir = session.ir;
  ir.IndexMode = "I";
  ir.AIN = ain;
  ir.NKEY = key;
  ir.IndexRecNo = static_cast<std::int16_t>(record);
  session.CallIndex();
  if (ir.IndexStatus != kIndexStatusDone) session.FailBrokenIndex(AddFailLine(ain));
}

// Moves the slide's entry in one index when its key text changed.
void MoveKey(Session& session, std::int32_t record, std::int16_t ain, const std::string& oldKey,
             const std::string& newKey, const char* failLine) {
  if (oldKey == newKey) return;
  if (!RemoveKey(session, record, ain, oldKey)) session.FailBrokenIndex(failLine);
  AddKey(session, record, ain, newKey);
}

void RekeyKeyWords(Session& session, std::int32_t record, const std::string& oldList,
                   const std::string& newList) {
  session.store.UpdateKeyWords(KeyUpdate::kRemove, session.slide, record, oldList);
  session.store.UpdateKeyWords(KeyUpdate::kAdd, session.slide, record, Trim(newList));
}

// Carries the renamed slide's new slide number, subject and media into every
// live history of the slide.
void RenameHistories(Session& session, const std::string& sequence, const SlideRecord& renamed) {
  IndexWalk walk(session.index, session.ir, kHistorySlideIndex);
  for (auto e = walk.Seek(sequence); e && e->key == sequence; e = walk.After(*e)) {
    HistoryRecord history = session.histories.Read(e->record);
    if (history.RecordNumber == 0) continue;
    history.SlideNumber = renamed.SlideNumber;
    history.Subject = renamed.Subject;
    history.Media = renamed.Media;
    session.store.WriteHistory(e->record, history);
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

// Shows the stored slide in the form, its fields highlighted.
void ShowStoredSlide(Session& session, const SlideRecord& stored, SlideFormUse use) {
  Ui& ui = session.ui;
  FormFieldTable& form = ui.form;
  ClearFormTable(ui);
  DrawSlideForm(session, use);
  LoadForm(session, stored);

  Screen& screen = ui.screen();
  screen.Normal();
  PutLabel(ui, kSlideNumberRow, kSlideNumberCol, std::string(kSlideNumberCells, ' '));
  PutReverse(ui, kSlideNumberRow, kSlideNumberCol, stored.SlideNumber);
  for (int f = kDate; f <= kMedia; ++f) {
    form.CurField = f;
    ShowFieldHighlighted(ui);
  }
}

// Runs the form from its command field; true when it ended with its command.
bool RunEditForm(Session& session, const std::string& sequence) {
  FormSetup setup;
  setup.start = FormStart::kOnCommand;
  SlideFormState state;
  state.editing = true;
  state.keptSequence = sequence;
  setup.check = [&session, &state](int field, FieldEnd key) {
    return CheckSlideField(session, state, field, key);
  };
  return RunForm(session.ui, setup) == FormResult::kDone;
}

// Says on rows 24 and 25 that the index has no room for the edit's entries
// and waits for a key.
void RefuseIndexFull(Session& session) {
  session.ShowMessage(24, 1, std::string(kIndexFullLine));
  session.ShowMessage(25, 1, session.index.RoomHint());
  session.ui.console.WaitKey();
}

// Moves the key-word and title entries whose texts the edit changed.
void RekeyWordsAndTitle(Session& session, std::int32_t record, const SlideKeyFields& before,
                        const SlideKeyFields& after, bool keyWordsChanged) {
  const FormFieldTable& form = session.ui.form;
  if (keyWordsChanged) {
    RekeyKeyWords(session, record, UpperCase(form.FieldPrevious[kKeyWords]),
                  UpperCase(form.FieldValue[kKeyWords]));
  }
  if (TitleKey(before) != TitleKey(after)) {
    if (!RemoveKey(session, record, kTitleIndex, TitleKey(before))) {
      Screen& screen = session.ui.screen();
      screen.Normal();
      screen.Clear();
      session.FailBrokenIndex(kTitleDeleteFailed);
    }
    AddKey(session, record, kTitleIndex, TitleKey(after));
  }
}

// Moves the year, subject and media entries of a renumbered slide.
void RekeyNumberParts(Session& session, std::int32_t record, const SlideKeyFields& before,
                      const SlideKeyFields& after) {
  MoveKey(session, record, kSlideYearIndex, SlideYearKey(before), SlideYearKey(after),
          kYearDeleteFailed);
  MoveKey(session, record, kSubjectYearIndex, SubjectYearKey(before), SubjectYearKey(after),
          kSubjectDeleteFailed);
  MoveKey(session, record, kMediaYearIndex, MediaYearKey(before), MediaYearKey(after),
          kMediaDeleteFailed);
}

// The photo facts of a renumbered slide: deleted when its medium changed,
// given the new number otherwise.
void RenumberPhotoFacts(Session& session, const SlideRecord& stored, const SlideRecord& renamed,
                        const std::string& sequence) {
  if (stored.Media < FirstPhotoMedium || stored.PhotoRecordNumber == 0) return;
  RecordStore& store = session.store;
  const std::int32_t record = stored.RecordNumber;
  if (renamed.Media != stored.Media) {
    // Photo facts belong to the medium they were taken for: a new medium
    // leaves the slide without them. The slide with its new media reaches
    // the disk first: the start-up repair finishes the change from it,
    // where the old slide beside deleted photo facts would be neither the
    // slide before the edit nor after it.
    store.SyncBarrier(DataKind::kSlides);
    session.photo = store.MarkPhotoFactsDeleted(stored.PhotoRecordNumber, sequence,
                                                std::string(kPhotoDeleteFailed));
    // And the mark before the link goes: a slide that no longer links to
    // live photo facts naming it would leave them to no one.
    store.SyncBarrier(DataKind::kPhotos);
    session.slide = session.slides.Read(record);
    session.slide.PhotoRecordNumber = 0;
    store.WriteSlide(record, session.slide);
  } else {
    session.photo = store.SetPhotoSlideNumber(stored.PhotoRecordNumber, renamed.SlideNumber);
  }
}

}  // namespace

SlideEdited EditSlide(Session& session, SlideEditPurpose purpose) {
  Ui& ui = session.ui;
  FormFieldTable& form = ui.form;
  const SlideRecord stored = session.slide;
  const std::int32_t record = stored.RecordNumber;
  const std::string sequence = SlideNumber::Stored(stored.SlideNumber).sequence;

  if (purpose == SlideEditPurpose::kShowForDeletion) {
    ShowStoredSlide(session, stored, SlideFormUse::kDeletion);
    return SlideEdited::kDrawnOnly;
  }
  ShowStoredSlide(session, stored, SlideFormUse::kEdit);
  // Esc, or any other way the form ended without its command: nothing is filed.
  if (!RunEditForm(session, sequence)) return SlideEdited::kBackToMenu;

  const std::string slideNumber = EditedSlideNumber(session, sequence).Text();
  const SlideKeyFields before = KeyFieldsOf(stored);
  const SlideKeyFields after = KeyFieldsOfForm(session, slideNumber);
  const bool keyWordsChanged = DistinctKeyWords(UpperCase(form.FieldPrevious[kKeyWords])) !=
                               DistinctKeyWords(UpperCase(form.FieldValue[kKeyWords]));

  // Deleted entries free no node records, so the room for what the edit adds
  // is tested before anything is changed.
  if (!session.index.HasRoomFor(KeysToAdd(before, after, keyWordsChanged))) {
    RefuseIndexFull(session);
    return SlideEdited::kBackToMenu;
  }

  // The lines of a broken index are printed where the cursor stands: below
  // the form, so that they can be read.
  ui.screen().Normal();
  ui.screen().Locate(24, 1);
  RekeyWordsAndTitle(session, record, before, after, keyWordsChanged);

  session.slide.PhotoRecordNumber = stored.PhotoRecordNumber;
  session.slide = SlideFromForm(session, slideNumber, record);
  if (Trim(slideNumber) == Trim(stored.SlideNumber)) {
    session.store.WriteSlide(record, session.slide);
    session.store.SyncAll();
    return SlideEdited::kGoOn;
  }

  RekeyNumberParts(session, record, before, after);
  session.store.WriteSlide(record, session.slide);
  const SlideRecord renamed = session.slide;
  RenameHistories(session, sequence, renamed);
  RenumberPhotoFacts(session, stored, renamed, sequence);
  session.store.SyncAll();
  return SlideEdited::kBackToMenu;
}

}  // namespace varnolix
