/*
 * Takes slide numbers apart by fixed positions and puts them together again, in a lenient and a
 * strict way. Stored accepts whatever text a record holds and feeds the index keys through KeyOf.
 * Parse, SequenceValue and IsWellFormed rest on HasNumberForm and refuse text without the expected
 * digits and dashes.
 */
#include "records/slide_number.h"

#include <cctype>

#include "platform/text.h"
#include "records/lists.h"

namespace varnolix {

namespace {

std::string Part(std::string_view text, std::size_t from, std::size_t count) {
  // substr throws when the start lies past the end, so a short text is caught here and gives an
  // empty part.
  if (from >= text.size()) return {};
  return std::string(text.substr(from, count));
}

// The last five characters of a text, or all of a shorter one.
std::string SequenceTextOf(const std::string& text) {
  return text.size() <= 5 ? text : text.substr(text.size() - 5);
}

bool IsDigit(char c) {
  // isdigit is not defined for negative values, which a plain char above 127 may have, hence the
  // cast.
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool InRange(const std::string& letter, int count) {
  return letter.size() == 1 && letter[0] >= ListLetter(1) && letter[0] <= ListLetter(count);
}

SlideNumberKey KeyOf(std::string_view slideNumber) {
  SlideNumber number = SlideNumber::Stored(slideNumber);
  return SlideNumberKey(std::move(number.sequence), std::move(number.year));
}

}  // namespace

std::string SlideNumber::Text() const {
  return year + "-" + sequence + "-" + subjectLetter + mediaLetter;
}

SlideNumber SlideNumber::Stored(std::string_view text) {
  const std::string trimmed = Trim(text);
  // Positions 2 and 8 are the dashes: 92-00041-BC gives 92, 00041, B and C. The text is trimmed
  // first because a leading blank would shift each part.
  return {Part(trimmed, 0, 2), Part(trimmed, 3, 5), Part(trimmed, 9, 1), Part(trimmed, 10, 1)};
}

namespace {

// Whether the text starts yy-nnnnn- and is long enough for both letters.
bool HasNumberForm(std::string_view text) {
  // The length test comes first because the tests below index up to character 8.
  if (text.size() < kSlideNumberWidth) return false;
  if (!IsDigit(text[0]) || !IsDigit(text[1]) || text[2] != '-' || text[8] != '-') return false;
  for (std::size_t i = 3; i < 8; ++i) {
    if (!IsDigit(text[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<SlideNumber> SlideNumber::Parse(std::string_view text) {
  if (!HasNumberForm(text)) return std::nullopt;
  return SlideNumber{Part(text, 0, 2), Part(text, 3, 5), Part(text, 9, 1), Part(text, 10, 1)};
}

int SlideNumber::SequenceValue(std::string_view text) {
  // Read in place: the checks take the sequence of every record, some twice.
  if (!HasNumberForm(text)) return -1;
  int value = 0;
  for (std::size_t i = 3; i < 8; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

bool SlideNumber::IsWellFormed(std::string_view text) {
  const std::optional<SlideNumber> number = Parse(text);
  return number && text.size() == kSlideNumberWidth &&
         InRange(number->subjectLetter, kSubjectCount) && InRange(number->mediaLetter, kMediaCount);
}

std::string SlideNumber::TypedSequence(std::string_view typed) {
  if (typed.size() == kSlideNumberWidth) return std::string(typed.substr(3, 5));
  // 41 becomes 000041 and is then cut to 00041.
  if (typed.size() < 6) return SequenceTextOf("0000" + std::string(typed));
  return std::string(typed);
}

std::string SlideNumber::SequenceText(std::int32_t counter) {
  // Counter 41 gives 00041. From 100000 on the leading digit is cut away, so the counter must stay
  // at or below 99999 to keep its value.
  return SequenceTextOf("0000" + std::to_string(counter));
}

std::string SlideNumber::Field(std::string_view text) {
  return PadTo(text, kSlideNumberWidth);
}

SlideKeyFields SlideKeyFieldsOf(std::string_view slideNumber, int subject, int media,
                                std::string title, std::string keyWords) {
  return {KeyOf(slideNumber), subject, media, std::move(title), std::move(keyWords)};
}

HistoryKeyFields HistoryKeyFieldsOf(std::string_view slideNumber, int kind, std::string eventDate) {
  return {KeyOf(slideNumber), kind, std::move(eventDate)};
}

PhotoKeyFields PhotoKeyFieldsOf(std::string_view slideNumber) {
  return {KeyOf(slideNumber)};
}

}  // namespace varnolix
