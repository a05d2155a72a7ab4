#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "session/session.h"
#include "support/fixed_clock.h"
#include "support/recording_printer.h"
#include "support/screen_compare.h"
#include "support/scripted_keyboard.h"
#include "support/temp_dir.h"

namespace varnolix::testing {

// A display that keeps every distinct screen it was asked to show, so a test
// can look at the screens a flow passed through on its way (a prompt that was
// answered, another flow's form).
class ScreenLog : public Display {
 public:
  void Present(const Screen& screen) override {
    if (!screens_.empty() && screen.Version() == lastVersion_) return;
    lastVersion_ = screen.Version();
    screens_.push_back(screen);
  }
  void Bell() override { ++bells_; }
  int Bells() const { return bells_; }
  const std::vector<Screen>& Screens() const { return screens_; }
  // Whether some screen shown had the text at the position.
  bool Showed(int row, int col, const std::string& text) const {
    for (const Screen& s : screens_) {
      if (s.RowText(row).compare(static_cast<std::size_t>(col - 1), text.size(), text) == 0)
        return true;
    }
    return false;
  }

 private:
  std::vector<Screen> screens_;
  std::uint64_t lastVersion_ = 0;
  int bells_ = 0;
};

// A started session on a fresh directory, like SessionFixture, but keeping
// the screens it showed.
class SlideSessionFixture {
 public:
  SlideSessionFixture() { Reopen(); }
  void Reopen() {
    if (session_ && session_->index.IsOpen()) session_->ShutDown();
    session_.reset();
    session_ = std::make_unique<Session>(screen, display, keyboard, printer, clock, dir.path());
    session_->StartUp();
  }
  Session& session() { return *session_; }
  std::vector<std::uint8_t> Bytes(const std::string& file) const { return ReadBytes(dir / file); }
  std::string Row(int row) const { return TrimmedRow(screen, row); }
  std::string Text(int row, int col, int count) const {
    return screen.RowText(row).substr(static_cast<std::size_t>(col - 1),
                                      static_cast<std::size_t>(count));
  }

  // Every entry of one index, in key order, as (key text, record number).
  std::vector<std::pair<std::string, int>> Entries(int ain) {
    Session& s = session();
    std::vector<std::pair<std::string, int>> out;
    s.ir.AIN = static_cast<std::int16_t>(ain);
    s.ir.IndexMode = "F";
    s.CallIndex();
    while (s.ir.LOCATE == 1) {
      out.emplace_back(s.ir.KEY, s.ir.IndexRecNo);
      s.ir.IndexMode = "N";
      s.CallIndex();
    }
    return out;
  }

  TempDir dir;
  FixedClock clock{"12-22-2026", "10:30:00"};
  Screen screen;
  ScreenLog display;
  ScriptedKeyboard keyboard;
  RecordingPrinter printer;

 private:
  std::unique_ptr<Session> session_;
};

// What the user types into the slide form, field by field, as keys (the
// date as typed into its mask, so "3 91" is 3 /91). A value shorter than
// its field is followed by Enter; a full field, and the ditto key, end the
// edit by themselves.
struct SlideInput {
  std::string date = "3 91";
  std::string height = "8.5";
  std::string width;
  std::string subject = "3";
  std::string keyWords = "barn, snow";
  std::string title = "winter light";
  std::string media = "1";
  std::string command = "F";
};

inline void TypeField(ScriptedKeyboard& keyboard, const std::string& keys, std::size_t width) {
  keyboard.Type(keys);
  if (keys != "\"" && keys.size() < width) keyboard.Press(keys::kEnter);
}

inline void TypeSlide(ScriptedKeyboard& keyboard, const SlideInput& in) {
  TypeField(keyboard, in.date, 4);  // the mask types the "/"
  TypeField(keyboard, in.height, 4);
  TypeField(keyboard, in.width, 4);
  TypeField(keyboard, in.subject, 2);
  TypeField(keyboard, in.keyWords, 50);
  TypeField(keyboard, in.title, 50);
  TypeField(keyboard, in.media, 2);
  TypeField(keyboard, in.command, 1);
}

}  // namespace varnolix::testing
