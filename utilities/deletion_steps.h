#pragma once

#include <cstdint>
#include <string>

namespace varnolix {

class Session;
struct Ui;

// Steps the slide and the history deletion share.

// Waits for the letter (either case) or Esc, ignoring every other key; true
// for the letter.
bool WaitForLetter(Ui& ui, char letter);

// "D" on index ain for the entry (key, record); true when it was there.
bool RemoveIndexEntry(Session& session, std::int16_t ain, const std::string& key,
                      std::int16_t record);

// Clears the screen, then ends the program as a broken index with the line.
[[noreturn]] void FailAfterClearing(Session& session, const std::string& line);

}  // namespace varnolix
