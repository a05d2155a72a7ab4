/*
 * Gathers what is wrong in the slide, history and photo files and in the index into one report.
 * Both public entry points read the index, collect its structural damage and pass these with the
 * loaded records to CheckWith. There the record checks run first, then the search for traces of
 * interrupted runs, then the comparison of the index with what the records derive. The checks
 * append to one ProblemList handed along by reference, so a finding in one does not stop the next.
 * IndexDamage also serves the start-up repair, which rebuilds the index when it returns anything.
 */
#include "repair/integrity_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

#include "index/index_check.h"
#include "index/key_catalogue.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "records/commit_journal.h"
#include "records/lists.h"
#include "records/slide_number.h"
#include "records/slide_record.h"
#include "repair/data_repair.h"
#include "repair/record_rules.h"
#include "repair/repair_mark.h"

namespace varnolix {

namespace {

// Only the bytes a to z count, whatever the locale: an accented lower-case letter passes.
bool HasLowerCase(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Checks the file as a whole: presence, size and record counter. It returns early when there is
// nothing further to compare, but does not tell its caller so; the record checks run all the same,
// bounded by LastFiled().
template <typename Record>
void CheckFile(const DataFileImage<Record>& f, ProblemList& out) {
  if (!f.present) {
    out.Add(ProblemKind::kFile, f.name, 0, "the file is missing");
    return;
  }
  // A partial record at the end does not stop the checks: the whole records before it are still
  // held against the header.
  if (f.PartialBytes() != 0) {
    out.Add(ProblemKind::kFile, f.name, 0,
            "the file ends in a partial record of " + std::to_string(f.PartialBytes()) + " of " +
                std::to_string(Record::kLength) +
                " bytes (truncated, or written by another program)");
  }
  // Everything below depends on the header's counter, so without a header one problem is reported
  // here instead of several that follow from it.
  if (!f.HasHeader()) {
    out.Add(ProblemKind::kFile, f.name, 0, "the file has no header record");
    return;
  }
  const std::int64_t next = f.header.NextRecordNumber;
  // The header is record 1, so filed records start at 2 and a counter of 2 means none yet. The
  // last record counted is next - 1: with a counter of 10 the file must hold 9 whole records, and
  // with only 8 it is reported as truncated.
  if (next < 2) {
    out.Add(ProblemKind::kHeader, f.name, 1,
            "NextRecordNumber is " + std::to_string(next) + " (at least 2)");
  } else if (next - 1 > f.wholeRecords) {
    out.Add(ProblemKind::kFile, f.name, 0,
            "the header counts records up to " + std::to_string(next - 1) +
                " but the file ends at record " + std::to_string(f.wholeRecords) +
                " (the file is truncated; the start-up repair and rebuild-index set the counter "
                "back)");
  }
  // Each record after the last filed one is reported under its own number: with LastFiled() at 7
  // and 9 whole records, these are 8 and 9.
  for (std::int64_t n = f.LastFiled() + 1; n <= f.wholeRecords; ++n) {
    out.Add(ProblemKind::kPastCounter, f.name, n,
            "the record lies past the header's NextRecordNumber " + std::to_string(next) +
                " (a filing was interrupted)");
  }
  if (f.LastFiled() > kMaxIndexedRecord) {
    out.Add(ProblemKind::kFile, f.name, 0,
            "records past " + std::to_string(kMaxIndexedRecord) +
                " cannot be reached through the index");
  }
}

// True means the number is one a record may carry, not that the record is live: 0 passes too, so
// callers still ask IsLiveAt. On false the problem is already reported and callers skip the
// record's other fields.
template <typename Record>
bool CheckRecordNumber(const DataFileImage<Record>& f, std::int64_t n, ProblemList& out) {
  const std::int32_t number = f.FieldsAt(n).RecordNumber();
  if (number == 0 || number == n) return true;
  out.Add(
      ProblemKind::kField, f.name, n,
      "RecordNumber is " + std::to_string(number) +
          " (its own number when live, 0 when deleted); the record is neither shown nor indexed");
  return false;
}

// One pass over the filed slides checks the fields of the live ones and their links to photo
// facts. The header's NextSlideSequence can be judged only after the loop, when the highest
// sequence is known.
void CheckSlides(const DataSet& data, ProblemList& out) {
  const auto& slides = data.slides;
  const auto& photos = data.photos;
  // Maps a sequence to the first live slide that carries it.
  std::map<int, std::int64_t> bySequence;
  int highestSequence = 0;
  for (std::int64_t n = 2; n <= slides.LastFiled(); ++n) {
    if (!CheckRecordNumber(slides, n, out)) continue;
    // Taken before the test for live records, so the number of a deleted slide counts towards the
    // highest as well. Moved below that test, a counter that would give out a deleted slide's
    // number again would go unreported.
    const int sequence = SlideNumber::SequenceValue(slides.FieldsAt(n).SlideNumber());
    highestSequence = std::max(highestSequence, sequence);
    if (!slides.IsLiveAt(n)) continue;
    const SlideRecord s = slides.At(n);

    if (s.Subject < 1 || s.Subject > kSubjectCount) {
      out.Add(ProblemKind::kField, slides.name, n,
              "Subject is " + std::to_string(s.Subject) + ", not 1 to 12");
    }
    if (s.Media < 1 || s.Media > kMediaCount) {
      out.Add(ProblemKind::kField, slides.name, n,
              "Media is " + std::to_string(s.Media) + ", not 1 to 20");
    }
    if (std::string p = SlideNumberProblem(s.SlideNumber, s.Subject, s.Media); !p.empty()) {
      out.Add(ProblemKind::kField, slides.name, n, p);
    }
    // The year is compared only once DateCreated is known to be mm/yy, because compare throws when
    // its start position lies past the end of the string. For 07/93 it takes the two characters
    // from position 3, so SlideNumber has to begin with 93.
    if (!IsMonthYear(s.DateCreated)) {
      out.Add(ProblemKind::kField, slides.name, n,
              "DateCreated " + Shown(s.DateCreated) + " is not of the form mm/yy");
    } else if (s.SlideNumber.compare(0, 2, s.DateCreated, 3, 2) != 0) {
      out.Add(ProblemKind::kField, slides.name, n,
              "SlideNumber " + Shown(s.SlideNumber) + " does not carry the year of DateCreated " +
                  Shown(s.DateCreated));
    }
    if (!IsBlank(s.Height) && !IsTypedNumber(s.Height)) {
      out.Add(ProblemKind::kField, slides.name, n,
              "Height " + Shown(s.Height) + " is not a number");
    }
    if (!IsBlank(s.Width) && !IsTypedNumber(s.Width)) {
      out.Add(ProblemKind::kField, slides.name, n, "Width " + Shown(s.Width) + " is not a number");
    }
    if (HasLowerCase(s.KeyWords)) {
      out.Add(ProblemKind::kField, slides.name, n, "KeyWords hold lower-case letters");
    }
    if (HasLowerCase(s.Title)) {
      out.Add(ProblemKind::kField, slides.name, n, "Title holds lower-case letters");
    }
    // Slides without a usable sequence stay out of the map, or they would be reported as repeating
    // one another. The message below also dereferences the result of Parse, relying on a positive
    // sequence coming only from a number that parses.
    if (sequence > 0) {
      // emplace keeps the entry already there, so later slides are all held against the first. If
      // records 5, 8 and 12 share a sequence, 8 and 12 are reported, both naming 5.
      auto [it, fresh] = bySequence.emplace(sequence, n);
      if (!fresh) {
        out.Add(ProblemKind::kField, slides.name, n,
                "the slide sequence " + SlideNumber::Parse(s.SlideNumber)->sequence +
                    " is also that of record " + std::to_string(it->second));
      }
    }

    // Zero means the slide has no photo facts. Otherwise the tests run from the number itself to
    // what it leads to, and the first that fails gives the one link problem reported. The order
    // matters: the photo record's fields are read only once the number is known to name a filed,
    // live record.
    const std::int64_t p = s.PhotoRecordNumber;
    if (p == 0) continue;
    if (!photos.IsFiled(p)) {
      out.Add(
          ProblemKind::kLink, slides.name, n,
          "PhotoRecordNumber " + std::to_string(p) + " names no filed record of " + photos.name);
    } else if (!photos.IsLiveAt(p)) {
      out.Add(ProblemKind::kLink, slides.name, n,
              "PhotoRecordNumber " + std::to_string(p) + " names deleted photo facts");
    } else if (photos.FieldsAt(p).SlideRecordNumber() != n) {
      out.Add(ProblemKind::kLink, slides.name, n,
              "PhotoRecordNumber " + std::to_string(p) + " names the photo facts of slide record " +
                  std::to_string(photos.FieldsAt(p).SlideRecordNumber()));
    } else if (!IsPhotoMedium(s.Media)) {
      out.Add(ProblemKind::kLink, slides.name, n,
              "the slide has photo facts but its Media " + std::to_string(s.Media) +
                  " is not photographic");
    }
  }
  // The counter holds the next sequence to give out, so it must be above the highest in use: with
  // 417 in the file, 417 is reported and 418 is not. The second branch reports a counter past the
  // last possible sequence only if it also exceeds what the records need; a counter that stands
  // there because the records require it is left alone.
  if (slides.HasHeader() && slides.header.NextSlideSequence <= highestSequence) {
    out.Add(ProblemKind::kHeader, slides.name, 1,
            "NextSlideSequence " + std::to_string(slides.header.NextSlideSequence) +
                " is not above the highest sequence in the file, " +
                std::to_string(highestSequence) + " (a new slide would repeat a number)");
  } else if (slides.HasHeader() && slides.header.NextSlideSequence > kLastSlideSequence &&
             slides.header.NextSlideSequence > SequenceTheRecordsNeed(data)) {
    out.Add(ProblemKind::kHeader, slides.name, 1,
            "NextSlideSequence " + std::to_string(slides.header.NextSlideSequence) +
                " is past the last sequence a slide number holds (" +
                std::to_string(kLastSlideSequence) + ") and past what the records need (" +
                std::to_string(SequenceTheRecordsNeed(data)) +
                "): every new slide is refused; rebuild-index sets it back");
  }
}

// The slide a history or photo facts record names, when it is a filed live
// slide; otherwise the link problem is reported and nothing returned.
std::optional<SlideFields> OwningSlide(const DataSet& data, const std::string& file, std::int64_t n,
                                       std::int64_t slideRecord, std::string_view slideNumber,
                                       ProblemList& out) {
  const auto& slides = data.slides;
  // Tested before IsFiled to single out the links that the next slides filed would make valid, but
  // to the wrong slide. Without a header there is no counter to be past, and such a link falls
  // through to the next test.
  if (slides.HasHeader() && slideRecord > slides.LastFiled()) {
    out.Add(ProblemKind::kLink, file, n,
            "SlideRecordNumber " + std::to_string(slideRecord) + " lies past the counter of " +
                slides.name + " (its last filed record is " + std::to_string(slides.LastFiled()) +
                "): the next slide filed there would take this record over; the start-up "
                "repair and rebuild-index set it aside");
    return std::nullopt;
  }
  // FieldsAt is reached only past this test, so a number such as 0 is never used to read a slide.
  if (!slides.IsFiled(slideRecord)) {
    out.Add(ProblemKind::kLink, file, n,
            "SlideRecordNumber " + std::to_string(slideRecord) + " names no filed record of " +
                slides.name);
    return std::nullopt;
  }
  const SlideFields s = slides.FieldsAt(slideRecord);
  // Only the sequences are compared. If the rest of the number differs, the record still belongs
  // to this slide and merely holds an old copy, which the callers report themselves. A different
  // sequence means the link leads to another slide.
  if (SlideNumber::SequenceValue(slideNumber) != SlideNumber::SequenceValue(s.SlideNumber())) {
    out.Add(ProblemKind::kLink, file, n,
            "SlideNumber " + Shown(slideNumber) + " is not that of slide record " +
                std::to_string(slideRecord) + " (" + Shown(s.SlideNumber()) + ")");
    return std::nullopt;
  }
  if (s.RecordNumber() != slideRecord) {
    out.Add(ProblemKind::kLink, file, n,
            "the record is live but its slide (record " + std::to_string(slideRecord) +
                ") is deleted (a deletion was interrupted)");
    return std::nullopt;
  }
  return s;
}

// Checks the fields of each live history, then its link, then its copy of the slide's data. The
// field problems add up, so one record can be reported several times.
void CheckHistories(const DataSet& data, ProblemList& out) {
  const auto& histories = data.histories;
  for (std::int64_t n = 2; n <= histories.LastFiled(); ++n) {
    // CheckRecordNumber comes first because it also reports: behind the live test, a record that
    // is not live owing to a wrong number would be skipped in silence.
    if (!CheckRecordNumber(histories, n, out) || !histories.IsLiveAt(n)) continue;
    const HistoryRecord h = histories.At(n);
    if (h.Kind < 1 || h.Kind > 5) {
      out.Add(ProblemKind::kField, histories.name, n,
              "Kind is " + std::to_string(h.Kind) + ", not 1 to 5");
    }
    if (std::string p = SlideNumberProblem(h.SlideNumber, h.Subject, h.Media); !p.empty()) {
      out.Add(ProblemKind::kField, histories.name, n, p);
    }
    if (h.Subject < 1 || h.Subject > kSubjectCount) {
      out.Add(ProblemKind::kField, histories.name, n,
              "Subject is " + std::to_string(h.Subject) + ", not 1 to 12");
    }
    if (h.Media < 1 || h.Media > kMediaCount) {
      out.Add(ProblemKind::kField, histories.name, n,
              "Media is " + std::to_string(h.Media) + ", not 1 to 20");
    }
    // The pairs point into h, so no text is copied. These four must be filled in, while Zip,
    // FollowUpDate and Amount below may be blank.
    const std::pair<const char*, const std::string*> required[] = {
        {"Place", &h.Place}, {"Street", &h.Street}, {"City", &h.City}, {"State", &h.State}};
    for (const auto& [name, value] : required) {
      if (IsBlank(*value))
        out.Add(ProblemKind::kField, histories.name, n, std::string(name) + " is blank");
    }
    // The search for a space rejects a Zip that does not fill its width, such as 123 followed by
    // two spaces, whatever IsTypedNumber makes of the padding.
    if (!IsBlank(h.Zip) && (h.Zip.find(' ') != std::string::npos || !IsTypedNumber(h.Zip))) {
      out.Add(ProblemKind::kField, histories.name, n, "Zip " + Shown(h.Zip) + " is not 5 digits");
    }
    if (!IsEventDate(h.EventDate)) {
      out.Add(ProblemKind::kField, histories.name, n,
              "EventDate " + Shown(h.EventDate) + " is not a date mm/dd/yy");
    }
    if (!IsBlank(h.FollowUpDate) && !IsEventDate(h.FollowUpDate)) {
      out.Add(ProblemKind::kField, histories.name, n,
              "FollowUpDate " + Shown(h.FollowUpDate) + " is neither blank nor a date mm/dd/yy");
    }
    if (!IsBlank(h.Amount) && !IsTypedNumber(h.Amount)) {
      out.Add(ProblemKind::kField, histories.name, n,
              "Amount " + Shown(h.Amount) + " is neither blank nor an amount");
    }
    // When nothing comes back, the broken link has been reported and there is no slide to compare
    // with. When a slide does, its sequence already matches, so a difference found below is a
    // stale copy, for example after the slide's Media was changed.
    const std::optional<SlideFields> s =
        OwningSlide(data, histories.name, n, h.SlideRecordNumber, h.SlideNumber, out);
    if (s &&
        (s->SlideNumber() != h.SlideNumber || s->Subject() != h.Subject || s->Media() != h.Media)) {
      out.Add(ProblemKind::kLink, histories.name, n,
              "the copy of the slide number, subject and media (" + Shown(h.SlideNumber) + ", " +
                  std::to_string(h.Subject) + ", " + std::to_string(h.Media) +
                  ") differs from the slide's (" + Shown(s->SlideNumber()) + ", " +
                  std::to_string(s->Subject()) + ", " + std::to_string(s->Media()) +
                  ") (an edit of the slide was interrupted)");
    }
  }
}

// Follows the link from photo facts to slide, where CheckSlides follows it from slide to photo
// facts. Both directions are needed: photo facts that no slide names would not be noticed from the
// slides' side.
void CheckPhotos(const DataSet& data, ProblemList& out) {
  const auto& photos = data.photos;
  for (std::int64_t n = 2; n <= photos.LastFiled(); ++n) {
    if (!CheckRecordNumber(photos, n, out) || !photos.IsLiveAt(n)) continue;
    const PhotoFields p = photos.FieldsAt(n);
    const std::optional<SlideFields> s =
        OwningSlide(data, photos.name, n, p.SlideRecordNumber(), p.SlideNumber(), out);
    if (!s) continue;
    // A slide holds one PhotoRecordNumber, so if photo records 7 and 9 both name slide 3 and the
    // slide names 9, record 7 is reported here. The copied number is compared only when the link
    // holds both ways.
    if (s->PhotoRecordNumber() != n) {
      out.Add(ProblemKind::kLink, photos.name, n,
              "slide record " + std::to_string(p.SlideRecordNumber()) +
                  " does not link back (its PhotoRecordNumber is " +
                  std::to_string(s->PhotoRecordNumber()) + ")");
    } else if (s->SlideNumber() != p.SlideNumber()) {
      out.Add(ProblemKind::kLink, photos.name, n,
              "the copy of the slide number " + Shown(p.SlideNumber()) +
                  " differs from the slide's " + Shown(s->SlideNumber()) +
                  " (an edit of the slide was interrupted)");
    }
  }
}

}  // namespace

// Searches the listed problems only; the report's total plays no part.
bool CheckReport::Has(ProblemKind kind) const {
  return std::any_of(problems.begin(), problems.end(),
                     [&](const Problem& p) { return p.kind == kind; });
}

// The files come before their records, so a missing or truncated file is added ahead of the broken
// links that follow from it.
void CheckRecords(const DataSet& data, ProblemList& out) {
  CheckFile(data.slides, out);
  CheckFile(data.histories, out);
  CheckFile(data.photos, out);
  CheckSlides(data, out);
  CheckHistories(data, out);
  CheckPhotos(data, out);
}

// Reports each entry that only one side has. The index passed in must carry its entries, not just
// their digests, so CheckWith reads the file anew for this call.
void CompareEntries(const DataSet& data, const std::vector<IndexEntry>& derived,
                    const IndexContents& index, ProblemList& out) {
  // These entries come from the records, so their index number is taken to have a target file. The
  // other callback tests for null because its numbers come from the index file.
  auto missing = [&](const IndexEntry& d) {
    const std::string file = TargetFileOfIndex(d.ain);
    out.Add(ProblemKind::kMissingEntry, file, d.record,
            "index " + std::to_string(d.ain) + " " + Shown(d.text) + " is not in the index (" +
                Cp437ToUtf8(DescribeRecord(data, file, d.record)) + ")");
  };
  // The record count is fetched before the null test, so it is asked for unused index numbers too.
  // Entries that lead to no record are filed under the index itself with record 0. If a file ends
  // at record 10, an entry for 12 points nowhere, while an unexpected one for 9 is reported
  // against record 9.
  auto extra = [&](const IndexEntry& e, bool twice) {
    const char* file = TargetFileOfIndex(e.ain);
    const std::string key = "index " + std::to_string(e.ain) + " " + Shown(e.text);
    const std::int64_t records = TargetRecordCount(data, e.ain);
    if (file == nullptr) {
      out.Add(ProblemKind::kExtraEntry, kIndexFileName, 0,
              "index " + std::to_string(e.ain) + " is not used but holds " + Shown(e.text) +
                  " for record " + std::to_string(e.record));
    } else if (e.record < 2 || e.record > records) {
      out.Add(ProblemKind::kEntryPointsNowhere, kIndexFileName, 0,
              key + " names record " + std::to_string(e.record) + ", which " + file +
                  " does not hold (it ends at record " + std::to_string(records) + ")");
    } else {
      out.Add(ProblemKind::kExtraEntry, file, e.record,
              key + (twice ? " is stored twice" : " is not derived by the record"));
    }
  };
  DiffEntries(derived, index.entries, missing, extra);
}

// An empty result is what the start-up repair takes as a readable index, so anything added here
// makes it rebuild. It quotes only the first problem as its reason, which makes the order of the
// three sources matter. Both callers first make sure that the file is present and has its
// signature.
std::vector<Problem> IndexDamage(const std::filesystem::path& indexFile, const IndexContents& index,
                                 std::size_t maxStructure) {
  std::vector<Problem> damage;
  std::error_code error;
  const auto bytes = std::filesystem::file_size(indexFile, error);
  // The index is made of 256-byte records: a size of 2660 bytes leaves 100 over. If the size
  // cannot be had, the error code is set and this test is skipped instead of throwing.
  if (!error && bytes % 256 != 0) {
    damage.push_back(
        {ProblemKind::kFile, kIndexFileName, 0,
         "the file ends in a partial record of " + std::to_string(bytes % 256) + " bytes"});
  }
  for (std::string& line : CheckIndexFile(indexFile, maxStructure)) {
    damage.push_back({ProblemKind::kIndexStructure, kIndexFileName, 0, std::move(line)});
  }
  // Found when the entries were read, these are added in full: maxStructure limits only the check
  // above.
  for (const std::string& line : index.problems) {
    damage.push_back({ProblemKind::kIndexStructure, kIndexFileName, 0, line});
  }
  return damage;
}

namespace {

// The damage of the index file, or nothing when it has no signature.
std::vector<Problem> DamageOf(const std::filesystem::path& indexFile, const IndexContents& index) {
  // CheckWith reports a missing file or signature as a single problem; walking the trees of a
  // foreign file would only bury it.
  if (!index.present || !index.signature) return {};
  return IndexDamage(indexFile, index, 200);
}

// The caller collects the damage beforehand so that CheckDataDirectory can do so before the
// records are loaded. It is taken by value because its strings are moved into the list.
CheckReport CheckWith(const DataSet& data, const std::filesystem::path& indexFile,
                      const IndexContents& index, std::vector<Problem> damage) {
  ProblemList out;
  CheckRecords(data, out);
  if (const std::optional<std::string> mark = ReadRepairMark(indexFile.parent_path())) {
    out.Add(ProblemKind::kFile, kIndexFileName, 0,
            std::string("the repair mark ") + kRepairMarkName +
                " says the last run ended on a broken index (" + Cp437ToUtf8(*mark) +
                "); the next start or rebuild-index rebuilds it");
  }
  const std::filesystem::path dir = indexFile.parent_path();
  std::error_code error;
  // symlink_status does not follow links, so even a dangling link under the journal's name counts
  // as present. With the error code passed, a failed query does not throw.
  if (std::filesystem::exists(std::filesystem::symlink_status(dir / kCommitJournalName, error))) {
    out.Add(ProblemKind::kFile, kCommitJournalName, 0,
            "a change of several files was interrupted; the next start or any varnolix-tool "
            "command completes or undoes it");
  }
  for (const std::filesystem::path& left : FindStagingLeftovers(dir)) {
    // rfind limited to position 0 tests whether the name starts with the prefix.
    const bool scratch = left.filename().string().rfind(kImportScratchPrefix, 0) == 0;
    out.Add(ProblemKind::kFile, left.filename().string(), 0,
            std::string(scratch ? "a scratch copy left by an interrupted import"
                                : "a new file left by a change that was interrupted before it "
                                  "was committed") +
                " (the data files are as they were before it); the next import or start of "
                "the program removes it");
  }

  // The entries are compared by their digests first; only when those differ
  // are they listed to say which entries differ.
  const EntryDigests derived = DeriveEntryDigests(data);
  const std::uint64_t derivedCount = EntryCount(derived);
  // The same finding makes RepairDataDirectory throw before it writes a repair; here it is one
  // more problem and the checks go on.
  if (const EmptyFileInUse inUse = FindEmptyFileInUse(data, index.digests); !inUse.file.empty()) {
    out.Add(ProblemKind::kFile, inUse.file, 0, inUse.message);
  }
  // Only an index that is present and signed gets as far as its damage and entries. In the other
  // two cases the count of derived entries says how much is out of reach.
  if (!index.present) {
    out.Add(ProblemKind::kFile, kIndexFileName, 0,
            "the index file is missing" +
                (derivedCount == 0 ? std::string()
                                   : "; the " + std::to_string(derivedCount) +
                                         " entries the records derive cannot be found"));
  } else if (!index.signature) {
    out.Add(ProblemKind::kHeader, kIndexFileName, 1,
            "the header has no signature (a foreign or damaged file): the program would "
            "re-initialise it and lose all " +
                std::to_string(derivedCount) + " entries the records derive");
  } else {
    for (Problem& p : damage) {
      out.Add(p.kind, std::move(p.file), p.record, std::move(p.what));
    }
    // Equal digests settle the matter without listing an entry. Otherwise both sides are listed in
    // full, which means reading the index a second time. An index marked tooLarge is not compared,
    // so no missing entries are reported for it.
    if (!index.tooLarge && index.digests != derived) {
      CompareEntries(data, DeriveIndexEntries(data), ReadIndexEntries(indexFile, true), out);
    }
  }

  CheckReport report;
  report.problems = out.Finish();
  report.total = out.Total();
  // Taken from the digests, so the count is there even when the entries were never listed.
  report.counts.indexEntries = static_cast<std::size_t>(EntryCount(index.digests));
  // Live and deleted are asked separately because they are not opposites: a RecordNumber can be
  // neither 0 nor the record's own.
  for (std::int64_t n = 2; n <= data.slides.LastFiled(); ++n) {
    if (data.slides.IsLiveAt(n)) ++report.counts.liveSlides;
    if (data.slides.IsDeletedAt(n)) ++report.counts.deletedSlides;
  }
  for (std::int64_t n = 2; n <= data.histories.LastFiled(); ++n) {
    if (data.histories.IsLiveAt(n)) ++report.counts.liveHistories;
  }
  for (std::int64_t n = 2; n <= data.photos.LastFiled(); ++n) {
    if (data.photos.IsLiveAt(n)) ++report.counts.livePhotos;
  }
  return report;
}

}  // namespace

// For a caller that already holds the records. Unlike CheckDataDirectory it catches nothing, so an
// exception while reading the index reaches the caller.
CheckReport CheckDataSet(const DataSet& data, const std::filesystem::path& indexFile) {
  const IndexContents index = ReadIndexEntries(indexFile, false);
  return CheckWith(data, indexFile, index, DamageOf(indexFile, index));
}

CheckReport CheckDataDirectory(const std::filesystem::path& dir) {
  try {
    // The index first: what its reading and its check keep of the file is
    // freed before the records are read, so that the two are not in memory
    // at once.
    const IndexContents index = ReadIndexEntries(dir / kIndexFileName, false);
    // Has to stay ahead of LoadDataSet, or the tree check would run with all the records in
    // memory.
    std::vector<Problem> damage = DamageOf(dir / kIndexFileName, index);
    return CheckWith(LoadDataSet(dir), dir / kIndexFileName, index, std::move(damage));
  } catch (const FileTooLargeError& e) {
    // Nothing else can be said of the files until that one is mended.
    ProblemList out;
    // What was found before the exception is lost with the lists that held it, so the report has
    // this one problem and its counts are not filled in.
    out.Add(ProblemKind::kFile, e.file(), 0, e.what());
    CheckReport report;
    report.problems = out.Finish();
    report.total = out.Total();
    return report;
  }
}

}  // namespace varnolix
