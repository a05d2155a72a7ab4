#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "index/index_engine.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/printer.h"
#include "records/data_file.h"
#include "records/history_record.h"
#include "records/photo_facts_record.h"
#include "records/slide_record.h"
#include "screen/ui.h"

namespace varnolix {

// Whether UpdateSlideKeys files a slide's entries or takes them out.
enum class KeyUpdate { kAdd, kRemove };

// Everything one run of the program works on: the platform objects, the
// screen and form kit, the index engine with its request block, the three
// data files with their record buffers and counters, and the values the flows
// hand to each other. main() makes one; every test makes its own. The files
// are reached through fs: the POSIX file system unless another is named.
class Session {
 public:
  Session(Screen& screen, Display& display, Keyboard& keyboard, Printer& printer,
          const Clock& clock, std::filesystem::path dir, FileSystem& fs = PosixFileSystem());
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens the index file and the three data files, in that order, makes the
  // directory's entries durable (any of them may have just been created) and
  // loads the header counters.
  void StartUp();
  // Closes the index through the engine, then the data files.
  void ShutDown();

  // Sends the request block to the index engine.
  void CallIndex() { index.Perform(ir); }

  // Adds or removes the index entries of the slide in the slide buffer,
  // record CurrentSlideRecord: all of them, or (UpdateKeyWords) only the
  // key-word entries of the words listed. A removal that finds no entry ends
  // the program as a broken index.
  void UpdateSlideKeys(KeyUpdate update);
  void UpdateKeyWords(KeyUpdate update, std::string keyWords);

  // The index and the records disagree: prints the line at the cursor, waits
  // for a key and ends the program (BrokenIndexError).
  [[noreturn]] void FailBrokenIndex(const std::string& line);

  // Flushes the three data files and the index file to the disk; called at
  // the end of every completed filing, edit and deletion. Does nothing while
  // syncDeferred is set.
  void SyncAll();

  // Makes what was written to file so far durable before anything that
  // follows is written: for the writes a power cut must never keep without
  // the ones before them (a counter without the record it counts, the rest
  // of a deletion without the slide's mark). Does nothing while syncDeferred
  // is set.
  template <typename Record>
  void SyncBarrier(DataFile<Record>& file) {
    if (!syncDeferred) file.Sync();
  }

  // Shows a message in reverse video at a position, then normal colour.
  void ShowMessage(int row, int col, const std::string& text);

  Console console;
  Ui ui;
  Printer& printer;
  const Clock& clock;
  const std::filesystem::path dir;
  FileSystem& fs;

  IndexEngine index;
  IndexRequest ir;

  DataFile<SlideRecord> slides{true};
  DataFile<HistoryRecord> histories{false};
  DataFile<PhotoFactsRecord> photos{false};

  // The one in-memory buffer of each record kind shared by all flows.
  SlideRecord slide;
  HistoryRecord history;
  PhotoFactsRecord photo;

  // In-memory copies of the header counters.
  std::int32_t NextSlideRecord = 2;
  std::int32_t CurrentSlideRecord = 2;
  std::int32_t SlideSequenceCounter = 1;
  std::int32_t NextHistoryRecord = 2;
  std::int32_t CurrentHistoryRecord = 2;
  std::int32_t NextPhotoRecord = 2;

  // The sequence of the slide being edited (its slide number keeps it).
  std::string CurrentSlideSequence;
  // The command letter chosen for the slide just filed ("F", "A", "P", then "N" or "A").
  std::string SlideCommand;
  // The history kind being entered, 1..5 (6 = back to the main menu).
  int CurrentHistoryKind = 0;
  // Set by a batch of filings that ends with one flush of its own (an
  // import into a scratch copy of the files); never set by the program.
  bool syncDeferred = false;
  // Lines on the current printer page, shared by all print-outs.
  int PrinterLineCount = 0;
};

}  // namespace varnolix
