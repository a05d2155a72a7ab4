#pragma once

#include <string>

#include "histories/history_form.h"
#include "screen/form_editor.h"

namespace varnolix {

class Session;
struct Whereabouts;

// The checks of the history form, for the field just edited (CurField); with
// kEdit a date left as stored in the history buffer is kept as it is. The
// slide number accepted on field 1 is handed back in chosenSlideNumber as the
// slide has it filed; it is emptied when no slide has the number typed.
FieldVerdict CheckHistoryField(Session& session, HistoryFormUse use, int field, FieldEnd key,
                               std::string& chosenSlideNumber);

// What the history form's checks make of a trimmed value of fields 2 to 10:
// the value as the form keeps it (a zip of zeros and a zero amount emptied,
// dates as mm/dd/yy), and whether it is refused. The form and an import
// (histories that come from elsewhere) share these rules.
struct HistoryValue {
  std::string value;
  bool refused = false;
};
HistoryValue AcceptedHistoryValue(int field, std::string value);

// What a history would clash with, as the clash question says it before
// "File anyway? (Y/N)": "Slide 91-00001-CA was sold 03/12/90 to JANE DOE."
// and the like.
std::string ClashSentence(const std::string& slideNumber, const Whereabouts& clash);

}  // namespace varnolix
