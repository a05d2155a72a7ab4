#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "recall/recall.h"
#include "session/session.h"
#include "support/fixed_clock.h"
#include "support/recording_printer.h"
#include "support/screen_compare.h"
#include "support/scripted_keyboard.h"
#include "support/temp_dir.h"

namespace varnolix::testing {

// Keeps every screen shown, and which of them were shown while the program
// waited for a key (the screen was refreshed just before a poll).
class PresentLog : public Display {
 public:
  struct Shown {
    Screen screen;
    bool waited = false;
  };
  void Present(const Screen& screen) override { shown_.push_back({screen, false}); }
  void Bell() override { ++bells_; }
  void MarkWaited() {
    if (!shown_.empty()) shown_.back().waited = true;
  }
  // The screens shown at key waits, in order.
  std::vector<Screen> Screens() const {
    std::vector<Screen> out;
    for (const Shown& s : shown_)
      if (s.waited) out.push_back(s.screen);
    return out;
  }
  // Every screen shown, also those a long run refreshed without waiting.
  std::vector<Screen> AllScreens() const {
    std::vector<Screen> out;
    for (const Shown& s : shown_) out.push_back(s.screen);
    return out;
  }
  int Bells() const { return bells_; }

 private:
  std::vector<Shown> shown_;
  int bells_ = 0;
};

// Passes the scripted keys on and tells the log that the program waited.
class WaitingKeyboard : public Keyboard {
 public:
  WaitingKeyboard(Keyboard& keys, PresentLog& log) : keys_(keys), log_(log) {}
  std::string Poll() override {
    log_.MarkWaited();
    return keys_.Poll();
  }
  void Pause(int seconds) override {
    log_.MarkWaited();
    keys_.Pause(seconds);
  }

 private:
  Keyboard& keys_;
  PresentLog& log_;
};

struct SlideSpec {
  std::string date;  // mm/yy
  int subject = 1;
  int media = 1;
  std::string title;
  std::string keyWords;
  std::string height = "8.5";
  std::string width = "11";
};

struct HistorySpec {
  int slideRecord = 0;
  int kind = 1;
  std::string eventDate;  // mm/dd/yy
  std::string place = "CITY GALLERY";
  std::string occasion = "SPRING SHOW";
  std::string city = "SPRINGFIELD";
};

// A started session on a fresh directory whose display keeps what it showed,
// with builders that file slides, histories and photo facts the way the
// entry flows leave them (records, index entries, header counters).
class RecallFixture {
 public:
  RecallFixture() { Reopen(); }
  void Reopen();
  Session& session() { return *session_; }

  int FileSlide(const SlideSpec& typed);
  int FileHistory(const HistorySpec& typed);
  int FilePhotoFacts(int slideRecord, const std::string& camera = "NIKON F");
  // Leaves the slide as slide deletion does: "*D*" in index 13, its own
  // entries gone, its record marked.
  void DeleteSlide(int slideRecord);

  SlideRecord Slide(int r) { return session().slides.Read(r); }
  HistoryRecord History(int r) { return session().histories.Read(r); }
  PhotoFactsRecord Photo(int r) { return session().photos.Read(r); }

  // Runs the recall in the mode of a main-menu item (4 to 7) on the keys
  // typed so far; lastEnd says how it ended.
  void RunMainMenuItem(int item);
  RecallEnd lastEnd = RecallEnd::kHistoryChosen;

  // The slide numbers of the slides the display showed and waited on, in
  // order (a deleted slide shows record number 0, but keeps its number).
  std::vector<std::string> SlidesShown() const;
  // The slide numbers of the slide records, as SlidesShown gives them.
  std::vector<std::string> NumbersOf(const std::vector<int>& records);
  // Record numbers of the histories the display showed and waited on.
  std::vector<int> HistoriesShown() const;
  // Record numbers of the slide (history) blocks sent to the printer, in order.
  std::vector<int> SlidesPrinted() const;
  std::vector<int> HistoriesPrinted() const;
  // Whether any screen shown at a key wait had the text on the row.
  bool Showed(int row, const std::string& text) const;
  // The same for every screen shown, waited on or not.
  bool Displayed(int row, const std::string& text) const;
  // The entries of one index in key order, as "key/record".
  std::vector<std::string> Entries(int ain);

  std::vector<std::uint8_t> Bytes(const std::string& file) const { return ReadBytes(dir / file); }
  std::string Row(int row) const { return TrimmedRow(screen, row); }

  TempDir dir;
  FixedClock clock{"12-22-2026", "10:30:00"};
  Screen screen;
  PresentLog display;
  ScriptedKeyboard keyboard;
  RecordingPrinter printer;

 private:
  WaitingKeyboard waiting_{keyboard, display};
  std::unique_ptr<Session> session_;
};

// Types a value at the prompt line and ends it with Enter. The width of the
// field is named at each call for the reader; a value that fills the field
// waits for Enter like a shorter one.
inline void Answer(RecallFixture& f, const std::string& value, std::size_t /*width*/) {
  f.keyboard.Type(value);
  f.keyboard.Press(keys::kEnter);
}

// Goes on from as many displays as given (any key but P, E, D and Esc).
inline void Next(RecallFixture& f, int displays) {
  for (int i = 0; i < displays; ++i) f.keyboard.Type(" ");
}

}  // namespace varnolix::testing
