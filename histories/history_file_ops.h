#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/history_record.h"

namespace varnolix {

class Session;

// The highest record number the index file can carry (its record numbers are
// 16-bit); a history beyond it could never be found again.
inline constexpr std::int32_t kLastIndexableHistoryRecord = 32767;

// The history of the completed history form: the slide in the slide buffer
// (its record number, subject and media), CurrentHistoryKind, SlideNumberText
// and fields 2 to 10, as record CurrentHistoryRecord.
HistoryRecord BuildHistoryRecord(const Session& session);

// Why no history can be filed at record CurrentHistoryRecord now, as a line
// to show the user (two lines, split by a newline, when the index file is
// full: what is full, then what frees room), or nothing when one can. First moves
// CurrentHistoryRecord past any record already in the file, so a header left behind by an
// interrupted filing never makes a new history overwrite a filed one.
std::optional<std::string> HistoryFilingProblem(Session& session);

// Files the history of the form: writes it at CurrentHistoryRecord (into the
// history buffer too), adds its index 6, 8 and 9 entries, advances
// NextHistoryRecord and CurrentHistoryRecord, rewrites the header and flushes
// the files. Returns the problem and files nothing when HistoryFilingProblem
// finds one.
std::optional<std::string> FileHistory(Session& session);

}  // namespace varnolix
