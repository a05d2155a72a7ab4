// libFuzzer target for the maintenance of a data directory: the four files
// of a small consistent data set, damaged by the input, go through the
// start-up's look and repair, check, rebuild-index and export. Each may
// refuse or stop with a FatalError; none may crash, hang, read or write out
// of bounds, or raise anything else. And what they promise must hold: after
// rebuild-index the index agrees with the records, and a start after it finds
// nothing left to repair.
//
// Input layout:
//   byte 0   which seed set (its low bit: the small set, or the set with
//            enough keys for index trees of more than one level)
//   then     edits until the input ends, 9 bytes each:
//            op, file (modulo 4: IDX, MAIN.DAT, LOG.DAT, CAMR.DAT),
//            offset (3 bytes little-endian, modulo the file's length),
//            value (4 bytes little-endian)
//   op % 6   0 one byte set to the value's low byte
//            1 four bytes set to the value (a record number, a counter)
//            2 the file cut to the offset
//            3 value % 512 bytes of the value's low byte appended
//            4 the record at the offset copied over record (value % records)
//            5 the file removed

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/export.h"
#include "platform/clock.h"
#include "platform/fatal_error.h"
#include "repair/data_set_builder.h"
#include "repair/index_repair.h"
#include "repair/integrity_check.h"
#include "support/fixed_clock.h"

namespace {

namespace fs = std::filesystem;
using varnolix::FatalError;
using varnolix::FixedClock;

constexpr const char* kNames[] = {"VRNXMAIN.IDX", "VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"};
constexpr std::size_t kLengths[] = {256, 136, 188, 372};

struct Seed {
  std::vector<std::uint8_t> files[4];
};

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Slides with histories and photo facts, one slide deleted: every kind of
// record and link, as the program files them.
Seed BuildSeed(const fs::path& dir, int slides) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    varnolix::testing::DataSetBuilder b(dir);
    for (int i = 1; i <= slides; ++i) {
      varnolix::testing::DataSetBuilder::Slide typed;
      typed.title = "STUDY " + std::to_string(i);
      typed.keyWords = "BARN, WORD" + std::to_string(i % 7);
      typed.media = i % 3 == 0 ? 18 : 1 + i % 16;
      typed.subject = 1 + i % 12;
      const std::int32_t n = b.AddSlide(typed);
      if (i % 2 == 0) b.AddHistory(n, 1 + i % 5);
      if (typed.media == 18) b.AddPhoto(n);
    }
    b.DeleteSlide(3);
  }
  Seed seed;
  for (int f = 0; f < 4; ++f) seed.files[f] = ReadAll(dir / kNames[f]);
  return seed;
}

struct State {
  fs::path work;
  Seed seeds[2];
};

State* TheState() {
  static State* state = [] {
    auto* s = new State;
    // Every repair flushes its files: in memory (tmpfs) a flush costs
    // nothing, on a disk it would be most of the run.
    std::error_code error;
    const fs::path base =
        fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "varnolix-data-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    s->work = pattern;
    s->seeds[0] = BuildSeed(s->work / "seed", 8);
    s->seeds[1] = BuildSeed(s->work / "seed", 60);
    fs::remove_all(s->work / "seed");
    std::atexit([] { fs::remove_all(TheState()->work); });
    return s;
  }();
  return state;
}

void Edit(std::vector<std::uint8_t> files[4], bool present[4], const std::uint8_t* e) {
  const int op = e[0] % 6;
  const int f = e[1] % 4;
  const std::size_t offset = e[2] | (e[3] << 8) | (static_cast<std::size_t>(e[4]) << 16);
  const std::uint32_t value =
      e[5] | (e[6] << 8) | (e[7] << 16) | (static_cast<std::uint32_t>(e[8]) << 24);
  std::vector<std::uint8_t>& bytes = files[f];
  if (op == 5) {
    present[f] = false;
    return;
  }
  if (op == 3) {
    bytes.insert(bytes.end(), value % 512, static_cast<std::uint8_t>(value));
    return;
  }
  if (bytes.empty()) return;
  const std::size_t at = offset % bytes.size();
  switch (op) {
    case 0: bytes[at] = static_cast<std::uint8_t>(value); break;
    case 1:
      for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
      }
      break;
    case 2: bytes.resize(at); break;
    default: {
      const std::size_t length = kLengths[f];
      const std::size_t records = bytes.size() / length;
      if (records == 0) break;
      const std::size_t from = (at / length) % records;
      const std::size_t to = value % records;
      std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(from * length),
                bytes.begin() + static_cast<std::ptrdiff_t>((from + 1) * length),
                bytes.begin() + static_cast<std::ptrdiff_t>(to * length));
    }
  }
}

bool IndexProblem(const varnolix::Problem& p) {
  using varnolix::ProblemKind;
  return p.kind == ProblemKind::kIndexStructure || p.kind == ProblemKind::kMissingEntry ||
         p.kind == ProblemKind::kExtraEntry || p.kind == ProblemKind::kEntryPointsNowhere;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  State* state = TheState();
  if (size < 1) return 0;
  const Seed& seed = state->seeds[data[0] & 1];
  std::vector<std::uint8_t> files[4];
  bool present[4] = {true, true, true, true};
  for (int f = 0; f < 4; ++f) files[f] = seed.files[f];
  for (std::size_t at = 1; at + 9 <= size; at += 9) Edit(files, present, data + at);

  const fs::path dir = state->work / "set";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (int f = 0; f < 4; ++f) {
    if (present[f]) WriteAll(dir / kNames[f], files[f]);
  }
  FixedClock clock("12-22-2026", "10:30:00");
  try {
    varnolix::CheckDataDirectory(dir);
    // The start-up's look, and its repair when it finds one is needed.
    varnolix::RepairDataDirectory(dir, clock, false);
    varnolix::CheckDataDirectory(dir);

    varnolix::ExportOptions options;
    options.outDir = state->work / "export";
    options.all = (data[0] & 2) != 0;
    options.format =
        (data[0] & 4) != 0 ? varnolix::ExportFormat::kJsonLines : varnolix::ExportFormat::kCsv;
    varnolix::ExportDataSet(varnolix::LoadDataSet(dir), options);

    // rebuild-index: afterwards the index holds exactly what the records
    // derive, and the next start has nothing to repair.
    if (fs::exists(dir / "VRNXMAIN.DAT")) {
      varnolix::RepairDataDirectory(dir, clock, true);
      for (const varnolix::Problem& p : varnolix::CheckDataDirectory(dir).problems) {
        if (IndexProblem(p)) std::abort();
      }
      if (varnolix::RepairDataDirectory(dir, clock, false).repaired) std::abort();
    }
  } catch (const FatalError&) {
    // A clear refusal: the damage named, nothing crashed.
  }
  return 0;
}
