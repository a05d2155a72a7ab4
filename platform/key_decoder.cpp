#include "platform/key_decoder.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace varnolix {

namespace {

constexpr char32_t kEscape = 0x1b;

bool Between(char32_t ch, char32_t low, char32_t high) {
  return ch >= low && ch <= high;
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<Sequence> sequences) : sequences_(std::move(sequences)) {}

std::string KeyForCharacter(char32_t ch) {
  switch (ch) {
    case 8:
    case 127: return keys::kBackspace;
    case 10:
    case 13: return keys::kEnter;
    case 0: return {};  // would read as the start of an extended key
    default: break;
  }
  if (ch < 0x80) return std::string(1, static_cast<char>(ch));
  std::optional<std::uint8_t> code = UnicodeToCp437(ch);
  // The symbols code page 437 shows for codes below 32 and for 127 (the card
  // suits, the house) would arrive as control keys; they count as characters
  // the code page cannot hold, like the euro sign.
  if (!code || *code < 0x80) return keys::kUnknownChar;
  return std::string(1, static_cast<char>(*code));
}

KeyDecoder::TableMatch KeyDecoder::MatchTable(std::u32string_view text) const {
  TableMatch match;
  for (const Sequence& s : sequences_) {
    const std::size_t common = std::min(s.bytes.size(), text.size());
    bool same = true;
    for (std::size_t i = 0; i < common && same; ++i) {
      same = text[i] == static_cast<unsigned char>(s.bytes[i]);
    }
    if (!same) continue;
    if (s.bytes.size() > text.size()) {
      match.partial = true;
    } else if (match.whole == nullptr || s.bytes.size() > match.whole->bytes.size()) {
      match.whole = &s;
    }
  }
  return match;
}

std::size_t KeyDecoder::SequenceLength(std::u32string_view text) {
  if (text.size() < 2) return 0;
  const char32_t second = text[1];
  if (second == '[') {
    // ESC [ parameters (0x30-0x3F) intermediates (0x20-0x2F) final (0x40-0x7E).
    std::size_t i = 2;
    while (i < text.size() && Between(text[i], 0x30, 0x3f)) ++i;
    while (i < text.size() && Between(text[i], 0x20, 0x2f)) ++i;
    if (i == text.size()) return 0;
    // Something else than a final byte ends the sequence before it.
    return Between(text[i], 0x40, 0x7e) ? i + 1 : i;
  }
  if (second == 'O') {
    if (text.size() < 3) return 0;
    return Between(text[2], 0x20, 0x7e) ? 3 : 2;
  }
  if (second == kEscape) {
    // Alt with a key that is a sequence itself (Alt+Up is ESC ESC [ A).
    if (text.size() == 2) return 2;
    const std::size_t inner = SequenceLength(text.substr(1));
    return inner == 0 ? 0 : 1 + inner;
  }
  return 2;  // Alt and a character
}

void KeyDecoder::Feed(std::u32string_view burst) {
  pending_.append(burst);
  const std::u32string_view text = pending_;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] != kEscape) {
      std::string key = KeyForCharacter(text[pos]);
      if (!key.empty()) keys_.push_back(Key{std::move(key), false});
      ++pos;
      continue;
    }
    const std::u32string_view rest = text.substr(pos);
    if (rest.size() == 1) break;  // Esc, or the start of a sequence still to come
    const TableMatch match = MatchTable(rest);
    if (match.whole != nullptr) {
      keys_.push_back(Key{match.whole->key, false});
      pos += match.whole->bytes.size();
      continue;
    }
    const std::size_t extent = SequenceLength(rest);
    if (match.partial || extent == 0) break;  // the rest is still to come
    keys_.push_back(Key{std::string(), true});
    pos += extent;
  }
  pending_.erase(0, pos);
}

void KeyDecoder::Flush() {
  if (pending_.empty()) return;
  if (pending_.size() == 1) {
    keys_.push_back(Key{keys::kEsc, false});
  } else {
    keys_.push_back(Key{std::string(), true});
  }
  pending_.clear();
}

void KeyDecoder::Clear() {
  pending_.clear();
  keys_.clear();
}

KeyDecoder::Key KeyDecoder::TakeKey() {
  Key key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace varnolix
