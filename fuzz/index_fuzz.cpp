// libFuzzer target: arbitrary bytes as an index file and as the requests run
// against it. The engine may refuse, or stop with a FatalError; it must never
// crash, hang, read or write out of bounds, or raise anything else.
//
// Input layout:
//   byte 0        bit 0 set: build a real tree first (below) and damage it;
//                 clear: the rest of the image bytes are the file as it is
//   tree mode     byte: key count; byte: key length; byte: index;
//                 byte: number of patches, then per patch 2 bytes offset
//                 (little-endian, taken modulo the file size) and 1 byte value
//   image mode    2 bytes image length (little-endian), then that many bytes
//   then          requests until the input ends: mode, AIN, record number
//                 (2 bytes), key length, key bytes

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "index/index_check.h"
#include "index/index_engine.h"
#include "platform/clock.h"
#include "platform/fatal_error.h"
#include "support/fixed_clock.h"

namespace {

using varnolix::FatalError;
using varnolix::FixedClock;
using varnolix::IndexEngine;
using varnolix::IndexRequest;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::size_t Left() const { return size_ - at_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }
  std::string Bytes(std::size_t n) {
    n = std::min(n, Left());
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

const std::filesystem::path& WorkDirectory() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrnx-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(WorkDirectory(), ignored);
    });
    return std::filesystem::path(pattern);
  }();
  return dir;
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void BuildTree(const std::filesystem::path& path, Input& in, const FixedClock& clock) {
  const int keys = in.Byte();
  const int length = 1 + in.Byte() % 75;
  const int ain = 1 + in.Byte() % 16;
  IndexEngine engine(path, clock);
  IndexRequest r;
  r.IndexMode = "O";
  engine.Perform(r);
  for (int i = 0; i < keys; ++i) {
    // Keys of mixed lengths in a scrambled order, some of them repeated.
    const int k = (i * 7919) % (keys + 1);
    std::string text = std::to_string(k);
    text.resize(static_cast<std::size_t>(1 + (k * 31) % length), static_cast<char>('A' + k % 26));
    r.IndexMode = i % 9 == 8 ? "D" : "I";
    r.AIN = static_cast<std::int16_t>(ain);
    r.NKEY = text;
    r.IndexRecNo = static_cast<std::int16_t>(1 + k % 500);
    engine.Perform(r);
  }
  r.IndexMode = "C";
  engine.Perform(r);

  std::string image = Read(path);
  const int patches = in.Byte() % 16;
  for (int i = 0; i < patches && !image.empty(); ++i) {
    const std::size_t offset = in.Word() % image.size();
    image[offset] = static_cast<char>(in.Byte());
  }
  Write(path, image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = WorkDirectory() / "VRNXMAIN.IDX";
  FixedClock clock("03-15-1991", "10:20:30");
  Input in(data, size);
  try {
    if (in.Byte() & 1) {
      BuildTree(path, in, clock);
    } else {
      Write(path, in.Bytes(in.Word()));
    }
  } catch (const FatalError&) {
    return 0;  // a tree too deep for its keys: nothing to fuzz
  }

  static constexpr char kModes[] = {'F', 'L', 'N', 'P', 'G', 'I', 'D', 'O', 'C', 'X'};
  IndexEngine engine(path, clock);
  IndexRequest r;
  try {
    r.IndexMode = "O";
    engine.Perform(r);
    for (int requests = 0; !in.Empty() && requests < 300; ++requests) {
      const std::uint8_t op = in.Byte();
      r.IndexMode = std::string(1, kModes[op % sizeof kModes]);
      r.AIN = static_cast<std::int16_t>(in.Byte() % 18);
      r.IndexRecNo = static_cast<std::int16_t>(in.Word());
      r.MULTKEY = (op & 0x80) ? 0 : 1;
      const std::string key = in.Bytes(in.Byte() % 80);
      r.IKEY = key;
      r.NKEY = key;
      if (r.IndexMode == "C") {
        engine.Perform(r);
        r.IndexMode = "O";
      }
      engine.Perform(r);
      (void)engine.HasRoomFor(op);
    }
  } catch (const FatalError&) {
    // A damaged file: the program would show the message and end.
  }
  (void)varnolix::CheckIndexFile(path);
  return 0;
}
