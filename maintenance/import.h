#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "records/commit_journal.h"

namespace varnolix {

struct ImportOptions {
  std::filesystem::path dir;     // the data directory
  std::filesystem::path slides;  // slides CSV
  std::optional<std::filesystem::path> histories;
  std::optional<std::filesystem::path> photoFacts;
  bool apply = false;
  // Lets a test interrupt the replacement of the files.
  CommitFaults* faults = nullptr;
};

// One row as it was (or would be) filed, or why it was refused.
struct ImportLine {
  std::string file;  // the CSV's file name
  std::size_t line = 0;
  std::string text;
  bool refused = false;
};

struct ImportResult {
  // Every row of the files in order: slides, histories, photo facts.
  std::vector<ImportLine> rows;
  std::size_t refused = 0;
  std::size_t slides = 0, histories = 0, photoFacts = 0;
  bool applied = false;  // the files of the directory were replaced
  // Filed, but not as well as asked (an owner not kept, a directory not
  // flushed after the renames), and leftovers of an earlier import removed.
  std::vector<std::string> warnings;
  std::vector<std::string> finished;
};

// Files the rows of spreadsheet files into the data directory as the forms
// would: every value goes through the form's checks and conversions (upper
// case, dates normalised, the slide number composed from the date, subject,
// media and the next sequence) and the rows are filed through the program's
// own filing code (records, keys, counters), in file order: slides, then
// histories, then photo facts.
//
// Slides: columns date (or date_created: mm/yy, mm/yyyy or yyyy), subject
// and media (number or name), key_words and title, optionally height,
// width and slide_number. A slide_number keeps its sequence (it is written on
// the mounts): no slide of the directory may have it, and the next sequence
// goes on after the highest one filed. Histories: slide (or slide_number; a
// slide number or its sequence, of the directory or of the slides file),
// kind (name or 1 to 5), place, street, city, state, zip, event_date,
// follow_up_date, amount, occasion. Photo facts: slide (or slide_number) and
// the fact columns of the export, for photographic slides without photo
// facts. Other columns (those the export adds) are ignored.
//
// The rows are filed into a scratch copy of the files, so refusals found
// only while filing (the index full, a record limit) are found without
// touching the directory. Only with options.apply and no refused row do the
// scratch files replace the directory's, as one change (CommitFileSet: after
// any interruption the directory holds the old files or all the new ones);
// otherwise nothing of the directory changes. A scratch copy an interrupted
// import left in the directory is removed first. FatalError for a file that cannot be read, a
// missing column, or a directory whose files have problems.
ImportResult ImportSpreadsheet(const ImportOptions& options, const Clock& clock);

}  // namespace varnolix
