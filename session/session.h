#pragma once

// session/: the state one run of the program works on (its services, the
// record store, the record buffers the flows share). It uses store and the
// folders below it.

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/print_page.h"
#include "platform/printer.h"
#include "records/history_record.h"
#include "records/photo_facts_record.h"
#include "records/slide_record.h"
#include "screen/ui.h"
#include "store/record_store.h"

namespace varnolix {

class Session {
 public:
  Session(Screen& screen, Display& display, Keyboard& keyboard, Printer& printer,
          const Clock& clock, std::filesystem::path dir, FileSystem& fs = PosixFileSystem());
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens the four files through the store (see RecordStore::Open).
  void StartUp() { store.Open(); }
  // Closes them.
  void ShutDown() { store.Close(); }

  // Sends the request block to the index engine.
  void CallIndex() { store.CallIndex(); }

  // The index and the records disagree: prints the line at the cursor, waits
  // for a key and ends the program (BrokenIndexError).
  [[noreturn]] void FailBrokenIndex(const std::string& line) { store.FailBrokenIndex(line); }

  // Shows a message in reverse video at a position, then normal colour.
  void ShowMessage(int row, int col, const std::string& text);

  Console console;
  Ui ui;
  Printer& printer;
  // The page all print-outs of the run fill, beside the printer.
  PrintPage page;
  const Clock& clock;
  const std::filesystem::path dir;
  FileSystem& fs;

  RecordStore store;
  // The store's index engine and request block, and its files to read.
  IndexEngine& index;
  IndexRequest& ir;
  const DataFile<SlideRecord>& slides;
  const DataFile<HistoryRecord>& histories;
  const DataFile<PhotoFactsRecord>& photos;

  // The one in-memory buffer of each record kind shared by all flows.
  SlideRecord slide;
  HistoryRecord history;
  PhotoFactsRecord photo;
};

}  // namespace varnolix
