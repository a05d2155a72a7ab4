/*
 * Opens the index and the three data files for a run, loads the record counters from the file
 * headers, and closes all four at the end.
 */
#include "shell/session.h"

namespace varnolix {

Session::Session(Screen& screen, Display& display, Keyboard& keyboard, Printer& printer_,
                 const Clock& clock_, std::filesystem::path dir_)
    : console(screen, display, keyboard),
      ui(console),
      printer(printer_),
      clock(clock_),
      dir(std::move(dir_)),
      index(dir / "VRNXMAIN.IDX", clock) {
  // Reads the title at the time of the call, so it follows the slide buffer as it changes.
  ui.currentSlideTitle = [this] { return slide.Title; };
}

void Session::StartUp() {
  ir.MULTKEY = 1;
  ir.AIN = 1;
  ir.IndexMode = "O";
  CallIndex();

  slides.Open(dir / "VRNXMAIN.DAT");
  // Read once, as three counters come from it.
  DataFileHeader slideHeader = slides.ReadHeader();
  NextSlideRecord = slideHeader.NextRecordNumber;
  CurrentSlideRecord = slideHeader.NextRecordNumber;
  SlideSequenceCounter = slideHeader.NextSlideSequence;

  histories.Open(dir / "VRNXLOG.DAT");
  NextHistoryRecord = histories.ReadHeader().NextRecordNumber;
  CurrentHistoryRecord = NextHistoryRecord;

  photos.Open(dir / "VRNXCAMR.DAT");
  NextPhotoRecord = photos.ReadHeader().NextRecordNumber;
}

void Session::ShutDown() {
  // The request block is shared, so the mode must be set before the call.
  ir.IndexMode = "C";
  CallIndex();
  slides.Close();
  histories.Close();
  photos.Close();
}

}  // namespace varnolix
