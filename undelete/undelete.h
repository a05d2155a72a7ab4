#pragma once

// undelete/: lists the deleted records of a data directory and brings a
// deleted slide (with its histories and photo facts) or a deleted history
// back. A deletion only marks a record (RecordNumber 0) and takes its index
// entries out, so every other field is still there: an undelete marks the
// records live again through the record store and puts their entries back,
// in a scratch copy of the four files that then replaces them as one change
// (records/commit_journal.h). It uses store and repair.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "records/commit_journal.h"
#include "repair/data_set.h"

namespace varnolix {

struct DeletedSlide {
  std::int64_t record = 0;
  std::string slideNumber;  // as stored (code page 437, blanks kept)
  std::string title;
  // The deleted histories that name the slide, and its deleted photo facts
  // (the record its link names; 0: none).
  std::vector<std::int64_t> histories;
  std::int64_t photoRecord = 0;
  // Why the slide cannot come back as it is ("" when it is whole): the
  // first problem its records would have live.
  std::string damage;
};

struct DeletedHistory {
  std::int64_t record = 0;
  std::int64_t slideRecord = 0;
  std::string slideNumber;  // the history's own copy
  int kind = 0;
  std::string place;
  std::string eventDate;
  bool slideLive = false;  // its slide is live: undelete --history brings it back
};

struct DeletedRecords {
  std::vector<DeletedSlide> slides;
  std::vector<DeletedHistory> histories;
};

// Every deleted slide and history of the filed records, in record order.
DeletedRecords ListDeleted(const DataSet& data);

struct UndeleteRequest {
  // The slide: its slide number or its sequence (as show takes it); or,
  // with history, nothing.
  std::string slide;
  std::optional<std::int64_t> history;
  bool slideOnly = false;
};

// What an undelete brings back, found in the data set before anything is
// written; refusal says why nothing can ("" when it can).
struct UndeletePlan {
  std::string refusal;
  std::int64_t slideRecord = 0;  // 0: a history of a live slide alone
  std::string slideNumber;
  std::string title;
  std::vector<std::int64_t> histories;
  std::int64_t photoRecord = 0;
  // --slide-only of a slide whose link names its deleted photo facts: the
  // link is cleared (the photo facts stay deleted), as an edit that removes
  // photo facts clears it.
  bool clearPhotoLink = false;
};

// The records request names, and whether they can come back: the slide must
// be deleted and its sequence not that of a live slide, its photo facts not
// live for another slide, and every record whole (live, it would pass the
// record rules of the check). The data set is that of a directory the check
// calls sound.
UndeletePlan PlanUndelete(const DataSet& data, const UndeleteRequest& request);

// Brings back what plan names (plan.refusal empty) in dir: the four files
// are copied into a scratch folder in dir, the records marked live there
// and their index entries added through the record store, and the copies
// replace the files as one change. A full index file is a FatalError with
// the files left as they were.
CommitResult ApplyUndelete(const std::filesystem::path& dir, const UndeletePlan& plan,
                           const Clock& clock, CommitFaults* faults = nullptr,
                           FileSystem& disk = PosixFileSystem());

}  // namespace varnolix
