#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "photofacts/photo_entry.h"
#include "photofacts/photo_form.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "records/lists.h"
#include "screen/format.h"
#include "screen/key_script.h"
#include "session/session.h"
#include "support/fixed_clock.h"
#include "support/headless_display.h"
#include "support/recording_printer.h"
#include "support/scripted_keyboard.h"
#include "support/temp_dir.h"

namespace varnolix::testing {

// A session on a fresh directory whose keyboard lets a test see the screen
// as it stood when each key was asked for.
class PhotoFixture {
 public:
  PhotoFixture() {
    probe.beforeKey = [this] { seen.push_back(screen); };
    Open();
  }
  ~PhotoFixture() { Close(); }
  PhotoFixture(const PhotoFixture&) = delete;
  PhotoFixture& operator=(const PhotoFixture&) = delete;

  // Ends this session and starts the next run of the program on the same files.
  void Reopen() {
    Close();
    Open();
  }
  void Close() {
    if (session_ && session_->index.IsOpen()) session_->ShutDown();
    session_.reset();
  }

  Session& session() { return *session_; }
  Ui& ui() { return session_->ui; }

  // Files a slide the way new-slide entry does: the record at the next
  // record number, its index keys, the header. Returns its record number.
  std::int32_t AddSlide(int media, const std::string& title = "WINTER LIGHT",
                        std::int32_t photoRecord = 0) {
    Session& s = *session_;
    SlideRecord slide;
    slide.RecordNumber = s.store.NextSlideRecord();
    slide.SlideNumber =
        "89-" + PadSequence(s.store.NextSlideSequence()) + "-C" + std::string(1, ListLetter(media));
    slide.PhotoRecordNumber = photoRecord;
    slide.DateCreated = "03/89";
    slide.Height = "8";
    slide.Width = "10";
    slide.Subject = 3;
    slide.KeyWords = "BARN, SNOW";
    slide.Title = title;
    slide.Media = static_cast<std::int16_t>(media);
    s.store.FileSlide(slide);
    s.slide = s.slides.Read(slide.RecordNumber);
    return slide.RecordNumber;
  }

  // Runs main-menu item 3 with the keys.
  void Run(const KeyScript& keys) {
    Feed(keyboard, keys);
    EnterPhotoFacts(*session_, false, {});
  }

  std::vector<std::uint8_t> Bytes(const std::string& file) const { return ReadBytes(dir / file); }
  std::vector<std::uint8_t> PhotoRecord(std::size_t n) const {
    return RecordBytes(dir / "VRNXCAMR.DAT", PhotoFactsRecord::kLength, n);
  }
  std::vector<std::uint8_t> SlideBytes(std::size_t n) const {
    return RecordBytes(dir / "VRNXMAIN.DAT", SlideRecord::kLength, n);
  }
  // All four files, to show that something wrote nothing.
  std::vector<std::vector<std::uint8_t>> AllFiles() const {
    return {Bytes("VRNXMAIN.IDX"), Bytes("VRNXMAIN.DAT"), Bytes("VRNXLOG.DAT"),
            Bytes("VRNXCAMR.DAT")};
  }

  // The entry of index 14 under a sequence: its record number, or 0.
  std::int16_t PhotoIndexEntry(const std::string& sequence) {
    IndexRequest& ir = session_->ir;
    ir.IndexMode = "G";
    ir.AIN = 14;
    ir.IKEY = sequence;
    session_->CallIndex();
    return ir.KEY == sequence ? ir.IndexRecNo : 0;
  }

  // The screen as it was just before the key with this number (from 0) was read.
  const Screen& Before(std::size_t key) const { return seen.at(key); }

  TempDir dir;
  FixedClock clock{"12-22-2026", "10:30:00"};
  Screen screen;
  HeadlessDisplay display;
  ScriptedKeyboard keyboard;
  ProbeKeyboard probe{keyboard};
  RecordingPrinter printer;
  std::vector<Screen> seen;

 private:
  static std::string PadSequence(std::int32_t n) {
    std::string text = "0000" + std::to_string(n);
    return text.substr(text.size() - 5);
  }
  void Open() {
    session_ = std::make_unique<Session>(screen, display, probe, printer, clock, dir.path());
    session_->StartUp();
  }

  std::unique_ptr<Session> session_;
};

// Every fact filled, each field holding something of its own.
inline PhotoFacts SampleFacts() {
  return {"HASSELBLAD 500C",
          "80mm Planar",
          "YELLOW 8",
          "ILFORD FP4",
          "f/11",
          "1/60",
          "ZONE V SKIN",
          "NORTH WINDOW",
          "D-76 1:1",
          "20C",
          "9 min",
          "ILFORD MG IV",
          "DEKTOL 1:2",
          "BESELER 23C",
          "f/8",
          "12 s + 4 s burn",
          "SELENIUM TONED 1:20, 3 MIN"};
}

}  // namespace varnolix::testing
