#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/history_record.h"

namespace varnolix {

class Session;

// The history of the completed history form: the slide in the slide buffer
// (its record number, subject and media), the kind (1..5), the slide number
// chosen on the form and fields 2 to 10, as record number record.
HistoryRecord BuildHistoryRecord(const Session& session, const std::string& slideNumber,
                                 std::int32_t record, int kind);

// Files the history of the form, of the kind, through the store (RecordStore::FileHistory)
// at its next history record, and leaves it in the history buffer. Returns
// the problem and files nothing when RecordStore::HistoryFilingProblem finds
// one, or no slide was chosen (slideNumber blank).
std::optional<std::string> FileHistory(Session& session, const std::string& slideNumber, int kind);

}  // namespace varnolix
