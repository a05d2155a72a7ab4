// The index engine against SQLite on the same workload, in one run:
//   catalogue  the keys of 30,000 slides: indexes 1 to 5 and three key words
//              each in index 13 (240,000 insertions)
//   lookup     30,000 exact lookups by slide sequence in index 1 ("G")
//   walk       the whole of index 2 from "F" along "N"
//   delete     10,000 deletions from index 1
// SQLite keeps one table per index (key text and record number, WITHOUT
// ROWID), in autocommit with synchronous=OFF, so that both write through to
// the operating system without flushing. Each phase runs once; a summary
// with the ratios and the engine's node reads and writes follows the table.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLIX_BENCH=ON
//   cmake --build build/bench --target index_bench && build/bench/bench/index_bench

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

constexpr int kSlides = 30000;
constexpr int kLookups = 30000;
constexpr int kDeletions = 10000;

struct Slide {
  std::int16_t record;
  SlideKeyFields fields;
};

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
    std::snprintf(number, sizeof number, "%02d-%05d-%c%c", pick(60, 99), i, 'A' + pick(0, 11),
                  'A' + pick(0, 19));
    SlideKeyFields f;
    f.Number = SlideKeyFieldsOf(number, 0, 0, "", "").Number;
    f.Subject = number[9] - 'A' + 1;
    f.Media = number[10] - 'A' + 1;
    const int titleWords = pick(1, 4);
    for (int w = 0; w < titleWords; ++w) f.Title += (w ? " " : "") + word();
    std::vector<std::string> words;
    while (words.size() < 3) {
      const std::string& w = word();
      if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    }
    f.KeyWords = words[0] + ", " + words[1] + ", " + words[2];
    slides.push_back({static_cast<std::int16_t>(i + 1), f});
  }
  return slides;
}

// The operations of the workload, made the same way on both stores.
class Store {
 public:
  virtual ~Store() = default;
  virtual void Insert(int ain, const std::string& key, int record) = 0;
  // The first entry not below key: its text and record.
  virtual std::pair<std::string, int> Get(int ain, const std::string& key) = 0;
  // Every entry in order; returns how many.
  virtual long Walk(int ain) = 0;
  virtual bool Delete(int ain, const std::string& key, int record) = 0;
};

class EngineStore : public Store {
 public:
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
    if (req_.IndexStatus != 0) throw std::runtime_error("insertion refused");
  }
  std::pair<std::string, int> Get(int ain, const std::string& key) override {
    req_.IndexMode = "G";
    req_.AIN = static_cast<std::int16_t>(ain);
    req_.IKEY = key;
    engine_.Perform(req_);
    return {req_.KEY, req_.IndexRecNo};
  }
  long Walk(int ain) override {
    long n = 0;
    req_.AIN = static_cast<std::int16_t>(ain);
    req_.IndexMode = "F";
    for (engine_.Perform(req_); req_.LOCATE == 1; engine_.Perform(req_)) {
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
  FixedClock clock_{"01-01-1991", "00:00:00"};
  IndexEngine engine_;
  IndexRequest req_;
};

class SqliteStore : public Store {
 public:
  explicit SqliteStore(const std::filesystem::path& file) {
    Check(sqlite3_open(file.c_str(), &db_));
    Exec("PRAGMA synchronous=OFF");
    for (int ain : {1, 2, 3, 4, 5, 13}) {
      const std::string table = "idx" + std::to_string(ain);
      Exec("CREATE TABLE " + table +
           " (k BLOB NOT NULL, r INTEGER NOT NULL, PRIMARY KEY (k, r)) WITHOUT ROWID");
      Statements& s = statements_[ain];
      s.insert = Prepare("INSERT OR IGNORE INTO " + table + " VALUES (?1, ?2)");
      s.get = Prepare("SELECT k, r FROM " + table + " WHERE k >= ?1 ORDER BY k, r LIMIT 1");
      s.walk = Prepare("SELECT k, r FROM " + table + " ORDER BY k, r");
      s.remove = Prepare("DELETE FROM " + table + " WHERE k = ?1 AND r = ?2");
    }
  }
  ~SqliteStore() override {
    for (auto& [ain, s] : statements_) {
      for (sqlite3_stmt* st : {s.insert, s.get, s.walk, s.remove}) sqlite3_finalize(st);
    }
    sqlite3_close(db_);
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
    if (sqlite3_step(st) == SQLITE_ROW) {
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
      key.assign(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                 static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
      benchmark::DoNotOptimize(key);
      benchmark::DoNotOptimize(sqlite3_column_int(st, 1));
      ++n;
    }
    sqlite3_reset(st);
    return n;
  }
  bool Delete(int ain, const std::string& key, int record) override {
    sqlite3_stmt* st = statements_[ain].remove;
    Bind(st, key, record);
    if (sqlite3_step(st) != SQLITE_DONE) Fail();
    sqlite3_reset(st);
    return sqlite3_changes(db_) == 1;
  }

 private:
  struct Statements {
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* walk = nullptr;
    sqlite3_stmt* remove = nullptr;
  };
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
    sqlite3_bind_blob(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 2, record);
  }

  sqlite3* db_ = nullptr;
  std::map<int, Statements> statements_;
};

struct PhaseResult {
  long ops = 0;
  double seconds = 0;
  double readsPerOp = 0;  // engine only
  double writesPerOp = 0;
};

// One store on its own directory, taken through the phases in order.
class Run {
 public:
  Run(std::string name, const std::vector<Slide>& slides, bool engine)
      : name_(std::move(name)), slides_(slides) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrnx-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    dir_ = pattern;
    if (engine) {
      auto store = std::make_unique<EngineStore>(dir_ / "VRNXMAIN.IDX");
      engine_ = &store->Engine();
      store_ = std::move(store);
    } else {
      store_ = std::make_unique<SqliteStore>(dir_ / "index.sqlite");
    }
    std::mt19937 rng(7);
    for (int i = 0; i < kLookups; ++i) {
      lookups_.push_back(std::uniform_int_distribution<int>(0, kSlides - 1)(rng));
    }
    std::vector<int> order(kSlides);
    for (int i = 0; i < kSlides; ++i) order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), rng);
    deletions_.assign(order.begin(), order.begin() + kDeletions);
  }
  ~Run() {
    store_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  const std::string& Name() const { return name_; }
  std::map<std::string, PhaseResult> results;

  void Catalogue(benchmark::State* state) {
    Phase("catalogue", state, [&] {
      long ops = 0;
      for (const Slide& s : slides_) {
        for (const IndexKey& k : SlideKeys(s.fields)) {
          store_->Insert(k.AIN, k.key, s.record);
          ++ops;
        }
      }
      return ops;
    });
  }
  void Lookup(benchmark::State* state) {
    Phase("lookup", state, [&] {
      for (int i : lookups_) {
        const std::string key = SlideSequenceKey(slides_[static_cast<std::size_t>(i)].fields);
        const auto found = store_->Get(1, key);
        if (found.first.compare(0, 5, key) != 0)
          throw std::runtime_error(name_ + ": lookup missed " + key);
      }
      return static_cast<long>(lookups_.size());
    });
  }
  void WalkIndex(benchmark::State* state) {
    Phase("walk", state, [&] {
      const long n = store_->Walk(2);
      if (n != kSlides) throw std::runtime_error(name_ + ": walk saw " + std::to_string(n));
      return n;
    });
  }
  void Delete(benchmark::State* state) {
    Phase("delete", state, [&] {
      for (int i : deletions_) {
        const Slide& s = slides_[static_cast<std::size_t>(i)];
        if (!store_->Delete(1, SlideSequenceKey(s.fields), s.record)) {
          throw std::runtime_error(name_ + ": deletion missed");
        }
      }
      return static_cast<long>(deletions_.size());
    });
  }

  // Node records in use: the header's NextFreeNode, read back from the file.
  int NodeRecords() const {
    std::FILE* f = std::fopen((dir_ / "VRNXMAIN.IDX").c_str(), "rb");
    if (!f) return 0;
    unsigned char b[20] = {};
    const std::size_t got = std::fread(b, 1, sizeof b, f);
    std::fclose(f);
    return got == sizeof b ? (b[18] | b[19] << 8) - 2 : 0;
  }

 private:
  template <typename Body>
  void Phase(const std::string& phase, benchmark::State* state, Body body) {
    // Phases build on the ones before; run any that a filter left out.
    if (phase != "catalogue" && !results.count("catalogue")) Catalogue(nullptr);
    if (phase == "delete" && !results.count("lookup")) Lookup(nullptr);
    if (phase == "delete" && !results.count("walk")) WalkIndex(nullptr);
    if (results.count(phase)) {
      if (state) state->SkipWithError("phase already run");
      return;
    }
    IndexCounters before{};
    if (engine_) before = engine_->Counters();
    const auto start = std::chrono::steady_clock::now();
    const long ops = body();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PhaseResult r{ops, seconds, 0, 0};
    if (engine_) {
      const IndexCounters& after = engine_->Counters();
      r.readsPerOp =
          static_cast<double>(after.nodeReads - before.nodeReads) / static_cast<double>(ops);
      r.writesPerOp = static_cast<double>(after.nodeWrites + after.headerWrites -
                                          before.nodeWrites - before.headerWrites) /
                      static_cast<double>(ops);
    }
    results[phase] = r;
    if (state) {
      state->SetIterationTime(seconds);
      state->SetItemsProcessed(ops);
      state->counters["us_per_op"] = seconds * 1e6 / static_cast<double>(ops);
      if (engine_) {
        state->counters["reads_per_op"] = r.readsPerOp;
        state->counters["writes_per_op"] = r.writesPerOp;
      }
    }
  }

  std::string name_;
  const std::vector<Slide>& slides_;
  std::filesystem::path dir_;
  std::unique_ptr<Store> store_;
  const IndexEngine* engine_ = nullptr;
  std::vector<int> lookups_;
  std::vector<int> deletions_;
};

}  // namespace
}  // namespace varnolix

int main(int argc, char** argv) {
  using varnolix::Run;
  const std::vector<varnolix::Slide> slides = varnolix::MakeSlides();
  Run engine("engine", slides, true);
  Run sqlite("sqlite", slides, false);
  struct Step {
    const char* phase;
    void (Run::*method)(benchmark::State*);
  };
  const Step steps[] = {{"catalogue", &Run::Catalogue},
                        {"lookup", &Run::Lookup},
                        {"walk", &Run::WalkIndex},
                        {"delete", &Run::Delete}};
  for (Run* run : {&engine, &sqlite}) {
    for (const Step& step : steps) {
      benchmark::RegisterBenchmark((run->Name() + "/" + step.phase).c_str(),
                                   [run, method = step.method](benchmark::State& state) {
                                     for (auto _ : state) (run->*method)(&state);
                                   })
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\n%-10s %13s %13s %14s %13s %14s\n", "phase", "engine us/op", "sqlite us/op",
              "engine/sqlite", "reads per op", "writes per op");
  for (const Step& step : steps) {
    if (!engine.results.count(step.phase) || !sqlite.results.count(step.phase)) continue;
    const auto& e = engine.results[step.phase];
    const auto& s = sqlite.results[step.phase];
    const double eu = e.seconds * 1e6 / static_cast<double>(e.ops);
    const double su = s.seconds * 1e6 / static_cast<double>(s.ops);
    std::printf("%-10s %13.3f %13.3f %14.2f %13.2f %14.2f\n", step.phase, eu, su, eu / su,
                e.readsPerOp, e.writesPerOp);
  }
  std::printf("node records in the index file: %d\n", engine.NodeRecords());
  return 0;
}
