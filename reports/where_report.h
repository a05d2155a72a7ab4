#pragma once

// reports/: the tool's reports over a data set (where, show, find and the
// PDF reports, laid out with pango on cairo) and the histories of each slide
// they read. It uses repair and the folders below it.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "records/century_window.h"
#include "records/whereabouts.h"
#include "repair/data_set.h"

namespace varnolix {

// One live slide of the whereabouts report. Its texts are read from the data
// set when the report is written: a row of a large report stays small.
struct WhereRow {
  std::int32_t slide = 0;  // the slide's record
  int sequence = -1;       // of the slide number; -1 when it has no such form
  WhereState state = WhereState::kInStudio;
  std::int32_t history = 0;  // the history that places the work; 0 in the studio
  int sinceDay = 0;          // its event date as yyyymmdd by the window
};

enum class WhereFilter { kAll, kOut, kAvailable };

// Every live slide with its whereabouts on day: by state (in the studio, out,
// gone) then slide sequence; kOut only the works out, the longest out first;
// kAvailable only those in the studio.
std::vector<WhereRow> WhereRows(const DataSet& data, int day, const CenturyWindow& window,
                                WhereFilter filter);

// The report on the rows of data as text lines of at most 79 characters,
// dates mm/dd/yyyy by the window (texts too long for their column are cut
// and end in an ellipsis mark; the CSV form has them whole), headed by the
// day.
void WriteWhereText(const DataSet& data, const std::vector<WhereRow>& rows, int day,
                    const CenturyWindow& window, std::ostream& out);
// The report as RFC 4180 CSV in UTF-8: slide_number, title, state, place,
// since, until (dates yyyy-mm-dd by the window, as the export writes them).
void WriteWhereCsv(const DataSet& data, const std::vector<WhereRow>& rows,
                   const CenturyWindow& window, std::ostream& out);

// A work's whereabouts as a sentence, code page 437: "out at CITY GALLERY
// since 04/15/1989 (no return date)", "sold to JANE DOE on 03/12/1990", "in
// the studio".
std::string WhereaboutsSentence(const Whereabouts& w, const CenturyWindow& window);

// The live slide a user names: its slide number, or its sequence as digits
// ("12" or "00012"). Nothing when no live slide has it.
std::optional<std::int64_t> FindLiveSlide(const DataSet& data, const std::string& name);

// One work on paper: its record, its whereabouts on day and every live
// history in date order (a history with a damaged date last, as filed), in
// lines of at most 79 characters; years in four digits by the window.
void WriteSlideSheet(const DataSet& data, std::int64_t slide, int day, const CenturyWindow& window,
                     std::ostream& out);

}  // namespace varnolix
