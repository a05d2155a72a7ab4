// Record texts holding control bytes (an escape sequence typed into a slide
// number by another program, a zeroed record) reach the terminal and the
// report file only as the glyphs the screen shows for them.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "records/data_file.h"
#include "records/history_record.h"
#include "records/slide_record.h"
#include "repair/data_set_builder.h"
#include "session/session.h"
#include "shell/start_up_repair.h"
#include "support/fixed_clock.h"
#include "support/recording_printer.h"
#include "support/scripted_keyboard.h"
#include "support/temp_dir.h"
#include "tool/tool_cli.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::TempDir;
namespace fs = std::filesystem;

// Sets a terminal's title and rings its bell when printed raw.
const std::string kHostile = "\x1b]0;X\x07";
// How the screen shows ESC and BEL: U+2190 and U+2022.
const std::string kEscGlyph = "\u2190";
const std::string kBelGlyph = "\u2022";

// The first control byte other than a line end, or -1.
int FirstControlByte(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7F) return static_cast<int>(i);
  }
  return -1;
}

template <typename Record>
void Rewrite(const fs::path& file, bool withSequence, std::int64_t n,
             const std::function<void(Record&)>& change) {
  DataFile<Record> data(withSequence);
  data.Open(file);
  Record r = data.Read(n);
  change(r);
  data.Write(n, r);
  data.Close();
}

class NullDisplay : public Display {
 public:
  void Present(const Screen&) override {}
  void Bell() override {}
};

struct Output {
  const char* what;
  std::string text;
};

TEST(ControlBytesInRecords, NeverReachTheTerminalOrTheReportRaw) {
  TempDir dir;
  {
    DataSetBuilder b(dir.path());
    const std::int32_t first = b.AddSlide({});
    b.AddSlide({});
    // A history filed when the program was interrupted (past its counter),
    // whose copy of the slide number holds the escape sequence: taking it in
    // names it.
    b.AddHistory(first, 1, "04/15/91", "CITY GALLERY", "SPRING SHOW", {-1, false});
  }
  Rewrite<HistoryRecord>(dir / "VRNXLOG.DAT", false, 2, [](HistoryRecord& h) {
    h.SlideNumber = "91-00001-" + kHostile.substr(0, 2);
  });
  // The second slide's number holds the sequence, the third record is zeroed.
  Rewrite<SlideRecord>(dir / "VRNXMAIN.DAT", true, 3,
                       [](SlideRecord& s) { s.SlideNumber = "91-0" + kHostile + "CA"; });

  std::vector<Output> outputs;
  {
    std::ostringstream out, err;
    RunTool({"--dir", dir.path().string(), "check"}, out, err);
    outputs.push_back({"check", out.str() + err.str()});
  }
  {
    // The start-up look finds the history past its counter and writes the
    // report.
    Screen screen;
    NullDisplay display;
    ScriptedKeyboard keyboard;
    keyboard.Type(" ");
    RecordingPrinter printer;
    FixedClock clock{"12-22-2026", "10:30:00"};
    Session session(screen, display, keyboard, printer, clock, dir.path());
    ASSERT_TRUE(RepairIndexAtStartUp(session).repaired);
    std::ifstream in(dir / "VRNXREPR.TXT");
    outputs.push_back({"VRNXREPR.TXT", std::string(std::istreambuf_iterator<char>(in), {})});
  }
  {
    // The same history again past its counter, for the tool to take in.
    DataFile<HistoryRecord> histories(false);
    histories.Open(dir / "VRNXLOG.DAT");
    DataFileHeader header = histories.ReadHeader();
    header.NextRecordNumber = 2;
    histories.WriteHeader(header);
    histories.Close();
    std::ostringstream out, err;
    RunTool({"--dir", dir.path().string(), "rebuild-index"}, out, err);
    outputs.push_back({"rebuild-index", out.str() + err.str()});
  }

  for (const Output& o : outputs) {
    EXPECT_EQ(FirstControlByte(o.text), -1) << o.what << ":\n" << o.text;
    EXPECT_NE(o.text.find(kEscGlyph), std::string::npos) << o.what << ":\n" << o.text;
  }
  EXPECT_NE(outputs[0].text.find(kBelGlyph), std::string::npos) << outputs[0].text;
}

}  // namespace
}  // namespace varnolix
