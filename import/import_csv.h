#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnolix {

// The encodings a spreadsheet file may come in. Excel's "CSV (Comma
// delimited)" writes Windows-1252; "CSV UTF-8" writes UTF-8 with a
// byte-order mark.
enum class CsvEncoding { kUtf8, kCp1252, kLatin1, kCp437 };

// The encoding of a name as the command line gives it (utf-8, cp1252,
// latin1, cp437; a few common spellings too), or nothing.
std::optional<CsvEncoding> CsvEncodingNamed(std::string_view name);

struct CsvReadOptions {
  CsvEncoding encoding = CsvEncoding::kUtf8;
  // The field separator; without one, the header line tells: the most
  // frequent of ',', ';' and tab outside quotes (',' when none is there).
  std::optional<char> delimiter;
};

// One data row of a CSV file: the line it starts on (the header is line 1)
// and where its fields are in the table (CsvTable::Field).
struct CsvRow {
  std::size_t line = 0;
  std::uint32_t first = 0;  // the position of its first field in CsvTable::ends
  std::uint32_t count = 0;  // how many fields it has
  // Why the row cannot be read (a quote left open), or empty.
  std::string problem;
};

struct CsvTable {
  std::vector<std::string> header;  // the column names as written, trimmed, UTF-8
  std::vector<CsvRow> rows;
  char delimiter = ',';

  // The position of a column by name, or nothing. Names match without
  // regard to case, blanks, '-' and '_': "Key words", "key-words" and
  // "KEY_WORDS" are one column.
  std::optional<std::size_t> Column(std::string_view name) const;

  // Field i of the row as UTF-8, as it was in the file (quotes taken off);
  // empty past the row's last field.
  std::string_view Field(const CsvRow& row, std::size_t i) const {
    if (i >= row.count) return {};
    const std::size_t at = row.first + i;
    const std::uint32_t begin = at == 0 ? 0 : ends[at - 1];
    return std::string_view(text).substr(begin, ends[at] - begin);
  }
  std::vector<std::string> Fields(const CsvRow& row) const {
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < row.count; ++i) fields.emplace_back(Field(row, i));
    return fields;
  }

  std::vector<std::string> keys;  // the header names as Column compares them (ColumnKey)
  // The fields of all rows one after the other, and where each one ends: a
  // large file is kept in about its own size, not as a string per field.
  std::string text;
  std::vector<std::uint32_t> ends;
};

// A column name as Column compares it: lower case, without blanks, '-' and '_'.
std::string ColumnKey(std::string_view name);

// Reads CSV as RFC 4180 writes it (quoted fields with doubled quotes, line
// breaks inside quotes) and also with LF line ends, in the encoding the
// options name (a UTF-8 byte-order mark is skipped). Rows that hold only
// empty fields are skipped. Throws FatalError when the bytes are not of
// that encoding (UTF-8 only: every byte is a character of the others),
// naming the line and column of the first byte that is not and the option
// that names the encoding.
CsvTable ParseCsv(std::string_view bytes, const CsvReadOptions& options = {});

// One field of the file as the records store texts: code page 437.
struct Cp437Field {
  std::string text;
  // Typographic quotes, dashes or the ellipsis were replaced by ' " - ...
  bool replaced = false;
  // Why the value cannot be stored (a character code page 437 lacks, a line
  // break or another control character), or empty.
  std::string problem;
};

// A UTF-8 field in code page 437: each character as the code page has it,
// typographic quotes (’ ‘ “ ”), dashes (– —) and the ellipsis (…) as the
// keyboard types them (' " - ...).
Cp437Field ToCodePage437(std::string_view utf8);

}  // namespace varnolix
