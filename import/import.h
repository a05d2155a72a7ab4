#pragma once

// import/: the import of spreadsheet text and its CSV reader. It uses export
// and the flows (the rows are filed through their checks and filing code).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/import_csv.h"
#include "platform/clock.h"
#include "platform/file_system.h"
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
  // Where the scratch copy is written and flushed and the files replaced
  // (a test's recording file system, or the real one).
  FileSystem* disk = &PosixFileSystem();
  // Files rows equal to a slide or history already filed.
  bool allowDuplicates = false;
  // Files every row that can be filed and writes the refused ones into
  // refused-slides.csv, refused-histories.csv and refused-photo-facts.csv
  // beside their input, with the reason in a first column "reason".
  bool skipRefused = false;
  // Every filed row in ImportResult::rows; otherwise only refusals and
  // warnings (a large import then keeps no line per row).
  bool listFiled = true;
  // Called with --apply once every row is checked and filed in the scratch
  // copy, before anything of the directory changes (the tool takes its
  // snapshot here); what it throws stops the import with nothing changed.
  std::function<void()> beforeChange;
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
// media and the next sequence) and the records are filed as the program's
// own filing code builds and numbers them (records, counters), in file
// order: slides, then histories, then photo facts. The columns and values
// it reads are those the tool's import --help lists; columns it does not
// use are never read.
//
// The rows are filed into a scratch copy of the files, so refusals found
// only while filing (a record limit) are found without touching the
// directory. The records are written first; then the index of all records
// (the directory's and the new ones) is built from the bottom up, as
// rebuild-index builds it. Only with options.apply and no refused row (or
// options.skipRefused) do the scratch files replace the directory's, as one
// change (CommitFileSet: after any interruption the directory holds the old
// files or all the new ones); otherwise nothing of the directory changes. A
// scratch copy an interrupted import left in the directory is removed first.
// FatalError for a file that cannot be read, a missing column, an index that
// cannot hold the keys, or a directory whose files have problems.
ImportResult ImportSpreadsheet(const ImportOptions& options, const Clock& clock);

// The largest file the import reads.
inline constexpr std::int64_t kLargestImportFile = 256LL * 1024 * 1024;

// The files of an import, read and parsed.
struct ImportInput {
  std::optional<CsvTable> slides, histories, photoFacts;
};

// Reads the files options name: each must be a regular file of at most
// kLargestImportFile bytes in the encoding options.csv names. Touches no
// data directory, so the tool reads them before it takes the directory's
// lock. FatalError naming the file otherwise.
ImportInput ReadImportInput(const ImportOptions& options);

// ImportSpreadsheet of files already read (ReadImportInput).
ImportResult ImportSpreadsheet(const ImportOptions& options, ImportInput input, const Clock& clock);

}  // namespace varnolix
