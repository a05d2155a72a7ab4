#include "session/session.h"

#include "screen/screen_kit.h"

namespace varnolix {

Session::Session(Screen& screen, Display& display, Keyboard& keyboard, Printer& printer_,
                 const Clock& clock_, std::filesystem::path dir_, FileSystem& fs_)
    : console(screen, display, keyboard),
      ui(console),
      printer(printer_),
      clock(clock_),
      dir(std::move(dir_)),
      fs(fs_),
      store(dir, clock, fs),
      index(store.index),
      ir(store.ir),
      slides(store.Slides()),
      histories(store.Histories()),
      photos(store.Photos()) {
  // The lines of a broken index are printed at the cursor, and read before
  // the program ends.
  store.SetBrokenIndexNotice([this](const std::string& line) {
    Screen& shown = ui.screen();
    shown.Normal();
    shown.Print(line);
    ui.console.WaitKey();
  });
}

void Session::ShowMessage(int row, int col, const std::string& text) {
  PutReverse(ui, row, col, text);
}

}  // namespace varnolix
