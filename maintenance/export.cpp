/*
 * Turns a loaded data set into three CSV or JSON Lines files, one each for slides, histories and
 * photo facts. For each file ExportDataSet gives ExportFile the column names and a function that
 * makes a row of values from a record; ExportFile walks the filed records and passes the rows to a
 * Writer. The values must stand in the order of the column names, since only their position joins
 * the two. A Writer fills a temporary file and gives it its final name in Finish, so a failed
 * export leaves no half-written file under that name.
 */
#include "maintenance/export.h"

#include <cstdio>
#include <fstream>
#include <variant>

#include "platform/cp437.h"
#include "platform/fatal_error.h"
#include "shell/lists.h"

namespace varnolix {

namespace {

// A value of one column: a number or a text (already UTF-8).
using Value = std::variant<std::int64_t, std::string, bool>;

struct Column {
  const char* name;
};

// Stored texts are padded to their field width. Trailing blanks and zero bytes are cut before the
// conversion, while leading ones are kept; a field of nothing but padding becomes an empty text.
std::string Text(const std::string& stored) {
  std::size_t end = stored.size();
  while (end > 0 && (stored[end - 1] == ' ' || stored[end - 1] == '\0')) --end;
  return Cp437ToUtf8(std::string_view(stored).substr(0, end));
}

// The name of a list entry without its number: "3) Portrait" -> "Portrait".
std::string ListName(const std::string& listText) {
  std::string text = listText;
  const std::size_t paren = text.find(") ");
  if (paren != std::string::npos) text = text.substr(paren + 2);
  const std::size_t end = text.find_last_not_of(' ');
  return text.substr(0, end == std::string::npos ? 0 : end + 1);
}

// The subject number is itself the index into the list, so entry 0 is not used. A number out of
// range gives an empty name, and the number is still exported in its own column.
std::string SubjectName(int subject) {
  return subject >= 1 && subject <= kSubjectCount
             ? ListName(SubjectList()[static_cast<std::size_t>(subject)])
             : "";
}

std::string MediaName(int media) {
  return media >= 1 && media <= kMediaCount ? ListName(MediaList()[static_cast<std::size_t>(media)])
                                            : "";
}

std::string KindName(int kind) {
  static constexpr const char* kNames[] = {"submission", "show", "sale", "gift", "award"};
  return kind >= 1 && kind <= 5 ? kNames[kind - 1] : "";
}

// Only a text with a comma, a quote or a line break is quoted, and quotes inside it are doubled:
// 5" x 7" becomes "5"" x 7""".
std::string CsvField(const Value& v) {
  if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  const std::string& s = std::get<std::string>(v);
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  // The unsigned type matters: as a signed char, a UTF-8 byte above 127 would be negative, pass
  // the test for c < 0x20 and be escaped as a control character.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string JsonValue(const Value& v) {
  if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  return JsonString(std::get<std::string>(v));
}

// Writes one export file under a ".part" name until Finish renames it. It keeps a reference to the
// options, which must therefore outlive it.
class Writer {
 public:
  Writer(const ExportOptions& options, const std::string& stem, std::vector<std::string> columns)
      : options_(options), columns_(std::move(columns)) {
    // Row appends its deleted flag under the same condition, which keeps names and values equally
    // long.
    if (options_.all) columns_.push_back("deleted");
    const char* extension = options_.format == ExportFormat::kCsv ? ".csv" : ".jsonl";
    final_ = options_.outDir / (stem + extension);
    temporary_ = options_.outDir / (stem + extension + ".part");
    out_.open(temporary_, std::ios::binary | std::ios::trunc);
    if (!out_) throw FatalError("Cannot create " + temporary_.string());
    if (options_.format == ExportFormat::kCsv) {
      std::vector<Value> header(columns_.begin(), columns_.end());
      WriteCsv(header);
    }
  }

  // Reached without Finish having succeeded when an exception unwinds the export; the partial file
  // is then removed, and a failure to remove it is ignored because a destructor must not throw.
  ~Writer() {
    if (!done_) {
      out_.close();
      std::error_code ignored;
      std::filesystem::remove(temporary_, ignored);
    }
  }

  void Row(std::vector<Value> values, bool deleted) {
    if (options_.all) values.emplace_back(deleted);
    if (options_.format == ExportFormat::kCsv) {
      WriteCsv(values);
    } else {
      std::string line = "{";
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) line += ",";
        // The name is taken by position, so a row with more values than columns_ would read past
        // its end.
        line += JsonString(columns_[i]) + ":" + JsonValue(values[i]);
      }
      out_ << line << "}\n";
    }
    ++records_;
  }

  ExportedFile Finish() {
    out_.flush();
    out_.close();
    // Stream errors stay set, so this one test after the close also catches a write that failed in
    // an earlier Row, such as on a full disk.
    if (!out_) throw FatalError("Cannot write " + temporary_.string());
    std::filesystem::rename(temporary_, final_);
    // Set only after the rename: if that throws, the destructor still removes the temporary file.
    done_ = true;
    return {final_, records_};
  }

 private:
  void WriteCsv(const std::vector<Value>& values) {
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) line += ",";
      line += CsvField(values[i]);
    }
    out_ << line << "\r\n";
  }

  const ExportOptions& options_;
  std::vector<std::string> columns_;
  std::filesystem::path final_;
  std::filesystem::path temporary_;
  std::ofstream out_;
  std::size_t records_ = 0;
  bool done_ = false;
};

template <typename Record, typename RowOf>
ExportedFile ExportFile(const DataFileImage<Record>& file, const ExportOptions& options,
                        const std::string& stem, std::vector<std::string> columns, RowOf rowOf) {
  Writer writer(options, stem, std::move(columns));
  // Record 1 is the header, so the records begin at 2. LastFiled leaves out records past the
  // header's counter, whose filing was not completed.
  for (std::int64_t n = 2; n <= file.LastFiled(); ++n) {
    const Record& r = file.At(n);
    // As everywhere in the program, a record is deleted when its
    // RecordNumber is 0.
    const bool deleted = r.RecordNumber == 0;
    if (deleted && !options.all) continue;
    writer.Row(rowOf(r, n), deleted);
  }
  return writer.Finish();
}

}  // namespace

// Each file gets its final name before the next is begun, so when a later one fails the earlier
// ones remain in the output folder.
std::vector<ExportedFile> ExportDataSet(const DataSet& data, const ExportOptions& options) {
  std::filesystem::create_directories(options.outDir);
  std::vector<ExportedFile> files;

  files.push_back(
      ExportFile(data.slides, options, "slides",
                 {"record", "slide_number", "date_created", "height", "width", "subject",
                  "subject_name", "media", "media_name", "key_words", "title", "photo_record"},
                 [](const SlideRecord& s, std::int64_t n) -> std::vector<Value> {
                   return {n,
                           Text(s.SlideNumber),
                           Text(s.DateCreated),
                           Text(s.Height),
                           Text(s.Width),
                           std::int64_t{s.Subject},
                           SubjectName(s.Subject),
                           std::int64_t{s.Media},
                           MediaName(s.Media),
                           Text(s.KeyWords),
                           Text(s.Title),
                           std::int64_t{s.PhotoRecordNumber}};
                 }));

  files.push_back(ExportFile(
      data.histories, options, "histories",
      {"record", "slide_record", "slide_number", "kind", "kind_name", "subject", "media", "place",
       "street", "city", "state", "zip", "event_date", "follow_up_date", "amount", "occasion"},
      [](const HistoryRecord& h, std::int64_t n) -> std::vector<Value> {
        return {n,
                std::int64_t{h.SlideRecordNumber},
                Text(h.SlideNumber),
                std::int64_t{h.Kind},
                KindName(h.Kind),
                std::int64_t{h.Subject},
                std::int64_t{h.Media},
                Text(h.Place),
                Text(h.Street),
                Text(h.City),
                Text(h.State),
                Text(h.Zip),
                Text(h.EventDate),
                Text(h.FollowUpDate),
                Text(h.Amount),
                Text(h.Occasion)};
      }));

  files.push_back(ExportFile(
      data.photos, options, "photo_facts",
      {"record",          "slide_record",   "slide_number",    "camera",         "lens",
       "filter",          "film",           "f_stop",          "exposure",       "zone_info",
       "lights",          "film_developer", "developer_temp",  "developer_time", "paper",
       "paper_developer", "enlarger",       "enlarger_f_stop", "enlarger_time",  "comment"},
      [](const PhotoFactsRecord& p, std::int64_t n) -> std::vector<Value> {
        std::vector<Value> row = {n, std::int64_t{p.SlideRecordNumber}, Text(p.SlideNumber)};
        // Facts are taken in stored order, which must match the 17 column names from "camera" to
        // "comment".
        for (const std::string& fact : p.Facts) row.emplace_back(Text(fact));
        return row;
      }));
  return files;
}

}  // namespace varnolix
