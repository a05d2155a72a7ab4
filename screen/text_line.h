#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnolix {

// One line of a display or print-out, built left to right: texts at the
// print position, and tabs that move the position to a column (counted from
// 1) of the same line — or nowhere, when the text already reaches it.
class TextLine {
 public:
  TextLine& Add(std::string_view text) {
    text_ += text;
    return *this;
  }
  TextLine& Tab(int col) {
    const auto before = static_cast<std::size_t>(col > 0 ? col - 1 : 0);
    if (text_.size() < before) text_.resize(before, ' ');
    return *this;
  }
  const std::string& str() const { return text_; }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// A number as displays and print-outs write it: a blank in front where a
// minus sign would stand.
inline std::string NumberText(std::int64_t n) {
  return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

}  // namespace varnolix
