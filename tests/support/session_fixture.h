#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "session/session.h"
#include "support/fixed_clock.h"
#include "support/headless_display.h"
#include "support/recording_printer.h"
#include "support/screen_compare.h"
#include "support/scripted_keyboard.h"
#include "support/temp_dir.h"

namespace varnolix::testing {

// A whole session on a fresh temporary directory: headless screen, scripted
// keys, a fixed clock and a printer that keeps its lines.
class SessionFixture {
 public:
  explicit SessionFixture(bool startUp = true) { Reopen(startUp); }

  // Starts a new session on the same directory (as the next run of the
  // program would); the old one is closed first.
  void Reopen(bool startUp = true) {
    if (session_ && session_->index.IsOpen()) session_->ShutDown();
    session_.reset();
    session_ = std::make_unique<Session>(screen, display, keyboard, printer, clock, dir.path());
    if (startUp) session_->StartUp();
  }

  Session& session() { return *session_; }
  Ui& ui() { return session_->ui; }

  std::string Row(int row) const { return TrimmedRow(screen, row); }
  std::string Text(int row, int col, int count) const {
    return screen.RowText(row).substr(static_cast<std::size_t>(col - 1),
                                      static_cast<std::size_t>(count));
  }
  std::vector<std::uint8_t> Bytes(const std::string& file) const { return ReadBytes(dir / file); }

  TempDir dir;
  FixedClock clock{"12-22-2026", "10:30:00"};
  Screen screen;
  HeadlessDisplay display;
  ScriptedKeyboard keyboard;
  RecordingPrinter printer;

 private:
  std::unique_ptr<Session> session_;
};

}  // namespace varnolix::testing
