#include "repair/index_entries.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

#include "index/index_engine.h"
#include "index/index_header.h"
#include "index/index_node.h"
#include "index/key_catalogue.h"
#include "platform/text.h"
#include "records/slide_number.h"

namespace varnolix {

namespace {

std::uint64_t Mix(std::uint64_t x) {
  // The finaliser of splitmix64: every input bit reaches every output bit.
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

std::uint64_t RotateLeft(std::uint64_t x, int bits) {
  return x << bits | x >> (64 - bits);
}

// Two independent 64-bit hashes of (text, record) in one pass over the
// text: a start-up hashes every entry of both sides. Each lane steps through
// the 8-byte pieces by bijective maps and ends in the full finaliser, so two
// entries that differ only within the same number of pieces, or only in the
// record, always differ in both lanes; any other pair collides by chance.
void Hash(std::string_view text, std::int32_t record, std::uint64_t& laneA, std::uint64_t& laneB) {
  std::uint64_t a = 0x243f6a8885a308d3ULL ^ (text.size() * 0x9e3779b97f4a7c15ULL);
  std::uint64_t b = 0x13198a2e03707344ULL + (text.size() * 0xc2b2ae3d27d4eb4fULL);
  auto step = [&](std::uint64_t piece) {
    a = RotateLeft((a ^ piece) * 0x9e3779b97f4a7c15ULL, 27);
    b = RotateLeft((b + piece) * 0xc2b2ae3d27d4eb4fULL, 31);
  };
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t piece;
    std::memcpy(&piece, text.data() + i, 8);
    step(piece);
  }
  std::uint64_t tail = 0;
  // An empty view may carry no pointer at all.
  if (i < text.size()) std::memcpy(&tail, text.data() + i, text.size() - i);
  step(tail);
  const auto r = static_cast<std::uint32_t>(record);
  laneA = Mix(a ^ r);
  laneB = Mix(b ^ (static_cast<std::uint64_t>(r) << 32 | r));
}

}  // namespace

void EntryDigest::Add(std::string_view text, std::int32_t record) {
  ++count;
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  Hash(text, record, a, b);
  sumA += a;
  sumB += b;
}

std::uint64_t EntryCount(const EntryDigests& digests) {
  std::uint64_t total = 0;
  for (const EntryDigest& d : digests) total += d.count;
  return total;
}

const char* TargetFileOfIndex(int ain) {
  switch (ain) {
    case kSlideSequenceIndex:
    case kSlideYearIndex:
    case kSubjectYearIndex:
    case kMediaYearIndex:
    case kTitleIndex:
    case kKeyWordIndex: return kSlideFileName;
    case kHistorySlideIndex:
    case kHistoryYearKindIndex:
    case kHistoryKindYearIndex: return kHistoryFileName;
    case kPhotoSlideIndex: return kPhotoFileName;
    default: return nullptr;
  }
}

namespace {

// The key catalogue's texts made from a record's bytes in place: the same
// texts as SlideKeys, HistoryKeys and PhotoSlideKey give for the fields the
// records layer takes from the record (SlideKeyFieldsOf and its kin), without
// a string per key, since a check, a start-up and a rebuild each derive every
// entry of the data files.

std::string_view TrimView(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Characters from..from+count of a text, as far as it has them.
std::string_view PartView(std::string_view text, std::size_t from, std::size_t count) {
  return from >= text.size() ? std::string_view() : text.substr(from, count);
}

// The year (characters 1-2) and the sequence (characters 4-8) of a slide
// number as stored.
struct NumberParts {
  std::string_view year;
  std::string_view sequence;
};

NumberParts PartsOf(std::string_view slideNumber) {
  const std::string_view trimmed = TrimView(slideNumber);
  return {PartView(trimmed, 0, 2), PartView(trimmed, 3, 5)};
}

// A key of a few pieces, put together in a buffer of its own.
class ComposedKey {
 public:
  ComposedKey& Add(std::string_view piece) {
    const std::size_t n = std::min(piece.size(), sizeof bytes_ - size_);
    // An empty view may carry no pointer at all.
    if (n > 0) std::memcpy(bytes_ + size_, piece.data(), n);
    size_ += n;
    return *this;
  }
  // TwoDigit: the last two characters of "0" and the decimal text.
  ComposedKey& AddTwoDigit(std::int64_t n) {
    char text[24] = {'0'};
    const std::size_t length =
        static_cast<std::size_t>(std::to_chars(text + 1, text + 24, n).ptr - text);
    return Add(std::string_view(text + length - 2, 2));
  }
  ComposedKey& AddDecimal(std::int64_t n) {
    char text[24];
    const auto end = std::to_chars(text, text + 24, n).ptr;
    return Add(std::string_view(text, static_cast<std::size_t>(end - text)));
  }
  std::string_view View() const { return {bytes_, size_}; }

 private:
  char bytes_[48];
  std::size_t size_ = 0;
};

// The last two characters of a text, or all of a shorter one.
std::string_view LastTwo(std::string_view text) {
  return text.size() <= 2 ? text : text.substr(text.size() - 2);
}

}  // namespace

void ForEachDerivedEntry(
    const DataSet& data,
    const std::function<void(std::int16_t ain, std::string_view text, std::int32_t record)>& each) {
  auto add = [&](std::int16_t ain, std::string_view key, std::int64_t n) {
    each(ain, TrimRightView(key), static_cast<std::int32_t>(n));
  };
  const auto& slides = data.slides;
  std::array<std::string_view, 26> words;  // a 50-character list holds at most 25 words
  for (std::int64_t n = 2; n <= slides.LastFiled() && n <= kMaxIndexedRecord; ++n) {
    const SlideFields s = slides.FieldsAt(n);
    if (s.RecordNumber() == n) {
      const NumberParts number = PartsOf(s.SlideNumber());
      add(kSlideSequenceIndex, number.sequence, n);
      add(kSlideYearIndex, number.year, n);
      add(kSubjectYearIndex, ComposedKey().AddTwoDigit(s.Subject()).Add(number.year).View(), n);
      add(kMediaYearIndex, ComposedKey().AddTwoDigit(s.Media()).Add(number.year).View(), n);
      add(kTitleIndex, TrimView(s.Title()), n);
      // The key words as SplitKeyWords gives them, each once.
      std::size_t count = 0;
      std::string_view list = TrimView(s.KeyWords());
      while (!list.empty() && count < words.size()) {
        const std::size_t comma = list.find(',');
        const std::string_view word =
            comma == std::string_view::npos ? list : TrimView(list.substr(0, comma));
        if (!word.empty() &&
            std::find(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(count), word) ==
                words.begin() + static_cast<std::ptrdiff_t>(count)) {
          words[count++] = word;
          add(kKeyWordIndex, word, n);
        }
        if (comma == std::string_view::npos) break;
        list = TrimView(list.substr(comma + 1));
      }
    } else if (s.RecordNumber() == 0) {
      add(kKeyWordIndex, kDeletedSlideKey, n);
    }
  }
  const auto& histories = data.histories;
  for (std::int64_t n = 2; n <= histories.LastFiled() && n <= kMaxIndexedRecord; ++n) {
    const HistoryFields h = histories.FieldsAt(n);
    if (h.RecordNumber() != n) continue;
    const std::string_view year = LastTwo(TrimView(h.EventDate()));
    add(kHistorySlideIndex, PartsOf(h.SlideNumber()).sequence, n);
    add(kHistoryYearKindIndex, ComposedKey().Add(year).AddDecimal(h.Kind()).View(), n);
    add(kHistoryKindYearIndex, ComposedKey().AddDecimal(h.Kind()).Add(year).View(), n);
  }
  const auto& photos = data.photos;
  for (std::int64_t n = 2; n <= photos.LastFiled() && n <= kMaxIndexedRecord; ++n) {
    const PhotoFields p = photos.FieldsAt(n);
    if (p.RecordNumber() == n) add(kPhotoSlideIndex, PartsOf(p.SlideNumber()).sequence, n);
  }
}

std::vector<IndexEntry> DeriveIndexEntries(const DataSet& data) {
  std::vector<IndexEntry> out;
  auto records = [](const auto& f) {
    return static_cast<std::size_t>(std::max<std::int64_t>(f.wholeRecords - 1, 0));
  };
  out.reserve(records(data.slides) * 8 + records(data.histories) * 3 + records(data.photos));
  ForEachDerivedEntry(data, [&](std::int16_t ain, std::string_view text, std::int32_t record) {
    out.push_back({ain, std::string(text), record});
  });
  std::sort(out.begin(), out.end());
  return out;
}

EntryDigests DeriveEntryDigests(const DataSet& data) {
  EntryDigests digests;
  ForEachDerivedEntry(data, [&](std::int16_t ain, std::string_view text, std::int32_t record) {
    digests[static_cast<std::size_t>(ain)].Add(text, record);
  });
  return digests;
}

void DiffEntries(const std::vector<IndexEntry>& derived, const std::vector<IndexEntry>& held,
                 const std::function<void(const IndexEntry&)>& missing,
                 const std::function<void(const IndexEntry&, bool twice)>& extra) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < derived.size() || j < held.size()) {
    if (j < held.size() && j > 0 && held[j] == held[j - 1]) {
      extra(held[j++], true);
    } else if (j >= held.size() || (i < derived.size() && derived[i] < held[j])) {
      missing(derived[i++]);
    } else if (i >= derived.size() || held[j] < derived[i]) {
      extra(held[j++], false);
    } else {
      ++i;
      ++j;
    }
  }
}

std::int64_t TargetRecordCount(const DataSet& data, int ain) {
  const char* file = TargetFileOfIndex(ain);
  if (file == nullptr) return 0;
  if (data.slides.name == file) return data.slides.wholeRecords;
  if (data.histories.name == file) return data.histories.wholeRecords;
  return data.photos.wholeRecords;
}

namespace {

class EntryReader {
 public:
  EntryReader(IndexContents& out, bool withEntries) : out_(out), withEntries_(withEntries) {}

  void Run(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return;
    out_.present = true;
    std::uint64_t bytes = 0;
    ReadRecords(path, IndexNode::kRecordLength, bytes, records_,
                [&](std::int64_t n, std::span<const std::uint8_t> record) {
                  if (n == 1) file_.reserve(static_cast<std::size_t>(bytes));
                  file_.insert(file_.end(), record.begin(), record.end());
                });
    if (records_ < 1) return;
    header_ = IndexHeader::DecodeFrom(Record(1));
    if (!header_.HasSignature()) return;
    out_.signature = true;
    // Only records the header has handed out can be nodes; and only those the
    // file holds can be read.
    limit_ = std::min<std::int64_t>(header_.NextFreeNode - 1, records_);
    if (limit_ < 1) limit_ = 1;
    seen_.assign(static_cast<std::size_t>(limit_) + 1, false);
    for (int ain = 1; ain <= IndexHeader::kIndexCount; ++ain) {
      const int root = header_.ROOT[static_cast<std::size_t>(ain - 1)];
      if (root != 0) Visit(static_cast<std::int16_t>(ain), root, 0, std::nullopt);
    }
    // A sound tree gives its entries in order already; only a damaged one
    // (or keys whose record suffix sorts before a longer text) needs the sort.
    if (withEntries_ && !std::is_sorted(out_.entries.begin(), out_.entries.end())) {
      std::sort(out_.entries.begin(), out_.entries.end());
    }
  }

 private:
  std::span<const std::uint8_t> Record(std::int64_t r) const {
    return std::span<const std::uint8_t>(file_.data() + (r - 1) * IndexNode::kRecordLength,
                                         IndexNode::kRecordLength);
  }

  // lower: the separator that leads to the node (nothing on the leftmost path).
  void Visit(std::int16_t ain, int r, int level, std::optional<std::string_view> lower) {
    if (level >= IndexEngine::kMaxLevels || r < 2 || r > limit_) return;
    if (seen_[static_cast<std::size_t>(r)]) return;
    seen_[static_cast<std::size_t>(r)] = true;
    const std::span<const std::uint8_t> record = Record(r);
    if (IndexNode::Problem(record)) return;
    const IndexNode node = IndexNode::FromRecord(record);
    const int n = node.Count();
    if (node.IsLeaf()) {
      for (int i = 1; i <= n; ++i) AddLeafKey(ain, r, i, node);
      return;
    }
    // AO routes the keys from the separator up to the first key; a node that
    // begins with its separator (the right half of an older split) routes
    // nothing through it, its AO a stale copy that searches never follow.
    if (!lower || node.Key(1) != *lower) Visit(ain, node.AO(), level + 1, lower);
    for (int i = 1; i <= n; ++i) Visit(ain, node.RightPointer(i), level + 1, node.Key(i));
  }

  void AddLeafKey(std::int16_t ain, int r, int i, const IndexNode& node) {
    const std::string_view stored = node.Key(i);
    const std::int16_t pointer = node.RightPointer(i);
    auto where = [&] {
      return "index " + std::to_string(ain) + ", record " + std::to_string(r) + ", key " +
             std::to_string(i) + ": ";
    };
    if (stored.size() < 2) {
      out_.problems.push_back(where() + "the key is too short to carry a record number");
      return;
    }
    const auto hi = static_cast<std::uint8_t>(stored[stored.size() - 2]);
    const auto lo = static_cast<std::uint8_t>(stored[stored.size() - 1]);
    const int suffix = static_cast<std::int16_t>(static_cast<std::uint16_t>(hi << 8 | lo));
    if (suffix != pointer) {
      out_.problems.push_back(where() + "the key carries record " + std::to_string(suffix) +
                              " but points to record " + std::to_string(pointer));
    }
    const std::string_view text = stored.substr(0, stored.size() - 2);
    if (ain >= 1 && ain < static_cast<int>(out_.digests.size())) {
      out_.digests[static_cast<std::size_t>(ain)].Add(text, pointer);
    }
    if (withEntries_) out_.entries.push_back({ain, std::string(text), pointer});
  }

  IndexContents& out_;
  bool withEntries_;
  std::vector<std::uint8_t> file_;  // the whole records of the file
  std::int64_t records_ = 0;
  std::int64_t limit_ = 1;
  IndexHeader header_;
  std::vector<bool> seen_;
};

}  // namespace

IndexContents ReadIndexEntries(const std::filesystem::path& indexFile, bool withEntries) {
  IndexContents contents;
  try {
    EntryReader(contents, withEntries).Run(indexFile);
  } catch (const FileTooLargeError& e) {
    // Damage of the index, which a rebuild mends like any other.
    contents = IndexContents();
    contents.present = true;
    contents.signature = true;
    contents.tooLarge = true;
    contents.problems.push_back(e.what());
  }
  return contents;
}

}  // namespace varnolix
