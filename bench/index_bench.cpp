// The index engine against SQLite on the same workload, in one run:
//   catalogue  the keys of 30,000 slides: indexes 1 to 5 and three key words
//              each in index 13 (240,000 insertions)
//   lookup     30,000 exact lookups by slide sequence in index 1 ("G")
//   walk       index 2 from "F" along "N", ten times over (300,000 steps)
//   delete     10,000 deletions from index 1
// SQLite keeps one table per index (key text and record number, WITHOUT
// ROWID) in two setups:
//   sqlite-wal   its best fit for this use: journal_mode=WAL,
//                synchronous=NORMAL, one transaction per slide filed and per
//                deletion, as the program flushes once per filing
//   sqlite-auto  autocommit, the default rollback journal, synchronous=OFF
// Neither SQLite setup nor the engine flushes to the disk per operation
// (a WAL commit at synchronous=NORMAL does not; the engine's Sync is left
// out likewise), so all three hand the same work to the operating system.
// Every round starts on fresh files and runs the four phases in order; the
// summary gives, per phase, the median time per operation over the rounds,
// the spread [fastest .. slowest] and the engine's ratio to each setup.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLIX_BENCH=ON
//   cmake --build build/bench --target index_bench && build/bench/bench/index_bench [--rounds N]

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "index/index_engine.h"
#include "index/key_catalogue.h"
#include "platform/clock.h"
#include "records/slide_number.h"
#include "support/fixed_clock.h"

namespace varnolix {
namespace {

// The record number of a slide is its position plus one, held in 16 signed bits: 30,000 slides end
// at record 30001, below the limit of 32767, so a much larger figure here needs a wider type.
constexpr int kSlides = 30000;
constexpr int kLookups = 30000;
// Must not exceed kSlides, because main takes the deletions from the front of a shuffled list of
// the slides.
constexpr int kDeletions = 10000;
constexpr int kWalkPasses = 10;

struct Slide {
  std::int16_t record;
  SlideKeyFields fields;
};

// The seed is fixed, so each run built with the same compiler and library works on the same
// slides, and figures from separate runs can be compared.
std::vector<Slide> MakeSlides() {
  static const std::vector<std::string> kWords = {
      "BARN",   "SNOW",   "FIELD",  "RIVER",   "NUDE",     "PORTRAIT", "LIGHT",  "WINTER",
      "CITY",   "TREE",   "HORSE",  "SEA",     "BOAT",     "CHURCH",   "DOOR",   "WOMAN",
      "CHILD",  "SKY",    "STORM",  "GARDEN",  "ROAD",     "WALL",     "MILL",   "BRIDGE",
      "ROCK",   "DUNE",   "HARBOR", "MARKET",  "STATION",  "WINDOW",   "STAIRS", "FOREST",
      "LAKE",   "ISLAND", "DESERT", "CANYON",  "VALLEY",   "MOUNTAIN", "STREET", "SQUARE",
      "TOWER",  "CASTLE", "RUIN",   "TEMPLE",  "FOUNTAIN", "STATUE",   "MASK",   "DANCER",
      "SINGER", "SAILOR", "FARMER", "KITCHEN", "TABLE",    "CHAIR",    "BOTTLE", "FRUIT",
      "FLOWER", "ROSE",   "LILY",   "TULIP",   "IRIS",     "POPPY",    "DAWN",   "DUSK"};
  std::mt19937 rng(1991);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto word = [&]() -> const std::string& {
    return kWords[static_cast<std::size_t>(pick(0, static_cast<int>(kWords.size()) - 1))];
  };
  std::vector<Slide> slides;
  slides.reserve(kSlides);
  for (int i = 1; i <= kSlides; ++i) {
    char number[16];
    // Gives eleven characters such as "75-00001-CF". The middle part is the loop counter, which
    // makes each number unique whatever the random parts are.
    std::snprintf(number, sizeof number, "%02d-%05d-%c%c", pick(60, 99), i, 'A' + pick(0, 11),
                  'A' + pick(0, 19));
    SlideKeyFields f;
    // Just the Number is taken from the helper, so it has the form the key code expects; the empty
    // arguments don't matter, as the other fields are set below.
    f.Number = SlideKeyFieldsOf(number, 0, 0, "", "").Number;
    // The letters at positions 9 and 10 carry subject and media: in "75-00001-CF", C gives subject
    // 3 and F gives media 6. The ranges drawn above keep them within 1 to 12 and 1 to 20.
    f.Subject = number[9] - 'A' + 1;
    f.Media = number[10] - 'A' + 1;
    const int titleWords = pick(1, 4);
    for (int w = 0; w < titleWords; ++w) f.Title += (w ? " " : "") + word();
    std::vector<std::string> words;
    // Draws again on a repeat until three different words are found, so that one slide never
    // offers the same word and record twice to index 13.
    while (words.size() < 3) {
      const std::string& w = word();
      if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    }
    f.KeyWords = words[0] + ", " + words[1] + ", " + words[2];
    // The first slide gets record 2 and the last 30001.
    slides.push_back({static_cast<std::int16_t>(i + 1), f});
  }
  return slides;
}

// The operations of the workload, made the same way on both stores.
class Store {
 public:
  // Round destroys its store through a pointer to this base, so the destructor has to be virtual.
  virtual ~Store() = default;
  virtual void Insert(int ain, const std::string& key, int record) = 0;
  // The first entry not below key: its text and record.
  virtual std::pair<std::string, int> Get(int ain, const std::string& key) = 0;
  // Every entry in order; returns how many.
  virtual long Walk(int ain) = 0;
  // True when the entry with exactly this key and record was there and is gone; false is a miss,
  // which the delete phase treats as an error.
  virtual bool Delete(int ain, const std::string& key, int record) = 0;
  // Around the operations of one filing (a slide's keys, one deletion).
  virtual void BeginFiling() {}
  // Both do nothing by default, which suits the engine store; SqliteStore overrides them to open
  // and commit a transaction.
  virtual void EndFiling() {}
};

// One request object serves for the whole life of the store: each method fills in the fields its
// mode needs, performs the request and reads the answer from the same object. Fields a method
// doesn't set keep what the last call left there, so calls must not overlap.
class EngineStore : public Store {
 public:
  // The request with mode "O" is performed here, before any other method can be called and outside
  // the timed phases.
  explicit EngineStore(const std::filesystem::path& file) : engine_(file, clock_) {
    req_.IndexMode = "O";
    engine_.Perform(req_);
  }
  void Insert(int ain, const std::string& key, int record) override {
    req_.IndexMode = "I";
    req_.AIN = static_cast<std::int16_t>(ain);
    req_.NKEY = key;
    req_.IndexRecNo = static_cast<std::int16_t>(record);
    engine_.Perform(req_);
    // A refused insertion ends the run, since timing it as a success would falsify the catalogue
    // figure and leave the later phases short of entries.
    if (req_.IndexStatus != 0) throw std::runtime_error("insertion refused");
  }
  std::pair<std::string, int> Get(int ain, const std::string& key) override {
    req_.IndexMode = "G";
    req_.AIN = static_cast<std::int16_t>(ain);
    req_.IKEY = key;
    engine_.Perform(req_);
    // IndexRecNo is an input for insertion and deletion but an output here, so the pair is copied
    // out before the next request overwrites it.
    return {req_.KEY, req_.IndexRecNo};
  }
  long Walk(int ain) override {
    long n = 0;
    req_.AIN = static_cast<std::int16_t>(ain);
    req_.IndexMode = "F";
    // The first request uses "F"; the body then switches the mode, so the request in the loop
    // header is an "N" from there on. The request that finds nothing ends the loop uncounted:
    // 30,000 entries take 30,001 requests and return 30,000.
    for (engine_.Perform(req_); req_.LOCATE == 1; engine_.Perform(req_)) {
      // Makes the key count as used, so that the compiler can't drop work whose result nobody
      // reads.
      benchmark::DoNotOptimize(req_.KEY);
      req_.IndexMode = "N";
      ++n;
    }
    return n;
  }
  bool Delete(int ain, const std::string& key, int record) override {
    req_.IndexMode = "D";
    req_.AIN = static_cast<std::int16_t>(ain);
    req_.NKEY = key;
    req_.IndexRecNo = static_cast<std::int16_t>(record);
    engine_.Perform(req_);
    return req_.LOCATE == 1;
  }
  const IndexEngine& Engine() const { return engine_; }

 private:
  // Has to stay above engine_: members are built in the order of declaration, and the engine is
  // given this clock.
  FixedClock clock_{"01-01-1991", "00:00:00"};
  IndexEngine engine_;
  IndexRequest req_;
};

enum class SqliteSetup { kWal, kAutocommit };

// Statements are prepared once in the constructor and then re-used, so the timed phases pay for
// binding and stepping but not for parsing SQL. Each use must end in a reset before the statement
// can be bound again.
class SqliteStore : public Store {
 public:
  SqliteStore(const std::filesystem::path& file, SqliteSetup setup)
      : transactions_(setup == SqliteSetup::kWal) {
    Check(sqlite3_open(file.c_str(), &db_));
    if (setup == SqliteSetup::kWal) {
      Exec("PRAGMA journal_mode=WAL");
      Exec("PRAGMA synchronous=NORMAL");
    } else {
      Exec("PRAGMA synchronous=OFF");
    }
    // The indexes the slide keys go to. The other methods look up their statements by this number,
    // so an index used in the workload must be listed here.
    for (int ain : {1, 2, 3, 4, 5, 13}) {
      const std::string table = "idx" + std::to_string(ain);
      // Without a rowid the table is itself the tree ordered by key and record, so no second index
      // is kept. Blobs compare byte by byte, and the record in the primary key lets many slides
      // share one key, as they do for a key word.
      Exec("CREATE TABLE " + table +
           " (k BLOB NOT NULL, r INTEGER NOT NULL, PRIMARY KEY (k, r)) WITHOUT ROWID");
      Statements& s = statements_[ain];
      // A pair that is already there is skipped without an error, whereas EngineStore throws on
      // any nonzero status.
      s.insert = Prepare("INSERT OR IGNORE INTO " + table + " VALUES (?1, ?2)");
      s.get = Prepare("SELECT k, r FROM " + table + " WHERE k >= ?1 ORDER BY k, r LIMIT 1");
      s.walk = Prepare("SELECT k, r FROM " + table + " ORDER BY k, r");
      s.remove = Prepare("DELETE FROM " + table + " WHERE k = ?1 AND r = ?2");
    }
    begin_ = Prepare("BEGIN");
    commit_ = Prepare("COMMIT");
  }
  // Statements are finalized before the connection is closed, because sqlite3_close refuses to
  // close while any are outstanding.
  ~SqliteStore() override {
    for (auto& [ain, s] : statements_) {
      for (sqlite3_stmt* st : {s.insert, s.get, s.walk, s.remove}) sqlite3_finalize(st);
    }
    sqlite3_finalize(begin_);
    sqlite3_finalize(commit_);
    sqlite3_close(db_);
  }
  void BeginFiling() override {
    if (transactions_) Step(begin_);
  }
  void EndFiling() override {
    // Under autocommit this does nothing and each statement is a transaction of its own: a slide
    // with eight keys makes eight of them, against one in the WAL setup.
    if (transactions_) Step(commit_);
  }
  void Insert(int ain, const std::string& key, int record) override {
    sqlite3_stmt* st = statements_[ain].insert;
    Bind(st, key, record);
    if (sqlite3_step(st) != SQLITE_DONE) Fail();
    sqlite3_reset(st);
  }
  std::pair<std::string, int> Get(int ain, const std::string& key) override {
    sqlite3_stmt* st = statements_[ain].get;
    sqlite3_bind_blob(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    std::pair<std::string, int> result;
    // With no entry at or after the key the result stays an empty text and record 0, which the
    // lookup phase then reports as a miss.
    if (sqlite3_step(st) == SQLITE_ROW) {
      // The blob belongs to SQLite and is valid only until the statement is stepped or reset, so
      // it is copied before the reset below.
      result.first.assign(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                          static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
      result.second = sqlite3_column_int(st, 1);
    }
    sqlite3_reset(st);
    return result;
  }
  long Walk(int ain) override {
    sqlite3_stmt* st = statements_[ain].walk;
    long n = 0;
    std::string key;
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Copies each key out, as a caller using it would; one string serves for the whole walk, so
      // its buffer is re-used from row to row.
      key.assign(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                 static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
      benchmark::DoNotOptimize(key);
      benchmark::DoNotOptimize(sqlite3_column_int(st, 1));
      ++n;
    }
    // Ends the read and puts the statement back at its start, so that the next pass begins at the
    // first entry again.
    sqlite3_reset(st);
    return n;
  }
  bool Delete(int ain, const std::string& key, int record) override {
    sqlite3_stmt* st = statements_[ain].remove;
    Bind(st, key, record);
    if (sqlite3_step(st) != SQLITE_DONE) Fail();
    sqlite3_reset(st);
    // Key and record together are the primary key, so the deletion removes one row or none.
    return sqlite3_changes(db_) == 1;
  }

 private:
  struct Statements {
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* walk = nullptr;
    sqlite3_stmt* remove = nullptr;
  };
  // For statements that return no rows, here BEGIN and COMMIT; a row would count as a failure.
  void Step(sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) Fail();
    sqlite3_reset(st);
  }
  void Check(int rc) {
    if (rc != SQLITE_OK) Fail();
  }
  [[noreturn]] void Fail() {
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
  }
  void Exec(const std::string& sql) {
    Check(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr));
  }
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr));
    return st;
  }
  void Bind(sqlite3_stmt* st, const std::string& key, int record) {
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the bytes, so key must stay
    // alive and unchanged until the step is done. The callers step before they return, and bind a
    // new key before the next step.
    sqlite3_bind_blob(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 2, record);
  }

  bool transactions_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  std::map<int, Statements> statements_;
};

// Sets the order of the printed rows, as the maps would sort them by name. The names must match
// those Run stores: an unmatched one would hand Median an empty list.
constexpr const char* kPhases[] = {"catalogue", "lookup", "walk", "delete"};

// Seconds per operation of one phase in one round, and the engine's node
// reads and writes per request.
struct PhaseResult {
  double secondsPerOp = 0;
  // Both counts stay 0 for the SQLite stores, which have no engine counters to read.
  double readsPerOp = 0;
  double writesPerOp = 0;
};

// One round of one store on its own fresh directory: the phases in order.
class Round {
 public:
  enum class Kind { kEngine, kSqliteWal, kSqliteAutocommit };

  Round(Kind kind, const std::vector<Slide>& slides, const std::vector<int>& lookups,
        const std::vector<int>& deletions)
      : slides_(slides), lookups_(lookups), deletions_(deletions) {
    // mkdtemp replaces the six X's in place, so it needs a writable string ending in them; the
    // unique name keeps rounds from meeting each other's files.
    std::string pattern = (std::filesystem::temp_directory_path() / "vrnx-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    dir_ = pattern;
    switch (kind) {
      case Kind::kEngine: {
        auto store = std::make_unique<EngineStore>(dir_ / "VRNXMAIN.IDX");
        // Taken while the concrete type is still known. Moving the unique_ptr doesn't move the
        // store, so the pointer stays valid until store_ is reset.
        engine_ = &store->Engine();
        store_ = std::move(store);
        break;
      }
      case Kind::kSqliteWal:
        store_ = std::make_unique<SqliteStore>(dir_ / "index.sqlite", SqliteSetup::kWal);
        break;
      case Kind::kSqliteAutocommit:
        store_ = std::make_unique<SqliteStore>(dir_ / "index.sqlite", SqliteSetup::kAutocommit);
        break;
    }
  }
  ~Round() {
    // Closes the store's files before their directory is removed. The removal uses the overload
    // with an error code, so that a failure can't throw out of a destructor.
    store_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // The order matters: lookup and walk need the entries that catalogue files, and delete comes
  // last because it takes away entries of index 1 that lookup may ask for. A second call on the
  // same Round would start on a store that is already filled.
  std::map<std::string, PhaseResult> Run() {
    std::map<std::string, PhaseResult> results;
    results["catalogue"] = Phase([&] {
      long ops = 0;
      for (const Slide& s : slides_) {
        store_->BeginFiling();
        // Deriving the keys falls within the measured time, equally for each store. Operations are
        // counted per key, not per slide: 30,000 slides with eight keys make 240,000.
        for (const IndexKey& k : SlideKeys(s.fields)) {
          store_->Insert(k.AIN, k.key, s.record);
          ++ops;
        }
        store_->EndFiling();
      }
      return ops;
    });
    results["lookup"] = Phase([&] {
      for (int i : lookups_) {
        const std::string key = SlideSequenceKey(slides_[static_cast<std::size_t>(i)].fields);
        const auto found = store_->Get(1, key);
        // Get returns the next entry when the key itself is missing, so the text found must begin
        // with the five characters asked for. An empty result fails the comparison too.
        if (found.first.compare(0, 5, key) != 0) throw std::runtime_error("lookup missed " + key);
      }
      return static_cast<long>(lookups_.size());
    });
    results["walk"] = Phase([&] {
      long steps = 0;
      for (int pass = 0; pass < kWalkPasses; ++pass) {
        const long n = store_->Walk(2);
        // Each slide has one entry in index 2, so any other count means that entries were lost or
        // repeated.
        if (n != kSlides) throw std::runtime_error("walk saw " + std::to_string(n));
        steps += n;
      }
      return steps;
    });
    results["delete"] = Phase([&] {
      for (int i : deletions_) {
        const Slide& s = slides_[static_cast<std::size_t>(i)];
        store_->BeginFiling();
        const bool deleted = store_->Delete(1, SlideSequenceKey(s.fields), s.record);
        store_->EndFiling();
        if (!deleted) throw std::runtime_error("deletion missed");
      }
      return static_cast<long>(deletions_.size());
    });
    return results;
  }

  // Node records in use: the header's NextFreeNode, read back from the file.
  int NodeRecords() const {
    std::FILE* f = std::fopen((dir_ / "VRNXMAIN.IDX").c_str(), "rb");
    if (!f) return 0;
    unsigned char b[20] = {};
    const std::size_t got = std::fread(b, 1, sizeof b, f);
    std::fclose(f);
    // The two bytes are joined low byte first: 0x10 and 0x27 give 0x2710, or 10000, and the result
    // is 9998. A file that can't be opened or is shorter than 20 bytes gives 0.
    return got == sizeof b ? (b[18] | b[19] << 8) - 2 : 0;
  }

 private:
  // Runs one phase and divides its time by the operation count that body returns, which must not
  // be zero. The counters are read outside the timed stretch.
  template <typename Body>
  PhaseResult Phase(Body body) {
    // A copy, not a reference: the engine goes on counting during the phase, and the figures are
    // differences between the two readings.
    IndexCounters before{};
    if (engine_) before = engine_->Counters();
    const auto start = std::chrono::steady_clock::now();
    const long ops = body();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // For example, 0.24 s over 240,000 insertions is 0.000001 s each, printed as 1.000 us.
    PhaseResult r{seconds / static_cast<double>(ops), 0, 0};
    if (engine_) {
      const IndexCounters& after = engine_->Counters();
      r.readsPerOp =
          static_cast<double>(after.nodeReads - before.nodeReads) / static_cast<double>(ops);
      r.writesPerOp = static_cast<double>(after.nodeWrites + after.headerWrites -
                                          before.nodeWrites - before.headerWrites) /
                      static_cast<double>(ops);
    }
    return r;
  }

  // The three lists are held by reference and shared between rounds, so they must outlive the
  // Round; main keeps them until it ends.
  const std::vector<Slide>& slides_;
  const std::vector<int>& lookups_;
  const std::vector<int>& deletions_;
  std::filesystem::path dir_;
  std::unique_ptr<Store> store_;
  // Points into store_ without owning it, and is null for the SQLite stores, which is how Phase
  // knows to leave the counts out.
  const IndexEngine* engine_ = nullptr;
};

// Takes its own copy, so sorting doesn't disturb the caller's list, which must not be empty. An
// even count averages the middle two: 1, 2, 3, 4 gives 2.5.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace
}  // namespace varnolix

int main(int argc, char** argv) {
  using namespace varnolix;
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      // Text that isn't a number reads as 0 and is raised to one round, so the summary has at
      // least one time per phase.
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "Usage: index_bench [--rounds N]   (N >= 1, 5 by default)\n");
      return 2;
    }
  }
  const std::vector<Slide> slides = MakeSlides();
  std::mt19937 rng(7);
  std::vector<int> lookups;
  for (int i = 0; i < kLookups; ++i) {
    // Picks may repeat, which does no harm to a lookup.
    lookups.push_back(std::uniform_int_distribution<int>(0, kSlides - 1)(rng));
  }
  std::vector<int> order(kSlides);
  for (int i = 0; i < kSlides; ++i) order[static_cast<std::size_t>(i)] = i;
  // Shuffling positions, rather than drawing them at random, keeps the deletions distinct; a slide
  // picked twice would be missing the second time and stop the run.
  std::shuffle(order.begin(), order.end(), rng);
  const std::vector<int> deletions(order.begin(), order.begin() + kDeletions);

  // Runs parallel to names below, with the engine first: the loops treat store 0 as the engine,
  // and the ratios divide its median by the others.
  const Round::Kind kinds[] = {Round::Kind::kEngine, Round::Kind::kSqliteWal,
                               Round::Kind::kSqliteAutocommit};
  const char* names[] = {"engine", "sqlite-wal", "sqlite-auto"};
  // times[store][phase]: seconds per operation, one per round.
  std::map<std::string, std::map<std::string, std::vector<double>>> times;
  std::map<std::string, PhaseResult> engineCounts;
  int nodes = 0;
  // The stores take turns within each round, so that a slower spell of the
  // machine falls on all of them alike.
  for (int round = 1; round <= rounds; ++round) {
    for (std::size_t k = 0; k < 3; ++k) {
      // Lives for one turn of the loop, so its files are gone before the next store starts.
      Round r(kinds[k], slides, lookups, deletions);
      for (const auto& [phase, result] : r.Run()) {
        times[names[k]][phase].push_back(result.secondsPerOp);
        // Each round overwrites the counts, so the table shows those of the last one; the times,
        // by contrast, are kept for all rounds.
        if (k == 0) engineCounts[phase] = result;
      }
      // Read while the round still exists, since its destructor removes the index file.
      if (k == 0) nodes = r.NodeRecords();
    }
    // Progress goes to stderr, so the table on stdout can be redirected on its own.
    std::fprintf(stderr, "round %d of %d done\n", round, rounds);
  }

  std::printf("%d rounds; us per operation: median [fastest .. slowest]\n\n", rounds);
  std::printf("%-10s %-26s %-26s %-26s %9s %9s %7s %7s\n", "phase", "engine", "sqlite-wal",
              "sqlite-auto", "e/wal", "e/auto", "reads", "writes");
  for (const char* phase : kPhases) {
    std::printf("%-10s", phase);
    double medians[3];
    for (std::size_t k = 0; k < 3; ++k) {
      const std::vector<double>& v = times[names[k]][phase];
      medians[k] = Median(v) * 1e6;
      char cell[64];
      std::snprintf(cell, sizeof cell, "%.3f [%.3f .. %.3f]", medians[k],
                    *std::min_element(v.begin(), v.end()) * 1e6,
                    *std::max_element(v.begin(), v.end()) * 1e6);
      std::printf(" %-26s", cell);
    }
    // A ratio below 1 means the engine was faster: 2 us against 4 us prints 0.50.
    std::printf(" %9.2f %9.2f %7.2f %7.2f\n", medians[0] / medians[1], medians[0] / medians[2],
                engineCounts[phase].readsPerOp, engineCounts[phase].writesPerOp);
  }
  std::printf(
      "\nreads, writes: the engine's node reads and writes (header included) per request\n");
  std::printf("node records in the engine's index file after the catalogue and deletions: %d\n",
              nodes);
  return 0;
}
