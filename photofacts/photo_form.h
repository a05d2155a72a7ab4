#pragma once

#include <array>
#include <string>

#include "records/photo_facts_record.h"
#include "screen/ui.h"

namespace varnolix {

class Session;

// Field numbers of the photo-facts form: the slide number, the 17 facts in
// record order, then the command field.
namespace photo_form {
constexpr int kSlideField = 1;
constexpr int kFirstFact = 2;
constexpr int kLastFact = kFirstFact + PhotoFactsRecord::kFactCount - 1;  // 18
constexpr int kCommandField = kLastFact + 1;                              // 19
constexpr int kFieldCount = kCommandField;
// Both letters file the record.
inline constexpr const char* kCommandLetters = "FP";
}  // namespace photo_form

// Clears the screen, draws the photo-facts form and loads its FormFieldTable.
// The mode line says where filing leads: back to new-slide entry
// (fromSlideEntry) or to the next photo facts. With kStored (the slide's photo facts
// being edited) the fields hold the record in the photo buffer (shown in
// place) under the title of the slide in the slide buffer; with kEmpty every
// value is emptied, so that nothing typed on another form can end up in the
// photo facts.
enum class PhotoFormFill { kEmpty, kStored };
void DrawPhotoForm(Session& session, PhotoFormFill fill, bool fromSlideEntry);

// Whether the form takes fact i (0 to 16, record order) in upper case; the
// others keep what is typed (a lens of 50mm f/1.4).
bool PhotoFactUpperCase(int fact);

// The 17 facts as the form holds them in fields 2 to 18, each fitted to its
// width in the record.
PhotoFacts FactsFromForm(const Ui& ui);

}  // namespace varnolix
