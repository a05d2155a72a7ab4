/*
 * Stateless helpers that cut, pad and convert text byte by byte, with no regard to the locale.
 * Most hand back a string of their own, but TrimRightView returns a window into the caller's text,
 * which must outlive it.
 */
#include "platform/text.h"

namespace varnolix {

std::string Trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string TrimRight(std::string_view text) {
  return std::string(TrimRightView(text));
}

std::string_view TrimRightView(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// The unsigned copy keeps the shift free of the sign: 258 gives the bytes 1 and 2, while -1 gives
// FF FF and so sorts after every record number.
std::string IntKey(std::int16_t n) {
  auto value = static_cast<std::uint16_t>(n);
  std::string key(2, '\0');
  key[0] = static_cast<char>(value >> 8);
  key[1] = static_cast<char>(value & 0xFF);
  return key;
}

std::string TwoDigit(std::int64_t n) {
  std::string text = "0" + std::to_string(n);
  return text.substr(text.size() - 2);
}

int DigitsAt(std::string_view text, std::size_t at, std::size_t count) {
  // The first test keeps the subtraction from wrapping below zero, and subtracting avoids an
  // overflow of at + count.
  if (at > text.size() || count > text.size() - at) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string PadTo(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

}  // namespace varnolix
