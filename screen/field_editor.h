#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

namespace varnolix {

// How one field edit ended.
enum class FieldEnd {
  kNext = 0,  // Enter, a full field, Ctrl+D or the ditto key
  kEsc = 1,
  kDown = 2,
  kPgDn = 3,
  kLeft = 4,  // Left on the first cell
  kEnd = 5,
  kRight = 6,  // Right on the first cell or just after the typed text
  kHome = 7,
  kUp = 8,
  kPgUp = 9,
};

// The same endings as plain numbers, for the tables that carry a key's code.
namespace exit_code {
constexpr int kNext = static_cast<int>(FieldEnd::kNext);
constexpr int kEsc = static_cast<int>(FieldEnd::kEsc);
constexpr int kDown = static_cast<int>(FieldEnd::kDown);
constexpr int kPgDn = static_cast<int>(FieldEnd::kPgDn);
constexpr int kLeft = static_cast<int>(FieldEnd::kLeft);
constexpr int kEnd = static_cast<int>(FieldEnd::kEnd);
constexpr int kRight = static_cast<int>(FieldEnd::kRight);
constexpr int kHome = static_cast<int>(FieldEnd::kHome);
constexpr int kUp = static_cast<int>(FieldEnd::kUp);
constexpr int kPgUp = static_cast<int>(FieldEnd::kPgUp);
}  // namespace exit_code

// What the edit returns as its text when the ditto key was the first key of
// an edit; the form editor turns it into the field's value in the previous
// record.
inline constexpr std::string_view kDittoText = "\"";

// What a field does once its last cell is filled. A form field moves on by
// itself; a prompt-line answer waits for the key that ends it (Enter, Esc or
// a navigation key), so that this key is never left for the next screen.
enum class FullField { kEnds, kWaits };

// One field to edit.
struct FieldSetup {
  int row = 1;  // the field's first cell
  int col = 1;
  // Number of cells: at least 1, and cut so the field ends at column 80.
  int width = 1;
  // "U" upper case (no { | } ~), "N" digits and point, "C" only the letters
  // of `options` (others beep), "P" mask characters ( ) * + , - . / typed
  // automatically, anything else free text.
  std::string type;
  std::string mask;  // the template shown under the value (blanks when empty)
  std::string options;
  std::string initial;  // shown at the start and kept when nothing is typed
  FullField full = FullField::kEnds;
};

struct FieldResult {
  std::string text;
  FieldEnd end = FieldEnd::kNext;
};

// Edits one field on the screen, key by key.
//
// Characters are code page 437 codes: 32 to 126 and 128 to 255 are typed;
// "U" and "C" turn small letters into the code page's capitals where it has
// them. The key keys::kUnknownChar (a character the code page does not hold)
// sounds the bell except in an "N" field, which ignores every other key.
//
// While editing, the field shows exactly the value an end of the edit would
// keep: the old value until the first character is typed, and from then on
// the typed cells with the mask past them.
//
// After Enter, a full field, Ctrl+D or a navigation key the field shows mask
// and value in the normal colour. After Esc the field shows only its mask
// and the text is empty. After the ditto key the text is kDittoText and the
// field is left as it was drawn for editing.
FieldResult EditField(Console& console, const FieldSetup& field);

// A text as a "U" field turns it into capitals while it is typed: each small
// letter that has a capital in code page 437 becomes that capital ("Hommage
// à Cézanne" becomes "HOMMAGE à CÉZANNE"). For texts that come from
// elsewhere (an import), so that they are stored as the form stores them.
std::string TypedUpperCase(std::string_view text);

}  // namespace varnolix
