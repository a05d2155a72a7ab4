// What the maintenance work costs on a large collection (30,000 slides with
// three key words each, 30,000 histories, photo facts for the photographic
// slides), each job beside the same job in SQLite on the same records in the
// same run:
//
//   check       CheckDataDirectory        vs PRAGMA integrity_check
//   rebuild     rebuild-index             vs REINDEX
//   export csv  ExportDataSet (CSV)       vs the rows written as sqlite3 -csv -header does
//   export json ExportDataSet (JSON Lines) vs the rows written as sqlite3 -json does
//   import      varnolix-tool import --apply and its dry run (child processes, bar 50 MB)
//                                         vs sqlite3 .import of the same CSV files and
//                                            ten CREATE INDEX
//
// and, against their bars, the real programs in a pseudo-terminal or as a
// child process:
//
//   start-up    varnolix until the main menu is drawn (bar 0.1 s, 25 MB), with
//               the files unchanged since the newest snapshot, and with a
//               snapshot due (written in the background after the menu)
//   snapshot    WriteSnapshotOf the data directory (read, compress, write,
//               read back and check, a piece at a time), ReadSnapshotFiles,
//               the change look of each start (ReadDataFileSums); the
//               snapshot's size
//   print-out   slide print-out menu item B, all slides (bar 0.5 s)
//   tool check  varnolix-tool check (bar 25 MB)
//   where       varnolix-tool where, as text and as CSV, beside varnolix-tool
//               export in the same runs (bar: the export's time and memory)
//
// Every job runs at least five times; the median and the spread (fastest,
// slowest) are printed, and the ratios are of the medians. Peak memory is the
// child's maximum resident set size. The SQLite database has one table per
// data file (the columns the export writes, the texts as the export gives
// them), one indexed column per index key of the record and a table of key
// words (word, record) indexed as index 13 is, in WAL mode with
// synchronous=NORMAL. A plain program, not a timed test.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLIX_BENCH=ON
//   cmake --build build/bench --target maintenance_bench varnolix varnolix-tool
//   build/bench/bench/maintenance_bench [--runs N] [--only JOB] [DIR]
//
// JOB is one of check, start-up, export, where, rebuild, undelete, import, print-out.
//
// With DIR the data set is kept there (and re-used when it is already
// there); without, it is made in the temporary directory and removed.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "backup/snapshot.h"
#include "export/export.h"
#include "index/key_catalogue.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "records/lists.h"
#include "repair/data_set.h"
#include "repair/index_entries.h"
#include "repair/index_repair.h"
#include "repair/integrity_check.h"
#include "session/session.h"
#include "shell/main_loop.h"
// The same writer the tests prepare their data sets with: records through
// the codecs, keys through the index engine and the key catalogue.
#include "platform/text.h"
#include "support/fixed_clock.h"
#include "tests/repair/data_set_builder.h"
#include "tests/support/headless_display.h"
#include "tests/support/recording_printer.h"
#include "tests/support/scripted_keyboard.h"

#ifndef VARNOLIX_PROGRAM
#define VARNOLIX_PROGRAM "varnolix"
#endif
#ifndef VARNOLIX_TOOL
#define VARNOLIX_TOOL "varnolix-tool"
#endif

namespace varnolix {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kSlides = 30000;
constexpr int kHistories = 30000;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Stats {
  double median = 0;
  double low = 0;
  double high = 0;
  long peakKb = 0;  // the largest peak of the runs, when measured
};

Stats Summarise(std::vector<double> seconds, long peakKb = 0) {
  std::sort(seconds.begin(), seconds.end());
  Stats s;
  const std::size_t n = seconds.size();
  s.median = n % 2 == 1 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
  s.low = seconds.front();
  s.high = seconds.back();
  s.peakKb = peakKb;
  return s;
}

Stats Repeat(int runs, const std::function<void()>& work) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    seconds.push_back(Since(start));
  }
  return Summarise(seconds);
}

void Fail(const std::string& what) {
  throw std::runtime_error(what);
}

// ---------------------------------------------------------------------------
// The data set.

void Build(const fs::path& dir) {
  std::mt19937 random(20261222);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<std::string> words;
  for (int i = 0; i < 400; ++i) words.push_back("WORD" + std::to_string(i));
  testing::DataSetBuilder b(dir);
  std::vector<std::int32_t> slides;
  for (int i = 0; i < kSlides; ++i) {
    testing::DataSetBuilder::Slide typed;
    typed.dateCreated = "0" + std::to_string(1 + pick(9)) + "/" + std::to_string(70 + pick(30));
    typed.subject = 1 + pick(12);
    typed.media = 1 + pick(20);
    typed.title =
        "STUDY OF " + words[static_cast<std::size_t>(pick(400))] + " " + std::to_string(i);
    typed.keyWords = words[static_cast<std::size_t>(pick(400))] + ", " +
                     words[static_cast<std::size_t>(pick(400))] + ", " +
                     words[static_cast<std::size_t>(pick(400))];
    // The records only: the index is built by a rebuild afterwards.
    const std::int32_t n = b.AddSlide(typed, {0, true});
    slides.push_back(n);
    if (typed.media >= 17) b.AddPhoto(n, "NIKON F3", true, {0, true});
  }
  for (int i = 0; i < kHistories; ++i) {
    const std::string date = "0" + std::to_string(1 + pick(9)) + "/1" + std::to_string(pick(9)) +
                             "/" + std::to_string(70 + pick(30));
    b.AddHistory(slides[static_cast<std::size_t>(pick(kSlides))], 1 + pick(5), date, "CITY GALLERY",
                 "SPRING SHOW", {0, true});
  }
}

std::uintmax_t Size(const fs::path& file) {
  return fs::file_size(file);
}

// ---------------------------------------------------------------------------
// The same records in SQLite.

std::string Text(const std::string& stored) {
  return Cp437ToUtf8(TrimRight(stored));
}

constexpr auto ListName = ExportedListName;

class Db {
 public:
  explicit Db(const fs::path& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) Fail("sqlite3_open " + path.string());
  }
  ~Db() { sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string what = error ? error : "?";
      sqlite3_free(error);
      Fail("sqlite: " + what + " in " + sql);
    }
  }
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      Fail(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
    }
    return s;
  }
  sqlite3* get() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Binds the values of one row (texts, integers, blobs) and steps it.
class Inserter {
 public:
  Inserter(Db& db, const std::string& sql) : db_(db), s_(db.Prepare(sql)) {}
  ~Inserter() { sqlite3_finalize(s_); }
  Inserter(const Inserter&) = delete;
  Inserter& operator=(const Inserter&) = delete;
  Inserter& Int(std::int64_t v) {
    sqlite3_bind_int64(s_, ++at_, v);
    return *this;
  }
  Inserter& Str(const std::string& v) {
    sqlite3_bind_text(s_, ++at_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Inserter& Blob(const std::string& v) {
    sqlite3_bind_blob(s_, ++at_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  void Step() {
    if (sqlite3_step(s_) != SQLITE_DONE) Fail(std::string("sqlite: ") + sqlite3_errmsg(db_.get()));
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
    at_ = 0;
  }

 private:
  Db& db_;
  sqlite3_stmt* s_;
  int at_ = 0;
};

void LoadIntoSqlite(const DataSet& data, const fs::path& path) {
  fs::remove(path);
  fs::remove(path.string() + "-wal");
  fs::remove(path.string() + "-shm");
  Db db(path);
  db.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  db.Exec(
      "CREATE TABLE slides(record INTEGER PRIMARY KEY, slide_number TEXT, date_created TEXT, "
      "height TEXT, width TEXT, subject INTEGER, subject_name TEXT, media INTEGER, media_name "
      "TEXT, key_words TEXT, title TEXT, photo_record INTEGER, k1 BLOB, k2 BLOB, k3 BLOB, k4 BLOB, "
      "k5 BLOB);"
      "CREATE TABLE slide_words(word BLOB, record INTEGER);"
      "CREATE TABLE histories(record INTEGER PRIMARY KEY, slide_record INTEGER, slide_number "
      "TEXT, kind INTEGER, kind_name TEXT, subject INTEGER, media INTEGER, place TEXT, street "
      "TEXT, city TEXT, state TEXT, zip TEXT, event_date TEXT, follow_up_date TEXT, amount TEXT, "
      "occasion TEXT, k6 BLOB, k8 BLOB, k9 BLOB);"
      "CREATE TABLE photo_facts(record INTEGER PRIMARY KEY, slide_record INTEGER, slide_number "
      "TEXT, camera TEXT, lens TEXT, filter TEXT, film TEXT, f_stop TEXT, exposure TEXT, "
      "zone_info TEXT, lights TEXT, film_developer TEXT, developer_temp TEXT, developer_time "
      "TEXT, paper TEXT, paper_developer TEXT, enlarger TEXT, enlarger_f_stop TEXT, "
      "enlarger_time TEXT, comment TEXT, k14 BLOB);");

  // The keys exactly as the index holds them, per (index, record).
  std::map<std::pair<int, std::int32_t>, std::string> keyOf;
  std::vector<std::pair<std::string, std::int32_t>> words;
  for (const IndexEntry& e : DeriveIndexEntries(data)) {
    if (e.ain == kKeyWordIndex) {
      words.emplace_back(e.text, e.record);
    } else {
      keyOf[{e.ain, e.record}] = e.text;
    }
  }
  auto key = [&](int ain, std::int64_t n) {
    const auto it = keyOf.find({ain, static_cast<std::int32_t>(n)});
    return it == keyOf.end() ? std::string() : it->second;
  };

  db.Exec("BEGIN");
  {
    Inserter ins(db, "INSERT INTO slides VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (std::int64_t n = 2; n <= data.slides.LastFiled(); ++n) {
      const SlideRecord& s = data.slides.At(n);
      if (!IsLive(s, n)) continue;
      ins.Int(n).Str(Text(s.SlideNumber)).Str(Text(s.DateCreated)).Str(Text(s.Height));
      ins.Str(Text(s.Width)).Int(s.Subject);
      ins.Str(ListName(SubjectList()[static_cast<std::size_t>(s.Subject)])).Int(s.Media);
      ins.Str(ListName(MediaList()[static_cast<std::size_t>(s.Media)]));
      ins.Str(Text(s.KeyWords)).Str(Text(s.Title)).Int(s.PhotoRecordNumber);
      for (int ain = 1; ain <= 5; ++ain) ins.Blob(key(ain, n));
      ins.Step();
    }
    Inserter word(db, "INSERT INTO slide_words VALUES(?,?)");
    for (const auto& [text, n] : words) {
      word.Blob(text).Int(n);
      word.Step();
    }
    static constexpr const char* kKinds[] = {"submission", "show", "sale", "gift", "award"};
    Inserter hist(db, "INSERT INTO histories VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (std::int64_t n = 2; n <= data.histories.LastFiled(); ++n) {
      const HistoryRecord& h = data.histories.At(n);
      if (!IsLive(h, n)) continue;
      hist.Int(n).Int(h.SlideRecordNumber).Str(Text(h.SlideNumber)).Int(h.Kind);
      hist.Str(kKinds[h.Kind - 1]).Int(h.Subject).Int(h.Media).Str(Text(h.Place));
      hist.Str(Text(h.Street)).Str(Text(h.City)).Str(Text(h.State)).Str(Text(h.Zip));
      hist.Str(Text(h.EventDate)).Str(Text(h.FollowUpDate)).Str(Text(h.Amount));
      hist.Str(Text(h.Occasion));
      hist.Blob(key(kHistorySlideIndex, n))
          .Blob(key(kHistoryYearKindIndex, n))
          .Blob(key(kHistoryKindYearIndex, n));
      hist.Step();
    }
    Inserter photo(db, "INSERT INTO photo_facts VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (std::int64_t n = 2; n <= data.photos.LastFiled(); ++n) {
      const PhotoFactsRecord& p = data.photos.At(n);
      if (!IsLive(p, n)) continue;
      photo.Int(n).Int(p.SlideRecordNumber).Str(Text(p.SlideNumber));
      for (const std::string& fact : p.Facts) photo.Str(Text(fact));
      photo.Blob(key(kPhotoSlideIndex, n));
      photo.Step();
    }
  }
  db.Exec("COMMIT");
  db.Exec(
      "CREATE INDEX slides_k1 ON slides(k1, record); CREATE INDEX slides_k2 ON slides(k2, record);"
      "CREATE INDEX slides_k3 ON slides(k3, record); CREATE INDEX slides_k4 ON slides(k4, record);"
      "CREATE INDEX slides_k5 ON slides(k5, record);"
      "CREATE INDEX slide_words_word ON slide_words(word, record);"
      "CREATE INDEX histories_k6 ON histories(k6, record);"
      "CREATE INDEX histories_k8 ON histories(k8, record);"
      "CREATE INDEX histories_k9 ON histories(k9, record);"
      "CREATE INDEX photo_facts_k14 ON photo_facts(k14, record);");
  db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

bool SqliteIntegrityCheck(const fs::path& path) {
  Db db(path);
  sqlite3_stmt* s = db.Prepare("PRAGMA integrity_check");
  bool ok = false;
  while (sqlite3_step(s) == SQLITE_ROW) {
    ok = std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok") == 0;
  }
  sqlite3_finalize(s);
  return ok;
}

void SqliteReindex(const fs::path& path) {
  Db db(path);
  db.Exec("PRAGMA synchronous=NORMAL; REINDEX;");
}

constexpr const char* kDumpQueries[][2] = {
    {"slides",
     "SELECT record, slide_number, date_created, height, width, subject, subject_name, media, "
     "media_name, key_words, title, photo_record FROM slides"},
    {"histories",
     "SELECT record, slide_record, slide_number, kind, kind_name, subject, media, place, street, "
     "city, state, zip, event_date, follow_up_date, amount, occasion FROM histories"},
    {"photo_facts",
     "SELECT record, slide_record, slide_number, camera, lens, filter, film, f_stop, exposure, "
     "zone_info, lights, film_developer, developer_temp, developer_time, paper, "
     "paper_developer, enlarger, enlarger_f_stop, enlarger_time, comment FROM photo_facts"},
};

// sqlite3's own rules: -csv quotes a field holding a separator, a quote, a
// control byte or a byte past 0x7e, doubles quotes, and ends rows in CRLF;
// -json writes one array of objects per query, escaping as JSON requires.
void PutCsvField(std::FILE* out, const char* text, int bytes) {
  bool quote = false;
  for (int i = 0; i < bytes && !quote; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    quote = c < 0x20 || c == '"' || c == ',' || c > 0x7e;
  }
  if (!quote) {
    std::fwrite(text, 1, static_cast<std::size_t>(bytes), out);
    return;
  }
  std::fputc('"', out);
  for (int i = 0; i < bytes; ++i) {
    if (text[i] == '"') std::fputc('"', out);
    std::fputc(text[i], out);
  }
  std::fputc('"', out);
}

void PutJsonString(std::FILE* out, const char* text, int bytes) {
  std::fputc('"', out);
  for (int i = 0; i < bytes; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': std::fputs("\\\"", out); break;
      case '\\': std::fputs("\\\\", out); break;
      case '\n': std::fputs("\\n", out); break;
      case '\r': std::fputs("\\r", out); break;
      case '\t': std::fputs("\\t", out); break;
      default:
        if (c < 0x20) {
          std::fprintf(out, "\\u%04x", c);
        } else {
          std::fputc(c, out);
        }
    }
  }
  std::fputc('"', out);
}

void SqliteDump(const fs::path& path, const fs::path& outDir, bool json) {
  Db db(path);
  fs::create_directories(outDir);
  for (const auto& [name, sql] : kDumpQueries) {
    const fs::path file = outDir / (std::string(name) + (json ? ".json" : ".csv"));
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (!out) Fail("cannot create " + file.string());
    sqlite3_stmt* s = db.Prepare(sql);
    const int columns = sqlite3_column_count(s);
    if (!json) {
      for (int i = 0; i < columns; ++i) {
        if (i > 0) std::fputc(',', out);
        const char* column = sqlite3_column_name(s, i);
        PutCsvField(out, column, static_cast<int>(std::strlen(column)));
      }
      std::fputs("\r\n", out);
    }
    bool first = true;
    while (sqlite3_step(s) == SQLITE_ROW) {
      if (json) std::fputs(first ? "[{" : ",\n{", out);
      first = false;
      for (int i = 0; i < columns; ++i) {
        if (i > 0) std::fputc(',', out);
        if (json) {
          const char* column = sqlite3_column_name(s, i);
          PutJsonString(out, column, static_cast<int>(std::strlen(column)));
          std::fputc(':', out);
        }
        if (sqlite3_column_type(s, i) == SQLITE_INTEGER) {
          std::fprintf(out, "%lld", static_cast<long long>(sqlite3_column_int64(s, i)));
        } else {
          const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
          const int bytes = sqlite3_column_bytes(s, i);
          if (json) {
            PutJsonString(out, text ? text : "", bytes);
          } else {
            PutCsvField(out, text ? text : "", bytes);
          }
        }
      }
      if (json) {
        std::fputc('}', out);
      } else {
        std::fputs("\r\n", out);
      }
    }
    if (json && !first) std::fputs("]\n", out);
    sqlite3_finalize(s);
    if (std::fclose(out) != 0) Fail("cannot write " + file.string());
  }
}

// ---------------------------------------------------------------------------
// The real programs.

struct ChildResult {
  int status = 0;
  long peakKb = 0;
  // When the launcher forked the program; its own start is not counted.
  Clock::time_point launched;
};

ChildResult Reap(pid_t pid) {
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) Fail("wait4");
  return {status, usage.ru_maxrss, {}};
}

// A child forked from this benchmark is charged with the benchmark's own
// resident pages, which it shares until it execs (the kernel keeps the
// highest resident size across the exec), so its peak would be this
// process's size whenever that is larger. The programs are therefore run by
// a launcher: this binary exec'd afresh (small), which forks the program,
// reaps it and writes its peak to a pipe, as /usr/bin/time does.
constexpr const char* kLauncherFlag = "--peak-of";

// In the launcher: runs argv[0] with argv, writes its peak (KB) and the
// moment it forked it (steady clock ticks) to fd, and ends as it ended.
int RunAsLauncher(int fd, char** argv) {
  const auto launched = Clock::now().time_since_epoch().count();
  const pid_t pid = ::fork();
  if (pid < 0) return 125;
  if (pid == 0) {
    ::close(fd);
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return 125;
  const std::string peak = std::to_string(usage.ru_maxrss) + " " + std::to_string(launched);
  if (::write(fd, peak.data(), peak.size()) != static_cast<ssize_t>(peak.size())) return 125;
  ::close(fd);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The pipe a launcher reports on; the read end stays here.
class PeakPipe {
 public:
  PeakPipe() {
    if (::pipe(fds_) != 0) Fail("pipe");
  }
  ~PeakPipe() {
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  PeakPipe(const PeakPipe&) = delete;
  PeakPipe& operator=(const PeakPipe&) = delete;

  // In the child: execs the launcher on program and args; never returns.
  [[noreturn]] void Exec(const char* program, const std::vector<std::string>& args) {
    ::close(fds_[0]);
    const std::string fd = std::to_string(fds_[1]);
    std::vector<char*> argv{const_cast<char*>("maintenance_bench"),
                            const_cast<char*>(kLauncherFlag), const_cast<char*>(fd.c_str()),
                            const_cast<char*>(program)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
    ::_exit(127);
  }
  // In the parent, after the fork.
  void CloseWriteEnd() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }
  // What the launcher wrote, once it has ended: the peak and the launch.
  void Into(ChildResult& result) {
    char buffer[64];
    std::string text;
    ssize_t got = 0;
    while ((got = ::read(fds_[0], buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos) Fail("the launcher reported no peak");
    result.peakKb = std::stol(text.substr(0, blank));
    result.launched = Clock::time_point(Clock::duration(std::stoll(text.substr(blank + 1))));
  }

 private:
  int fds_[2] = {-1, -1};
};

// program with args, its output thrown away; the time to its exit.
std::pair<double, ChildResult> RunProgram(const char* program,
                                          const std::vector<std::string>& args) {
  const auto start = Clock::now();
  PeakPipe peak;
  const pid_t pid = ::fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    peak.Exec(program, args);
  }
  peak.CloseWriteEnd();
  ChildResult result = Reap(pid);
  const auto end = Clock::now();
  peak.Into(result);
  return {std::chrono::duration<double>(end - std::max(start, result.launched)).count(), result};
}

// varnolix-tool with args, its output thrown away; the time to its exit.
std::pair<double, ChildResult> RunTool(const std::vector<std::string>& args) {
  return RunProgram(VARNOLIX_TOOL, args);
}

// SQLite's shell, for REINDEX as a whole process as a user runs it.
constexpr const char* kSqliteShell = "/usr/bin/sqlite3";

// What sqlite3 runs for the import beside ours: the three CSV files of an
// export through .import (each table made from the header, the rows in one
// transaction), then ten indexes, one for each kind of lookup the program's
// index serves.
std::string SqliteImportScript(const fs::path& csv) {
  return ".mode csv\n"
         ".import '" +
         (csv / "slides.csv").string() +
         "' slides\n"
         ".import '" +
         (csv / "histories.csv").string() +
         "' histories\n"
         ".import '" +
         (csv / "photo_facts.csv").string() +
         "' photo_facts\n"
         "CREATE INDEX slides_number ON slides(slide_number);\n"
         "CREATE INDEX slides_year ON slides(year, slide_number);\n"
         "CREATE INDEX slides_subject ON slides(subject, slide_number);\n"
         "CREATE INDEX slides_media ON slides(media, slide_number);\n"
         "CREATE INDEX slides_title ON slides(title);\n"
         "CREATE INDEX slides_key_words ON slides(key_words);\n"
         "CREATE INDEX histories_slide ON histories(slide_number);\n"
         "CREATE INDEX histories_year_kind ON histories(year, kind);\n"
         "CREATE INDEX histories_kind_year ON histories(kind, year);\n"
         "CREATE INDEX photo_facts_slide ON photo_facts(slide_number);\n";
}

// The program in an 80 x 25 pseudo-terminal in dir. Waits until text has been
// drawn since the last call, reading everything the program writes.
class Terminal {
 public:
  explicit Terminal(const fs::path& dir) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    start_ = Clock::now();
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) Fail("forkpty");
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::setenv("TERM", "xterm", 1);
      peak_.Exec(VARNOLIX_PROGRAM, {});
    }
    peak_.CloseWriteEnd();
  }
  ~Terminal() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Reap(pid_);
    }
    if (master_ >= 0) ::close(master_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Clock::time_point Started() const { return start_; }

  // Seconds from the start of the program until text appeared.
  double WaitFor(const std::string& text, double timeout = 60) {
    while (true) {
      if (seen_.find(text, from_) != std::string::npos) {
        from_ = seen_.find(text, from_) + text.size();
        return Since(start_);
      }
      if (Since(start_) > timeout) Fail("no \"" + text + "\" on the screen; got " + Tail());
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 100) > 0) {
        char buffer[65536];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) Fail("the program ended; it wrote " + Tail());
        seen_.append(buffer, static_cast<std::size_t>(got));
      }
    }
  }

  void Send(const std::string& keys) {
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      Fail("write to the terminal");
    }
  }

  // Reads until the program ends; its peak memory.
  ChildResult Finish() {
    char buffer[65536];
    while (::read(master_, buffer, sizeof buffer) > 0) {
    }
    ChildResult result = Reap(std::exchange(pid_, -1));
    peak_.Into(result);
    return result;
  }

 private:
  std::string Tail() const { return seen_.substr(seen_.size() > 400 ? seen_.size() - 400 : 0); }

  PeakPipe peak_;
  Clock::time_point start_;
  pid_t pid_ = -1;
  int master_ = -1;
  std::string seen_;
  std::size_t from_ = 0;
};

constexpr const char* kMainMenu = "MAIN MENU";

// The program from its start until the main menu is drawn, then quit.
std::pair<double, long> StartUpOnce(const fs::path& dir) {
  Terminal t(dir);
  const auto menu = t.Started() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(t.WaitFor(kMainMenu)));
  t.WaitFor("==>");
  t.Send("q");
  const ChildResult r = t.Finish();
  if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) Fail("the program did not end cleanly");
  // From the fork of the program itself: the launcher's own start is not
  // the program's.
  return {std::chrono::duration<double>(menu - std::max(t.Started(), r.launched)).count(),
          r.peakKb};
}

// Slide print-out menu item B (all slides, oldest year first) into
// VRNXPRN.TXT, from the key to the menu coming back.
double PrintOutOnce(const fs::path& dir) {
  fs::remove(dir / "VRNXPRN.TXT");
  Terminal t(dir);
  t.WaitFor(kMainMenu);
  t.WaitFor("==>");
  t.Send("f");
  t.WaitFor("SLIDE PRINT-OUT MENU");
  t.WaitFor("==>");
  const double start = t.WaitFor("");
  t.Send("b");
  const double end = t.WaitFor("SLIDE PRINT-OUT MENU", 600);
  t.Send("\x1b");
  t.WaitFor("==>");
  t.Send("q");
  t.Finish();
  return end - start;
}

// ---------------------------------------------------------------------------

void Row(const char* job, const Stats& ours, const char* theirName, const Stats* theirs,
         double bar = 0, long barKb = 0) {
  std::printf("%-22s %8.4f s  [%.4f .. %.4f]", job, ours.median, ours.low, ours.high);
  if (ours.peakKb > 0) std::printf("  %6.1f MB", static_cast<double>(ours.peakKb) / 1024);
  if (theirs) {
    std::printf("  | %-18s %8.4f s  [%.4f .. %.4f]  ratio %.2f", theirName, theirs->median,
                theirs->low, theirs->high, ours.median / theirs->median);
  }
  if (bar > 0) {
    std::printf("  | bar %.2f s: %s", bar, ours.median <= bar ? "met" : "NOT MET");
  }
  if (barKb > 0) {
    std::printf(", %ld MB: %s", barKb / 1024, ours.peakKb <= barKb ? "met" : "NOT MET");
  }
  std::printf("\n");
}

// Deletes the slide of the given sequence with its histories and photo facts
// through the utility menu, as a user deletes it.
void DeleteSlide(const fs::path& dir, int sequence) {
  FixedClock clock("12-22-2026", "10:30:00");
  Screen screen;
  HeadlessDisplay display;
  ScriptedKeyboard keyboard;
  RecordingPrinter printer;
  Session session(screen, display, keyboard, printer, clock, dir);
  session.StartUp();
  keyboard.Type("ha");
  keyboard.Type(std::to_string(sequence));
  keyboard.Press(keys::kEnter);
  keyboard.Type("dy");
  keyboard.Press(keys::kEsc);
  keyboard.Type("q");
  RunMainLoop(session);
  session.ShutDown();
  if (!keyboard.Empty()) Fail("the deletion of slide " + std::to_string(sequence) + " left keys");
}

int Main(int argc, char** argv) {
  int runs = 5;
  std::string only;  // one of check, start-up, export, where, rebuild, undelete, import, print-out
  fs::path dir;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(5, std::atoi(argv[++i]));
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      dir = arg;
      keep = true;
    }
  }
  if (dir.empty()) dir = fs::temp_directory_path() / ("vrnx-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);

  FixedClock clock("12-22-2026", "10:30:00");
  if (!fs::exists(dir / "VRNXMAIN.DAT")) {
    const auto start = Clock::now();
    Build(dir);
    RepairDataDirectory(dir, clock, true);
    std::printf("data set written and indexed in %.1f s\n", Since(start));
  }
  std::printf("data set: %d slides, %d histories in %s\n", kSlides, kHistories, dir.c_str());
  std::printf(
      "  VRNXMAIN.DAT %ju bytes, VRNXLOG.DAT %ju, VRNXCAMR.DAT %ju, VRNXMAIN.IDX %ju (%ju nodes)\n",
      Size(dir / "VRNXMAIN.DAT"), Size(dir / "VRNXLOG.DAT"), Size(dir / "VRNXCAMR.DAT"),
      Size(dir / "VRNXMAIN.IDX"), Size(dir / "VRNXMAIN.IDX") / 256 - 1);
  const fs::path sqlitePath = dir / "bench.sqlite";
  LoadIntoSqlite(LoadDataSet(dir), sqlitePath);
  std::printf("  SQLite copy %ju bytes (SQLite %s); median of %d runs [fastest .. slowest]\n\n",
              Size(sqlitePath), sqlite3_libversion(), runs);

  auto wanted = [&](const char* job) { return only.empty() || only == job; };
  bool sound = true;
  bool sqliteOk = true;
  bool repaired = false;
  // The tool as a user runs it, for its peak memory.
  auto toolJob = [&](const char* job, const std::vector<std::string>& args, long barKb) {
    std::vector<double> seconds;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
      const auto [s, r] = RunTool(args);
      if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
        std::printf("  %s ended with status %d\n", job, r.status);
        sound = false;
      }
      seconds.push_back(s);
      peak = std::max(peak, r.peakKb);
    }
    Row(job, Summarise(seconds, peak), "", nullptr, 0, barKb);
  };
  if (wanted("check")) {
    const Stats check = Repeat(runs, [&] { sound = CheckDataDirectory(dir).Sound() && sound; });
    const Stats integrity =
        Repeat(runs, [&] { sqliteOk = SqliteIntegrityCheck(sqlitePath) && sqliteOk; });
    Row("check", check, "integrity_check", &integrity);

    toolJob("varnolix-tool check", {"--dir", dir.string(), "check"}, 25 * 1024);
  }

  if (wanted("start-up")) {
    const Stats look = Repeat(
        runs, [&] { repaired = RepairDataDirectory(dir, clock, false).repaired || repaired; });
    Row("start-up look", look, "", nullptr);

    // A start that finds the files as the newest snapshot holds them takes
    // none; one that finds no snapshot takes one.
    StartUpOnce(dir);
    for (const bool due : {false, true}) {
      std::vector<double> startSeconds;
      long startPeak = 0;
      for (int i = 0; i < runs; ++i) {
        if (due) fs::remove_all(dir / kBackupsFolderName);
        const auto [seconds, peak] = StartUpOnce(dir);
        startSeconds.push_back(seconds);
        startPeak = std::max(startPeak, peak);
        if (due && ListSnapshots(dir / kBackupsFolderName).size() != 1) {
          Fail("the start took no snapshot");
        }
      }
      Row(due ? "start-up, snapshot due" : "start-up to main menu",
          Summarise(startSeconds, startPeak), "", nullptr, 0.1, 25 * 1024);
    }
  }

  if (wanted("snapshot")) {
    const fs::path folder = dir / "bench-snapshots";
    const DataFilesCopy copy = ReadDataFiles(dir);
    std::uint64_t bytes = 0, raw = 0;
    for (const auto& file : copy.files) raw += file ? file->size() : 0;
    std::int64_t moment = 1798200000;
    const Stats write = Repeat(runs, [&] {
      fs::remove_all(folder);
      bytes = WriteSnapshotOf(dir, folder, ++moment).bytes;
    });
    Row("snapshot write+check", write, "", nullptr);
    const fs::path written = ListSnapshots(folder).back().path;
    const Stats read = Repeat(runs, [&] {
      if (ReadSnapshotFiles(written) != copy) Fail("the snapshot does not read back");
    });
    Row("snapshot read", read, "", nullptr);
    const Stats look = Repeat(runs, [&] {
      if (!ListSnapshots(folder).back().Holds(ReadDataFileSums(dir))) Fail("not held");
    });
    Row("snapshot change look", look, "", nullptr);
    std::printf("  snapshot: %ju bytes of %ju (%.1f %%)\n", static_cast<std::uintmax_t>(bytes),
                static_cast<std::uintmax_t>(raw),
                100.0 * static_cast<double>(bytes) / static_cast<double>(raw));
    fs::remove_all(folder);
  }

  if (wanted("export")) {
    for (const bool json : {false, true}) {
      ExportOptions options;
      options.format = json ? ExportFormat::kJsonLines : ExportFormat::kCsv;
      options.outDir = dir / "export";
      const Stats ours = Repeat(runs, [&] { ExportDataSet(LoadDataSet(dir), options); });
      const Stats theirs = Repeat(runs, [&] { SqliteDump(sqlitePath, dir / "sqlite-dump", json); });
      Row(json ? "export json" : "export csv", ours, json ? "sqlite3 -json" : "sqlite3 -csv",
          &theirs);
    }
    toolJob("varnolix-tool export",
            {"--dir", dir.string(), "export", "--out", (dir / "export").string()}, 0);
  }

  if (wanted("where")) {
    // Whole processes, taken in turn in each round so that the machine's
    // load falls on all three alike; the export writes its three files.
    const std::vector<std::string> exportArgs = {"--dir", dir.string(), "export", "--out",
                                                 (dir / "export").string()};
    const std::vector<std::vector<std::string>> whereArgs = {
        {"--dir", dir.string(), "where"}, {"--dir", dir.string(), "where", "--format", "csv"}};
    std::vector<double> exportSeconds;
    std::vector<std::vector<double>> whereSeconds(whereArgs.size());
    long exportPeak = 0;
    std::vector<long> wherePeak(whereArgs.size(), 0);
    auto ran = [&](const std::pair<double, ChildResult>& run) {
      if (!WIFEXITED(run.second.status) || WEXITSTATUS(run.second.status) != 0) {
        std::printf("  a tool run ended with status %d\n", run.second.status);
        sound = false;
      }
      return run;
    };
    for (int i = 0; i < runs; ++i) {
      const auto exported = ran(RunTool(exportArgs));
      exportSeconds.push_back(exported.first);
      exportPeak = std::max(exportPeak, exported.second.peakKb);
      for (std::size_t w = 0; w < whereArgs.size(); ++w) {
        const auto where = ran(RunTool(whereArgs[w]));
        whereSeconds[w].push_back(where.first);
        wherePeak[w] = std::max(wherePeak[w], where.second.peakKb);
      }
    }
    const Stats exported = Summarise(exportSeconds, exportPeak);
    Row("varnolix-tool export", exported, "", nullptr);
    const char* names[] = {"varnolix-tool where", "where --format csv"};
    for (std::size_t w = 0; w < whereArgs.size(); ++w) {
      const Stats where = Summarise(whereSeconds[w], wherePeak[w]);
      Row(names[w], where, "export", &exported, exported.median, exported.peakKb);
    }
  }

  if (wanted("rebuild")) {
    RepairOutcome rebuilt;
    const Stats rebuild = Repeat(runs, [&] { rebuilt = RepairDataDirectory(dir, clock, true); });
    const Stats reindex = Repeat(runs, [&] { SqliteReindex(sqlitePath); });
    Row("rebuild-index", rebuild, "REINDEX", &reindex);
    std::printf("  the rebuilt index: %zu entries in %ju nodes\n", rebuilt.rebuild.entries,
                Size(dir / "VRNXMAIN.IDX") / 256 - 1);

    toolJob("varnolix-tool rebuild", {"--dir", dir.string(), "rebuild-index"}, 0);

    // Whole processes, taking turns: the tool's start, its look at the files
    // and the rebuild, against the shell's start and REINDEX.
    if (fs::exists(kSqliteShell)) {
      std::vector<double> tool;
      std::vector<double> shell;
      long toolPeak = 0;
      long shellPeak = 0;
      for (int i = 0; i < runs; ++i) {
        const auto [t, r] = RunTool({"--dir", dir.string(), "rebuild-index"});
        sound = sound && WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
        tool.push_back(t);
        toolPeak = std::max(toolPeak, r.peakKb);
        const auto [q, sr] =
            RunProgram(kSqliteShell, {sqlitePath.string(), "PRAGMA synchronous=NORMAL; REINDEX;"});
        sqliteOk = sqliteOk && WIFEXITED(sr.status) && WEXITSTATUS(sr.status) == 0;
        shell.push_back(q);
        shellPeak = std::max(shellPeak, sr.peakKb);
      }
      const Stats theirs = Summarise(shell, shellPeak);
      Row("rebuild, processes", Summarise(tool, toolPeak), "sqlite3 REINDEX", &theirs);
    } else {
      std::printf("  (no %s: the whole-process comparison is left out)\n", kSqliteShell);
    }
  }

  if (wanted("undelete")) {
    // A slide deleted in the program (not timed), then brought back by the
    // tool as a whole process: the check before, the copy of the four files,
    // the records and entries, the commit and the check after.
    std::vector<double> seconds;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
      const int sequence = 100 + i;
      DeleteSlide(dir, sequence);
      const auto [t, r] = RunTool({"--dir", dir.string(), "undelete", std::to_string(sequence)});
      sound = sound && WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
      seconds.push_back(t);
      peak = std::max(peak, r.peakKb);
    }
    Row("varnolix-tool undelete", Summarise(seconds, peak), "", nullptr);
    // The list of a deleted slide, its time read from the snapshots the
    // undeletes took.
    DeleteSlide(dir, 200);
    toolJob("varnolix-tool deleted", {"--dir", dir.string(), "deleted"}, 0);
    const auto [t, r] = RunTool({"--dir", dir.string(), "undelete", "200"});
    sound = sound && WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
    std::printf("  (%zu snapshots in %s)\n", ListSnapshots(DefaultBackupsFolder(dir)).size(),
                DefaultBackupsFolder(dir).c_str());
  }

  if (wanted("import")) {
    // The records exported as a user would move them, imported into an
    // empty directory by the tool, and by sqlite3 into an empty database,
    // taking turns within each run.
    const fs::path csv = dir / "import-csv";
    ExportOptions options;
    options.outDir = csv;
    options.today = "12-22-2026";
    ExportDataSet(LoadDataSet(dir), options);
    const fs::path script = dir / "import.sql";
    {
      std::FILE* out = std::fopen(script.c_str(), "w");
      if (!out) Fail("cannot create " + script.string());
      const std::string text = SqliteImportScript(csv);
      std::fwrite(text.data(), 1, text.size(), out);
      std::fclose(out);
    }
    const fs::path into = dir / "import-into";
    const fs::path db = dir / "import.sqlite";
    // The generated histories repeat now and then (random picks): they go in
    // as the records are.
    const std::vector<std::string> files = {
        "--allow-duplicates", (csv / "slides.csv").string(),
        "--histories",        (csv / "histories.csv").string(),
        "--photo-facts",      (csv / "photo_facts.csv").string()};
    std::vector<double> applied, dry, theirs;
    long appliedPeak = 0, dryPeak = 0;
    std::uintmax_t nodes = 0;
    for (int i = 0; i < runs; ++i) {
      for (int job = 0; job < 3; ++job) {
        fs::remove_all(into);
        fs::create_directories(into);
        fs::remove(db);
        std::vector<std::string> args = {"--dir", into.string(), "import"};
        args.insert(args.end(), files.begin(), files.end());
        if (job == 0) args.push_back("--apply");
        const auto [seconds, r] =
            job == 2 ? RunProgram(kSqliteShell, {db.string(), ".read " + script.string()})
                     : RunTool(args);
        if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
          std::printf("  import job %d ended with status %d\n", job, r.status);
          sound = false;
        }
        (job == 0 ? applied : job == 1 ? dry : theirs).push_back(seconds);
        if (job == 0 && !CheckDataDirectory(into).Sound()) {
          std::printf("  the imported directory is not sound\n");
          sound = false;
        }
        if (job == 0) nodes = Size(into / "VRNXMAIN.IDX") / 256 - 1;
        if (job == 0) appliedPeak = std::max(appliedPeak, r.peakKb);
        if (job == 1) dryPeak = std::max(dryPeak, r.peakKb);
      }
    }
    const Stats sqliteImport = Summarise(theirs);
    Row("import --apply", Summarise(applied, appliedPeak), "sqlite3 .import", &sqliteImport, 0,
        50 * 1024);
    Row("import (dry run)", Summarise(dry, dryPeak), "sqlite3 .import", &sqliteImport, 0,
        50 * 1024);
    std::printf("  the imported index: %ju nodes (the rebuilt one: %ju)\n", nodes,
                Size(dir / "VRNXMAIN.IDX") / 256 - 1);
  }

  if (wanted("print-out")) {
    std::vector<double> printSeconds;
    for (int i = 0; i < runs; ++i) printSeconds.push_back(PrintOutOnce(dir));
    Row("print-out of all slides", Summarise(printSeconds), "", nullptr, 0.5);
    std::printf("  VRNXPRN.TXT %ju bytes\n", Size(dir / "VRNXPRN.TXT"));
  }

  const bool after = CheckDataDirectory(dir).Sound();
  std::printf("\nchecks: %s; SQLite integrity_check: %s; start-up look: %s; after all: %s\n",
              sound ? "sound" : "PROBLEMS", sqliteOk ? "ok" : "NOT OK",
              repaired ? "REPAIRED" : "nothing to do", after ? "sound" : "PROBLEMS");
  if (!keep) fs::remove_all(dir);
  return sound && sqliteOk && !repaired && after ? 0 : 1;
}

}  // namespace
}  // namespace varnolix

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == varnolix::kLauncherFlag) {
    return varnolix::RunAsLauncher(std::atoi(argv[2]), argv + 3);
  }
  try {
    return varnolix::Main(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "maintenance_bench: %s\n", error.what());
    return 1;
  }
}
