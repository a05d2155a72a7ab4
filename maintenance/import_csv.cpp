/*
 * Splits the bytes of a CSV file into a lower-case header and data rows whose fields are in code
 * page 437. ParseCsv settles the encoding once for the whole file, then walks it with one cursor
 * and converts each field as it ends. A field that cannot be read does not stop the parse: the row
 * keeps its first problem as text, so a caller has to look at that before using the fields.
 */
#include "maintenance/import_csv.h"

#include "platform/cp437.h"
#include "screen/format.h"

namespace varnolix {

namespace {

// The length of the UTF-8 sequence at text[at] and its character, or 0 when
// the bytes there are not UTF-8.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& ch) {
  // The caller keeps at below text.size(), since the lead byte is read before any check.
  const auto b = static_cast<unsigned char>(text[at]);
  // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A continuation
  // byte such as 0x80 matches no case and gives 0.
  std::size_t length = b < 0x80         ? 1
                       : (b >> 5) == 6  ? 2
                       : (b >> 4) == 14 ? 3
                       : (b >> 3) == 30 ? 4
                                        : 0;
  if (length == 0 || at + length > text.size()) return 0;
  // The lead byte's payload comes first, then six bits from each further byte: C3 A9 gives 0x03,
  // then 0x03 << 6 | 0x29 = 0xE9.
  ch = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[at + i]);
    if ((c >> 6) != 2) return 0;
    ch = (ch << 6) | (c & 0x3F);
  }
  // The smallest character each length may carry, indexed by length. C0 80 would decode to 0,
  // below 0x80, and is refused as an overlong form; surrogates are refused too.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (ch < kSmallest[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return length;
}

bool IsUtf8(std::string_view text) {
  char32_t ch;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = DecodeUtf8(text, at, ch);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// A field of a UTF-8 file in code page 437; false when a character has no code.
bool ToCp437(std::string_view utf8, std::string& out, std::string& problem) {
  // Needs text that passed IsUtf8: a length of 0 would leave the loop below standing still.
  // Cutting a valid file at commas, quotes and line breaks keeps its fields valid, as these are
  // single bytes.
  out.clear();
  char32_t ch;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t length = DecodeUtf8(utf8, at, ch);
    // A line break kept inside quotes counts as a control character as well, so it marks the row.
    if (ch < 0x20 || ch == 0x7F) {
      problem = "a field holds the control character " + std::to_string(ch);
      return false;
    }
    const std::optional<std::uint8_t> code = UnicodeToCp437(ch);
    if (!code) {
      problem = "the character \"" + std::string(utf8.substr(at, length)) +
                "\" cannot be stored (the records hold code page 437)";
      return false;
    }
    out += static_cast<char>(*code);
    at += length;
  }
  return true;
}

}  // namespace

std::optional<std::size_t> CsvTable::Column(std::string_view name) const {
  // Names are compared exactly with the lower-case header, and the first of two equal columns
  // wins.
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return i;
  return std::nullopt;
}

CsvTable ParseCsv(std::string_view bytes) {
  CsvTable table;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  table.utf8 = IsUtf8(bytes);

  std::size_t line = 1;
  std::size_t at = 0;
  bool first = true;
  while (at < bytes.size()) {
    CsvRow row;
    row.line = line;
    std::string field;
    bool endOfRow = false;
    while (!endOfRow) {
      field.clear();
      // A quote opens a quoted field only as its first byte; further on in a bare field it is
      // ordinary text.
      if (at < bytes.size() && bytes[at] == '"') {
        ++at;
        bool closed = false;
        while (at < bytes.size()) {
          const char c = bytes[at++];
          if (c == '"') {
            if (at < bytes.size() && bytes[at] == '"') {
              field += '"';
              ++at;
            } else {
              closed = true;
              break;
            }
          } else {
            // Counted so that the rows after a multi-line field still report the line they start
            // on.
            if (c == '\n') ++line;
            field += c;
          }
        }
        if (!closed && row.problem.empty()) row.problem = "a quoted field is not closed";
        // Anything between the closing quote and the next comma is kept.
        while (at < bytes.size() && bytes[at] != ',' && bytes[at] != '\n' && bytes[at] != '\r')
          field += bytes[at++];
      } else {
        while (at < bytes.size() && bytes[at] != ',' && bytes[at] != '\n' && bytes[at] != '\r')
          field += bytes[at++];
      }
      if (at >= bytes.size()) {
        endOfRow = true;
      } else if (bytes[at] == ',') {
        // A comma calls for one more field, even at the end of the file: "a," gives "a" and an
        // empty field.
        ++at;
      } else {
        // CR LF, a lone LF and a lone CR each end one row.
        if (bytes[at] == '\r') ++at;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
        ++line;
        endOfRow = true;
      }
      std::string converted;
      if (table.utf8) {
        std::string problem;
        // After a failure the text up to the bad character is still pushed, so the later fields
        // keep their column positions.
        if (!ToCp437(field, converted, problem) && row.problem.empty()) row.problem = problem;
      } else {
        converted = field;
        for (char c : field) {
          const auto b = static_cast<unsigned char>(c);
          if ((b < 0x20 || b == 0x7F) && row.problem.empty())
            row.problem = "a field holds the control character " + std::to_string(b);
        }
      }
      row.fields.push_back(std::move(converted));
    }
    if (first) {
      for (const std::string& name : row.fields) {
        std::string lower = Trim(name);
        for (char& c : lower)
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        table.header.push_back(lower);
      }
      first = false;
      continue;
    }
    bool empty = true;
    for (const std::string& f : row.fields) empty = empty && Trim(f).empty();
    // A row with a problem stays even if its fields look empty, or its error would be lost.
    if (!empty || !row.problem.empty()) table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace varnolix
