#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnolix {

// Texts made comparable for a search that forgives case and accents: every
// letter becomes its small letter without marks (É and é become e, Ç c, ß
// ss, Æ ae), digits stay, and every other character becomes one blank; the
// result starts and ends with a blank, so that " word" finds a word or the
// start of one.
//
// A code page 437 text as the records hold it.
std::string FoldCp437(std::string_view cp437);
// Appends the folding of a code page 437 text to out without the outer
// blanks (the fast path for a scan over every record).
void AppendFoldedCp437(std::string_view cp437, std::string& out);
// A UTF-8 text as a user types it.
std::string FoldUtf8(std::string_view utf8);

// The words of a UTF-8 text, folded: "Étretat, 1891" -> {"etretat", "1891"}.
std::vector<std::string> FoldedWords(std::string_view utf8);

// Whether folded (from FoldCp437) holds word as a whole word or the start
// of one.
bool HoldsWordStart(std::string_view folded, std::string_view word);

}  // namespace varnolix
