#include "index/index_walk.h"

#include "platform/fatal_error.h"
#include "platform/text.h"

namespace varnolix {
namespace {

// Follows the two record-number bytes, so that the search text is longer
// than the stored key of the entry and ends in something other than a blank.
constexpr char kPastEntry = '\x01';

}  // namespace

std::string StoredForm(std::string_view text, std::int16_t record) {
  return TrimRight(text) + IntKey(record);
}

std::optional<WalkEntry> IndexWalk::Reached() const {
  const IndexRequest& ir = ir_;
  // Record numbers of stored entries start at 1; 0 means the engine reached
  // no key (an index without entries, or only emptied leaves).
  if (ir.IndexRecNo == 0) return std::nullopt;
  return WalkEntry{ir.KEY, ir.IndexRecNo};
}

std::optional<WalkEntry> IndexWalk::Request(const char* mode, std::string ikey) {
  IndexRequest& ir = ir_;
  ir.IndexMode = mode;
  ir.AIN = ain_;
  ir.IKEY = std::move(ikey);
  ir.KEY.clear();
  ir.IndexRecNo = 0;
  engine_.Perform(ir);
  return Reached();
}

std::optional<WalkEntry> IndexWalk::First() {
  auto e = Request("F", "");
  return ir_.LOCATE == 1 ? e : std::nullopt;
}

std::optional<WalkEntry> IndexWalk::Last() {
  auto e = Request("L", "");
  return ir_.LOCATE == 1 ? e : std::nullopt;
}

std::optional<WalkEntry> IndexWalk::Seek(std::string_view text) {
  auto e = Request("G", std::string(text));
  // Past the end "G" stays on the largest entry, which is below the text.
  if (!e || StoredForm(e->key, e->record) < StoredForm(text, 0)) return std::nullopt;
  return e;
}

std::optional<WalkEntry> IndexWalk::After(const WalkEntry& from) {
  const std::string stored = StoredForm(from.key, from.record);
  auto e = Request("G", stored + kPastEntry);
  if (!e || StoredForm(e->key, e->record) <= stored) return std::nullopt;
  return e;
}

std::optional<WalkEntry> IndexWalk::Before(const WalkEntry& from) {
  const std::string stored = StoredForm(from.key, from.record);
  // Position on the first entry not below `from` (from itself, if it is
  // still there); the one before it is the answer.
  const std::string justBelow =
      StoredForm(from.key, static_cast<std::int16_t>(from.record - 1)) + kPastEntry;
  auto e = Request("G", justBelow);
  if (!e || StoredForm(e->key, e->record) < stored) {
    // Every entry is below `from`: the largest one comes before it.
    auto last = Last();
    if (last && StoredForm(last->key, last->record) < stored) return last;
    return std::nullopt;
  }
  e = Request("P", "");
  if (ir_.LOCATE != 1 || !e) return std::nullopt;
  // In a sound index the entry before the first one not below `from` is
  // below it; anything else would send a backward walk round for ever.
  if (!(StoredForm(e->key, e->record) < stored)) {
    throw BrokenIndexError("The index file VRNXMAIN.IDX is damaged: index " + std::to_string(ain_) +
                           " gives its entries out of order");
  }
  return e;
}

std::optional<WalkEntry> IndexWalk::ExactFrom(std::optional<WalkEntry> e, std::string_view text) {
  const std::string wanted = TrimRight(text);
  for (; e && StoredForm(e->key, e->record).starts_with(wanted); e = After(*e)) {
    if (e->key == wanted) return e;
  }
  return std::nullopt;
}

std::optional<WalkEntry> IndexWalk::SeekExact(std::string_view text) {
  return ExactFrom(Seek(text), text);
}

std::optional<WalkEntry> IndexWalk::AfterExact(const WalkEntry& from, std::string_view text) {
  return ExactFrom(After(from), text);
}

}  // namespace varnolix
