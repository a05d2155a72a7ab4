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
  FieldEdit(Ui& ui, FullField full)
      : ui_(ui),
        kit_(ui.kit),
        screen_(ui.screen()),
        row_(std::clamp(kit_.LabelRow, 1, Screen::kRows)),
        col_(std::clamp(kit_.LabelCol, 1, Screen::kCols)),
        // A field running past column 80 would wrap onto the next row and
        // could scroll the window; it is cut at the screen edge instead.
        width_(std::clamp(kit_.EditWidth, 1, Screen::kCols - col_ + 1)),
        type_(kit_.EditType),
        mask_(PadTo(kit_.EditMask, static_cast<std::size_t>(width_))),
        full_(full),
        buffer_(mask_) {}

  void Run();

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
  bool Extended(std::uint8_t scan);
  void Escape();
  void Finish(int code);
  void PlaceCursor() { screen_.Locate(row_, col_ + std::min(p_, width_ - 1)); }
  // Draws the field as the value the edit would keep now: the old value
  // while nothing is typed, else the typed cells followed by the mask.
  void Reprint();

  Ui& ui_;
  ScreenKit& kit_;
  Screen& screen_;
  const int row_;
  const int col_;
  const int width_;
  const std::string type_;
  const std::string mask_;
  const FullField full_;
  std::string buffer_;
  int p_ = 0;  // cursor offset in the field
  int l_ = 0;  // cells holding typed text; never less than p_
  bool insert_ = false;
};

void FieldEdit::Run() {
  kit_.EditExitCode = exit_code::kNext;
  screen_.Reverse();
  screen_.SetCursorVisible(true);
  screen_.Locate(row_, col_);
  screen_.Print(mask_);
  if (!kit_.EditInitial.empty()) {
    screen_.Locate(row_, col_);
    screen_.Print(std::string_view(kit_.EditInitial).substr(0, static_cast<std::size_t>(width_)));
  }
  screen_.Locate(row_, col_);

  if (type_ == "P" && IsAutoTyped(mask_[0]) && Type(mask_[0])) return Finish(exit_code::kNext);

  bool firstKey = true;
  for (;;) {
    const std::string key = ui_.console.WaitKey();
    const bool first = firstKey;
    firstKey = false;
    if (key.size() == 2 && key[0] == '\0') {
      if (Extended(static_cast<std::uint8_t>(key[1]))) return;
      continue;
    }
    if (key.size() != 1) continue;
    const char c = key[0];
    if (first && c == kDittoText[0]) {
      // The form editor replaces the value, so the field is not redrawn; the
      // colour still goes back to normal so that later output is not reversed.
      kit_.EditText = std::string(kDittoText);
      screen_.Normal();
      return;
    }
    switch (c) {
      case '\r': return Finish(exit_code::kNext);
      case '\x1b': return Escape();
      case '\x04':
        // The one way to empty a field: it also drops the old value that an
        // empty result would otherwise fall back to.
        kit_.EditInitial.clear();
        l_ = 0;
        return Finish(exit_code::kNext);
      case '\b': Backspace(); continue;
      default: break;
    }
    if (!IsPrintable(c)) continue;
    if (std::optional<char> accepted = Filter(c)) {
      if (Type(*accepted)) return Finish(exit_code::kNext);
    }
  }
}

void FieldEdit::Reprint() {
  std::string shown = mask_;
  if (l_ == 0) {
    const std::size_t n = std::min(kit_.EditInitial.size(), shown.size());
    shown.replace(0, n, kit_.EditInitial, 0, n);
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
    if (kit_.EditOptions.find(c) == std::string::npos) {
      ui_.console.Bell();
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
    ui_.console.Bell();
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

bool FieldEdit::Extended(std::uint8_t scan) {
  switch (scan) {
    case kScanHome: Finish(exit_code::kHome); return true;
    case kScanUp: Finish(exit_code::kUp); return true;
    case kScanPgUp: Finish(exit_code::kPgUp); return true;
    case kScanEnd: Finish(exit_code::kEnd); return true;
    case kScanDown: Finish(exit_code::kDown); return true;
    case kScanPgDn: Finish(exit_code::kPgDn); return true;
    case kScanLeft:
      if (p_ > 0) {
        --p_;
        PlaceCursor();
        return false;
      }
      // Leaving to the left abandons what was typed: the old value stays.
      l_ = 0;
      Finish(exit_code::kLeft);
      return true;
    case kScanRight:
      if (p_ > 0 && l_ > p_) {
        ++p_;
        PlaceCursor();
        return false;
      }
      Finish(exit_code::kRight);
      return true;
    case kScanIns: insert_ = !insert_; return false;
    case kScanDel: Delete(); return false;
    case kScanUnknownChar:
      if (type_ != "N") ui_.console.Bell();
      return false;
    default: return false;
  }
}

void FieldEdit::Escape() {
  kit_.EditExitCode = exit_code::kEsc;
  kit_.EditText.clear();
  screen_.Normal();
  screen_.Locate(row_, col_);
  screen_.Print(mask_);
}

void FieldEdit::Finish(int code) {
  kit_.EditExitCode = code;
  std::string text = buffer_.substr(0, static_cast<std::size_t>(l_));
  if (text.empty()) text = kit_.EditInitial;
  screen_.Normal();
  screen_.Locate(row_, col_);
  screen_.Print(mask_);
  screen_.Locate(row_, col_);
  screen_.Print(std::string_view(text).substr(0, static_cast<std::size_t>(width_)));
  kit_.EditText = std::move(text);
  kit_.EditInitial.clear();
  kit_.EditType.clear();
  kit_.EditMask.clear();
  kit_.EditOptions.clear();
  kit_.EditWidth = 0;
}

}  // namespace

void EditField(Ui& ui, FullField full) {
  FieldEdit(ui, full).Run();
}

}  // namespace varnolix
