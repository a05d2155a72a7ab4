#include "shell/start_up_repair.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/record_file.h"
#include "session/session.h"

namespace varnolix {

namespace {

constexpr int kTitleRow = 1;
constexpr int kReasonRow = 3;
constexpr int kLastListRow = 22;
constexpr int kKeyRow = 24;

// Splits a line into pieces of at most 80 columns at blanks; continuation
// pieces are indented two more than the line itself.
std::vector<std::string> Wrap(const std::string& text) {
  constexpr std::size_t kWidth = 80;
  const std::size_t leading = std::min<std::size_t>(text.find_first_not_of(' '), 40);
  const std::string continuation(leading + 2, ' ');
  std::vector<std::string> lines;
  std::string rest = text;
  std::string indent;
  while (indent.size() + rest.size() > kWidth) {
    const std::size_t room = kWidth - indent.size();
    std::size_t cut = rest.rfind(' ', room);
    if (cut == std::string::npos || cut <= leading) cut = room;
    lines.push_back(indent + rest.substr(0, cut));
    rest = rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
    indent = continuation;
  }
  lines.push_back(indent + rest);
  return lines;
}

class RepairScreen {
 public:
  explicit RepairScreen(Session& s) : session_(s), screen_(s.ui.screen()) {}

  void Begin(const std::vector<std::string>& reasons) {
    screen_.Normal();
    screen_.Clear();
    screen_.Locate(kTitleRow, 1);
    screen_.Reverse();
    screen_.Print(" REPAIRING THE INDEX FILE VRNXMAIN.IDX ");
    screen_.Normal();
    row_ = kReasonRow;
    for (const std::string& reason : reasons) {
      for (const std::string& piece : Wrap("Why: " + reason + ".")) Line(piece);
    }
    ++row_;
    progressRow_ = row_;
    Progress(0, 0);
  }

  void Progress(std::size_t done, std::size_t total) {
    screen_.Locate(progressRow_, 1);
    std::string text = "Rebuilding the indexes from the data files: " + std::to_string(done) +
                       " of " + std::to_string(total) + " entries";
    text.resize(80, ' ');
    screen_.Print(text);
    session_.ui.console.Refresh();
  }

  // notKept: why the report could not be appended to the log ("" when it was).
  void Show(const std::vector<std::string>& report, const std::string& notKept) {
    // Redraw everything now that the reasons are known.
    screen_.Clear();
    screen_.Locate(kTitleRow, 1);
    screen_.Reverse();
    screen_.Print(" THE INDEX FILE VRNXMAIN.IDX WAS REPAIRED ");
    screen_.Normal();
    row_ = kReasonRow;
    std::size_t shown = 0;
    for (const std::string& line : report) {
      const std::vector<std::string> pieces = Wrap(line);
      if (row_ + static_cast<int>(pieces.size()) > kLastListRow) break;
      for (const std::string& piece : pieces) Line(piece);
      ++shown;
    }
    if (!notKept.empty()) {
      for (const std::string& piece : Wrap("The report was not kept: " + notKept + ".")) {
        Line(piece);
      }
    } else if (shown < report.size()) {
      Line("... " + std::to_string(report.size() - shown) + " more lines in " + kRepairLogName);
    } else {
      Line(std::string("This report is also kept in ") + kRepairLogName + ".");
    }
    screen_.Locate(kKeyRow, 1);
    screen_.Reverse();
    screen_.Print(" Hit any key to go on to the main menu ");
    screen_.Normal();
    session_.ui.console.WaitKey();
    screen_.Clear();
  }

 private:
  void Line(const std::string& text) {
    if (row_ > kLastListRow) return;
    screen_.Locate(row_++, 1);
    screen_.Print(text.substr(0, 80));
  }

  Session& session_;
  Screen& screen_;
  int row_ = kReasonRow;
  int progressRow_ = kReasonRow + 1;
};

std::vector<std::string> ReportLines(const RepairOutcome& outcome) {
  std::vector<std::string> lines;
  for (const std::string& line : outcome.finished) lines.push_back("First: " + line + ".");
  for (const std::string& reason : outcome.reasons) lines.push_back("Why: " + reason + ".");
  std::string done =
      "The indexes were rebuilt from the data files: " + std::to_string(outcome.rebuild.entries) +
      " entries.";
  if (outcome.rebuild.backupKept) done += " The old index file is kept as VRNXMAIN.IDX.bak.";
  lines.push_back(done);
  for (const std::string& warning : outcome.rebuild.warnings) {
    lines.push_back("Warning: " + warning + ".");
  }
  if (!outcome.affected.empty()) lines.push_back("Records affected:");
  for (const AffectedRecord& a : outcome.affected) lines.push_back("  " + FormatAffected(a));
  return lines;
}

// Appends the report to the log; "" when it was kept, else why not. The log
// is opened as the printer file is: a regular file only, through no link.
std::string AppendLog(const Session& session, const std::vector<std::string>& lines) {
  std::string text =
      "Start-up repair of " + session.clock.Date() + " " + session.clock.Time() + "\n";
  // The lines are those of the screen, in code page 437 with record texts as
  // stored; the report shows them as the screen does, control bytes included.
  for (const std::string& line : lines) text += Cp437ToUtf8(line) + "\n";
  text += "\n";
  std::string why;
  const int fd =
      OpenRegularFile(session.dir / kRepairLogName, O_WRONLY | O_APPEND, true, why, Links::kRefuse);
  if (fd < 0) return why;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      why = std::string("Cannot write ") + kRepairLogName + ": " +
            std::strerror(put < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  ::close(fd);
  return why;
}

}  // namespace

RepairOutcome RepairIndexAtStartUp(Session& session) {
  RepairScreen screen(session);
  RepairListener listener;
  listener.starting = [&](const std::vector<std::string>& reasons) { screen.Begin(reasons); };
  listener.progress = [&](std::size_t done, std::size_t total) { screen.Progress(done, total); };
  const RepairOutcome outcome =
      RepairDataDirectory(session.dir, session.clock, false, listener, session.fs);
  if (!outcome.repaired) {
    // What was finished before the look is kept in the report file; the
    // files are sound, so the screen goes straight on.
    if (!outcome.finished.empty()) {
      std::vector<std::string> lines;
      for (const std::string& line : outcome.finished) lines.push_back(line + ".");
      AppendLog(session, lines);
    }
    return outcome;
  }
  const std::vector<std::string> lines = ReportLines(outcome);
  const std::string notKept = AppendLog(session, lines);
  screen.Show(lines, notKept);
  return outcome;
}

}  // namespace varnolix
