#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "maintenance/data_set.h"

namespace varnolix {

// A record that a repair touched or took a decision about, for the user.
struct AffectedRecord {
  std::string file;
  std::int64_t record = 0;
  std::string what;
};

// "VRNXMAIN.DAT record 8: slide 91-00007-CR: ..."
std::string FormatAffected(const AffectedRecord& affected);

// What an interrupted run left half done, completed in memory, and the
// records and headers that must be written to make it so on the disk.
struct DataRepair {
  std::vector<AffectedRecord> affected;
  std::set<std::int64_t> slideWrites;
  std::set<std::int64_t> historyWrites;
  std::set<std::int64_t> photoWrites;
  bool slideHeader = false;
  bool historyHeader = false;
  bool photoHeader = false;

  bool Empty() const {
    return slideWrites.empty() && historyWrites.empty() && photoWrites.empty() && !slideHeader &&
           !historyHeader && !photoHeader;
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
//
// Damage that no interruption explains (wrong links, fields out of range) is
// left alone for the check to report.
DataRepair PlanDataRepair(DataSet& data);

// Writes the records and headers the repair changed into the files of
// data.dir (records before headers, so that an interruption here is found and
// completed again) and flushes them.
void ApplyDataRepair(const DataSet& data, const DataRepair& repair);

}  // namespace varnolix
