#include "import/import_csv.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/fatal_error.h"
#include "screen/format.h"

namespace varnolix {

namespace {

// The length of the UTF-8 sequence at text[at] and its character, or 0 when
// the bytes there are not UTF-8.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& ch) {
  const auto b = static_cast<unsigned char>(text[at]);
  std::size_t length = b < 0x80         ? 1
                       : (b >> 5) == 6  ? 2
                       : (b >> 4) == 14 ? 3
                       : (b >> 3) == 30 ? 4
                                        : 0;
  if (length == 0 || at + length > text.size()) return 0;
  ch = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[at + i]);
    if ((c >> 6) != 2) return 0;
    ch = (ch << 6) | (c & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (ch < kSmallest[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return length;
}

// Refuses bytes that are not UTF-8, naming where the first one is.
void RequireUtf8(std::string_view text) {
  std::size_t line = 1, column = 1;
  char32_t ch;
  for (std::size_t at = 0; at < text.size();) {
    const auto b = static_cast<unsigned char>(text[at]);
    if (b < 0x80) {
      ++at;
      if (b == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
      continue;
    }
    const std::size_t length = DecodeUtf8(text, at, ch);
    if (length == 0) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", b);
      throw FatalError("line " + std::to_string(line) + ", column " + std::to_string(column) +
                       ": the byte " + hex +
                       " is not UTF-8; name the encoding the file was saved in: --encoding "
                       "cp1252 (Excel's \"CSV (Comma delimited)\"), latin1 or cp437");
    }
    at += length;
    ++column;
  }
}

// Windows-1252 at 0x80 to 0x9F; the five codes it leaves free stay the C1
// control characters that Latin-1 has there.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The bytes of a single-byte encoding as UTF-8.
std::string SingleByteToUtf8(std::string_view bytes, CsvEncoding encoding) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
      continue;
    }
    char32_t ch = b;
    if (encoding == CsvEncoding::kCp437) {
      ch = Cp437ToUnicode(b);
    } else if (encoding == CsvEncoding::kCp1252 && b < 0xA0) {
      ch = kCp1252High[b - 0x80];
    }
    AppendUtf8(out, ch);
  }
  return out;
}

// The delimiter the header line uses: the most frequent of ',', ';' and tab
// outside quotes; ',' when none is there or on a tie with it.
char HeaderDelimiter(std::string_view text) {
  std::size_t comma = 0, semicolon = 0, tab = 0;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    comma += c == ',';
    semicolon += c == ';';
    tab += c == '\t';
  }
  if (semicolon > comma && semicolon >= tab) return ';';
  if (tab > comma && tab > semicolon) return '\t';
  return ',';
}

// Splits the text into the header and the rows of a table, one field at a
// time, each read by a small state machine: at the start of a field, in an
// unquoted field, in a quoted one, or just past a quote in a quoted one
// (which a second quote makes a quote of the text, and anything else closes).
class CsvReader {
 public:
  CsvReader(std::string_view bytes, CsvTable& table)
      : bytes_(bytes), table_(table), delimiter_(table.delimiter) {
    table_.text.reserve(bytes.size());
  }

  void Read() {
    while (at_ < bytes_.size()) ReadRow();
    table_.text.shrink_to_fit();
  }

 private:
  enum class State { kFieldStart, kUnquoted, kQuoted, kQuoteInQuoted };
  // What ended a field.
  enum class End { kDelimiter, kLine, kText };

  bool EndsField(char c) const { return c == delimiter_ || c == '\n' || c == '\r'; }

  void ReadRow() {
    CsvRow row;
    row.line = line_;
    row.first = static_cast<std::uint32_t>(table_.ends.size());
    bool empty = true;
    End end = End::kDelimiter;
    while (end == End::kDelimiter) {
      // The field goes straight onto the end of the table's text.
      const std::size_t fieldStart = table_.text.size();
      bool closed = true;
      end = ReadField(closed);
      if (!closed && row.problem.empty()) row.problem = "a quoted field is not closed";
      const std::string_view field = std::string_view(table_.text).substr(fieldStart);
      if (header_) {
        table_.header.push_back(Trim(field));
        table_.keys.push_back(ColumnKey(field));
        table_.text.resize(fieldStart);
        continue;
      }
      empty = empty && field.find_first_not_of(' ') == std::string_view::npos;
      table_.ends.push_back(static_cast<std::uint32_t>(table_.text.size()));
      ++row.count;
    }
    if (header_) {
      header_ = false;
    } else if (!empty || !row.problem.empty()) {
      table_.rows.push_back(std::move(row));
    } else {
      // Rows of empty fields only (the blank lines a spreadsheet leaves)
      // take no room.
      table_.text.resize(row.first == 0 ? 0 : table_.ends[row.first - 1]);
      table_.ends.resize(row.first);
    }
  }

  // Reads one field onto the end of the table's text, and past the
  // delimiter or line end after it. closed: false when the text ends inside
  // quotes.
  End ReadField(bool& closed) {
    State state = State::kFieldStart;
    while (at_ < bytes_.size()) {
      const char c = bytes_[at_];
      switch (state) {
        case State::kFieldStart:
          if (c == '"') ++at_;
          state = c == '"' ? State::kQuoted : State::kUnquoted;
          break;
        case State::kUnquoted:
          if (EndsField(c)) return PassEnd();
          AppendUnquoted();
          break;
        case State::kQuoted:
          if (c == '"') {
            ++at_;
            state = State::kQuoteInQuoted;
          } else {
            AppendQuoted();
          }
          break;
        case State::kQuoteInQuoted:
          if (c == '"') {
            table_.text += '"';
            ++at_;
            state = State::kQuoted;
          } else {
            // Anything between the closing quote and the next delimiter is
            // kept, as unquoted text.
            state = State::kUnquoted;
          }
          break;
      }
    }
    closed = state != State::kQuoted;
    return End::kText;
  }

  // Appends the text up to the next delimiter or line end.
  void AppendUnquoted() {
    const std::size_t start = at_;
    while (at_ < bytes_.size() && !EndsField(bytes_[at_])) ++at_;
    table_.text += bytes_.substr(start, at_ - start);
  }

  // Appends the text up to the next quote, line breaks and all.
  void AppendQuoted() {
    const std::size_t quote = bytes_.find('"', at_);
    const std::size_t end = quote == std::string_view::npos ? bytes_.size() : quote;
    const std::string_view part = bytes_.substr(at_, end - at_);
    line_ += static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n'));
    table_.text += part;
    at_ = end;
  }

  // Steps past the delimiter or the line end (CRLF, LF or CR alone) at at_.
  End PassEnd() {
    if (bytes_[at_] == delimiter_) {
      ++at_;
      return End::kDelimiter;
    }
    if (bytes_[at_] == '\r') ++at_;
    if (at_ < bytes_.size() && bytes_[at_] == '\n') ++at_;
    ++line_;
    return End::kLine;
  }

  std::string_view bytes_;
  CsvTable& table_;
  const char delimiter_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;  // the line at_ is on
  bool header_ = true;    // the first row, the column names, is being read
};

// The typed form of a typographic character, or nothing.
const char* PlainForm(char32_t ch) {
  switch (ch) {
    case 0x2018:  // ‘
    case 0x2019:  // ’
    case 0x201A:  // ‚
    case 0x201B:  // ‛
    case 0x2032:  // ′
      return "'";
    case 0x201C:  // “
    case 0x201D:  // ”
    case 0x201E:  // „
    case 0x201F:  // ‟
    case 0x2033:  // ″
      return "\"";
    case 0x2010:  // hyphen
    case 0x2011:  // non-breaking hyphen
    case 0x2012:  // figure dash
    case 0x2013:  // –
    case 0x2014:  // —
    case 0x2015:  // horizontal bar
    case 0x2212:  // minus sign
      return "-";
    case 0x2026:  // …
      return "...";
    default: return nullptr;
  }
}

}  // namespace

std::optional<CsvEncoding> CsvEncodingNamed(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != '-' && c != '_') key += c;
  }
  if (key == "utf8") return CsvEncoding::kUtf8;
  if (key == "cp1252" || key == "windows1252") return CsvEncoding::kCp1252;
  if (key == "latin1" || key == "iso88591") return CsvEncoding::kLatin1;
  if (key == "cp437" || key == "ibm437") return CsvEncoding::kCp437;
  return std::nullopt;
}

std::string ColumnKey(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '_' || c == '\t') continue;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    key += c;
  }
  return key;
}

std::optional<std::size_t> CsvTable::Column(std::string_view name) const {
  const std::string key = ColumnKey(name);
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return i;
  return std::nullopt;
}

Cp437Field ToCodePage437(std::string_view utf8) {
  Cp437Field out;
  out.text.reserve(utf8.size());
  char32_t ch;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[at]);
    if (b >= 0x20 && b < 0x7F) {
      out.text += static_cast<char>(b);
      ++at;
      continue;
    }
    const std::size_t length = DecodeUtf8(utf8, at, ch);
    if (length == 0) {
      out.problem = "holds bytes that are not UTF-8";
      return out;
    }
    const std::string_view shown = utf8.substr(at, length);
    at += length;
    if (ch == '\n' || ch == '\r') {
      out.problem = "holds a line break, which a field cannot hold";
      return out;
    }
    if (ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0)) {
      out.problem = "holds the control character " + std::to_string(ch);
      return out;
    }
    if (const char* plain = PlainForm(ch)) {
      out.text += plain;
      out.replaced = true;
      continue;
    }
    const std::optional<std::uint8_t> code = UnicodeToCp437(ch);
    if (!code) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(ch));
      out.problem = "holds the character \"" + std::string(shown) + "\" (" + hex +
                    "), which code page 437, the records' character set, does not have";
      return out;
    }
    out.text += static_cast<char>(*code);
  }
  return out;
}

CsvTable ParseCsv(std::string_view bytes, const CsvReadOptions& options) {
  std::string converted;
  if (options.encoding == CsvEncoding::kUtf8) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    RequireUtf8(bytes);
  } else {
    converted = SingleByteToUtf8(bytes, options.encoding);
    bytes = converted;
  }
  CsvTable table;
  table.delimiter = options.delimiter.value_or(HeaderDelimiter(bytes));
  CsvReader(bytes, table).Read();
  return table;
}

}  // namespace varnolix
