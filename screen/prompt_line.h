#pragma once

#include <string>

#include "screen/ui.h"

namespace varnolix {

// The message kinds of the prompt line. P is the subject phrase, E the last
// value entered (Ui::LastPromptEntry).
namespace prompt_kind {
constexpr int kTypeIn = 1;            // "Type in the " P "and hit <ENTER> or <ESC> for Menu"
constexpr int kNoRecordFound = 2;     // "No record found for " E, then "Enter another " P ...
constexpr int kChoice = 3;            // P " or <ESC> for Menu  (A or yy or <ESC>)"
constexpr int kNoRecords = 4;         // "No " P "records in the index. ..." (one key)
constexpr int kNoRecordsForYear = 5;  // "No " P "records for the year " E, then another year
constexpr int kNoMatch = 6;           // "No match was found for " E, then "Enter another " P ...
}  // namespace prompt_kind

// Subject phrases, numbered as the items of the slide recall menu where they
// match them.
namespace prompt_subject {
constexpr int kPlace = 1;
constexpr int kYear = 3;
constexpr int kSubjectNumber = 4;
constexpr int kMediaNumber = 5;
constexpr int kKeyWord = 6;
constexpr int kKeyWordText = 7;
constexpr int kSlideNumber = 8;
constexpr int kTitle = 9;
constexpr int kAllOrYear = 10;
constexpr int kHistory = 11;
constexpr int kSlide = 12;
constexpr int kSubmissions = 13;
constexpr int kShows = 14;
constexpr int kSales = 15;
constexpr int kGifts = 16;
constexpr int kAwards = 17;
constexpr int kPlaceOrCompetition = 18;
constexpr int kPlaceOrShowName = 19;
}  // namespace prompt_subject

// How a question on the prompt line ended.
enum class PromptEnd {
  kEntered,  // Enter on an answer that is not blank (the one-key kNoRecords: its key)
  kEsc,
  kKey,  // a cursor or page key after typing
};

struct PromptResult {
  PromptEnd end = PromptEnd::kEsc;
  // The answer trimmed after kEntered; empty otherwise.
  std::string text;
  // After kKey, the exit_code of the key that ended the answer.
  int key = 0;

  bool Escaped() const { return end == PromptEnd::kEsc; }
};

// Asks for one value in rows 21 to 24 (cleared first; rows 1 to 20 are never
// touched): the message of `kind` for `subject` on rows 21 and 22, the input
// field at row 23, column 1. An empty answer, or one of blanks only, is asked
// again. A full field waits for the key that ends it; only the one-key
// kNoRecords ends at its key. An entered answer is also kept in
// LastPromptEntry, the value the next message quotes.
//
// The whole screen is the text window again on return. Writes the widths and
// types of subjects 1 and 3 to 12 into rows 1 and 3 to 12 of the form table,
// so a form in use must be set up again afterwards. An unknown kind returns
// at once as if Esc had been pressed.
PromptResult PromptLine(Ui& ui, int kind, int subject);

}  // namespace varnolix
