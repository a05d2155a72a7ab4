#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace varnolix {

// Turns what a terminal sends into the program's keys (platform/keyboard.h).
//
// The terminal sends characters (already decoded from the locale's
// encoding) and, for the editing and function keys, escape sequences: ESC
// and a few ASCII characters. A key pressed with Alt arrives as ESC and the
// key, and keys the program does not use (Ctrl+arrows, F13) as sequences of
// their own. Everything that arrives in one burst (what was waiting when the
// terminal was read) starting with ESC is one key: a sequence of the table
// becomes its key, any other sequence (by the form terminals give them:
// ESC [ parameters final-byte, ESC O byte, ESC byte) one unknown key, which
// the terminal answers with the bell and nothing else, so that no part of it
// reaches the program as Esc and letters. A lone ESC is the Esc key.
//
// A burst that ends in the middle of a sequence is kept until the next one;
// the caller waits a few milliseconds for it and calls Flush() when nothing
// came, so a lone Esc does not lag.
class KeyDecoder {
 public:
  struct Sequence {
    std::string bytes;  // begins with ESC
    std::string key;
  };
  struct Key {
    std::string key;       // the program's key; empty when unknown
    bool unknown = false;  // an escape sequence the program has no key for
  };

  explicit KeyDecoder(std::vector<Sequence> sequences);

  // Decodes one burst, queueing its keys.
  void Feed(std::u32string_view burst);
  // True when the last burst ended inside an escape sequence.
  bool Pending() const { return !pending_.empty(); }
  // No more came in time: what is pending is decoded as it stands (ESC alone
  // is Esc, anything longer an unknown key).
  void Flush();
  // Drops everything queued and pending.
  void Clear();

  bool HasKey() const { return !keys_.empty(); }
  Key TakeKey();

 private:
  struct TableMatch {
    const Sequence* whole = nullptr;  // the longest sequence text begins with
    bool partial = false;             // text is the beginning of a longer one
  };
  TableMatch MatchTable(std::u32string_view text) const;
  // The length of the escape sequence at the start of text by the form of
  // escape sequences; 0 when text ends before the sequence does.
  static std::size_t SequenceLength(std::u32string_view text);

  std::vector<Sequence> sequences_;
  std::u32string pending_;
  std::deque<Key> keys_;
};

// The program's key for one character the terminal sent: Backspace and
// Delete (8, 127) are Backspace, line feed and carriage return are Enter,
// other characters their code page 437 code, one the code page has no code
// for keys::kUnknownChar; NUL gives "" (no key).
std::string KeyForCharacter(char32_t ch);

}  // namespace varnolix
