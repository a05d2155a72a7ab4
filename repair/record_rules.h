#pragma once

#include <string>
#include <string_view>

namespace varnolix {

// The forms the fields of the data records take when the program wrote
// them; shared by the check and by the repair, which takes in a record left
// past its header's counter only when it has these forms.

// mm/dd/yy with a month of 1 to 12 and a day of 1 to 31.
bool IsEventDate(std::string_view text);
// mm/yy with a month of 1 to 12.
bool IsMonthYear(std::string_view text);
// Digits and at most one decimal point, left-aligned, filled out with
// blanks, with a value other than zero (a numeric field as typed).
bool IsTypedNumber(std::string_view text);
bool IsBlank(std::string_view text);

// What is wrong with a slide number (its form yy-nnnnn-SM, and the subject
// and media letters against the numbers), or "" when nothing is.
std::string SlideNumberProblem(const std::string& slideNumber, int subject, int media);

// A text for a message: trailing blanks dropped, UTF-8, in double quotes.
std::string Shown(std::string_view text);

}  // namespace varnolix
