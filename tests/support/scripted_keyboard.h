#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace varnolix {

// Raised when a scripted keyboard is polled after its script has run out
// many times in a row: a test expected the program to stop asking.
struct ScriptExhausted {};

// Feeds a prepared list of keys .
class ScriptedKeyboard : public Keyboard {
 public:
  // Text keys one byte each; use the keys:: constants for the others.
  void Type(std::string_view text);
  void Press(const std::string& key) { pending_.push_back(key); }
  std::string Poll() override;
  void Pause(int seconds) override;
  bool Empty() const { return pending_.empty(); }
  std::size_t Remaining() const { return pending_.size(); }
  int Pauses() const { return pauses_; }
  int LastPauseSeconds() const { return lastPause_; }

 private:
  std::deque<std::string> pending_;
  int emptyPolls_ = 0;
  int pauses_ = 0;
  int lastPause_ = 0;
};

}  // namespace varnolix
