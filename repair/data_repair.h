#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "records/commit_journal.h"
#include "repair/data_set.h"
#include "repair/index_entries.h"

namespace varnolix {

// A record that a repair touched or took a decision about, for the user.
struct AffectedRecord {
  std::string file;
  std::int64_t record = 0;
  std::string what;
};

// "VRNXMAIN.DAT record 8: slide 91-00007-CR: ..."
std::string FormatAffected(const AffectedRecord& affected);

// The bytes of a partial last record, taken out of its file's whole records
// and saved beside the file.
struct SetAsideTail {
  std::string file;
  std::int64_t record = 0;
  std::size_t recordLength = 0;
  std::vector<std::uint8_t> bytes;
  std::string savedAs;  // the file name beside the data file
};

// What an interrupted run left half done, completed in memory, and the
// records and headers that must be written to make it so on the disk.
struct DataRepair {
  // Why a repair is needed, one line each, for the start-up report.
  std::vector<std::string> reasons;
  std::vector<AffectedRecord> affected;
  std::vector<SetAsideTail> tails;
  std::set<std::int64_t> slideWrites;
  std::set<std::int64_t> historyWrites;
  std::set<std::int64_t> photoWrites;
  bool slideHeader = false;
  bool historyHeader = false;
  bool photoHeader = false;

  bool Empty() const {
    return slideWrites.empty() && historyWrites.empty() && photoWrites.empty() && tails.empty() &&
           !slideHeader && !historyHeader && !photoHeader;
  }
};

// Completes, in data, the work a killed run can leave half done:
//
// - A record past its header's counter (the program writes the record,
//   then its keys, then advances the counter) is taken in when it is whole:
//   it holds its own record number, has the form the program writes, and
//   belongs where the counters say the next record goes (a slide carries
//   the next slide sequence; a history or photo facts names a live slide of
//   the same sequence). The counter is advanced past it, and photo facts
//   whose slide does not link to them yet are linked. A record that is not
//   whole (a torn write) is set aside: marked deleted (its other bytes kept)
//   and the counter advanced past it, so it is never shown and its number
//   never given again. Taking in, rather than dropping, keeps what the user
//   typed; either way the index is rebuilt from the result, so no search can
//   show a record that is not filed.
// - A live history or photo facts of a deleted slide of the same sequence
//   (slide deletion marks the slide before its histories and photo facts)
//   is marked deleted: the deletion the user confirmed is finished.
// - Copies of a slide's number, subject and media in its histories, and of
//   its number in its photo facts, that differ from the slide's (slide
//   editing rewrites the slide before them) are brought in step.
// - A live slide linking to its own photo facts that are already marked
//   deleted (an edit of the media deletes them before it unlinks) is
//   unlinked.
// - Live photo facts of a live slide whose media is not photographic, or
//   whose copy of the slide number carries another media letter than the
//   slide's (an edit changed the media and was interrupted before it deleted
//   them), are marked deleted and unlinked, as the edit does: photo facts
//   belong to the medium they were taken for.
// - A file ending in a partial record (cut short, or a write that did not
//   complete): the partial bytes are saved exactly in a file beside it
//   ("VRNXMAIN.DAT.13.partial"), and the record is made whole as a deleted
//   record of zeros, with the header's counter advanced past it, so that no
//   filing ever lands beside a record the header does not account for. The
//   record is zeroed rather than kept as far as it goes: with its slide
//   number kept it would look like a slide the user deleted, and the
//   histories of that slide would then be "finished" as deleted; zeros name
//   nothing, and the saved bytes (its RecordNumber included, which marking
//   it deleted would overwrite) stay for whoever mends it by hand.
// - A header whose NextRecordNumber counts records past the end of its file
//   (an append lost while its counter reached the disk) is set back to one
//   past the file's last whole record.
// - A live history or photo facts naming a slide record past the slide
//   file's counter (no slide is filed there) is set aside (marked deleted):
//   the next slide filed would take that record number, and with it records
//   that were never its own.
// - A live slide whose PhotoRecordNumber names no filed record of
//   VRNXCAMR.DAT has the link cleared, so that it can be edited and deleted;
//   the one live photo facts record that names the slide back is linked
//   instead when the slide is photographic, and otherwise every one that
//   names it is set aside, so that none is left without its link.
// - A NextSlideSequence at or past the last sequence a slide number can
//   hold, and past what the records need, is set back to what they need
//   (one more than the highest sequence any record carries).
//
// Damage that no interruption explains (wrong links, fields out of range) is
// left alone for the check to report.
DataRepair PlanDataRepair(DataSet& data);

// The one data file (of those that are empty or missing) that other records
// or the index still refer to, and what refers to it. Such a file must not be
// started afresh: new records would take over the numbers the old ones had,
// and the histories, photo facts and index entries of the old ones would
// then belong to the new ones.
struct EmptyFileInUse {
  std::string file;
  std::string message;  // "" when no empty or missing file is referred to
};
EmptyFileInUse FindEmptyFileInUse(const DataSet& data, const EntryDigests& index);

// One more than the highest slide sequence that any record carries (the
// slides' numbers and the copies in histories and photo facts): the lowest
// NextSlideSequence that gives no number twice.
int SequenceTheRecordsNeed(const DataSet& data);

// Writes the files the repair changes under their staged names
// (StagingPathFor): a copy of each data file with its changed records and
// header, and the saved bytes of each partial record. Nothing of the
// directory's own files is changed; they are replaced, together with the
// index, as one change (CommitFileSet). On failure the staged files are
// removed and FatalError propagates.
std::vector<StagedFile> StageDataRepair(const DataSet& data, const DataRepair& repair,
                                        FileSystem& fs = PosixFileSystem());

}  // namespace varnolix
