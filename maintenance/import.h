#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "maintenance/import_csv.h"
#include "platform/clock.h"
#include "records/commit_journal.h"

namespace varnolix {

struct ImportOptions {
  std::filesystem::path dir;  // the data directory
  std::optional<std::filesystem::path> slides;
  std::optional<std::filesystem::path> histories;
  std::optional<std::filesystem::path> photoFacts;
  CsvReadOptions csv;  // the files' encoding and delimiter
  bool apply = false;
  // Lets a test interrupt the replacement of the files.
  CommitFaults* faults = nullptr;
  // Files rows equal to a slide or history already filed.
  bool allowDuplicates = false;
  // Files every row that can be filed and writes the refused ones into
  // refused-slides.csv, refused-histories.csv and refused-photo-facts.csv
  // beside their input, with the reason in a first column "reason".
  bool skipRefused = false;
};

// One row as it was (or would be) filed, a warning about it, or why it was
// refused.
struct ImportLine {
  std::string file;  // the CSV's file name
  std::size_t line = 0;
  std::string column;  // the column as the header names it; empty for the whole row
  std::string text;    // UTF-8
  bool refused = false;
  bool warning = false;  // filed (or would be) all the same
};

// What became of one input file.
struct ImportFileSummary {
  std::string file;
  std::string records;  // "slides", "histories", "photo facts records"
  std::size_t filed = 0, refused = 0, warnings = 0;
  // Values in which typographic quotes, dashes or the ellipsis were replaced.
  std::size_t replaced = 0;
  // The header's columns the import does not read, as the header names them.
  std::vector<std::string> notUsed;
  // Where the refused rows were written (--skip-refused with --apply).
  std::optional<std::filesystem::path> refusedFile;
};

struct ImportResult {
  // Every row of the files in order: slides, histories, photo facts.
  std::vector<ImportLine> rows;
  std::vector<ImportFileSummary> files;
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
