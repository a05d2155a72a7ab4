#include "histories/history_file_ops.h"

#include <algorithm>
#include <limits>

#include "histories/history_form.h"
#include "index/key_catalogue.h"
#include "records/slide_number.h"
#include "screen/format.h"
#include "session/session.h"

namespace varnolix {
namespace {

// Indexes 6, 8 and 9.
constexpr int kIndexEntriesPerHistory = 3;

}  // namespace

HistoryRecord BuildHistoryRecord(const Session& session) {
  const FormFieldTable& form = session.ui.form;
  namespace hf = history_field;
  HistoryRecord h;
  h.RecordNumber = session.CurrentHistoryRecord;
  h.SlideRecordNumber = session.slide.RecordNumber;
  h.Kind = static_cast<std::int16_t>(session.CurrentHistoryKind);
  h.SlideNumber = session.ui.SlideNumberText;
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

std::optional<std::string> HistoryFilingProblem(Session& session) {
  const std::int64_t firstFree = session.histories.RecordCount() + 1;
  if (session.CurrentHistoryRecord < firstFree) {
    session.CurrentHistoryRecord = static_cast<std::int32_t>(
        std::min<std::int64_t>(firstFree, std::numeric_limits<std::int32_t>::max()));
    session.NextHistoryRecord = std::max(session.NextHistoryRecord, session.CurrentHistoryRecord);
  }
  if (session.CurrentHistoryRecord > kLastIndexableHistoryRecord)
    return "VRNXLOG.DAT is full: the index cannot reach a history beyond record 32767.";
  if (!session.index.HasRoomFor(kIndexEntriesPerHistory))
    return "The index file VRNXMAIN.IDX is full: no history can be filed.\n" +
           session.index.RoomHint();
  return std::nullopt;
}

std::optional<std::string> FileHistory(Session& session) {
  if (auto problem = HistoryFilingProblem(session)) return problem;
  // Without a slide the history could never be reached from it.
  if (Trim(session.ui.SlideNumberText).empty()) return "No slide was chosen: nothing is filed.";

  const std::int32_t record = session.CurrentHistoryRecord;
  session.history = BuildHistoryRecord(session);
  session.histories.Write(record, session.history);

  const HistoryKeyFields fields = HistoryKeyFieldsOf(
      session.history.SlideNumber, session.history.Kind, session.history.EventDate);
  IndexRequest& ir = session.ir;
  for (const IndexKey& key : HistoryKeys(fields)) {
    ir.IndexMode = "I";
    ir.AIN = key.AIN;
    ir.NKEY = key.key;
    ir.IndexRecNo = static_cast<std::int16_t>(record);
    session.CallIndex();
  }

  ++session.NextHistoryRecord;
  ++session.CurrentHistoryRecord;
  // The counter never reaches the disk before the record it counts.
  session.SyncBarrier(session.histories);
  DataFileHeader header = session.histories.ReadHeader();
  header.NextRecordNumber = session.CurrentHistoryRecord;
  session.histories.WriteHeader(header);
  session.SyncAll();
  return std::nullopt;
}

}  // namespace varnolix
