#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/century_window.h"
#include "records/history_record.h"

namespace varnolix {

// Where a work is on a date, derived from its histories alone: nothing of it
// is stored. A sale or gift makes the work gone from its date on; a
// submission or show keeps it out from its event date up to and including
// its follow-up date (for good when there is none); otherwise it is in the
// studio. Awards never move a work. The dates of the histories are mm/dd/yy,
// their years read with the century window.

enum class WhereState { kInStudio, kOut, kGone };

// "in studio", "out", "gone".
const char* WhereStateName(WhereState state);

struct Whereabouts {
  WhereState state = WhereState::kInStudio;
  // The history that places the work (0 in the studio): its record number
  // and kind (1 submission, 2 show, 3 sale, 4 gift).
  std::int32_t record = 0;
  std::int16_t kind = 0;
  // Its Place without the trailing blanks, code page 437 as stored; empty in
  // the studio.
  std::string place;
  // Its EventDate and FollowUpDate as stored (mm/dd/yy); until is empty when
  // the history has no follow-up date and for a sale or gift.
  std::string since;
  std::string until;
  // since as yyyymmdd by the window (0 in the studio), for sorting.
  int sinceDay = 0;
};

// The whereabouts on day (yyyymmdd) of a work whose live histories are given
// (the caller leaves out deleted ones). A history with a damaged event or
// follow-up date counts as nothing. Gone wins over out: the latest sale or
// gift on or before the day. Of several outings open on the day the one that
// began last is named; on equal dates the later record.
Whereabouts WhereaboutsOn(std::span<const HistoryRecord> histories, int day,
                          const CenturyWindow& window);

// Every submission or show open on day, in the order given.
std::vector<Whereabouts> OutingsOn(std::span<const HistoryRecord> histories, int day,
                                   const CenturyWindow& window);

// What filing the history newHistory would clash with, or nothing: a new
// submission, show, sale or gift whose event date finds the work gone, or a
// new submission or show whose event date finds it out at another place. A
// sale or gift while the work is out is no clash (works sell at shows); an
// award never clashes, nor a history whose event date cannot be read.
std::optional<Whereabouts> FilingClash(std::span<const HistoryRecord> histories,
                                       const HistoryRecord& newHistory,
                                       const CenturyWindow& window);

}  // namespace varnolix
