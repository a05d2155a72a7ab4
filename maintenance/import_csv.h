#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnolix {

// One data row of a CSV file: the line it starts on (the header is line 1)
// and its fields, converted to code page 437 as the records store texts.
struct CsvRow {
  std::size_t line = 0;
  std::vector<std::string> fields;
  // Why the row cannot be read (a character code page 437 lacks, a quote
  // left open), or empty.
  std::string problem;
};

struct CsvTable {
  std::vector<std::string> header;  // the column names, trimmed, lower case
  std::vector<CsvRow> rows;
  bool utf8 = true;  // false: the file was read as code page 437

  // The position of a column by name, or nothing.
  std::optional<std::size_t> Column(std::string_view name) const;
};

// Reads CSV as RFC 4180 writes it (quoted fields with doubled quotes, line
// breaks inside quotes) and also with LF line ends. A file that is valid
// UTF-8 (a byte-order mark is skipped) is read as UTF-8 and each character
// mapped to code page 437; any other file is taken as code page 437 bytes.
// Rows that hold only empty fields are skipped.
CsvTable ParseCsv(std::string_view bytes);

}  // namespace varnolix
