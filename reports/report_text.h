#pragma once

// The pieces of text the tool's text and CSV reports share: fixed-width
// columns, CSV fields and ISO dates.

#include <cstddef>
#include <string>
#include <string_view>

#include "records/century_window.h"

namespace varnolix {

// A code page 437 text filled out with blanks to width cells, in UTF-8. A
// text too long for them is cut and ends in an ellipsis mark in the last
// cell, so that two texts that differ past the cut do not look the same.
std::string Column(std::string_view text, std::size_t width);

// A UTF-8 text as one CSV field: quoted (quotes doubled) when it holds a
// comma, a quote or a line break.
std::string CsvField(const std::string& utf8);

// An MM/DD/YY date as YYYY-MM-DD in the window; empty when it is no date.
std::string IsoDay(std::string_view mmddyy, const CenturyWindow& window);

}  // namespace varnolix
