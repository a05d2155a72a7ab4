/*
 * Tests whether stored fields have the form the program writes, and words what is wrong with a
 * slide number. The date tests check length and slashes first and then take the digits by
 * position. SlideNumberProblem stops at the first trouble: form, then subject letter, then media
 * letter.
 */
#include "repair/record_rules.h"

#include <cctype>

#include "platform/cp437.h"
#include "platform/text.h"
#include "records/lists.h"
#include "records/slide_number.h"
#include "repair/data_set.h"

namespace varnolix {

namespace {

bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

bool IsEventDate(std::string_view text) {
  if (text.size() != 8 || text[2] != '/' || text[5] != '/') return false;
  const int month = DigitsAt(text, 0, 2);
  const int day = DigitsAt(text, 3, 2);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && DigitsAt(text, 6, 2) >= 0;
}

bool IsMonthYear(std::string_view text) {
  if (text.size() != 5 || text[2] != '/') return false;
  const int month = DigitsAt(text, 0, 2);
  return month >= 1 && month <= 12 && DigitsAt(text, 3, 2) >= 0;
}

// Only trailing blanks are dropped, so a leading blank fails. "0.50 " passes, while "0.00", "."
// and "1.2.3" do not.
bool IsTypedNumber(std::string_view text) {
  const std::string typed = TrimRight(text);
  if (typed.empty()) return false;
  int points = 0;
  bool nonZero = false;
  bool digits = false;
  for (char c : typed) {
    if (c == '.') {
      ++points;
    } else if (IsDigit(c)) {
      digits = true;
      nonZero = nonZero || c != '0';
    } else {
      return false;
    }
  }
  return points <= 1 && digits && nonZero;
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string SlideNumberProblem(const std::string& slideNumber, int subject, int media) {
  if (!SlideNumber::IsWellFormed(slideNumber)) {
    return "SlideNumber " + Shown(slideNumber) + " is not of the form yy-nnnnn-SM";
  }
  // Parse's result is dereferenced unchecked, which relies on the form test above having returned
  // already.
  const SlideNumber parts = *SlideNumber::Parse(slideNumber);
  // A subject outside the list is passed over here, so ListLetter is asked only for listed
  // numbers; media is treated alike.
  if (subject >= 1 && subject <= kSubjectCount &&
      parts.subjectLetter != std::string(1, ListLetter(subject))) {
    return "SlideNumber " + Shown(slideNumber) + " has the subject letter " + parts.subjectLetter +
           " but Subject is " + std::to_string(subject);
  }
  if (media >= 1 && media <= kMediaCount &&
      parts.mediaLetter != std::string(1, ListLetter(media))) {
    return "SlideNumber " + Shown(slideNumber) + " has the media letter " + parts.mediaLetter +
           " but Media is " + std::to_string(media);
  }
  return {};
}

std::string Shown(std::string_view text) {
  std::string shown(1, '"');
  shown += Cp437ToUtf8(TrimRight(text));
  shown += '"';
  return shown;
}

}  // namespace varnolix
