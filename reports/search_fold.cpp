#include "reports/search_fold.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"

namespace varnolix {

namespace {

// The small letters of U+0100 to U+017F (Latin Extended-A) without their
// marks; IJ and OE are written out where they are met.
constexpr std::string_view kExtendedA =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii..jjkkkllllllllllnnnnnnnnnoooooo..rrrrrrsss"
    "sssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
static_assert(kExtendedA.size() == 0x80);

// The folding of one Unicode character: its letters, or "" for a character
// that separates words.
std::string_view FoldChar(char32_t ch) {
  static constexpr std::string_view kAscii = "0123456789abcdefghijklmnopqrstuvwxyz";
  if (ch >= '0' && ch <= '9') return kAscii.substr(ch - '0', 1);
  if (ch >= 'a' && ch <= 'z') return kAscii.substr(10 + ch - 'a', 1);
  if (ch >= 'A' && ch <= 'Z') return kAscii.substr(10 + ch - 'A', 1);
  if (ch >= 0xC0 && ch <= 0xFF) {
    // U+00C0 to U+00FF, capitals and small letters alike.
    static constexpr std::array<std::string_view, 32> kLatin1 = {
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
        "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss"};
    const std::size_t i = (ch - 0xC0) % 32;
    if (ch == 0xF7) return "";    // ÷
    if (ch == 0xFF) return "y";   // ÿ
    if (ch == 0xDF) return "ss";  // ß
    if (ch == 0xD7) return "";    // ×
    return kLatin1[i];
  }
  if (ch >= 0x100 && ch <= 0x17F) {
    if (ch == 0x132 || ch == 0x133) return "ij";
    if (ch == 0x152 || ch == 0x153) return "oe";
    return kExtendedA.substr(ch - 0x100, 1);
  }
  switch (ch) {
    case 0xAA: return "a";   // ª
    case 0xBA: return "o";   // º
    case 0xB5: return "u";   // µ
    case 0x192: return "f";  // ƒ
    default: break;
  }
  return "";
}

// The folding of each code page 437 code, made once.
struct Cp437Folds {
  std::array<std::string_view, 256> fold;
  Cp437Folds() {
    for (int code = 0; code < 256; ++code) {
      fold[static_cast<std::size_t>(code)] =
          FoldChar(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    }
  }
};

const Cp437Folds& Folds() {
  static const Cp437Folds folds;
  return folds;
}

// Appends the folding of one character, a blank for a separator but never
// two blanks in a row.
void AppendFolded(std::string_view letters, std::string& out) {
  if (!letters.empty()) {
    out += letters;
  } else if (!out.empty() && out.back() != ' ') {
    out += ' ';
  }
}

// The next character of a UTF-8 text from i on (U+FFFD for a bad byte).
char32_t NextUtf8(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i++);
  if (lead < 0x80) return lead;
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0) return 0xFFFD;
  char32_t ch = lead & (0x3F >> more);
  for (; more > 0; --more) {
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    ch = (ch << 6) | (byte(i++) & 0x3F);
  }
  return ch;
}

}  // namespace

void AppendFoldedCp437(std::string_view cp437, std::string& out) {
  const Cp437Folds& folds = Folds();
  for (char c : cp437) AppendFolded(folds.fold[static_cast<std::uint8_t>(c)], out);
}

std::string FoldCp437(std::string_view cp437) {
  std::string out = " ";
  AppendFoldedCp437(cp437, out);
  if (out.back() != ' ') out += ' ';
  return out;
}

std::string FoldUtf8(std::string_view utf8) {
  std::string out = " ";
  for (std::size_t i = 0; i < utf8.size();) AppendFolded(FoldChar(NextUtf8(utf8, i)), out);
  if (out.back() != ' ') out += ' ';
  return out;
}

std::vector<std::string> FoldedWords(std::string_view utf8) {
  const std::string folded = FoldUtf8(utf8);
  std::vector<std::string> words;
  std::size_t start = 0;
  while (true) {
    start = folded.find_first_not_of(' ', start);
    if (start == std::string::npos) break;
    const std::size_t end = folded.find(' ', start);
    words.push_back(folded.substr(start, end - start));
    start = end;
  }
  return words;
}

bool HoldsWordStart(std::string_view folded, std::string_view word) {
  if (word.empty()) return false;
  for (std::size_t at = folded.find(word); at != std::string_view::npos;
       at = folded.find(word, at + 1)) {
    if (at == 0 || folded[at - 1] == ' ') return true;
  }
  return false;
}

}  // namespace varnolix
