/*
 * Finds deleted records, decides whether a slide or a history can come back, and carries that out
 * on the data files. ListDeleted and PlanUndelete work on a loaded DataSet and leave it unchanged,
 * trying the records out in a copy; ApplyUndelete takes the finished plan and works on a scratch
 * copy of the files, which then replaces them as one set. The trial and the real write build their
 * records with the same LiveSlide, LiveHistory and LivePhoto, so what was checked is what gets
 * written. A plan with a refusal must not be applied, and a plan fits just the state of the files
 * it was made from.
 */
#include "undelete/undelete.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "index/key_catalogue.h"
#include "platform/fatal_error.h"
#include "platform/text.h"
#include "records/file_names.h"
#include "records/slide_number.h"
#include "repair/integrity_check.h"
#include "repair/record_rules.h"
#include "store/record_store.h"

namespace varnolix {

namespace {

namespace fs = std::filesystem;

// The records as they come back. A history or photo facts record deleted
// before its slide's number last changed still carries the old copy; it
// gets the slide's, as the edit gives it to the live ones.
SlideRecord LiveSlide(SlideRecord slide, std::int64_t n, bool clearPhotoLink) {
  // A record is live when it carries the number of its own place, so this assignment is what
  // undoes the deletion; the other fields were kept.
  slide.RecordNumber = static_cast<std::int32_t>(n);
  // A slide that comes back alone must not go on pointing at photo facts that stay deleted.
  if (clearPhotoLink) slide.PhotoRecordNumber = 0;
  return slide;
}

// Kind, date, place and slide record number stay as they were. The slide number has to be renewed
// before the index keys are made, because BringBack builds them from this copy.
HistoryRecord LiveHistory(HistoryRecord history, std::int64_t n, const SlideRecord& slide) {
  history.RecordNumber = static_cast<std::int32_t>(n);
  history.SlideNumber = slide.SlideNumber;
  history.Subject = slide.Subject;
  history.Media = slide.Media;
  return history;
}

// The renewed slide number is also what BringBack makes the photo index key from.
PhotoFactsRecord LivePhoto(PhotoFactsRecord photo, std::int64_t n, const SlideRecord& slide) {
  photo.RecordNumber = static_cast<std::int32_t>(n);
  photo.SlideNumber = slide.SlideNumber;
  return photo;
}

// The data set with the plan's records live.
void MakeLive(DataSet& data, const UndeletePlan& plan) {
  // A plan without a slide must hold at least one history, whose slide record then supplies the
  // copied fields; front() has no meaning on an empty list.
  const std::int64_t slideRecord =
      plan.slideRecord != 0 ? plan.slideRecord
                            : data.histories.FieldsAt(plan.histories.front()).SlideRecordNumber();
  SlideRecord slide = data.slides.At(slideRecord);
  // In a history plan the slide is live already: it is read for its fields and not written back.
  if (plan.slideRecord != 0) {
    slide = LiveSlide(slide, plan.slideRecord, plan.clearPhotoLink);
    data.slides.Set(plan.slideRecord, slide);
  }
  for (std::int64_t h : plan.histories) {
    data.histories.Set(h, LiveHistory(data.histories.At(h), h, slide));
  }
  if (plan.photoRecord != 0) {
    data.photos.Set(plan.photoRecord,
                    LivePhoto(data.photos.At(plan.photoRecord), plan.photoRecord, slide));
  }
}

// The deleted histories that name slide record n.
std::vector<std::int64_t> DeletedHistoriesOf(const DataSet& data, std::int64_t n) {
  std::vector<std::int64_t> found;
  const auto& histories = data.histories;
  // Scans from record 2, like the other scans here, so the result is in ascending order. The match
  // is by slide record number, because the slide number in a deleted history may be an old copy.
  for (std::int64_t h = 2; h <= histories.LastFiled(); ++h) {
    if (histories.IsDeletedAt(h) && histories.FieldsAt(h).SlideRecordNumber() == n)
      found.push_back(h);
  }
  return found;
}

// The live slide that has the sequence, other than record n, or 0.
std::int64_t LiveSlideWithSequence(const DataSet& data, int sequence, std::int64_t n) {
  // Without this test a negative value would match a live slide whose number gives the same
  // negative value, and two unusable numbers would count as a clash.
  if (sequence < 0) return 0;
  for (std::int64_t s = 2; s <= data.slides.LastFiled(); ++s) {
    if (s != n && data.slides.IsLiveAt(s) &&
        SlideNumber::SequenceValue(data.slides.FieldsAt(s).SlideNumber()) == sequence)
      return s;
  }
  return 0;
}

// The slide record a typed number names among all filed slides, live or
// deleted (a deleted slide keeps its number, and no number is given twice).
std::optional<std::int64_t> FindFiledSlide(const DataSet& data, const std::string& typed) {
  const std::string wanted = Trim(typed);
  // Blank input names no slide, so it is turned away before the comparisons.
  if (wanted.empty()) return std::nullopt;
  const std::string sequence = SlideNumber::TypedSequence(wanted);
  std::optional<std::int64_t> deleted;
  for (std::int64_t n = 2; n <= data.slides.LastFiled(); ++n) {
    const SlideFields s = data.slides.FieldsAt(n);
    // Longer input is compared as a whole number, so "91-00012-CR" must match in full. Up to five
    // characters are taken as a sequence, in the form TypedSequence gives, whatever the rest of
    // the stored number is.
    const bool match = wanted.size() > 5
                           ? Trim(std::string(s.SlideNumber())) == wanted
                           : SlideNumber::Stored(s.SlideNumber()).sequence == sequence;
    if (!match) continue;
    // A live match wins at once, while the first deleted one is kept for the end. With record 5
    // deleted and record 9 live under the same number the answer is 9, and the caller can say that
    // the slide is not deleted.
    if (data.slides.IsLiveAt(n)) return n;
    if (!deleted) deleted = n;
  }
  return deleted;
}

std::string SlideName(const DataSet& data, std::int64_t n) {
  return "slide " + Trim(data.slides.FieldsAt(n).SlideNumber()) + " (record " + std::to_string(n) +
         ")";
}

// Why the plan's records cannot come back live: the first problem the check
// would find with them live, or "". The directory was sound, so any problem
// is one the undelete would make.
std::string DamageOf(const DataSet& data, const UndeletePlan& plan) {
  // The trial runs on a full copy, so the caller's data keeps its deleted records. The plan must
  // already hold its slide, histories and photo record, as MakeLive reads them; what is set later
  // goes unchecked.
  DataSet live = data;
  MakeLive(live, plan);
  ProblemList problems;
  CheckRecords(live, problems);
  const std::vector<Problem> found = problems.Finish();
  if (found.empty()) return "";
  return FormatProblem(found.front());
}

UndeletePlan PlanHistory(const DataSet& data, std::int64_t h) {
  UndeletePlan plan;
  const auto& histories = data.histories;
  // The order of the tests matters: a record's fields are read once it is known to be filed, and
  // its slide is looked at once the history is known to be deleted.
  if (!histories.IsFiled(h)) {
    plan.refusal = "no history record " + std::to_string(h) + " is filed in " + histories.name;
    return plan;
  }
  if (histories.IsLiveAt(h)) {
    plan.refusal = "history record " + std::to_string(h) + " is not deleted";
    return plan;
  }
  // Neither live nor deleted: the record carries a number that is not its own, such as 9 in record
  // 7, so it is not clear what it was.
  if (!histories.IsDeletedAt(h)) {
    plan.refusal = "history record " + std::to_string(h) + " is damaged: its RecordNumber is " +
                   std::to_string(histories.FieldsAt(h).RecordNumber());
    return plan;
  }
  const std::int64_t s = histories.FieldsAt(h).SlideRecordNumber();
  if (!data.slides.IsFiled(s)) {
    plan.refusal = "history record " + std::to_string(h) + " is damaged: it names slide record " +
                   std::to_string(s) + ", which is not filed";
    return plan;
  }
  // A history live under a deleted slide would break the link between them, so the slide has to
  // come back first or bring it along.
  if (!data.slides.IsLiveAt(s)) {
    plan.refusal = "history record " + std::to_string(h) + " belongs to " + SlideName(data, s) +
                   ", which is deleted: undelete the slide (it brings its histories back)";
    return plan;
  }
  // slideRecord stays unset, which tells MakeLive, BringBack and the callers that this plan is for
  // a history alone.
  plan.histories.push_back(h);
  plan.slideNumber = data.slides.At(s).SlideNumber;
  plan.title = data.slides.At(s).Title;
  if (std::string damage = DamageOf(data, plan); !damage.empty()) {
    // The plan keeps its other fields although it is refused, so a caller has to look at refusal
    // first.
    plan.refusal = "history record " + std::to_string(h) + " cannot come back as it is: " + damage;
  }
  return plan;
}

}  // namespace

DeletedRecords ListDeleted(const DataSet& data) {
  DeletedRecords list;
  const auto& slides = data.slides;
  const auto& histories = data.histories;
  for (std::int64_t n = 2; n <= slides.LastFiled(); ++n) {
    if (!slides.IsDeletedAt(n)) continue;
    const SlideRecord s = slides.At(n);
    DeletedSlide deleted;
    deleted.record = n;
    deleted.slideNumber = s.SlideNumber;
    deleted.title = s.Title;
    deleted.histories = DeletedHistoriesOf(data, n);
    const std::int64_t p = s.PhotoRecordNumber;
    // A link of 0, one to a record not filed, or one to a record that is not deleted leaves
    // photoRecord unset, and the slide is listed without photo facts.
    if (p != 0 && data.photos.IsFiled(p) && data.photos.IsDeletedAt(p)) deleted.photoRecord = p;
    list.slides.push_back(std::move(deleted));
  }
  // Whole or damaged: every deleted slide brought back at once, with its
  // histories and photo facts, and the check's record rules over the result;
  // a problem of one of its records is the slide's.
  DataSet live = data;
  // Leads from a file name and record number to a position in list.slides. The first slide, record
  // 13 with histories 7 and 8 and photo facts 4, gives four entries that lead to 0.
  std::map<std::pair<std::string, std::int64_t>, std::size_t> owner;
  for (std::size_t i = 0; i < list.slides.size(); ++i) {
    const DeletedSlide& d = list.slides[i];
    UndeletePlan plan;
    plan.slideRecord = d.record;
    plan.histories = d.histories;
    plan.photoRecord = d.photoRecord;
    // The slides go live one after another in the same copy, so the data set is copied and checked
    // once, not once for each slide.
    MakeLive(live, plan);
    owner[{slides.name, d.record}] = i;
    for (std::int64_t h : d.histories) owner[{histories.name, h}] = i;
    if (d.photoRecord != 0) owner[{data.photos.name, d.photoRecord}] = i;
  }
  if (!list.slides.empty()) {
    // DamageOf needs a single problem and takes the default list; here a list cut short could
    // leave a later slide looking whole, so the largest std::size_t is given as its limit.
    ProblemList problems(static_cast<std::size_t>(-1));
    CheckRecords(live, problems);
    for (const Problem& p : problems.Finish()) {
      const auto it = owner.find({p.file, p.record});
      // A problem of a record that belongs to no deleted slide says nothing about whether one can
      // come back.
      if (it == owner.end()) continue;
      std::string& damage = list.slides[it->second].damage;
      // The first problem found for a slide stands for it; later ones are dropped.
      if (damage.empty()) damage = FormatProblem(p);
    }
  }
  // Reads data and not live: in live the histories of deleted slides are no longer deleted and
  // would be missing from the list.
  for (std::int64_t h = 2; h <= histories.LastFiled(); ++h) {
    if (!histories.IsDeletedAt(h)) continue;
    const HistoryRecord r = histories.At(h);
    DeletedHistory deleted;
    deleted.record = h;
    deleted.slideRecord = r.SlideRecordNumber;
    deleted.slideNumber = r.SlideNumber;
    deleted.kind = r.Kind;
    deleted.place = r.Place;
    deleted.eventDate = r.EventDate;
    // The slide number in a deleted history may lie outside the file, so IsFiled comes before
    // IsLiveAt. A history whose slide is not filed is listed as one without a live slide.
    deleted.slideLive = slides.IsFiled(r.SlideRecordNumber) && slides.IsLiveAt(r.SlideRecordNumber);
    list.histories.push_back(std::move(deleted));
  }
  return list;
}

UndeletePlan PlanUndelete(const DataSet& data, const UndeleteRequest& request) {
  // A history number takes precedence: slide and slideOnly are then not looked at.
  if (request.history) return PlanHistory(data, *request.history);
  UndeletePlan plan;
  const std::optional<std::int64_t> found = FindFiledSlide(data, request.slide);
  if (!found) {
    plan.refusal = "no slide " + Trim(request.slide) + " is filed in " + data.slides.name;
    return plan;
  }
  const std::int64_t n = *found;
  if (data.slides.IsLiveAt(n)) {
    plan.refusal = SlideName(data, n) + " is not deleted";
    return plan;
  }
  // Deleted slides alone can come back. A record that is neither live nor deleted is damaged, and
  // guessing its state could bring back the wrong one.
  if (!data.slides.IsDeletedAt(n)) {
    plan.refusal = SlideName(data, n) + " is damaged: its RecordNumber is " +
                   std::to_string(data.slides.FieldsAt(n).RecordNumber());
    return plan;
  }
  const SlideRecord slide = data.slides.At(n);
  plan.slideRecord = n;
  plan.slideNumber = slide.SlideNumber;
  plan.title = slide.Title;
  // The sequence alone decides: a live slide with the same sequence blocks this one even when the
  // rest of its number differs.
  const int sequence = SlideNumber::SequenceValue(slide.SlideNumber);
  if (const std::int64_t other = LiveSlideWithSequence(data, sequence, n); other != 0) {
    plan.refusal = "the number of " + SlideName(data, n) +
                   " is not free: " + SlideName(data, other) + " is live with its sequence";
    return plan;
  }
  const std::int64_t p = slide.PhotoRecordNumber;
  // A link to a record that is not filed is not refused at this point; it passes on to the trial
  // in DamageOf.
  if (p != 0 && data.photos.IsFiled(p)) {
    const PhotoFields photo = data.photos.FieldsAt(p);
    // The linked record is in use by a live slide or names this one while it is deleted. The
    // refusal holds for slideOnly as well.
    if (data.photos.IsLiveAt(p)) {
      plan.refusal = "the photo facts of " + SlideName(data, n) + " (record " + std::to_string(p) +
                     " of " + data.photos.name + ") would clash with live ones: that record is " +
                     "live for slide record " + std::to_string(photo.SlideRecordNumber());
      return plan;
    }
    // The link has to hold both ways: making facts live that name another slide would give them to
    // the wrong one.
    if (data.photos.IsDeletedAt(p) && photo.SlideRecordNumber() != n) {
      plan.refusal = "the photo facts of " + SlideName(data, n) + " (record " + std::to_string(p) +
                     " of " + data.photos.name + ") belong to slide record " +
                     std::to_string(photo.SlideRecordNumber());
      return plan;
    }
    if (data.photos.IsDeletedAt(p)) {
      // With slideOnly the facts stay deleted and the link to them is cleared, otherwise they come
      // back with the slide; the two fields are not set together.
      if (request.slideOnly) {
        plan.clearPhotoLink = true;
      } else {
        plan.photoRecord = p;
      }
    }
  }
  // Another live photo facts record that names the slide: two would be live.
  const auto& photos = data.photos;
  // The link above shows one record, but a live one may name the slide without being linked from
  // it, so the whole photo file is searched.
  for (std::int64_t q = 2; q <= photos.LastFiled(); ++q) {
    if (q != plan.photoRecord && photos.IsLiveAt(q) &&
        photos.FieldsAt(q).SlideRecordNumber() == n) {
      plan.refusal = "the photo facts of " + SlideName(data, n) +
                     " would clash with live ones: record " + std::to_string(q) + " of " +
                     photos.name + " is live for it";
      return plan;
    }
  }
  // With slideOnly the list stays empty, and MakeLive and BringBack then touch no history.
  if (!request.slideOnly) plan.histories = DeletedHistoriesOf(data, n);
  // Comes last because the trial needs the finished plan, and because it copies the whole data set
  // while the tests above are cheap.
  if (std::string damage = DamageOf(data, plan); !damage.empty()) {
    plan.refusal = SlideName(data, n) + " cannot come back as it is: " + damage;
  }
  return plan;
}

namespace {

// A folder for the scratch copy in the data directory, removed with
// everything in it unless a journal names its files.
class ScratchFolder {
 public:
  // mkdtemp replaces the six X characters in text itself, so the path is taken from text after the
  // call. When it fails the constructor throws, no folder exists, and the destructor does not run.
  explicit ScratchFolder(const fs::path& dir) {
    std::string text = (dir / (std::string(kImportScratchPrefix) + "XXXXXX")).string();
    if (::mkdtemp(text.data()) == nullptr)
      throw FatalError("Cannot create a scratch folder in " + dir.string() + ": " +
                       std::strerror(errno));
    path_ = text;
  }
  ~ScratchFolder() {
    if (path_.empty()) return;
    // The error_code form keeps a failed removal from throwing out of a destructor, which would
    // end the program if it ran during another exception.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would remove the folder a second time, possibly while the first object still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // Gives up ownership by emptying the path, so Path() is of no use afterwards.
  void Keep() { path_.clear(); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// "I" on index ain for the entry (key, record).
void AddEntry(RecordStore& store, std::int16_t ain, const std::string& key, std::int64_t record) {
  // ir is the store's own request block and keeps values from earlier calls, so the mode, index,
  // key and record are set anew before CallIndex. The record number must fit the 16 bits of
  // IndexRecNo.
  IndexRequest& ir = store.ir;
  ir.IndexMode = "I";
  ir.AIN = ain;
  ir.NKEY = key;
  ir.IndexRecNo = static_cast<std::int16_t>(record);
  store.CallIndex();
  if (ir.IndexStatus != kIndexStatusDone)
    throw FatalError("the index entry " + key + " of index " + std::to_string(ain) +
                     " could not be added; nothing is changed");
}

int EntriesOf(const UndeletePlan& plan, const SlideRecord& slide) {
  // Counts 3 entries for a history, which must agree with the keys HistoryKeys gives in BringBack.
  // Two histories, photo facts and a slide with 6 keys need 6 + 1 + 6 = 13.
  int entries = static_cast<int>(plan.histories.size()) * 3 + (plan.photoRecord != 0 ? 1 : 0);
  if (plan.slideRecord != 0) {
    entries +=
        static_cast<int>(SlideKeys(SlideKeyFieldsOf(slide.SlideNumber, slide.Subject, slide.Media,
                                                    slide.Title, slide.KeyWords))
                             .size());
  }
  return entries;
}

void BringBack(RecordStore& store, const UndeletePlan& plan) {
  const std::int64_t slideRecord =
      plan.slideRecord != 0 ? plan.slideRecord
                            : store.Histories().Read(plan.histories.front()).SlideRecordNumber;
  SlideRecord slide = store.Slides().Read(slideRecord);
  // Room is tested for the whole plan before the first write, so a full index is reported with a
  // hint and not met halfway. LiveSlide changes no field the keys are made from, so the count
  // holds for the restored slide too.
  if (!store.index.HasRoomFor(EntriesOf(plan, slide))) {
    throw FatalError("The index file VRNXMAIN.IDX is full: nothing is brought back. " +
                     store.index.RoomHint());
  }
  if (plan.slideRecord != 0) {
    // "*D*" goes first: a slide whose key words hold *D* gets it back with
    // its key words.
    IndexRequest& ir = store.ir;
    ir.IndexMode = "D";
    ir.AIN = kKeyWordIndex;
    ir.NKEY = std::string(kDeletedSlideKey);
    ir.IndexRecNo = static_cast<std::int16_t>(plan.slideRecord);
    store.CallIndex();
    // A LOCATE other than 1 means there was no such entry to remove, so the index and the slide
    // record disagree and the work ends.
    if (ir.LOCATE != 1)
      throw FatalError("the index holds no *D* entry for the deleted slide; nothing is changed");
    // From here on slide is the restored record, which the writes, its keys, the histories and the
    // photo facts below are made from.
    slide = LiveSlide(slide, plan.slideRecord, plan.clearPhotoLink);
    store.WriteSlide(static_cast<std::int32_t>(plan.slideRecord), slide);
    store.UpdateSlideKeys(KeyUpdate::kAdd, slide, static_cast<std::int32_t>(plan.slideRecord));
  }
  for (std::int64_t h : plan.histories) {
    // Read again from the store and renewed before both the write and the keys, so that the record
    // and its index entries agree on the slide number.
    const HistoryRecord history = LiveHistory(store.Histories().Read(h), h, slide);
    store.WriteHistory(static_cast<std::int32_t>(h), history);
    for (const IndexKey& key :
         HistoryKeys(HistoryKeyFieldsOf(history.SlideNumber, history.Kind, history.EventDate)))
      AddEntry(store, key.AIN, key.key, h);
  }
  if (plan.photoRecord != 0) {
    const PhotoFactsRecord photo =
        LivePhoto(store.Photos().Read(plan.photoRecord), plan.photoRecord, slide);
    store.WritePhoto(static_cast<std::int32_t>(plan.photoRecord), photo);
    AddEntry(store, kPhotoSlideIndex, PhotoSlideKey(PhotoKeyFieldsOf(photo.SlideNumber)),
             plan.photoRecord);
  }
}

}  // namespace

CommitResult ApplyUndelete(const fs::path& dir, const UndeletePlan& plan, const Clock& clock,
                           CommitFaults* faults, FileSystem& disk) {
  // A refused plan may be filled in part, so it is stopped before a folder is made.
  if (!plan.refusal.empty()) throw FatalError(plan.refusal);
  ScratchFolder scratch(dir);
  // The whole set is copied, so the work below touches no file of dir and an exception leaves them
  // as they were.
  for (const char* name : kDataFileNames) {
    if (const std::string why = CopyToNewFile(disk, dir / name, scratch.Path() / name);
        !why.empty())
      throw FatalError(why);
  }
  {
    RecordStore store(scratch.Path(), clock, disk);
    // Declared after store, so it is destroyed first, while the store it refers to still exists.
    const RecordStore::DeferredSync deferred(store);
    store.Open();
    try {
      BringBack(store, plan);
    } catch (const BrokenIndexError& e) {
      // Callers get the same error type for a broken index as for the other failures here. The
      // block is left without Close, which does no harm to dir, as the scratch copy is thrown
      // away.
      throw FatalError(std::string("the index disagrees with the records: ") + e.what());
    }
    // The store is closed and, at the end of the block, destroyed before its files are handed on
    // as staged files.
    store.Close();
  }
  std::vector<StagedFile> files;
  for (const char* name : kDataFileNames) files.push_back({scratch.Path() / name, dir / name});
  try {
    // The first step that may change the files of dir.
    return CommitFileSet(dir, files, faults, disk);
  } catch (const CommitIncompleteError&) {
    // An incomplete commit may still need the staged files to be finished later, so the destructor
    // must not remove them. After other errors the folder goes.
    scratch.Keep();
    throw;
  }
}

}  // namespace varnolix
