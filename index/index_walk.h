#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "index/index_engine.h"
#include "index/index_request.h"

namespace varnolix {

// One entry of an index: the key text as the engine returns it (trailing
// blanks gone, no record-number suffix) and the record number it carries.
struct WalkEntry {
  std::string key;
  std::int16_t record = 0;
};

// Walks one index through the engine with the given request block. The engine keeps a
// single position for all indexes, and whatever runs between two steps of a
// walk (a display that edits the record it shows re-keys entries) moves it.
// So every step positions anew from the entry the walk returned last: the
// walk goes on with the first entry after it in the index as it is now, and
// an entry that was deleted or moved under it makes it neither skip nor
// stop.
//
// Positioning relies on the form the engine stores a key in (text, then the
// record number as two bytes, high byte first, compared byte by byte): a
// "G" for the text of an entry followed by those two bytes and one more byte
// lands on the first stored key after that entry. The extra byte keeps the
// engine from taking a record number whose low byte is a blank for a
// trailing blank of the text.
class IndexWalk {
 public:
  IndexWalk(IndexEngine& engine, IndexRequest& ir, std::int16_t ain)
      : engine_(engine), ir_(ir), ain_(ain) {}

  std::int16_t Ain() const { return ain_; }

  // The smallest and the largest entry; nothing when the index holds none.
  std::optional<WalkEntry> First();
  std::optional<WalkEntry> Last();
  // The first entry whose text is not below text, as "G" finds it; nothing
  // when every entry is below it.
  std::optional<WalkEntry> Seek(std::string_view text);
  // The entry just after or just before e in index order, whether or not e
  // is still in the index.
  std::optional<WalkEntry> After(const WalkEntry& e);
  std::optional<WalkEntry> Before(const WalkEntry& e);

  // Walks over the entries whose text is exactly text, in record-number
  // order. The record number follows the text in the stored key, so a longer
  // text that starts with this one can sort among its entries (from record
  // 8192 on a printable next character is below the record's high byte):
  // these steps go through the whole range of stored keys that begin with
  // the text and pass over every entry whose text is longer.
  // The first such entry; nothing when there is none.
  std::optional<WalkEntry> SeekExact(std::string_view text);
  // The next such entry after e (whether or not e is still in the index).
  std::optional<WalkEntry> AfterExact(const WalkEntry& e, std::string_view text);

 private:
  std::optional<WalkEntry> Request(const char* mode, std::string ikey);
  std::optional<WalkEntry> Reached() const;
  std::optional<WalkEntry> ExactFrom(std::optional<WalkEntry> e, std::string_view text);

  IndexEngine& engine_;
  IndexRequest& ir_;
  std::int16_t ain_;
};

// The bytes the engine orders an entry by: its text without trailing blanks,
// then the record number, high byte first.
std::string StoredForm(std::string_view text, std::int16_t record);

}  // namespace varnolix
