#include "recall/recall.h"

#include <exception>

#include "histories/history_display.h"
#include "recall/century_window.h"
#include "recall/search_run.h"
#include "screen/field_editor.h"
#include "screen/format.h"
#include "screen/prompt_line.h"
#include "shell/session.h"
#include "slides/slide_display.h"

namespace varnolix {

void Recall(Session& session) {
  if (session.ui.flags.RecallSlidesMode) {
    RecallSlides(session);
  } else {
    RecallHistories(session);
  }
}

void PresentSlide(Session& session, std::int16_t r) {
  if (r == 0) {
    session.ui.kit.EditExitCode = exit_code::kEsc;
    return;
  }
  session.slide = session.slides.Read(r);
  if (session.slide.PhotoRecordNumber != 0) {
    session.photo = session.photos.Read(session.slide.PhotoRecordNumber);
  }
  ShowSlide(session);
}

void PresentHistory(Session& session, std::int16_t r) {
  if (r == 0) {
    session.ui.kit.EditExitCode = exit_code::kEsc;
    return;
  }
  HistoryRecord history = session.histories.Read(r);
  if (history.RecordNumber == 0) return;
  session.history = std::move(history);
  session.slide = session.slides.Read(session.history.SlideRecordNumber);
  ShowHistory(session);
}

SearchRun::SearchRun(Session& session)
    : session_(session),
      printOut_(session.ui.flags.RecallSlidesMode ? session.ui.flags.PrintSlidesMode
                                                  : session.ui.flags.PrintHistoriesMode),
      notices_(session.ui.console, session.clock) {}

SearchRun::~SearchRun() {
  session_.printer.EndPrintOut();
  if (printOut_ && std::uncaught_exceptions() == 0) notices_.Finish();
}

void SearchRun::ClearForPrintOut() {
  if (!printOut_ || cleared_) return;
  session_.ui.screen().Normal();
  session_.ui.screen().Clear();
  cleared_ = true;
}

void SearchRun::ShowPrinterNotices() {
  // The terminal is brought up to date at key waits, and a print-out waits
  // for none: without this the notices of a long print-out would never be
  // seen while it runs.
  if (printOut_) notices_.Changed();
}

bool SearchRun::Seen(std::int16_t r) {
  if (r <= 0) return false;
  const auto i = static_cast<std::size_t>(r);
  if (i >= seen_.size()) seen_.resize(i + 1, false);
  if (seen_[i]) return true;
  seen_[i] = true;
  return false;
}

bool SearchRun::Slide(std::int16_t r) {
  if (Seen(r)) return true;
  if (r != 0) ClearForPrintOut();
  any_ = true;
  PresentSlide(session_, r);
  ShowPrinterNotices();
  return session_.ui.kit.EditExitCode != exit_code::kEsc;
}

bool SearchRun::History(std::int16_t r) {
  if (Seen(r)) return true;
  if (r != 0) ClearForPrintOut();
  any_ = true;
  PresentHistory(session_, r);
  ShowPrinterNotices();
  const int code = session_.ui.kit.EditExitCode;
  return code != exit_code::kEsc && code != kHistoryChosenForDeletion;
}

bool Escaped(const Session& session) {
  return session.ui.kit.EditExitCode == exit_code::kEsc;
}

void Ask(Session& session, int kind, int subject, std::string& value) {
  PromptLine(session.ui, kind, subject, value);
}

std::string YearSearchText(const std::string& typed) {
  if (typed.size() == 4) return typed.substr(2);
  if (typed.size() == 1) return "0" + typed;
  return typed;
}

// The empty text is found at the start of any text that is not empty, and
// nowhere in an empty one.
bool Occurs(const std::string& text, const std::string& value) {
  return !text.empty() && text.find(value) != std::string::npos;
}

std::optional<WalkEntry> AskForSlideNumber(Session& session, IndexWalk& walk, std::string& serial) {
  std::optional<WalkEntry> e = walk.Seek(serial);
  while (!e || e->key != serial) {
    std::string typed;
    Ask(session, prompt_kind::kNoRecordFound, prompt_subject::kSlideNumber, typed);
    if (Escaped(session)) return std::nullopt;
    serial = SlideSerial(typed);
    e = walk.Seek(serial);
  }
  return e;
}

bool WalkInCenturyOrder(Session& session, IndexWalk& walk, const std::string& prefix,
                        const std::function<bool(const WalkEntry&)>& present) {
  const std::string previousCentury = PreviousCenturyStart(CenturyPivot(session.clock.Date()));
  auto inRange = [&](const WalkEntry& e) { return e.key.starts_with(prefix); };
  auto thisCentury = [&](const WalkEntry& e) {
    return e.key.compare(prefix.size(), std::string::npos, previousCentury) < 0;
  };
  for (auto e = walk.Seek(prefix + previousCentury); e && inRange(*e); e = walk.After(*e)) {
    if (!present(*e)) return false;
  }
  for (auto e = walk.Seek(prefix); e && inRange(*e) && thisCentury(*e); e = walk.After(*e)) {
    if (!present(*e)) return false;
  }
  return true;
}

}  // namespace varnolix
