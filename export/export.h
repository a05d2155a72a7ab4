#pragma once

// export/: the export of a data set as CSV or JSON Lines. It uses reports and
// the folders below them.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "repair/data_set.h"

namespace varnolix {

enum class ExportFormat { kCsv, kJsonLines };

struct ExportOptions {
  ExportFormat format = ExportFormat::kCsv;
  // Deleted records too, with a "deleted" column (field) saying which.
  bool all = false;
  std::filesystem::path outDir;
  // CSV: starts each file with the UTF-8 byte-order mark, for spreadsheet
  // programs that take a file without one for their own code page.
  bool bom = false;
  // Today as mm-dd-yyyy: the two-digit years of the records are read with
  // the century window of this year for the four-digit years and ISO dates.
  std::string today = "01-01-2000";
};

// The name of a subject or media list entry as the export writes it, without
// its number and the blanks after it: "3) Portrait" -> "Portrait".
std::string ExportedListName(const std::string& listText);

// The names of the 17 photo fact columns, in record order.
const std::vector<std::string>& PhotoFactColumns();

struct ExportedFile {
  std::filesystem::path path;
  std::size_t records = 0;
};

// Writes the filed records of the data set, one file per kind (slides,
// histories, photo_facts; .csv or .jsonl) into options.outDir, created when
// missing. Only live records unless options.all.
//
// CSV follows RFC 4180: a header row, CRLF line ends, fields quoted when they
// hold a comma, a quote or a line end, quotes doubled. JSON Lines: one object
// per record, numbers as numbers, texts as strings. Texts are converted from
// code page 437 to UTF-8 as the screen shows them, without the blanks that
// fill them out to their width. Each file is written beside its final name
// and renamed into place when complete; an existing export of the same name
// is replaced.
//
// Besides the stored fields, a slide row has its four-digit `year`,
// `date_created_iso` (yyyy-mm) and its whereabouts today (`state` "in
// studio", "out" or "gone", the `place` and the `since` date as yyyy-mm-dd of
// the history that puts it there); a history row the slide's `title`, the event
// date's `year`, and `event_date_iso` and `follow_up_date_iso` (yyyy-mm-dd).
// A date that is not a date of the calendar leaves these empty (JSON: null
// year, empty text).
std::vector<ExportedFile> ExportDataSet(const DataSet& data, const ExportOptions& options);

}  // namespace varnolix
