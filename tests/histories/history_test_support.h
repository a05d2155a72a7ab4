#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "histories/history_form.h"
#include "index/key_catalogue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "screen/key_script.h"
#include "session/session.h"
#include "support/fixed_clock.h"
#include "support/headless_display.h"
#include "support/recording_printer.h"
#include "support/screen_compare.h"
#include "support/scripted_keyboard.h"
#include "support/temp_dir.h"

namespace varnolix::testing {

// A started session on a fresh directory whose keyboard keeps a copy of the
// screen as it was each time a key was asked for: Screen(n) is what the user
// saw when the key after the first n keys of the script was read.
class HistoryFixture {
 public:
  HistoryFixture() { Reopen(); }
  ~HistoryFixture() {
    if (session_ && session_->index.IsOpen()) session_->ShutDown();
  }

  void Reopen() {
    if (session_ && session_->index.IsOpen()) session_->ShutDown();
    session_.reset();
    session_ = std::make_unique<Session>(screen, display, probe, printer, clock, dir.path());
    session_->StartUp();
  }

  Session& session() { return *session_; }
  Ui& ui() { return session_->ui; }

  // Keys to come: text entries are typed a byte at a time, keys:: constants
  // pressed. Returns how many keys the script holds, so a test can later look
  // at the screen the next key was asked on.
  std::size_t Keys(const KeyScript& script) {
    Feed(keyboard, script);
    return fed_ += CountKeys(script);
  }
  const Screen& ScreenAt(std::size_t keysRead) const { return seen_.at(keysRead); }
  std::size_t KeysRead() const { return seen_.size(); }

  std::string Row(int row) const { return TrimmedRow(screen, row); }
  static std::string Cells(const Screen& s, int row, int col, int count) {
    return s.RowText(row).substr(static_cast<std::size_t>(col - 1),
                                 static_cast<std::size_t>(count));
  }
  std::vector<std::uint8_t> Bytes(const std::string& file) const { return ReadBytes(dir / file); }
  std::vector<std::uint8_t> HistoryBytes(std::size_t record) const {
    return RecordBytes(dir / "VRNXLOG.DAT", 188, record);
  }

  // Files a slide the way new-slide entry does: the record at the next slide
  // record, its index keys, the counters and the header.
  SlideRecord AddSlide(const std::string& slideNumber, int subject, int media,
                       const std::string& title, const std::string& keyWords = "BARN") {
    Session& s = session();
    SlideRecord slide;
    slide.RecordNumber = s.store.NextSlideRecord();
    slide.SlideNumber = slideNumber;
    slide.DateCreated = "05/" + slideNumber.substr(0, 2);
    slide.Subject = static_cast<std::int16_t>(subject);
    slide.Media = static_cast<std::int16_t>(media);
    slide.Title = title;
    slide.KeyWords = keyWords;
    s.slide = SlideRecord::DecodeFrom(slide.Encode());
    s.store.FileSlide(s.slide);
    return s.slide;
  }

  // The record numbers index `ain` holds under exactly `key`, in order.
  std::vector<int> IndexEntries(std::int16_t ain, const std::string& key) {
    Session& s = session();
    std::vector<int> records;
    s.ir.AIN = ain;
    s.ir.IKEY = key;
    s.ir.IndexMode = "G";
    s.CallIndex();
    // "N" stays on the last entry with LOCATE 0 at the end of the index.
    bool more = true;
    while (more && s.ir.KEY == key && s.ir.IndexRecNo != 0) {
      records.push_back(s.ir.IndexRecNo);
      s.ir.IndexMode = "N";
      s.CallIndex();
      more = s.ir.LOCATE == 1;
    }
    return records;
  }

  TempDir dir;
  FixedClock clock{"12-22-2026", "10:30:00"};
  Screen screen;
  HeadlessDisplay display;
  ScriptedKeyboard keyboard;
  RecordingPrinter printer;

 private:
  class Probe : public Keyboard {
   public:
    explicit Probe(HistoryFixture& f) : f_(f) {}
    std::string Poll() override {
      if (!f_.keyboard.Empty()) f_.seen_.push_back(f_.screen);
      return f_.keyboard.Poll();
    }
    void Pause(int seconds) override { f_.keyboard.Pause(seconds); }

   private:
    HistoryFixture& f_;
  };

  static std::size_t CountKeys(const KeyScript& script) {
    std::size_t n = 0;
    for (const std::string& entry : script)
      n += (!entry.empty() && entry[0] == '\0') ? 1 : entry.size();
    return n;
  }

  Probe probe{*this};
  std::vector<Screen> seen_;
  std::size_t fed_ = 0;
  std::unique_ptr<Session> session_;
};

// The keys that fill a history form from the place on, each field ended as a
// user would: text and Enter, a full zip and event date moving on by
// themselves.
struct HistoryFacts {
  std::string place = "GALLERY ONE";
  std::string street = "12 MAIN ST";
  std::string city = "SPRINGFIELD";
  std::string state = "OHIO";
  std::string zip = "45501";
  std::string eventDate = "041589";  // typed into the mask: 04/15/89
  std::string followUpDate = "";
  std::string amount = "25";
  std::string occasion = "SPRING SHOW";

  KeyScript FromPlace() const {
    KeyScript keys;
    auto field = [&](const std::string& text, bool fills) {
      keys.push_back(text);
      if (!fills) keys.push_back(keys::kEnter);
    };
    field(place, false);
    field(street, false);
    field(city, false);
    field(state, false);
    field(zip, zip.size() == 5);
    field(eventDate, eventDate.size() == 6);
    field(followUpDate, followUpDate.size() == 6);
    field(amount, amount.size() == 8);
    field(occasion, false);
    return keys;
  }
};

// A history form run from its slide number: the number and Enter, the facts,
// then the command letter.
inline KeyScript HistoryForm(const std::string& slide, const HistoryFacts& facts,
                             const std::string& command) {
  KeyScript keys{slide, keys::kEnter};
  for (const std::string& k : facts.FromPlace()) keys.push_back(k);
  keys.push_back(command);
  return keys;
}

}  // namespace varnolix::testing
