#include "export/export.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/cp437.h"
#include "platform/fatal_error.h"
#include "platform/text.h"
#include "records/century_window.h"
#include "records/day_number.h"
#include "records/lists.h"
#include "records/whereabouts.h"
#include "repair/record_rules.h"
#include "reports/histories_by_slide.h"

namespace varnolix {

namespace {

// The text of an export file on its way to the disk. Appends do not test
// the room: the writer flushes after each row once kPiece is passed, and the
// room past kPiece holds any one row many times over (a row is a few
// thousand bytes at most).
class OutBuffer {
 public:
  static constexpr std::size_t kPiece = 1 << 20;
  OutBuffer() : data_(new char[kPiece + kRowRoom]) {}
  void operator+=(char c) { data_[used_++] = c; }
  void operator+=(std::string_view text) { append(text.data(), text.size()); }
  void append(const char* text, std::size_t n) {
    // An empty view may carry no pointer at all, which memcpy must not get.
    if (n == 0) return;
    std::memcpy(data_.get() + used_, text, n);
    used_ += n;
  }
  const char* data() const { return data_.get(); }
  std::size_t size() const { return used_; }
  bool empty() const { return used_ == 0; }
  void clear() { used_ = 0; }
  // Drops what was appended after position `at`.
  void cut(std::size_t at) { used_ = at; }

 private:
  static constexpr std::size_t kRowRoom = 1 << 18;
  std::unique_ptr<char[]> data_;
  std::size_t used_ = 0;
};

// The UTF-8 form of every code page 437 code, built once per export.
class Utf8Table {
 public:
  Utf8Table() {
    for (int code = 0; code < 256; ++code) {
      std::string text;
      AppendUtf8(text, Cp437ToUnicode(static_cast<std::uint8_t>(code)));
      Entry& e = entries_[static_cast<std::size_t>(code)];
      e.length = static_cast<std::uint8_t>(text.size());
      std::memcpy(e.bytes, text.data(), text.size());
    }
  }
  void Append(OutBuffer& out, unsigned char code) const {
    const Entry& e = entries_[code];
    out.append(e.bytes, e.length);
  }

 private:
  struct Entry {
    char bytes[4];
    std::uint8_t length;
  };
  std::array<Entry, 256> entries_{};
};

// A stored text without the blanks (and zero bytes) that fill it out.
std::string_view Stored(std::string_view stored) {
  std::size_t end = stored.size();
  while (end > 0 && (stored[end - 1] == ' ' || stored[end - 1] == '\0')) --end;
  return stored.substr(0, end);
}

// Four-digit years and ISO dates of the two-digit dates in the records, read
// with the century window.
class Calendar {
 public:
  explicit Calendar(const std::string& today) : window_(today) {}

  const CenturyWindow& Window() const { return window_; }

  // yyyy of the last two characters of an mm/yy or mm/dd/yy date, or -1.
  int YearOf(std::string_view date) const {
    if (IsMonthYear(date)) return window_.FullYear(Two(date, 3));
    if (IsEventDate(date)) return window_.FullYear(Two(date, 6));
    return -1;
  }

  // yyyy-mm of an mm/yy date, or "".
  std::string MonthIso(std::string_view date) const {
    if (!IsMonthYear(date)) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d", window_.FullYear(Two(date, 3)), Two(date, 0));
    return text;
  }

  // yyyy-mm-dd of an mm/dd/yy date, or "" when it is no day of the calendar.
  std::string DayIso(std::string_view date) const {
    if (!IsEventDate(date)) return {};
    return DayNumberIso(window_.FullYear(Two(date, 6)) * 10000 + Two(date, 0) * 100 + Two(date, 3));
  }

  // yyyy-mm-dd of a day number yyyymmdd, or "" when it is no day of the
  // calendar (a stored 02/31/91 is not).
  static std::string DayNumberIso(int dayNumber) {
    const int year = dayNumber / 10000;
    const int month = dayNumber / 100 % 100;
    const int day = dayNumber % 100;
    if (month < 1 || month > 12 || day < 1 || day > DaysIn(month, year)) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
  }

 private:
  static int Two(std::string_view text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
  }
  static int DaysIn(int month, int year) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
  }

  CenturyWindow window_;
};

// Today, mm-dd-yyyy, as the day number yyyymmdd the whereabouts are taken on.
int TodayNumber(const std::string& today) {
  std::string date = today;
  for (char& c : date)
    if (c == '-') c = '/';
  return DayNumberOfFullDate(date).value_or(0);
}

// One export file. Rows are built straight into a large buffer that goes to
// the file in big pieces: an export of a whole catalogue is mostly the cost
// of formatting, so nothing is allocated per field.
class Writer {
 public:
  Writer(const ExportOptions& options, const Utf8Table& utf8, const std::string& stem,
         std::vector<std::string> columns)
      : options_(options), utf8_(utf8), csv_(options.format == ExportFormat::kCsv) {
    if (options_.all) columns.push_back("deleted");
    const char* extension = csv_ ? ".csv" : ".jsonl";
    final_ = options_.outDir / (stem + extension);
    temporary_ = options_.outDir / (stem + extension + ".part");
    file_ = std::fopen(temporary_.c_str(), "wb");
    if (file_ == nullptr) throw FatalError("Cannot create " + temporary_.string());
    if (options_.bom && csv_) buffer_ += "\xEF\xBB\xBF";
    for (const std::string& c : columns) {
      if (csv_) {
        if (!keys_.empty()) buffer_ += ',';
        buffer_ += c;
      }
      std::string key = keys_.empty() ? "{\"" : ",\"";
      key += c;
      key += "\":";
      keys_.push_back(std::move(key));
    }
    if (csv_) buffer_ += "\r\n";
  }

  ~Writer() {
    if (!done_) {
      if (file_ != nullptr) std::fclose(file_);
      std::error_code ignored;
      std::filesystem::remove(temporary_, ignored);
    }
  }

  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Number(std::int64_t n) {
    Separator();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    buffer_.append(digits, static_cast<std::size_t>(end - digits));
  }

  // A text as the records store it: code page 437, filled out with blanks.
  void Text(std::string_view stored) {
    Separator();
    const std::string_view text = Stored(stored);
    // Codes below 32 become the symbols the screen shows, so only the comma
    // and the quote (and for JSON the backslash) need care. A CSV field is
    // written as it is, and again in quotes when it turns out to need them.
    const std::size_t start = buffer_.size();
    if (!csv_) buffer_ += '"';
    for (char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      if (c >= 0x20 && c < 0x7F && c != '"' && c != ',' && c != '\\') {
        buffer_ += ch;
      } else if (c == ',') {
        if (csv_) return QuotedCsv(text, start);
        buffer_ += ch;
      } else if (c == '"') {
        if (csv_) return QuotedCsv(text, start);
        buffer_ += '\\';
        buffer_ += ch;
      } else if (c == '\\') {
        if (!csv_) buffer_ += '\\';
        buffer_ += ch;
      } else {
        utf8_.Append(buffer_, c);
      }
    }
    if (!csv_) buffer_ += '"';
  }

  // A text of the program's own (a list name, an ISO date), ASCII without
  // quotes or backslashes; a list name may hold a comma ("Photo,Color").
  void Plain(std::string_view text) {
    Separator();
    const bool quote = !csv_ || text.find(',') != std::string_view::npos;
    if (quote) buffer_ += '"';
    buffer_ += text;
    if (quote) buffer_ += '"';
  }

  // A number, or an empty field (JSON null) when there is none.
  void OptionalNumber(std::int64_t n) {
    if (n >= 0) return Number(n);
    Separator();
    if (!csv_) buffer_ += "null";
  }

  void EndRow(bool deleted) {
    if (options_.all) {
      Separator();
      buffer_ += deleted ? "true" : "false";
    }
    buffer_ += csv_ ? "\r\n" : "}\n";
    column_ = 0;
    ++records_;
    if (buffer_.size() >= OutBuffer::kPiece) Flush();
  }

  ExportedFile Finish() {
    Flush();
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) throw FatalError("Cannot write " + temporary_.string());
    std::filesystem::rename(temporary_, final_);
    done_ = true;
    return {final_, records_};
  }

 private:
  void Separator() {
    if (csv_) {
      if (column_ > 0) buffer_ += ',';
    } else {
      buffer_ += keys_[column_];
    }
    ++column_;
  }

  void QuotedCsv(std::string_view text, std::size_t start) {
    buffer_.cut(start);
    buffer_ += '"';
    for (char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      if (c >= 0x20 && c < 0x7F) {
        if (c == '"') buffer_ += '"';
        buffer_ += ch;
      } else {
        utf8_.Append(buffer_, c);
      }
    }
    buffer_ += '"';
  }

  void Flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
      throw FatalError("Cannot write " + temporary_.string());
    buffer_.clear();
  }

  const ExportOptions& options_;
  const Utf8Table& utf8_;
  const bool csv_;
  std::vector<std::string> keys_;  // JSON: the text before each value
  std::filesystem::path final_;
  std::filesystem::path temporary_;
  std::FILE* file_ = nullptr;
  OutBuffer buffer_;
  std::size_t column_ = 0;
  std::size_t records_ = 0;
  bool done_ = false;
};

template <typename Record, typename WriteRow>
ExportedFile ExportFile(const DataFileImage<Record>& file, const ExportOptions& options,
                        const Utf8Table& utf8, const std::string& stem,
                        std::vector<std::string> columns, WriteRow writeRow) {
  Writer writer(options, utf8, stem, std::move(columns));
  for (std::int64_t n = 2; n <= file.LastFiled(); ++n) {
    const Record& r = file.At(n);
    // As everywhere in the program, a record is deleted when its
    // RecordNumber is 0.
    const bool deleted = r.RecordNumber == 0;
    if (deleted && !options.all) continue;
    writeRow(writer, r, n);
    writer.EndRow(deleted);
  }
  return writer.Finish();
}

}  // namespace

std::string ExportedListName(const std::string& listText) {
  std::string text = listText;
  const std::size_t paren = text.find(") ");
  if (paren != std::string::npos) text = text.substr(paren + 2);
  return TrimRight(text);
}

const std::vector<std::string>& PhotoFactColumns() {
  static const std::vector<std::string> kColumns = {
      "camera",         "lens",      "filter",          "film",           "f_stop",
      "exposure",       "zone_info", "lights",          "film_developer", "developer_temp",
      "developer_time", "paper",     "paper_developer", "enlarger",       "enlarger_f_stop",
      "enlarger_time",  "comment"};
  return kColumns;
}

namespace {

// The names the export writes beside the subject and media numbers: the
// list texts without their "n) " prefix.
class ListNames {
 public:
  ListNames() : subjects_(kSubjectCount + 1), media_(kMediaCount + 1) {
    for (int i = 1; i <= kSubjectCount; ++i)
      subjects_[i] = ExportedListName(SubjectList()[static_cast<std::size_t>(i)]);
    for (int i = 1; i <= kMediaCount; ++i)
      media_[i] = ExportedListName(MediaList()[static_cast<std::size_t>(i)]);
  }

  // A view of the stored name itself: with "" the branches would meet in a
  // temporary std::string, and the view would outlive it.
  std::string_view Subject(int n) const {
    return n >= 1 && n <= kSubjectCount ? std::string_view(subjects_[static_cast<std::size_t>(n)])
                                        : std::string_view();
  }
  std::string_view Media(int n) const {
    return n >= 1 && n <= kMediaCount ? std::string_view(media_[static_cast<std::size_t>(n)])
                                      : std::string_view();
  }

 private:
  std::vector<std::string> subjects_;
  std::vector<std::string> media_;
};

std::string_view KindName(int kind) {
  static constexpr std::string_view kNames[] = {"submission", "show", "sale", "gift", "award"};
  return kind >= 1 && kind <= 5 ? kNames[kind - 1] : "";
}

// What the three files are written with.
struct ExportContext {
  ExportContext(const DataSet& d, const ExportOptions& o)
      : data(d), options(o), calendar(o.today), today(TodayNumber(o.today)), histories(d) {}

  const DataSet& data;
  const ExportOptions& options;
  const Utf8Table utf8;
  const Calendar calendar;
  const int today;
  HistoriesBySlide histories;  // for each slide's whereabouts today
  const ListNames names;
};

ExportedFile ExportSlides(ExportContext& c) {
  return ExportFile(c.data.slides, c.options, c.utf8, "slides",
                    {"record", "slide_number", "date_created", "height", "width", "subject",
                     "subject_name", "media", "media_name", "key_words", "title", "photo_record",
                     "year", "date_created_iso", "state", "place", "since"},
                    [&c](Writer& w, const SlideRecord& s, std::int64_t n) {
                      w.Number(n);
                      w.Text(s.SlideNumber);
                      w.Text(s.DateCreated);
                      w.Text(s.Height);
                      w.Text(s.Width);
                      w.Number(s.Subject);
                      w.Plain(c.names.Subject(s.Subject));
                      w.Number(s.Media);
                      w.Plain(c.names.Media(s.Media));
                      w.Text(s.KeyWords);
                      w.Text(s.Title);
                      w.Number(s.PhotoRecordNumber);
                      w.OptionalNumber(c.calendar.YearOf(s.DateCreated));
                      w.Plain(c.calendar.MonthIso(s.DateCreated));
                      const Whereabouts where = c.histories.On(n, c.today, c.calendar.Window());
                      w.Plain(WhereStateName(where.state));
                      w.Text(where.place);
                      w.Plain(where.sinceDay > 0 ? Calendar::DayNumberIso(where.sinceDay) : "");
                    });
}

ExportedFile ExportHistories(const ExportContext& c) {
  const DataFileImage<SlideRecord>& slides = c.data.slides;
  return ExportFile(
      c.data.histories, c.options, c.utf8, "histories",
      {"record",   "slide_record", "slide_number", "kind",           "kind_name",
       "subject",  "media",        "place",        "street",         "city",
       "state",    "zip",          "event_date",   "follow_up_date", "amount",
       "occasion", "title",        "year",         "event_date_iso", "follow_up_date_iso"},
      [&](Writer& w, const HistoryRecord& h, std::int64_t n) {
        w.Number(n);
        w.Number(h.SlideRecordNumber);
        w.Text(h.SlideNumber);
        w.Number(h.Kind);
        w.Plain(KindName(h.Kind));
        w.Number(h.Subject);
        w.Number(h.Media);
        w.Text(h.Place);
        w.Text(h.Street);
        w.Text(h.City);
        w.Text(h.State);
        w.Text(h.Zip);
        w.Text(h.EventDate);
        w.Text(h.FollowUpDate);
        w.Text(h.Amount);
        w.Text(h.Occasion);
        w.Text(slides.Holds(h.SlideRecordNumber) ? slides.FieldsAt(h.SlideRecordNumber).Title()
                                                 : std::string_view());
        w.OptionalNumber(c.calendar.YearOf(h.EventDate));
        w.Plain(c.calendar.DayIso(h.EventDate));
        w.Plain(c.calendar.DayIso(h.FollowUpDate));
      });
}

ExportedFile ExportPhotoFacts(const ExportContext& c) {
  std::vector<std::string> columns = {"record", "slide_record", "slide_number"};
  for (const std::string& column : PhotoFactColumns()) columns.push_back(column);
  return ExportFile(c.data.photos, c.options, c.utf8, "photo_facts", std::move(columns),
                    [](Writer& w, const PhotoFactsRecord& p, std::int64_t n) {
                      w.Number(n);
                      w.Number(p.SlideRecordNumber);
                      w.Text(p.SlideNumber);
                      for (const std::string& fact : p.Facts) w.Text(fact);
                    });
}

}  // namespace

std::vector<ExportedFile> ExportDataSet(const DataSet& data, const ExportOptions& options) {
  std::filesystem::create_directories(options.outDir);
  ExportContext context(data, options);
  std::vector<ExportedFile> files;
  files.push_back(ExportSlides(context));
  files.push_back(ExportHistories(context));
  files.push_back(ExportPhotoFacts(context));
  return files;
}

}  // namespace varnolix
