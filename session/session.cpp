#include "session/session.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "index/key_catalogue.h"
#include "platform/fatal_error.h"
#include "records/file_names.h"
#include "records/slide_number.h"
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
      index(dir / kIndexFileName, clock, fs) {}

namespace {

SlideKeyFields KeyFieldsOf(const SlideRecord& slide) {
  return SlideKeyFieldsOf(slide.SlideNumber, slide.Subject, slide.Media, slide.Title,
                          slide.KeyWords);
}

}  // namespace

void Session::UpdateSlideKeys(KeyUpdate update) {
  SlideKeyModes modes;
  modes.DeleteMode = update == KeyUpdate::kRemove ? 1 : 0;
  std::string keyWords;
  auto failure =
      varnolix::UpdateSlideKeys(index, ir, KeyFieldsOf(slide),
                                static_cast<std::int16_t>(CurrentSlideRecord), modes, keyWords);
  if (failure) FailBrokenIndex(*failure);
}

void Session::UpdateKeyWords(KeyUpdate update, std::string keyWords) {
  SlideKeyModes modes;
  (update == KeyUpdate::kRemove ? modes.OldKeyWordsMode : modes.NewKeyWordsMode) = 1;
  auto failure =
      varnolix::UpdateSlideKeys(index, ir, KeyFieldsOf(slide),
                                static_cast<std::int16_t>(CurrentSlideRecord), modes, keyWords);
  if (failure) FailBrokenIndex(*failure);
}

void Session::FailBrokenIndex(const std::string& line) {
  Screen& screen = ui.screen();
  screen.Normal();
  screen.Print(line);
  ui.console.WaitKey();
  throw BrokenIndexError(line);
}

void Session::SyncAll() {
  if (syncDeferred) return;
  slides.Sync();
  histories.Sync();
  photos.Sync();
  index.Sync();
}

void Session::ShowMessage(int row, int col, const std::string& text) {
  PutReverse(ui, row, col, text);
}

void Session::StartUp() {
  // Only a start that creates a file (or writes the header into an empty
  // one) has something to flush before work begins; files that held data are
  // left as the last run flushed them.
  bool created = false;
  for (const char* name : kDataFileNames) {
    std::error_code error;
    if (std::filesystem::file_size(dir / name, error) == 0 || error) created = true;
  }

  ir.MULTKEY = 1;
  ir.AIN = 1;
  ir.IndexMode = "O";
  CallIndex();

  slides.Open(dir / kSlideFileName, fs);
  DataFileHeader slideHeader = slides.ReadHeader();
  NextSlideRecord = slideHeader.NextRecordNumber;
  CurrentSlideRecord = slideHeader.NextRecordNumber;
  SlideSequenceCounter = slideHeader.NextSlideSequence;

  histories.Open(dir / kHistoryFileName, fs);
  NextHistoryRecord = histories.ReadHeader().NextRecordNumber;
  CurrentHistoryRecord = NextHistoryRecord;

  photos.Open(dir / kPhotoFileName, fs);
  NextPhotoRecord = photos.ReadHeader().NextRecordNumber;

  // A file created above, and the header written into it, must not vanish
  // with a power cut: first the files' contents, then their entries.
  if (syncDeferred || !created) return;
  SyncAll();
  if (const int error = fs.SyncDirectory(dir); error != 0) {
    throw FatalError("Cannot flush the directory " + dir.string() + ": " + std::strerror(error));
  }
}

void Session::ShutDown() {
  ir.IndexMode = "C";
  CallIndex();
  slides.Close();
  histories.Close();
  photos.Close();
}

}  // namespace varnolix
