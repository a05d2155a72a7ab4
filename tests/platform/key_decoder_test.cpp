/*
 * Checks how a KeyDecoder turns bursts of characters into keys, given a small table of known
 * escape sequences. Each case of the first test feeds its bursts in turn to one fresh decoder,
 * takes the finished keys after each burst, flushes at the end and compares the whole list in
 * order. The second test drives a decoder by hand to see what is ready before a Flush, what comes
 * after it and what Clear drops.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace varnolix {
namespace {

// A table as a terminal description gives it, with both forms of the cursor
// keys and a function key of the longer kind.
std::vector<KeyDecoder::Sequence> Table() {
  // Two sequences may give one key: "\033[A" and "\033OA" are both Up, "\033OP" and "\033[[A" both
  // F1. The gaps count too: the cases for F13, Ctrl+Up and "\033Ox" need them to stay out of this
  // table.
  return {{"\033[A", keys::kUp},
          {"\033OA", keys::kUp},
          {"\033[B", keys::kDown},
          {"\033[H", keys::kHome},
          {"\033[3~", keys::kDel},
          {"\033[15~", keys::FunctionKey(5)},
          {"\033OP", keys::FunctionKey(1)},
          {"\033[[A", keys::FunctionKey(1)}};
}

// "?" stands for an unknown key in the expected lists.
constexpr const char* kUnknown = "?";

std::vector<std::string> Decode(const std::vector<std::u32string>& bursts, bool flushAtEnd) {
  KeyDecoder decoder(Table());
  std::vector<std::string> out;
  auto take = [&] {
    while (decoder.HasKey()) {
      KeyDecoder::Key key = decoder.TakeKey();
      out.push_back(key.unknown ? std::string(kUnknown) : key.key);
    }
  };
  for (const std::u32string& burst : bursts) {
    decoder.Feed(burst);
    take();
  }
  // A lone Esc or an unfinished "\033[" is held back, since the rest may come in a later burst.
  // Flush ends that wait and makes a key of what is held.
  if (flushAtEnd) decoder.Flush();
  take();
  EXPECT_FALSE(decoder.Pending());
  return out;
}

struct Case {
  const char* what;
  std::vector<std::u32string> bursts;
  std::vector<std::string> keys;  // after the bursts and a Flush
};

TEST(KeyDecoder, EachBurstBeginningWithEscIsOneKey) {
  const std::string f5 = keys::FunctionKey(5);
  const std::string f1 = keys::FunctionKey(1);
  // An unknown sequence is swallowed up to its final letter, so "\x1b[1;5A\x1b[A" gives one
  // unknown key and then Up. The Alt+F literal is in two parts because "f" and "a" are hex digits
  // and would be read as part of the \x1b escape. Keys are code page bytes: U+00E9 comes out as
  // 0x82.
  const Case cases[] = {
      {"a letter", {U"q"}, {"q"}},
      {"letters typed fast", {U"qf"}, {"q", "f"}},
      {"a lone Esc", {U"\x1b"}, {keys::kEsc}},
      {"Esc after a letter", {U"q\x1b"}, {"q", keys::kEsc}},
      {"an arrow", {U"\x1b[A"}, {keys::kUp}},
      {"an arrow in application mode", {U"\x1bOA"}, {keys::kUp}},
      {"a longer sequence", {U"\x1b[15~"}, {f5}},
      {"the console's F1", {U"\x1b[[A"}, {f1}},
      {"an arrow held down", {U"\x1b[A\x1b[A\x1b[B"}, {keys::kUp, keys::kUp, keys::kDown}},
      {"a sequence and a letter", {U"\x1b[3~x"}, {keys::kDel, "x"}},
      {"Alt+Q", {U"\x1bq"}, {kUnknown}},
      {"Alt+Shift+Q", {U"\x1bQ"}, {kUnknown}},
      {"Alt+F and a letter",
       {U"\x1b"
        U"fa"},
       {kUnknown, "a"}},
      {"Alt+Enter", {U"\x1b\r"}, {kUnknown}},
      {"Alt+Esc", {U"\x1b\x1b"}, {kUnknown}},
      {"Alt+Up", {U"\x1b\x1b[A"}, {kUnknown}},
      {"a cursor report", {U"\x1b[999;999H"}, {kUnknown}},
      {"Ctrl+Up", {U"\x1b[1;5A"}, {kUnknown}},
      {"Ctrl+Up then Up", {U"\x1b[1;5A\x1b[A"}, {kUnknown, keys::kUp}},
      {"F13", {U"\x1b[25~"}, {kUnknown}},
      {"an unknown application-mode key", {U"\x1bOx"}, {kUnknown}},
      {"Alt+[ (a sequence that never ends)", {U"\x1b["}, {kUnknown}},
      {"Alt+O (the beginning of a known one)", {U"\x1bO"}, {kUnknown}},
      {"a sequence cut by a control character", {U"\x1b[12\r"}, {kUnknown, keys::kEnter}},
      {"Alt with a letter beyond ASCII", {U"\x1b\u00e9"}, {kUnknown}},
      // A burst that ends inside a sequence waits for the rest.
      {"an arrow in two bursts", {U"\x1b[", U"A"}, {keys::kUp}},
      {"Esc, then the rest of a sequence", {U"\x1b", U"[3~"}, {keys::kDel}},
      {"a long sequence in three bursts", {U"\x1b", U"[1", U"5~q"}, {f5, "q"}},
      {"a cursor report in two bursts", {U"\x1b[999;", U"999H"}, {kUnknown}},
      {"Esc and a letter in two bursts", {U"\x1b", U"q"}, {kUnknown}},
      // Characters.
      {"Backspace and Delete", {U"\b\x7f"}, {keys::kBackspace, keys::kBackspace}},
      {"line feed and return", {U"\n\r"}, {keys::kEnter, keys::kEnter}},
      {"Ctrl+D", {U"\x04"}, {keys::kCtrlD}},
      {"NUL is no key", {std::u32string(1, U'\0')}, {}},
      {"an accented letter", {U"\u00e9"}, {std::string(1, '\x82')}},
      {"a character the code page lacks", {U"\u20ac"}, {keys::kUnknownChar}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bursts, true), c.keys) << c.what;
  }
}

TEST(KeyDecoder, KeepsAnUnfinishedSequenceUntilFlushed) {
  KeyDecoder decoder(Table());
  // The "x" is complete at once, but Esc [ 1 could still grow into "\033[15~", so it must be held
  // back.
  decoder.Feed(U"x\x1b[1");
  ASSERT_TRUE(decoder.HasKey());
  EXPECT_EQ(decoder.TakeKey().key, "x");
  EXPECT_FALSE(decoder.HasKey()) << "nothing of the sequence before it ends";
  EXPECT_TRUE(decoder.Pending());
  decoder.Flush();
  ASSERT_TRUE(decoder.HasKey());
  EXPECT_TRUE(decoder.TakeKey().unknown);
  EXPECT_FALSE(decoder.Pending());

  // This leaves both kinds of state behind, two finished keys and a waiting Esc, and Clear has to
  // drop them all.
  decoder.Feed(U"ab\x1b");
  decoder.Clear();
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_FALSE(decoder.Pending());
}

}  // namespace
}  // namespace varnolix
