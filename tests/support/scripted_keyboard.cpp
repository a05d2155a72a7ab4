#include "support/scripted_keyboard.h"

namespace varnolix {

void ScriptedKeyboard::Type(std::string_view text) {
  for (char c : text) pending_.emplace_back(1, c);
}

std::string ScriptedKeyboard::Poll() {
  if (pending_.empty()) {
    // Flows poll in loops; an exhausted script would otherwise hang the test.
    if (++emptyPolls_ > 1000) throw ScriptExhausted{};
    return {};
  }
  emptyPolls_ = 0;
  std::string key = pending_.front();
  pending_.pop_front();
  return key;
}

void ScriptedKeyboard::Pause(int seconds) {
  ++pauses_;
  lastPause_ = seconds;
}

}  // namespace varnolix
