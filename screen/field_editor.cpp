#include "screen/field_editor.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "screen/format.h"

namespace varnolix {
namespace {

// Mask characters ( ) * + , - . / are part of the value and typed for the user.
bool IsAutoTyped(char c) {
  return c >= 40 && c <= 47;
}

// The characters of code page 437 a field takes: the printable ASCII range
// and the upper half (accented letters, symbols, lines). Codes below 32 and
// 127 are keys, not characters.
bool IsPrintable(char c) {
  const auto code = static_cast<std::uint8_t>(c);
  return (code >= 32 && code <= 126) || code >= 128;
}

char ToUpper(char c) {
  return static_cast<char>(Cp437ToUpper(static_cast<std::uint8_t>(c)));
}

class FieldEdit {
 public:
  FieldEdit(Console& console, const FieldSetup& field)
      : console_(console),
        screen_(console.screen()),
        row_(std::clamp(field.row, 1, Screen::kRows)),
        col_(std::clamp(field.col, 1, Screen::kCols)),
        // A field running past column 80 would wrap onto the next row and
        // could scroll the window; it is cut at the screen edge instead.
        width_(std::clamp(field.width, 1, Screen::kCols - col_ + 1)),
        type_(field.type),
        mask_(PadTo(field.mask, static_cast<std::size_t>(width_))),
        options_(field.options),
        full_(field.full),
        initial_(field.initial),
        buffer_(mask_) {}

  FieldResult Run();

 private:
  std::optional<char> Filter(char c);
  // Places an accepted character and then any mask characters typed for the
  // user after it; true when the edit ends because the field is full.
  bool Type(char c);
  // False, with the bell, when there is no cell left for the character.
  bool Place(char c);
  void Backspace();
  void Delete();
  // Returns true when the key ends the edit.
  std::optional<FieldResult> Extended(std::uint8_t scan);
  FieldResult Escape();
  FieldResult Finish(FieldEnd end);
  void PlaceCursor() { screen_.Locate(row_, col_ + std::min(p_, width_ - 1)); }
  // Draws the field as the value the edit would keep now: the old value
  // while nothing is typed, else the typed cells followed by the mask.
  void Reprint();

  Console& console_;
  Screen& screen_;
  const int row_;
  const int col_;
  const int width_;
  const std::string type_;
  const std::string mask_;
  const std::string options_;
  const FullField full_;
  std::string initial_;
  std::string buffer_;
  int p_ = 0;  // cursor offset in the field
  int l_ = 0;  // cells holding typed text; never less than p_
  bool insert_ = false;
};

FieldResult FieldEdit::Run() {
  screen_.Reverse();
  screen_.SetCursorVisible(true);
  screen_.Locate(row_, col_);
  screen_.Print(mask_);
  if (!initial_.empty()) {
    screen_.Locate(row_, col_);
    screen_.Print(std::string_view(initial_).substr(0, static_cast<std::size_t>(width_)));
  }
  screen_.Locate(row_, col_);

  if (type_ == "P" && IsAutoTyped(mask_[0]) && Type(mask_[0])) return Finish(FieldEnd::kNext);

  bool firstKey = true;
  for (;;) {
    const std::string key = console_.WaitKey();
    const bool first = firstKey;
    firstKey = false;
    if (key.size() == 2 && key[0] == '\0') {
      if (std::optional<FieldResult> ended = Extended(static_cast<std::uint8_t>(key[1]))) {
        return *ended;
      }
      continue;
    }
    if (key.size() != 1) continue;
    const char c = key[0];
    if (first && c == kDittoText[0]) {
      // The form editor replaces the value, so the field is not redrawn; the
      // colour still goes back to normal so that later output is not reversed.
      screen_.Normal();
      return FieldResult{std::string(kDittoText), FieldEnd::kNext};
    }
    switch (c) {
      case '\r': return Finish(FieldEnd::kNext);
      case '\x1b': return Escape();
      case '\x04':
        // The one way to empty a field: it also drops the old value that an
        // empty result would otherwise fall back to.
        initial_.clear();
        l_ = 0;
        return Finish(FieldEnd::kNext);
      case '\b': Backspace(); continue;
      default: break;
    }
    if (!IsPrintable(c)) continue;
    if (std::optional<char> accepted = Filter(c)) {
      if (Type(*accepted)) return Finish(FieldEnd::kNext);
    }
  }
}

void FieldEdit::Reprint() {
  std::string shown = mask_;
  if (l_ == 0) {
    const std::size_t n = std::min(initial_.size(), shown.size());
    shown.replace(0, n, initial_, 0, n);
  } else {
    shown.replace(0, static_cast<std::size_t>(l_), buffer_, 0, static_cast<std::size_t>(l_));
  }
  screen_.Locate(row_, col_);
  screen_.Print(shown);
  PlaceCursor();
}

std::optional<char> FieldEdit::Filter(char c) {
  if (type_ == "U") {
    if (c >= '{' && c <= '~') return std::nullopt;
    return ToUpper(c);
  }
  if (type_ == "N") {
    if ((c >= '0' && c <= '9') || c == '.') return c;
    return std::nullopt;
  }
  if (type_ == "C") {
    c = ToUpper(c);
    if (options_.find(c) == std::string::npos) {
      console_.Bell();
      return std::nullopt;
    }
    return c;
  }
  return c;
}

bool FieldEdit::Type(char c) {
  for (;;) {
    if (!Place(c)) return false;
    if (l_ >= width_) return full_ == FullField::kEnds;
    if (type_ != "P" || !IsAutoTyped(mask_[static_cast<std::size_t>(p_)])) return false;
    c = mask_[static_cast<std::size_t>(p_)];
  }
}

bool FieldEdit::Place(char c) {
  if (p_ >= width_) {
    // Only a field that waits for its ending key can be full with the cursor
    // past its last cell.
    console_.Bell();
    return false;
  }
  const auto at = static_cast<std::size_t>(p_);
  ++p_;
  if (!insert_) {
    buffer_[at] = c;
    l_ = std::max(l_, p_);
  } else {
    // The last character falls off a full field.
    l_ = std::min(l_ + 1, width_);
    buffer_.insert(at, 1, c);
    buffer_.resize(static_cast<std::size_t>(width_));
  }
  Reprint();
  return true;
}

void FieldEdit::Backspace() {
  if (p_ == 0) return;
  --p_;
  --l_;
  // Everything from the cursor on goes back to the mask, not only the one
  // character, while the count of typed cells drops by one.
  const auto at = static_cast<std::size_t>(p_);
  buffer_.replace(at, std::string::npos, mask_, at, std::string::npos);
  Reprint();
}

void FieldEdit::Delete() {
  if (p_ >= l_) return;
  const auto at = static_cast<std::size_t>(p_);
  const auto last = static_cast<std::size_t>(l_ - 1);
  buffer_.erase(at, 1);
  buffer_.insert(last, 1, mask_[last]);
  --l_;
  Reprint();
}

std::optional<FieldResult> FieldEdit::Extended(std::uint8_t scan) {
  switch (scan) {
    case kScanHome: return Finish(FieldEnd::kHome);
    case kScanUp: return Finish(FieldEnd::kUp);
    case kScanPgUp: return Finish(FieldEnd::kPgUp);
    case kScanEnd: return Finish(FieldEnd::kEnd);
    case kScanDown: return Finish(FieldEnd::kDown);
    case kScanPgDn: return Finish(FieldEnd::kPgDn);
    case kScanLeft:
      if (p_ > 0) {
        --p_;
        PlaceCursor();
        return std::nullopt;
      }
      // Leaving to the left abandons what was typed: the old value stays.
      l_ = 0;
      return Finish(FieldEnd::kLeft);
    case kScanRight:
      if (p_ > 0 && l_ > p_) {
        ++p_;
        PlaceCursor();
        return std::nullopt;
      }
      return Finish(FieldEnd::kRight);
    case kScanIns: insert_ = !insert_; return std::nullopt;
    case kScanDel: Delete(); return std::nullopt;
    case kScanUnknownChar:
      if (type_ != "N") console_.Bell();
      return std::nullopt;
    default: return std::nullopt;
  }
}

FieldResult FieldEdit::Escape() {
  screen_.Normal();
  screen_.Locate(row_, col_);
  screen_.Print(mask_);
  return FieldResult{std::string(), FieldEnd::kEsc};
}

FieldResult FieldEdit::Finish(FieldEnd end) {
  std::string text = buffer_.substr(0, static_cast<std::size_t>(l_));
  if (text.empty()) text = initial_;
  screen_.Normal();
  screen_.Locate(row_, col_);
  screen_.Print(mask_);
  screen_.Locate(row_, col_);
  screen_.Print(std::string_view(text).substr(0, static_cast<std::size_t>(width_)));
  return FieldResult{std::move(text), end};
}

}  // namespace

std::string TypedUpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToUpper(c);
  return out;
}

FieldResult EditField(Console& console, const FieldSetup& field) {
  return FieldEdit(console, field).Run();
}

}  // namespace varnolix
