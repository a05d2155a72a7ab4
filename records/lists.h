#pragma once

#include <array>
#include <string>

namespace varnolix {

// The built-in subject and media lists. Each text is 16 characters, carries
// its own number in front (with the leading blanks that line the lists up in
// columns on the slide form), and is indexed by that number; element 0 is
// never used.
constexpr int kSubjectCount = 12;
constexpr int kMediaCount = 20;
constexpr int FirstPhotoMedium = 17;

const std::array<std::string, kSubjectCount + 1>& SubjectList();
const std::array<std::string, kMediaCount + 1>& MediaList();

// The list text of a number, or a visible placeholder for a number outside
// the list (a damaged record must not read past the list).
std::string SubjectText(int subject);
std::string MediaText(int media);

bool IsPhotoMedium(int media);
// "A" for 1, "B" for 2 ... the letter a subject or medium has in a slide number.
char ListLetter(int number);

}  // namespace varnolix
