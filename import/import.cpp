#include "import/import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "export/export.h"
#include "histories/history_checks.h"
#include "histories/history_file_ops.h"
#include "histories/history_form.h"
#include "import/import_csv.h"
#include "index/index_bulk_build.h"
#include "index/key_catalogue.h"
#include "photofacts/photo_form.h"
#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/fatal_error.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/unattended.h"
#include "records/century_window.h"
#include "records/commit_journal.h"
#include "records/lists.h"
#include "records/slide_number.h"
#include "records/whereabouts.h"
#include "repair/data_set.h"
#include "repair/index_entries.h"
#include "repair/integrity_check.h"
#include "repair/record_rules.h"
#include "screen/field_editor.h"
#include "screen/format.h"
#include "session/session.h"
#include "slides/slide_checks.h"
#include "slides/slide_file_ops.h"
#include "slides/slide_form.h"
#include "store/photo_facts_ops.h"
#include "store/record_counters.h"
#include "store/record_store.h"
#include "store/slide_lookup.h"

namespace varnolix {

namespace {

namespace fs = std::filesystem;
namespace hf = history_field;
namespace sf = slide_field;

// The files an import replaces, as one change.
constexpr const char* kFileNames[] = {kPhotoFileName, kHistoryFileName, kSlideFileName,
                                      kIndexFileName};

// The whole of a regular file of at most kLargestImportFile bytes. Opened
// without waiting (a FIFO would wait for a writer for ever) and looked at
// before a byte is read, so that a FIFO, a device or a directory is refused
// at once and no file is read past what memory can hold.
std::string ReadWhole(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw FatalError("Cannot open " + path.string() + ": " + std::strerror(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    throw FatalError("Cannot read " + path.string() + ": " + std::strerror(error));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw FatalError(path.string() + " is not a regular file; the import reads CSV files only");
  }
  if (info.st_size > kLargestImportFile) {
    ::close(fd);
    throw FatalError(path.string() + " is larger than " +
                     std::to_string(kLargestImportFile / (1024 * 1024)) +
                     " MB; no spreadsheet of slides is that large");
  }
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      throw FatalError("Cannot read " + path.string() + ": " + std::strerror(error));
    }
    if (n == 0) break;  // the file got shorter while it was read
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return bytes;
}

// A directory for the scratch copy, removed with everything in it at the end.
class ScratchDir {
 public:
  explicit ScratchDir(const fs::path& pattern) {
    std::string text = pattern.string();
    if (::mkdtemp(text.data()) == nullptr)
      throw FatalError("Cannot create a scratch directory in " + pattern.parent_path().string() +
                       ": " + std::strerror(errno));
    path_ = text;
  }
  ~ScratchDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Leaves the folder to the journal that names its files.
  void Keep() { path_.clear(); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::string Quoted(const std::string& cp437) {
  return Shown(cp437);
}

std::string QuotedUtf8(const std::string& utf8) {
  return "\"" + utf8 + "\"";
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A list name as a value is compared with it: lower case, letters, digits
// and '&' only ("Photo, Color" and "photo,color" are one name, "Figures" is
// "Figure(s)").
std::string NameKey(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '&') key += c;
  }
  return key;
}

// A list entry's name without its number and blanks: " 7) Figure(s)" -> "Figure(s)".
std::string ListEntryName(const std::string& entry) {
  const std::size_t paren = entry.find(") ");
  return Trim(paren == std::string::npos ? entry : entry.substr(paren + 2));
}

// A subject or medium given by number or by name, as the number the form
// takes; the name itself when it names no entry (the checks then refuse it).
template <std::size_t N>
std::string ListNumberText(const std::string& value, const std::array<std::string, N>& list) {
  if (value.empty() || AllDigits(value)) return value;
  for (std::size_t i = 1; i < N; ++i)
    if (NameKey(ListEntryName(list[i])) == NameKey(value)) return std::to_string(i);
  return value;
}

// "1 Still Life, 2 Landscape, ..." as the program spells them.
template <std::size_t N>
std::string ListNames(const std::array<std::string, N>& list) {
  std::string names;
  for (std::size_t i = 1; i < N; ++i) {
    if (i > 1) names += ", ";
    names += std::to_string(i) + " " + ListEntryName(list[i]);
  }
  return names;
}

// How the field editor takes a value: the characters it lets through for the
// field's type ("U" in the form's capitals without the four characters after
// "z", "N" digits and points, anything else printable) and no more than its
// width. The codes above 127 (stored texts of other programs) are kept.
std::optional<std::string> Typed(const std::string& value, std::size_t width, char type,
                                 const std::string& label, std::string& problem) {
  std::string typed = type == 'U' ? TypedUpperCase(value) : value;
  if (typed.size() > width) {
    problem = label + " " + Quoted(value) + " is longer than its " + std::to_string(width) +
              " characters";
    return std::nullopt;
  }
  for (char c : typed) {
    const bool refused = (type == 'U' && c >= '{' && c <= '~') ||
                         (type == 'N' && !((c >= '0' && c <= '9') || c == '.'));
    if (refused) {
      problem = label + " " + Quoted(value) + " holds \"" + std::string(1, c) +
                "\", which the form does not take";
      return std::nullopt;
    }
  }
  return typed;
}

// Splits text at sep into exactly n parts of digits, or nothing.
std::optional<std::vector<std::string>> DigitParts(const std::string& text, char sep,
                                                   std::size_t n) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == sep) {
      parts.emplace_back();
    } else if (c >= '0' && c <= '9') {
      parts.back() += c;
    } else {
      return std::nullopt;
    }
  }
  if (parts.size() != n) return std::nullopt;
  for (const std::string& part : parts)
    if (part.empty()) return std::nullopt;
  return parts;
}

// Money as a spreadsheet writes it ("$1,200", "1,200.00") as the digits and
// point the amount field takes; other text as it is (the checks judge it).
std::string PlainAmount(std::string value) {
  if (!value.empty() && value.front() == '$') value = Trim(value.substr(1));
  if (value.find(',') == std::string::npos) return value;
  const std::size_t point = value.find('.');
  const std::string whole = value.substr(0, point);
  const auto groups = DigitParts(
      whole, ',', static_cast<std::size_t>(std::count(whole.begin(), whole.end(), ',')) + 1);
  if (!groups || groups->front().size() > 3) return value;
  for (std::size_t i = 1; i < groups->size(); ++i)
    if ((*groups)[i].size() != 3) return value;
  std::string plain;
  for (const std::string& group : *groups) plain += group;
  return point == std::string::npos ? plain : plain + value.substr(point);
}

// The column groups of a file: each is one value, the first of its names
// that the header has.
using Group = std::vector<std::string>;

const std::vector<Group>& SlideColumns() {
  static const std::vector<Group> columns = {{"date", "date_created", "date_created_iso"},
                                             {"subject"},
                                             {"media"},
                                             {"key_words"},
                                             {"title"},
                                             {"height"},
                                             {"width"},
                                             {"slide_number"},
                                             {"deleted"}};
  return columns;
}

const std::vector<Group>& HistoryColumns() {
  static const std::vector<Group> columns = {{"slide", "slide_number"},
                                             {"slide_title"},
                                             {"kind"},
                                             {"kind_name"},
                                             {"place"},
                                             {"street"},
                                             {"city"},
                                             {"state"},
                                             {"zip"},
                                             {"event_date", "event_date_iso"},
                                             {"follow_up_date", "follow_up_date_iso"},
                                             {"amount"},
                                             {"occasion"},
                                             {"deleted"}};
  return columns;
}

const std::vector<Group>& PhotoColumns() {
  static const std::vector<Group> columns = [] {
    std::vector<Group> groups = {{"slide", "slide_number"}, {"slide_title"}, {"deleted"}};
    for (const std::string& fact : PhotoFactColumns()) groups.push_back({fact});
    return groups;
  }();
  return columns;
}

std::string SlideKey(bool deleted, std::string_view date, int subject, int media,
                     std::string_view keyWords, std::string_view title) {
  return std::string(deleted ? "D|" : "L|") + Trim(date) + "|" + std::to_string(subject) + "|" +
         std::to_string(media) + "|" + Trim(keyWords) + "|" + Trim(title);
}

std::string SlideKeyOf(const SlideRecord& s, bool live) {
  return SlideKey(!live, s.DateCreated, s.Subject, s.Media, s.KeyWords, s.Title);
}

// Whether two histories of one slide are the same: kind and every field.
bool SameHistory(const HistoryRecord& a, const HistoryRecord& b) {
  if (a.SlideRecordNumber != b.SlideRecordNumber || a.Kind != b.Kind) return false;
  const auto same = [](const std::string& x, const std::string& y) { return Trim(x) == Trim(y); };
  return same(a.Place, b.Place) && same(a.Street, b.Street) && same(a.City, b.City) &&
         same(a.State, b.State) && same(a.Zip, b.Zip) && same(a.EventDate, b.EventDate) &&
         same(a.FollowUpDate, b.FollowUpDate) && same(a.Amount, b.Amount) &&
         same(a.Occasion, b.Occasion);
}

// A CSV field as RFC 4180 writes it.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos &&
      (text.empty() || (text.front() != ' ' && text.back() != ' ')))
    return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The refused rows of one file, to be written beside it.
struct RefusedRows {
  const CsvTable* table = nullptr;
  fs::path path;
  std::vector<std::pair<const CsvRow*, std::string>> rows;
};

// The refused rows as a CSV file the import reads again: the reason first,
// then the row's fields as they were.
std::string RefusedFileText(const RefusedRows& refused) {
  std::string text = "reason";
  for (const std::string& name : refused.table->header) text += "," + CsvField(name);
  text += "\r\n";
  for (const auto& [row, reason] : refused.rows) {
    text += CsvField(reason);
    for (std::size_t i = 0; i < row->count; ++i)
      text += "," + CsvField(std::string(refused.table->Field(*row, i)));
    text += "\r\n";
  }
  return text;
}

void WriteRefusedFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw FatalError("Cannot write " + path.string());
}

// Record n of the image becomes r, the image growing to hold it.
template <typename Record>
void Put(DataFileImage<Record>& image, std::int64_t n, const Record& r) {
  if (n > image.wholeRecords) {
    image.wholeRecords = n;
    image.bytes = static_cast<std::uint64_t>(n) * Record::kLength;
    image.recordBytes.resize(static_cast<std::size_t>(image.bytes));
  }
  image.Set(n, r);
}

// The image as the whole file it stands for, header first, made anew
// through disk (the commit flushes it).
template <typename Record>
void WriteImage(const fs::path& path, DataFileImage<Record>& image, bool withSequence,
                FileSystem& disk) {
  image.header.EncodeTo(std::span<std::uint8_t>(image.recordBytes.data(), Record::kLength),
                        withSequence);
  if (const int error = disk.Remove(path); error != 0 && error != ENOENT) {
    throw FatalError("Cannot write " + path.string() + ": " + std::strerror(error));
  }
  std::string why;
  std::unique_ptr<FileHandle> out = disk.Open(path, FileAccess::kCreateNew, why);
  if (!out) throw FatalError(why);
  int error = out->WriteAt(0, image.recordBytes);
  if (const int closed = out->Close(); error == 0) error = closed;
  if (error != 0) throw FatalError("Cannot write " + path.string() + ": " + std::strerror(error));
}

// The index of all records of data, the directory's and the new ones, built
// from the bottom up as rebuild-index builds it (a tree filled from sorted
// keys takes fewer nodes and far less time than the keys put in one by one),
// written straight over the scratch copy's index: it leaves the scratch copy
// only with the other files, as one change. The records are given back
// (data is left empty) before the trees are built.
void BuildScratchIndex(const fs::path& path, DataSet&& data, const Clock& clock, FileSystem& disk) {
  const auto records = [](const auto& f) {
    return static_cast<std::size_t>(std::max<std::int64_t>(f.wholeRecords - 1, 0));
  };
  BulkKeys keys;
  keys.Reserve(
      records(data.slides) * 8 + records(data.histories) * 3 + records(data.photos),
      records(data.slides) * 120 + records(data.histories) * 40 + records(data.photos) * 8);
  ForEachDerivedEntry(data, [&keys](std::int16_t ain, std::string_view text, std::int32_t record) {
    if (record < 1 || record > kMaxIndexedRecord)
      throw FatalError("The index cannot carry record " + std::to_string(record) + " of index " +
                       std::to_string(ain));
    keys.Add(ain, text, static_cast<std::int16_t>(record));
  });
  data = DataSet();
  BuildIndexFile(path, std::move(keys), clock, disk);
}

class Importer {
 public:
  // data holds the records of the directory; the new ones are added to it.
  Importer(Session& session, DataSet& data, const ImportOptions& options,
           const CenturyWindow& window, ImportResult& result)
      : session_(session),
        data_(data),
        options_(options),
        window_(window),
        result_(result),
        counters_(data.slides.header, data.histories.header, data.photos.header) {
    const DataSet& before = data_;
    for (std::int64_t n = 2; n <= before.slides.LastFiled(); ++n) {
      const SlideRecord slide = before.slides.At(n);
      const int sequence = SlideNumber::SequenceValue(slide.SlideNumber);
      if (sequence > 0 && sequence <= kLastSlideSequence)
        recordOfSequence_[static_cast<std::size_t>(sequence)] = static_cast<std::int32_t>(n);
      const bool live = IsLive(slide, n);
      if (!live && slide.RecordNumber != 0) continue;
      slideKeys_.emplace(std::hash<std::string>{}(SlideKeyOf(slide, live)),
                         static_cast<std::int32_t>(n));
      if (live) {
        titles_.emplace(std::hash<std::string>{}(Trim(slide.Title)), static_cast<std::int32_t>(n));
        if (sequence > 0 && sequence <= kLastSlideSequence)
          liveOfSequence_[static_cast<std::size_t>(sequence)] = static_cast<std::int32_t>(n);
      }
    }
    for (std::int64_t n = 2; n <= before.histories.LastFiled(); ++n) {
      const HistoryRecord h = before.histories.At(n);
      if (!IsLive(h, n)) continue;
      AddHistoryOfSlide(h.SlideRecordNumber, static_cast<std::int32_t>(n));
    }
  }

  void Slides(const CsvTable& table, const fs::path& path) {
    Begin(table, path, "slides", SlideColumns());
    Require({{"date", "date_created", "date_created_iso"},
             {"subject"},
             {"media"},
             {"key_words"},
             {"title"}});
    // Sequences kept from the file must not meet those handed out to the
    // other rows: the counter starts after the highest one first.
    if (const auto column = table.Column("slide_number")) {
      for (const CsvRow& row : table.rows) {
        const int sequence =
            row.count > *column ? KeptSequence(Trim(table.Field(row, *column))) : -1;
        counters_.ReserveSlideSequence(sequence);
      }
    }
    Rows([this](const CsvRow& row, std::string& problem, std::string& filed) {
      FileSlide(row, problem, filed);
    });
    result_.slides += summary().filed;
  }

  void Histories(const CsvTable& table, const fs::path& path) {
    Begin(table, path, "histories", HistoryColumns());
    Require({{"slide", "slide_number", "slide_title"},
             {"kind", "kind_name"},
             {"place"},
             {"street"},
             {"city"},
             {"state"},
             {"event_date", "event_date_iso"}});
    Rows([this](const CsvRow& row, std::string& problem, std::string& filed) {
      FileHistoryRow(row, problem, filed);
    });
    result_.histories += summary().filed;
  }

  void Photos(const CsvTable& table, const fs::path& path) {
    Begin(table, path, "photo facts records", PhotoColumns());
    Require({{"slide", "slide_number", "slide_title"}});
    Rows([this](const CsvRow& row, std::string& problem, std::string& filed) {
      FilePhotoRow(row, problem, filed);
    });
    result_.photoFacts += summary().filed;
  }

  // The refused rows of each file, for --skip-refused.
  const std::vector<RefusedRows>& Refused() const { return refused_; }

 private:
  ImportFileSummary& summary() { return result_.files.back(); }

  void Begin(const CsvTable& table, const fs::path& path, const char* records,
             const std::vector<Group>& groups) {
    table_ = &table;
    columnOf_.clear();
    file_ = path.filename().string();
    ImportFileSummary summary;
    summary.file = file_;
    summary.records = records;
    used_columns_.assign(table.header.size(), false);
    for (const Group& group : groups) {
      for (const std::string& name : group) {
        if (const auto column = table.Column(name)) {
          used_columns_[*column] = true;
          break;
        }
      }
    }
    for (std::size_t i = 0; i < table.header.size(); ++i)
      if (!used_columns_[i] && !table.header[i].empty()) summary.notUsed.push_back(table.header[i]);
    result_.files.push_back(std::move(summary));
    const char* refusedName = std::string_view(records) == "slides" ? "refused-slides.csv"
                              : std::string_view(records) == "histories"
                                  ? "refused-histories.csv"
                                  : "refused-photo-facts.csv";
    refused_.push_back({&table, path.parent_path() / refusedName, {}});
  }

  void Require(std::initializer_list<std::initializer_list<const char*>> columns) {
    for (const auto& names : columns) {
      bool found = false;
      for (const char* name : names) found = found || table_->Column(name).has_value();
      if (!found)
        throw FatalError(file_ + " has no column \"" + std::string(*names.begin()) + "\"");
    }
  }

  template <typename FileRow>
  void Rows(const FileRow& fileRow) {
    for (const CsvRow& row : table_->rows) {
      column_.clear();
      warning_.clear();
      leftOut_ = false;
      std::string problem = row.problem;
      std::string filed;
      if (problem.empty()) {
        for (std::size_t i = table_->header.size(); i < row.count; ++i) {
          if (!Trim(table_->Field(row, i)).empty()) {
            problem = "the row has more values than the header has columns (" +
                      std::to_string(row.count) + " for " + std::to_string(table_->header.size()) +
                      "); a value holding a comma must be in quotes";
            break;
          }
        }
      }
      if (problem.empty() && Convert(row, problem)) fileRow(row, problem, filed);
      Report(row, problem, filed);
    }
  }

  // The values of the used columns of the row in code page 437; false, with
  // the problem and its column, when one cannot be stored.
  bool Convert(const CsvRow& row, std::string& problem) {
    values_.resize(table_->header.size());
    for (std::string& value : values_) value.clear();
    for (std::size_t i = 0; i < table_->header.size(); ++i) {
      if (!used_columns_[i] || i >= row.count) continue;
      std::string_view raw = table_->Field(row, i);
      while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
      while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
      if (std::all_of(raw.begin(), raw.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
        values_[i].assign(raw);  // plain ASCII: code page 437 as it is
        continue;
      }
      Cp437Field field = ToCodePage437(raw);
      if (!field.problem.empty()) {
        column_ = table_->header[i];
        problem = "the value " + QuotedUtf8(std::string(raw)) + " " + field.problem;
        return false;
      }
      if (field.replaced) ++summary().replaced;
      values_[i] = Trim(field.text);
    }
    return true;
  }

  // The value of the first of the names the file has, and that column as the
  // one a refusal names.
  // The names are literals or the static photo fact columns: their views
  // stay valid for the cache of where each column is.
  const std::string& Value(std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
      auto cached = columnOf_.find(name);
      if (cached == columnOf_.end()) {
        const auto column = table_->Column(name);
        cached = columnOf_.emplace(name, column ? static_cast<std::ptrdiff_t>(*column) : -1).first;
      }
      if (cached->second >= 0) {
        const auto column = static_cast<std::size_t>(cached->second);
        column_ = table_->header[column];
        return values_[column];
      }
    }
    column_ = *names.begin();
    return kNone;
  }
  static inline const std::string kNone;

  // A refusal of the row as a whole.
  void RowProblem(std::string& problem, std::string text) {
    column_.clear();
    problem = std::move(text);
  }

  void Report(const CsvRow& row, const std::string& problem, const std::string& filed) {
    ImportFileSummary& s = summary();
    if (problem.empty() && leftOut_) {
      result_.rows.push_back({file_, row.line, "", warning_, false, true});
      ++s.warnings;
      return;
    }
    if (problem.empty()) {
      if (options_.listFiled) result_.rows.push_back({file_, row.line, "", filed, false, false});
      ++s.filed;
      if (!warning_.empty()) {
        result_.rows.push_back({file_, row.line, "", warning_, false, true});
        ++s.warnings;
      }
      return;
    }
    result_.rows.push_back({file_, row.line, column_, problem, true, false});
    ++s.refused;
    ++result_.refused;
    refused_.back().rows.push_back(
        {&row, column_.empty() ? problem : "column \"" + column_ + "\": " + problem});
  }

  // The sequence of a slide_number value (a whole slide number or its
  // digits), 0 for none, -1 when it is neither.
  static int KeptSequence(const std::string& value) {
    if (value.empty()) return 0;
    if (value.size() == kSlideNumberWidth) return SlideNumber::SequenceValue(value);
    if (value.size() <= 5 && AllDigits(value)) return std::atoi(value.c_str());
    return -1;
  }

  // A four-digit year as the two digits the records keep, or nothing (with
  // the problem) when the century window would not read them back as it.
  std::optional<std::string> KeptYear(const std::string& year, const std::string& value,
                                      const char* label, std::string& problem) {
    if (year.size() != 4) return year;
    const int full = std::atoi(year.c_str());
    if (window_.Keeps(full)) return year.substr(2);
    problem = std::string(label) + " " + Quoted(value) + " has the year " + year +
              ", which two digits cannot keep: they are read as " +
              std::to_string(window_.FirstYear()) + " to " + std::to_string(window_.LastYear());
    return std::nullopt;
  }

  // true, false or nothing for a value of the deleted column.
  static std::optional<bool> DeletedValue(const std::string& value) {
    const std::string lower = Lower(value);
    if (lower.empty() || lower == "false" || lower == "no" || lower == "0") return false;
    if (lower == "true" || lower == "yes" || lower == "1") return true;
    return std::nullopt;
  }

  bool Deleted(std::string& problem) {
    const std::string& value = Value({"deleted"});
    const std::optional<bool> deleted = DeletedValue(value);
    if (!deleted) problem = "the deleted mark " + Quoted(value) + " is neither true nor false";
    return deleted.value_or(false);
  }

  // The fields of a slide row, as the new-slide form accepts them.
  struct SlideRow {
    bool deleted = false;
    std::string created;         // mm/yy
    std::string sizes[2];        // height, width
    std::string subject, media;  // their numbers as typed
    std::string texts[2];        // key words, title
    int SubjectNumber() const { return std::atoi(subject.c_str()); }
    int MediaNumber() const { return std::atoi(media.c_str()); }
  };

  void FileSlide(const CsvRow&, std::string& problem, std::string& filed) {
    SlideRow row;
    row.deleted = Deleted(problem);
    if (!problem.empty()) return;
    if (!ReadSlideDate(row, problem) || !ReadSlideSizes(row, problem) ||
        !ReadSlideLists(row, problem) || !ReadSlideTexts(row, problem))
      return;
    const std::string key = SlideKey(row.deleted, row.created, row.SubjectNumber(),
                                     row.MediaNumber(), row.texts[0], row.texts[1]);
    const std::size_t keyHash = std::hash<std::string>{}(key);
    if (IsDuplicateSlide(row.deleted, key, keyHash, problem)) return;
    std::string composed;
    const std::optional<std::int32_t> sequence = SlideSequenceOf(row, composed, problem);
    if (!sequence) return;
    FillSlideForm(row);
    const std::optional<std::int32_t> record = FileSlideRecord(row, composed, *sequence, problem);
    if (!record) return;
    slideKeys_.emplace(keyHash, *record);
    if (options_.listFiled)
      filed = std::string(row.deleted ? "deleted slide " : "slide ") + composed + " " +
              Quoted(row.texts[1]);
  }

  // The date created: mm/yy, m/yyyy, yyyy (the January of that year: the form
  // has no empty month) and the export's yyyy-mm.
  bool ReadSlideDate(SlideRow& row, std::string& problem) {
    const std::string& date = Value({"date", "date_created", "date_created_iso"});
    std::string typedDate = date;
    if (AllDigits(date) && date.size() == 4) {
      const auto year = KeptYear(date, date, "the date created", problem);
      if (!year) return false;
      typedDate = "01/" + *year;
    } else if (const auto iso = DigitParts(date, '-', 2); iso && (*iso)[0].size() == 4) {
      const auto year = KeptYear((*iso)[0], date, "the date created", problem);
      if (!year) return false;
      typedDate = (*iso)[1] + "/" + *year;
    } else if (const auto parts = DigitParts(date, '/', 2); parts && (*parts)[1].size() == 4) {
      const auto year = KeptYear((*parts)[1], date, "the date created", problem);
      if (!year) return false;
      typedDate = (*parts)[0] + "/" + *year;
    }
    const std::optional<std::string> created = AcceptedSlideValue(sf::kDate, typedDate);
    if (!created || !IsMonthYear(*created)) {
      problem = date.empty() ? "the date created is missing"
                             : "the date created " + Quoted(date) +
                                   " is no month 1 to 12 and year (mm/yy, mm/yyyy, yyyy or "
                                   "yyyy-mm)";
      return false;
    }
    row.created = *created;
    return true;
  }

  bool ReadSlideSizes(SlideRow& row, std::string& problem) {
    const char* sizeLabels[2] = {"the height", "the width"};
    const char* sizeColumns[2] = {"height", "width"};
    for (int i = 0; i < 2; ++i) {
      const std::string& value = Value({sizeColumns[i]});
      const auto typed = Typed(value, 4, 'N', sizeLabels[i], problem);
      if (!typed) return false;
      const auto accepted = AcceptedSlideValue(i == 0 ? sf::kHeight : sf::kWidth, *typed);
      if (!accepted || (!accepted->empty() && !IsTypedNumber(*accepted))) {
        problem = std::string(sizeLabels[i]) + " " + Quoted(value) + " is no size in inches";
        return false;
      }
      row.sizes[i] = *accepted;
    }
    return true;
  }

  // The subject and the media, by number or name.
  bool ReadSlideLists(SlideRow& row, std::string& problem) {
    const std::string& subjectValue = Value({"subject"});
    const auto subject =
        AcceptedSlideValue(sf::kSubject, ListNumberText(subjectValue, SubjectList()));
    if (!subject || !AllDigits(*subject)) {
      problem = subjectValue.empty()
                    ? "the subject is missing"
                    : "the subject " + Quoted(subjectValue) + " is no subject number (1 to " +
                          std::to_string(kSubjectCount) + ") or name: " + ListNames(SubjectList());
      return false;
    }
    const std::string& mediaValue = Value({"media"});
    const auto media = AcceptedSlideValue(sf::kMedia, ListNumberText(mediaValue, MediaList()));
    if (!media || !AllDigits(*media)) {
      problem = mediaValue.empty()
                    ? "the media is missing"
                    : "the media " + Quoted(mediaValue) + " is no media number (1 to " +
                          std::to_string(kMediaCount) + ") or name: " + ListNames(MediaList());
      return false;
    }
    row.subject = *subject;
    row.media = *media;
    return true;
  }

  bool ReadSlideTexts(SlideRow& row, std::string& problem) {
    const char* textColumns[2] = {"key_words", "title"};
    const char* textLabels[2] = {"the key words", "the title"};
    for (int i = 0; i < 2; ++i) {
      const auto typed = Typed(Value({textColumns[i]}), 50, 'U', textLabels[i], problem);
      if (!typed) return false;
      const auto accepted = AcceptedSlideValue(i == 0 ? sf::kKeyWords : sf::kTitle, *typed);
      if (!accepted) {
        problem = std::string(i == 0 ? "the key words are" : "the title is") + " missing";
        return false;
      }
      row.texts[i] = *accepted;
    }
    return true;
  }

  // Whether a slide with the same key is filed (unless duplicates are
  // allowed); the problem says which.
  bool IsDuplicateSlide(bool deleted, const std::string& key, std::size_t keyHash,
                        std::string& problem) {
    if (!options_.allowDuplicates) {
      const auto [first, last] = slideKeys_.equal_range(keyHash);
      for (auto same = first; same != last; ++same) {
        const SlideRecord other = data_.slides.At(same->second);
        if (SlideKeyOf(other, other.RecordNumber != 0) != key) continue;
        RowProblem(problem, "a duplicate of " + std::string(deleted ? "deleted slide " : "slide ") +
                                Trim(other.SlideNumber) +
                                " (the same date, subject, media, key words and title); "
                                "--allow-duplicates files it all the same");
        return true;
      }
    }
    return false;
  }

  // The sequence of the slide: the one its slide_number keeps, or the next
  // one; composed is its whole slide number. Nothing, with the problem, when
  // the slide number given is malformed, disagrees with the fields or is
  // taken.
  std::optional<std::int32_t> SlideSequenceOf(const SlideRow& row, std::string& composed,
                                              std::string& problem) {
    const std::string& given = Value({"slide_number"});
    const int kept = KeptSequence(given);
    if (kept < 0 || (kept == 0 && !given.empty()) || kept > kLastSlideSequence) {
      problem = "the slide number " + Quoted(given) + " is not of the form yy-nnnnn-SM";
      return std::nullopt;
    }
    const std::int32_t sequence = kept > 0 ? kept : counters_.NextSlideSequence();
    composed = SlideNumber{row.created.substr(3, 2), SlideNumber::SequenceText(sequence),
                           std::string(1, ListLetter(row.SubjectNumber())),
                           std::string(1, ListLetter(row.MediaNumber()))}
                   .Text();
    if (given.size() == kSlideNumberWidth && given != composed) {
      problem = "the slide number " + Quoted(given) +
                " does not agree with the date, subject and media, which make " + composed;
      return std::nullopt;
    }
    if (kept > 0 && recordOfSequence_[static_cast<std::size_t>(kept)] != 0) {
      problem = "the slide number " + Quoted(given) + " is in use: sequence " +
                SlideNumber::SequenceText(sequence) + " is taken";
      return std::nullopt;
    }
    return sequence;
  }

  // The form's fields as the new-slide form leaves them for the filing.
  void FillSlideForm(const SlideRow& row) {
    Ui& ui = session_.ui;
    auto& v = ui.form.FieldValue;
    v[sf::kDate] = row.created;
    v[sf::kHeight] = row.sizes[0];
    v[sf::kWidth] = row.sizes[1];
    v[sf::kSubject] = row.subject;
    v[sf::kKeyWords] = row.texts[0];
    v[sf::kTitle] = row.texts[1];
    v[sf::kMedia] = row.media;
    session_.slide = SlideRecord{};
  }

  // Files the slide of the form, numbered composed, into the image at the
  // next slide record, with the counters stepped as the filing of a slide
  // steps them; returns its record number, or nothing (with the problem) when
  // no slide can be filed.
  std::optional<std::int32_t> FileSlideRecord(const SlideRow& row, const std::string& composed,
                                              std::int32_t sequence, std::string& problem) {
    if (auto refusal = counters_.NewSlideRefusal(sequence, session_.slides.RecordCount())) {
      RowProblem(problem, *refusal);
      return std::nullopt;
    }
    const std::int32_t record = counters_.NextSlideRecord();
    session_.slide = SlideFromForm(session_, composed, record);
    // A deleted one is marked as the deletion leaves a slide; the index,
    // built from all records at the end, gives it the deleted-slide key.
    if (row.deleted) session_.slide.RecordNumber = 0;
    Put(data_.slides, record, session_.slide);
    if (!row.deleted) {
      liveOfSequence_[static_cast<std::size_t>(sequence)] = record;
      titles_.emplace(std::hash<std::string>{}(Trim(row.texts[1])), record);
    }
    // A kept sequence below the counter leaves the counter where it was.
    counters_.SlideFiled(sequence);
    data_.slides.header.NextRecordNumber = counters_.NextSlideRecord();
    data_.slides.header.NextSlideSequence = counters_.NextSlideSequence();
    recordOfSequence_[static_cast<std::size_t>(sequence)] = record;
    return record;
  }

  void AddHistoryOfSlide(std::int32_t slide, std::int32_t history) {
    if (slide < 2 || slide > kLastSlideRecord || history < 2) return;
    if (nextHistory_.size() <= static_cast<std::size_t>(history))
      nextHistory_.resize(static_cast<std::size_t>(history) + 1, 0);
    nextHistory_[static_cast<std::size_t>(history)] =
        firstHistory_[static_cast<std::size_t>(slide)];
    firstHistory_[static_cast<std::size_t>(slide)] = history;
  }

  // The live histories of a slide, in record order.
  std::vector<HistoryRecord> HistoriesOfSlide(std::int32_t slide) const {
    std::vector<HistoryRecord> histories;
    if (slide < 2 || slide > kLastSlideRecord) return histories;
    for (std::int32_t h = firstHistory_[static_cast<std::size_t>(slide)]; h != 0;
         h = nextHistory_[static_cast<std::size_t>(h)])
      histories.push_back(data_.histories.At(h));
    std::reverse(histories.begin(), histories.end());
    return histories;
  }

  // Loads record into the slide buffer as the forms have a chosen slide.
  void Choose(std::int32_t record) {
    session_.slide = data_.slides.At(record);
    // A deleted slide (of a deleted history) keeps its number for the link.
    session_.slide.RecordNumber = record;
  }

  // The slide a history or photo-facts row names, looked up as the forms do
  // (its sequence in index 1), or by its title, into the slide buffer; false
  // when none is filed. A deleted row may name a deleted slide.
  bool FindSlide(bool deleted, std::string& problem) {
    const std::string& value = Value({"slide", "slide_number"});
    if (value.empty()) return FindSlideByTitle(problem);
    if (!CanNameASlide(value)) {
      problem = "the slide " + Quoted(value) + " is no slide number";
      return false;
    }
    // As index 1 finds a typed number: by its five-digit sequence.
    const std::string typed = SlideNumber::TypedSequence(value);
    const int sequence = typed.size() == 5 && AllDigits(typed) ? std::atoi(typed.c_str()) : 0;
    const std::int32_t found =
        sequence > 0
            ? (deleted ? recordOfSequence_ : liveOfSequence_)[static_cast<std::size_t>(sequence)]
            : 0;
    if (found != 0 && deleted) {
      Choose(found);
      return true;
    }
    if (found != 0) {
      SlideRecord slide = data_.slides.At(found);
      // The form takes any number with the right sequence; a row that names
      // the whole number must name this slide, or it was meant for another.
      if (value.size() == kSlideNumberWidth && Trim(slide.SlideNumber) != value) {
        problem = "the slide " + Quoted(value) + " is filed as " + Trim(slide.SlideNumber);
        return false;
      }
      session_.slide = std::move(slide);
      return true;
    }
    problem = "there is no slide filed with the number " + Quoted(value);
    return false;
  }

  bool FindSlideByTitle(std::string& problem) {
    const std::string& value = Value({"slide_title"});
    if (value.empty()) {
      problem = "the slide is missing (no slide number and no slide_title)";
      return false;
    }
    const std::string title = Trim(TypedUpperCase(value));
    const auto [first, last] = titles_.equal_range(std::hash<std::string>{}(title));
    std::vector<std::int32_t> records;
    for (auto it = first; it != last; ++it)
      if (Trim(data_.slides.At(it->second).Title) == title) records.push_back(it->second);
    const auto count = records.size();
    if (count == 1) {
      Choose(records.front());
      return true;
    }
    if (count == 0) {
      problem = "no slide is filed with the title " + Quoted(value);
      return false;
    }
    std::sort(records.begin(), records.end());
    std::string numbers;
    for (const std::int32_t record : records)
      numbers += (numbers.empty() ? "" : ", ") + Trim(data_.slides.At(record).SlideNumber);
    problem = std::to_string(count) + " slides have the title " + Quoted(value) + " (" + numbers +
              "): name the slide by its number";
    return false;
  }

  void FileHistoryRow(const CsvRow&, std::string& problem, std::string& filed) {
    static constexpr const char* kKinds[] = {"submission", "show", "sale", "gift", "award"};
    const bool deleted = Deleted(problem);
    if (!problem.empty()) return;
    std::string kindValue = Value({"kind"});
    if (kindValue.empty()) kindValue = Value({"kind_name"});
    int kind = 0;
    for (int k = 1; k <= 5; ++k) {
      if (kindValue == std::to_string(k) || Lower(kindValue) == kKinds[k - 1]) kind = k;
    }
    if (kind == 0) {
      problem = "the kind " + Quoted(kindValue) +
                " is none of submission, show, sale, gift, award (or 1 to 5)";
      return;
    }
    if (!FindSlide(deleted, problem)) return;

    struct FieldRule {
      int field;
      const char* column;
      const char* iso;  // the export's column of the same date as yyyy-mm-dd
      const char* label;
      std::size_t width;
      char type;
    };
    static constexpr FieldRule kRules[] = {
        {hf::kPlace, "place", nullptr, "the place", 38, 'U'},
        {hf::kStreet, "street", nullptr, "the street", 26, 'U'},
        {hf::kCity, "city", nullptr, "the city", 19, 'U'},
        {hf::kState, "state", nullptr, "the state", 13, 'U'},
        {hf::kZip, "zip", nullptr, "the zip code", 5, 'N'},
        {hf::kEventDate, "event_date", "event_date_iso", "the event date", 10, 'A'},
        {hf::kFollowUpDate, "follow_up_date", "follow_up_date_iso", "the follow-up date", 10, 'A'},
        {hf::kAmount, "amount", nullptr, "the amount", 8, 'N'},
        {hf::kOccasion, "occasion", nullptr, "the occasion", 38, 'U'},
    };
    auto& v = session_.ui.form.FieldValue;
    for (const FieldRule& rule : kRules) {
      const std::string value = rule.iso ? Value({rule.column, rule.iso}) : Value({rule.column});
      const bool isDate = rule.field == hf::kEventDate || rule.field == hf::kFollowUpDate;
      std::string typedValue = value;
      if (isDate) {
        const auto date = HistoryDate(value, rule.label, problem);
        if (!date) return;
        typedValue = *date;
      } else if (rule.field == hf::kAmount) {
        typedValue = PlainAmount(value);
      }
      const auto typed = Typed(typedValue, rule.width, rule.type, rule.label, problem);
      if (!typed) return;
      const HistoryValue accepted = AcceptedHistoryValue(rule.field, *typed);
      const std::string& kept = accepted.value;
      const bool badForm =
          !kept.empty() &&
          ((isDate && !IsEventDate(kept)) ||
           ((rule.field == hf::kZip || rule.field == hf::kAmount) && !IsTypedNumber(kept)));
      if (accepted.refused || badForm) {
        if (value.empty()) {
          problem = std::string(rule.label) + " is missing";
        } else if (isDate) {
          problem = std::string(rule.label) + " " + Quoted(value) + " is no date mm/dd/yy";
        } else if (rule.field == hf::kZip) {
          problem = std::string(rule.label) + " " + Quoted(value) + " is shorter than 5 digits";
        } else {
          problem = std::string(rule.label) + " " + Quoted(value) + " is no number";
        }
        return;
      }
      v[rule.field] = kept;
    }
    const HistoryRecord candidate = BuildHistoryRecord(session_, session_.slide.SlideNumber,
                                                       counters_.NextHistoryRecord(), kind);
    std::vector<HistoryRecord> histories;
    if (!deleted) histories = HistoriesOfSlide(candidate.SlideRecordNumber);
    if (!deleted && !options_.allowDuplicates) {
      for (const HistoryRecord& other : histories) {
        if (!SameHistory(other, candidate)) continue;
        RowProblem(problem, "a duplicate of a " + std::string(kKinds[kind - 1]) + " of slide " +
                                Trim(candidate.SlideNumber) +
                                " already filed (every field the same); --allow-duplicates "
                                "files it all the same");
        return;
      }
    }
    if (!deleted && kind >= 1 && kind <= 4) {
      if (const auto clash = FilingClash(histories, candidate, window_))
        warning_ = Cp437ToUtf8(ClashSentence(Trim(candidate.SlideNumber), *clash)) +
                   " (the history form would ask before filing it)";
    }
    const std::int32_t record = counters_.NextHistoryRecord();
    if (auto refusal = FileHistoryRecord(deleted, kind)) {
      RowProblem(problem, *refusal);
      return;
    }
    if (!deleted) AddHistoryOfSlide(candidate.SlideRecordNumber, record);
    if (options_.listFiled)
      filed = std::string(deleted ? "deleted " : "") + kKinds[kind - 1] + " of slide " +
              Trim(session_.history.SlideNumber) + ": " + Quoted(session_.history.Place) + " " +
              window_.FourDigitDate(Trim(session_.history.EventDate));
  }

  // A history date as the form's mask leaves it (mm/dd/yy) from m/d/yy,
  // m/d/yyyy or yyyy-mm-dd; other text as it is (the checks judge it);
  // nothing when its four-digit year cannot be kept.
  std::optional<std::string> HistoryDate(const std::string& value, const char* label,
                                         std::string& problem) {
    std::string month, day, year;
    if (const auto iso = DigitParts(value, '-', 3); iso && (*iso)[0].size() == 4) {
      year = (*iso)[0];
      month = (*iso)[1];
      day = (*iso)[2];
    } else if (const auto parts = DigitParts(value, '/', 3)) {
      month = (*parts)[0];
      day = (*parts)[1];
      year = (*parts)[2];
    } else {
      return value;
    }
    if (month.size() > 2 || day.size() > 2 || (year.size() != 2 && year.size() != 4)) return value;
    const auto kept = KeptYear(year, value, label, problem);
    if (!kept) return std::nullopt;
    return TwoDigit(std::atoi(month.c_str())) + "/" + TwoDigit(std::atoi(day.c_str())) + "/" +
           *kept;
  }

  // Files the history of the form as FileHistory does, as a live or a
  // deleted record; its index entries come with the index built from all
  // records at the end.
  std::optional<std::string> FileHistoryRecord(bool deleted, int kind) {
    if (auto problem =
            HistoryFilingProblem(counters_, session_.histories.RecordCount(), session_.index))
      return problem;
    const std::int32_t record = counters_.NextHistoryRecord();
    session_.history = BuildHistoryRecord(session_, session_.slide.SlideNumber, record, kind);
    if (deleted) session_.history.RecordNumber = 0;
    Put(data_.histories, record, session_.history);
    counters_.HistoryFiled();
    data_.histories.header.NextRecordNumber = counters_.NextHistoryRecord();
    return std::nullopt;
  }

  // Files photo facts as FileNewPhotoFacts does, without their index entry
  // (it comes with the index built at the end).
  bool FilePhotoFacts(std::int32_t slideRecord, const std::string& slideNumber,
                      const PhotoFacts& facts) {
    const std::optional<std::int32_t> number = counters_.NewPhotoRecord(data_.photos.wholeRecords);
    if (!number) return false;
    const std::int32_t record = *number;
    SlideRecord slide = data_.slides.At(slideRecord);
    PhotoFactsRecord& photo = session_.photo;
    FillNewPhotoRecord(photo, record, slideRecord, slideNumber, facts);
    Put(data_.photos, record, photo);
    slide.PhotoRecordNumber = record;
    data_.slides.Set(slideRecord, slide);
    counters_.PhotoFiled(record);
    data_.photos.header.NextRecordNumber = counters_.NextPhotoRecord();
    return true;
  }

  void FilePhotoRow(const CsvRow&, std::string& problem, std::string& filed) {
    const bool deleted = Deleted(problem);
    if (!problem.empty()) return;
    if (deleted) {
      // Deleted photo facts are reached from no slide; there is nothing to
      // keep them for.
      const std::string& value = Value({"slide", "slide_number"});
      warning_ = "deleted photo facts of slide " + Quoted(value) + " are left out";
      leftOut_ = true;
      return;
    }
    if (!FindSlide(deleted, problem)) return;
    const SlideRecord& slide = session_.slide;
    if (slide.Media < FirstPhotoMedium) {
      problem = "slide " + Trim(slide.SlideNumber) + " is not of a photographic medium";
      return;
    }
    if (slide.PhotoRecordNumber != 0) {
      problem = "slide " + Trim(slide.SlideNumber) + " already has photo facts";
      return;
    }
    PhotoFacts facts;
    for (int i = 0; i < PhotoFactsRecord::kFactCount; ++i) {
      const auto index = static_cast<std::size_t>(i);
      const std::string& column = PhotoFactColumns()[index];
      const std::size_t width = PhotoFactsRecord::kFacts[index].width;
      const auto typed = Typed(Value({column}), width, PhotoFactUpperCase(i) ? 'U' : 'A',
                               "the " + column, problem);
      if (!typed) return;
      facts[index] = PadTo(*typed, width);
    }
    const std::string slideNumber = slide.SlideNumber;
    column_.clear();
    if (!FilePhotoFacts(slide.RecordNumber, slideNumber, facts)) {
      problem = "VRNXCAMR.DAT is full: the index cannot reach a record beyond 32767.";
      return;
    }
    if (options_.listFiled) filed = "photo facts of slide " + Trim(slideNumber);
  }

  Session& session_;
  DataSet& data_;
  const ImportOptions& options_;
  const CenturyWindow& window_;
  ImportResult& result_;
  // The numbers the rows are filed under, in step with the image's headers.
  RecordCounters counters_;

  // The file being read.
  const CsvTable* table_ = nullptr;
  std::string file_;
  std::vector<bool> used_columns_;
  std::unordered_map<std::string_view, std::ptrdiff_t> columnOf_;
  // The row being filed: its used values in code page 437, the column a
  // refusal names and what it warns of.
  std::vector<std::string> values_;
  std::string column_;
  std::string warning_;
  bool leftOut_ = false;  // neither filed nor refused: only warned of
  std::vector<RefusedRows> refused_;

  // Every sequence a slide record of the directory or of this import holds,
  // and its record.
  std::vector<std::int32_t> recordOfSequence_ =
      std::vector<std::int32_t>(kLastSlideSequence + 1, 0);
  // The slides filed by the hash of what makes one a duplicate (SlideKey:
  // live and deleted apart); the live ones by title.
  std::unordered_multimap<std::size_t, std::int32_t> slideKeys_;
  std::unordered_multimap<std::size_t, std::int32_t> titles_;  // by the title's hash
  // The live histories by their slide record.
  // (a list through the records: the first of each slide, the next of each)
  std::vector<std::int32_t> firstHistory_ = std::vector<std::int32_t>(kLastSlideRecord + 1, 0);
  std::vector<std::int32_t> nextHistory_;
  // The live slides by their sequence, as index 1 finds them.
  std::vector<std::int32_t> liveOfSequence_ = std::vector<std::int32_t>(kLastSlideSequence + 1, 0);
};

bool AnyDataFile(const fs::path& dir) {
  for (const char* name : kFileNames) {
    std::error_code error;
    if (fs::exists(dir / name, error)) return true;
  }
  return false;
}

}  // namespace

ImportInput ReadImportInput(const ImportOptions& options) {
  const auto read = [&options](const std::optional<fs::path>& path) -> std::optional<CsvTable> {
    if (!path) return std::nullopt;
    try {
      return ParseCsv(ReadWhole(*path), options.csv);
    } catch (const FatalError& e) {
      throw FatalError(path->filename().string() + ": " + e.what());
    }
  };
  ImportInput input;
  input.slides = read(options.slides);
  input.histories = read(options.histories);
  input.photoFacts = read(options.photoFacts);
  return input;
}

ImportResult ImportSpreadsheet(const ImportOptions& options, const Clock& clock) {
  return ImportSpreadsheet(options, ReadImportInput(options), clock);
}

ImportResult ImportSpreadsheet(const ImportOptions& options, ImportInput input,
                               const Clock& clock) {
  std::optional<CsvTable>& slides = input.slides;
  std::optional<CsvTable>& histories = input.histories;
  std::optional<CsvTable>& photos = input.photoFacts;

  // A scratch copy an interrupted import left in the directory goes first.
  ImportResult result;
  FileSystem& disk = *options.disk;
  result.finished = RemoveStagingLeftovers(options.dir, disk);
  if (AnyDataFile(options.dir) && !CheckDataDirectory(options.dir).Sound()) {
    throw FatalError("the files in " + options.dir.string() +
                     " have problems (varnolix-tool check names them); mend them before an "
                     "import");
  }

  // With --apply the scratch copy sits in the directory itself, so that its
  // files can be renamed into place.
  ScratchDir scratch(options.apply ? options.dir / (std::string(kImportScratchPrefix) + "XXXXXX")
                                   : fs::temp_directory_path() / "varnolix-import-XXXXXX");
  for (const char* name : kFileNames) {
    std::error_code error;
    if (fs::exists(options.dir / name, error))
      if (const std::string why = CopyToNewFile(disk, options.dir / name, scratch.Path() / name);
          !why.empty()) {
        throw FatalError(why);
      }
  }

  Screen screen;
  SilentDisplay display;
  UnattendedKeyboard keyboard;
  DiscardingPrinter printer;
  Session session(screen, display, keyboard, printer, clock, scratch.Path(), disk);
  const RecordStore::DeferredSync deferred(session.store);
  session.StartUp();
  const CenturyWindow window(clock.Date());
  // The records are filed into this image of the files, which is written
  // once at the end.
  DataSet data = LoadDataSet(scratch.Path());
  std::vector<std::pair<fs::path, std::string>> refusedFiles;
  try {
    Importer importer(session, data, options, window, result);
    if (slides) importer.Slides(*slides, *options.slides);
    if (histories) importer.Histories(*histories, *options.histories);
    if (photos) importer.Photos(*photos, *options.photoFacts);
    for (std::size_t i = 0; i < importer.Refused().size(); ++i) {
      const RefusedRows& rows = importer.Refused()[i];
      if (rows.rows.empty()) continue;
      refusedFiles.emplace_back(rows.path, RefusedFileText(rows));
      result.files[i].refusedFile = rows.path;
    }
  } catch (const BrokenIndexError& e) {
    throw FatalError(std::string("the index disagrees with the records: ") + e.what());
  } catch (const KeyWantedUnattended&) {
    throw FatalError("the index disagrees with the records");
  }
  // The session wrote nothing: the records went into the image.
  session.ShutDown();
  slides.reset();
  histories.reset();
  photos.reset();

  WriteImage(scratch.Path() / kSlideFileName, data.slides, true, disk);
  WriteImage(scratch.Path() / kHistoryFileName, data.histories, false, disk);
  WriteImage(scratch.Path() / kPhotoFileName, data.photos, false, disk);
  BuildScratchIndex(scratch.Path() / kIndexFileName, std::move(data), clock, disk);

  if (!options.apply || (result.refused > 0 && !options.skipRefused)) {
    for (ImportFileSummary& file : result.files) file.refusedFile.reset();
    return result;
  }
  if (options.beforeChange) options.beforeChange();
  // The refused rows are kept for the user to mend before anything changes,
  // so that none is lost if the replacement fails.
  for (const auto& [path, text] : refusedFiles) WriteRefusedFile(path, text);
  std::vector<StagedFile> files;
  for (const char* name : kFileNames) files.push_back({scratch.Path() / name, options.dir / name});
  try {
    result.warnings = CommitFileSet(options.dir, files, options.faults, disk).warnings;
  } catch (const CommitIncompleteError&) {
    // The journal names the scratch files now: the next start puts them in
    // place.
    scratch.Keep();
    throw;
  }
  result.applied = true;
  return result;
}

}  // namespace varnolix
