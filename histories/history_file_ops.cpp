/*
 * Turns the completed history form and the slide buffer into a history record, and files it.
 * Building is separate from filing, so that entry can first compare the candidate with the slide's
 * other histories without storing anything.
 */
#include "histories/history_file_ops.h"

#include "histories/history_form.h"
#include "records/slide_number.h"
#include "screen/format.h"
#include "session/session.h"

namespace varnolix {
HistoryRecord BuildHistoryRecord(const Session& session, const std::string& slideNumber,
                                 std::int32_t record, int kind) {
  const FormFieldTable& form = session.ui.form;
  namespace hf = history_field;
  HistoryRecord h;
  h.RecordNumber = record;
  // This link comes from the slide buffer but the number from the caller, so both must belong to
  // the same slide.
  h.SlideRecordNumber = session.slide.RecordNumber;
  h.Kind = static_cast<std::int16_t>(kind);
  h.SlideNumber = slideNumber;
  h.Subject = session.slide.Subject;
  h.Media = session.slide.Media;
  // The codec pads each text with blanks or cuts it to its width.
  h.Place = form.FieldValue[hf::kPlace];
  h.Street = form.FieldValue[hf::kStreet];
  h.City = form.FieldValue[hf::kCity];
  h.State = form.FieldValue[hf::kState];
  h.Zip = form.FieldValue[hf::kZip];
  h.EventDate = form.FieldValue[hf::kEventDate];
  h.FollowUpDate = form.FieldValue[hf::kFollowUpDate];
  h.Amount = form.FieldValue[hf::kAmount];
  h.Occasion = form.FieldValue[hf::kOccasion];
  return h;
}

std::optional<std::string> FileHistory(Session& session, const std::string& slideNumber, int kind) {
  // Tested for each history, since one run of entry can file many after its own test at the start.
  if (auto problem = session.store.HistoryFilingProblem()) return problem;
  // Without a slide the history could never be reached from it.
  if (Trim(slideNumber).empty()) return "No slide was chosen: nothing is filed.";
  session.history =
      BuildHistoryRecord(session, slideNumber, session.store.NextHistoryRecord(), kind);
  session.store.FileHistory(session.history);
  return std::nullopt;
}

}  // namespace varnolix
