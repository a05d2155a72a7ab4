#include "screen/prompt_line.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "screen/field_editor.h"
#include "screen/format.h"

namespace varnolix {
namespace {

constexpr int kFirstRow = 21;
constexpr int kLastRow = 24;
constexpr int kInputRow = 23;

struct Phrase {
  std::string_view text;
  int width;  // 0: the phrase has no input field of its own
  std::string_view type;
};

// Indexed by subject number; 0 is not a subject.
constexpr std::array<Phrase, 20> kPhrases{{
    {"", 0, ""},
    {"place or competition ", 38, "U"},
    {"", 0, ""},
    {"year ", 4, "N"},
    {"subject number ", 2, "N"},
    {"media number ", 2, "N"},
    {"key word ", 50, "U"},
    {"key word ", 50, "U"},
    {"slide # ", 11, "U"},
    {"title ", 50, "U"},
    {"(A)ll, or enter a specific year ", 4, "U"},
    {"history ", 1, "C"},
    {"slide ", 1, "C"},
    {"submissions ", 0, ""},
    {"shows/exhibits ", 0, ""},
    {"sales ", 0, ""},
    {"gifts ", 0, ""},
    {"awards ", 0, ""},
    {"place or competition ", 0, ""},
    {"place or show name ", 0, ""},
}};

// The free-text field of the search messages; also what a phrase without a
// field of its own gets when a caller pairs it with a kind that does not fix
// the field, rather than a field of no cells.
constexpr int kTextWidth = 39;
constexpr std::string_view kTextType = "U";

struct Prompt {
  std::string message;  // a carriage return starts the next row
  int width;
  std::string type;
};

Prompt Build(int kind, int subject, const std::string& entry) {
  const Phrase& phrase = (subject >= 1 && subject < static_cast<int>(kPhrases.size()))
                             ? kPhrases[static_cast<std::size_t>(subject)]
                             : kPhrases[0];
  const std::string p(phrase.text);
  Prompt prompt{"", phrase.width, std::string(phrase.type)};
  if (prompt.width == 0) {
    prompt.width = kTextWidth;
    prompt.type = kTextType;
  }
  const std::string orMenu = "and hit <ENTER> or <ESC> for Menu";
  switch (kind) {
    case prompt_kind::kTypeIn:
      prompt.message = "Type in the " + p + orMenu;
      if (subject == prompt_subject::kPlaceOrCompetition ||
          subject == prompt_subject::kPlaceOrShowName) {
        prompt.width = kTextWidth;
        prompt.type = kTextType;
      }
      break;
    case prompt_kind::kNoRecordFound:
      prompt.message = "No record found for " + entry + "\rEnter another " + p + orMenu;
      break;
    case prompt_kind::kChoice: prompt.message = p + " or <ESC> for Menu  (A or yy or <ESC>)"; break;
    case prompt_kind::kNoRecords:
      prompt.message = "No " + p + "records in the index. Hit any LETTER key to proceed.....";
      prompt.width = 1;
      prompt.type = "U";
      break;
    case prompt_kind::kNoRecordsForYear:
      prompt.message =
          "No " + p + "records for the year " + entry + "\rEnter another year " + orMenu + " ";
      prompt.width = 4;
      prompt.type = "N";
      break;
    case prompt_kind::kNoMatch:
      prompt.message = "No match was found for " + entry + "\rEnter another " + p + orMenu;
      prompt.width = kTextWidth;
      prompt.type = kTextType;
      break;
    default: break;
  }
  return prompt;
}

// Each row of the message is cut at the screen edge so a long quoted entry
// cannot push text into the input row.
void PrintMessage(Screen& screen, std::string_view message) {
  int row = kFirstRow;
  while (row < kInputRow) {
    const std::size_t end = message.find('\r');
    const std::string_view line = message.substr(0, end);
    screen.Locate(row, 1);
    screen.Print(line.substr(0, std::min<std::size_t>(line.size(), Screen::kCols)));
    if (end == std::string_view::npos) break;
    message.remove_prefix(end + 1);
    ++row;
  }
}

// Gives the whole screen back as the text window on every way out, including
// a fatal error unwinding through the edit.
class PromptWindow {
 public:
  explicit PromptWindow(Screen& screen) : screen_(screen) {
    screen_.Normal();
    screen_.SetWindow(kFirstRow, kLastRow);
    screen_.ClearWindow();
  }
  ~PromptWindow() { screen_.ResetWindow(); }
  PromptWindow(const PromptWindow&) = delete;
  PromptWindow& operator=(const PromptWindow&) = delete;

 private:
  Screen& screen_;
};

}  // namespace

PromptResult PromptLine(Ui& ui, int kind, int subject) {
  if (kind < prompt_kind::kTypeIn || kind > prompt_kind::kNoMatch) return {PromptEnd::kEsc, "", 0};
  for (int s = 1; s <= 12; ++s) {
    if (s == 2) continue;
    ui.form.FieldWidth[s] = kPhrases[static_cast<std::size_t>(s)].width;
    ui.form.FieldType[s] = std::string(kPhrases[static_cast<std::size_t>(s)].type);
  }
  const Prompt prompt = Build(kind, subject, ui.LastPromptEntry);

  Screen& screen = ui.screen();
  PromptWindow window(screen);
  screen.SetCursorVisible(true);
  PrintMessage(screen, prompt.message);

  // An answer waits for the key that ends it even when it fills the field,
  // so that Enter, pressed as the message asks, is not left over for the
  // screen that follows. The one-key acknowledgement ends at its key.
  const FullField full = kind == prompt_kind::kNoRecords ? FullField::kEnds : FullField::kWaits;
  FieldSetup field;
  field.row = kInputRow;
  field.col = 1;
  field.width = prompt.width;
  field.type = prompt.type;
  field.full = full;
  for (;;) {
    const FieldResult edit = EditField(ui.console, field);
    if (edit.end == FieldEnd::kEsc) return {PromptEnd::kEsc, "", 0};
    if (edit.text.empty()) continue;
    if (edit.end != FieldEnd::kNext) return {PromptEnd::kKey, "", static_cast<int>(edit.end)};
    std::string answer = Trim(edit.text);
    if (answer.empty()) continue;
    ui.LastPromptEntry = answer;
    return {PromptEnd::kEntered, std::move(answer), 0};
  }
}

}  // namespace varnolix
