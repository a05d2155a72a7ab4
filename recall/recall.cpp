/*
 * Runs the recall from the menu choice down to the displays. A search walks an index and hands
 * record numbers to a SearchRun, which drops repeats and passes the rest to PresentSlide or
 * PresentHistory; these load the session's buffers and call the display. The display's answer
 * travels back as true (go on) or false (stop), with the reason kept for End(). The helpers
 * further down turn typed text into search keys and order the walks by year.
 */
#include "recall/recall.h"

#include <exception>

#include "histories/history_display.h"
#include "photofacts/photo_display.h"
#include "recall/search_run.h"
#include "records/century_window.h"
#include "records/slide_number.h"
#include "screen/field_editor.h"
#include "screen/format.h"
#include "screen/prompt_line.h"
#include "session/session.h"
#include "slides/slide_display.h"

namespace varnolix {

RecallEnd Recall(Session& session, const RecallMode& mode) {
  if (mode.half == RecallHalf::kSlides) {
    RecallSlides(session, mode);
    return RecallEnd::kLeft;
  }
  return RecallHistories(session, mode);
}

bool RecallHistoryForDeletion(Session& session) {
  return Recall(session, RecallMode{RecallHalf::kHistories, false, true}) ==
         RecallEnd::kHistoryChosen;
}

SlideShown PresentSlide(Session& session, std::int16_t r, const SlideView& view) {
  if (r == 0) return SlideShown::kBackToMenu;
  session.slide = session.slides.Read(r);
  // With no photo record to read, session.photo keeps its earlier contents.
  if (session.slide.PhotoRecordNumber != 0) {
    session.photo = session.photos.Read(session.slide.PhotoRecordNumber);
  }
  // A slide's photo facts are shown and printed below it.
  return ShowSlide(session, SlideCompanions{ShowPhotoFacts, PrintPhotoFacts, {}, {}}, view);
}

HistoryShown PresentHistory(Session& session, std::int16_t r, const HistoryView& view) {
  if (r == 0) return HistoryShown::kEsc;
  // Read into a local first, so that a deleted history (record number 0) leaves the session's
  // history and slide buffers as they were. The slide is read last because its number comes from
  // the history.
  HistoryRecord history = session.histories.Read(r);
  if (history.RecordNumber == 0) return HistoryShown::kGoOn;
  session.history = std::move(history);
  session.slide = session.slides.Read(session.history.SlideRecordNumber);
  return ShowHistory(session, view);
}

SlideClosing SlideClosingFor(int item) {
  if (item < 8) return SlideClosing::kNextSlide;
  if (item <= 9) return SlideClosing::kContinue;
  return SlideClosing::kNone;
}

SearchRun::SearchRun(Session& session, const SearchContext& context)
    : session_(session),
      context_(context),
      printOut_(context.mode.printOut),
      notices_(session.ui.console, session.clock) {}

// EndPrintOut runs for every search, on the screen too. The last notices are skipped while an
// exception is unwinding the stack.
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

// Asking also marks: the first call for a record gives false and later ones true. The flags grow
// on demand, so record 5 on an empty vector makes six of them. Numbers of 0 or less are never
// remembered, so a 0 always gets through to end the search.
bool SearchRun::Seen(std::int16_t r) {
  if (r <= 0) return false;
  const auto i = static_cast<std::size_t>(r);
  if (i >= seen_.size()) seen_.resize(i + 1, false);
  if (seen_[i]) return true;
  seen_[i] = true;
  return false;
}

bool SearchRun::Slide(std::int16_t r) {
  // A repeat counts as success, so the walk moves on to its next entry without showing anything.
  if (Seen(r)) return true;
  if (r != 0) ClearForPrintOut();
  any_ = true;
  const SlideShown shown =
      PresentSlide(session_, r, SlideView{printOut_, SlideClosingFor(context_.item)});
  ShowPrinterNotices();
  if (shown == SlideShown::kGoOn) return true;
  end_ = SearchEnd::kEsc;
  return false;
}

bool SearchRun::History(std::int16_t r) {
  if (Seen(r)) return true;
  if (r != 0) ClearForPrintOut();
  // Set before the outcome is known, so AnyPresented() is also true after record 0 or a history
  // that was passed over as deleted.
  any_ = true;
  const HistoryShown shown =
      PresentHistory(session_, r, HistoryView{printOut_, context_.mode.deletion, context_.item});
  ShowPrinterNotices();
  switch (shown) {
    case HistoryShown::kGoOn: return true;
    case HistoryShown::kEsc: end_ = SearchEnd::kEsc; return false;
    case HistoryShown::kChosenForDeletion: end_ = SearchEnd::kHistoryChosen; return false;
  }
  return true;
}

PromptResult Ask(Session& session, int kind, int subject) {
  return PromptLine(session.ui, kind, subject);
}

// Other lengths, the empty text included, pass through unchanged and are searched as typed.
std::string YearSearchText(const std::string& typed) {
  if (typed.size() == 4) return typed.substr(2);
  if (typed.size() == 1) return "0" + typed;
  return typed;
}

// The empty text is found at the start of any text that is not empty, and
// nowhere in an empty one.
bool Occurs(const std::string& text, const std::string& value) {
  // find reports position 0 for an empty value even in an empty text, so the separate emptiness
  // test is what makes that case false.
  return !text.empty() && text.find(value) != std::string::npos;
}

// Seek may land on a different key, so only an equal one counts as found. serial is updated with
// each new answer, because the caller goes on to compare further entries with it; after Esc it
// holds the last number tried.
std::optional<WalkEntry> AskForSlideNumber(Session& session, IndexWalk& walk, std::string& serial) {
  std::optional<WalkEntry> e = walk.Seek(serial);
  while (!e || e->key != serial) {
    const PromptResult typed =
        Ask(session, prompt_kind::kNoRecordFound, prompt_subject::kSlideNumber);
    if (typed.Escaped()) return std::nullopt;
    serial = SlideNumber::TypedSequence(typed.text);
    e = walk.Seek(serial);
  }
  return e;
}

// Two passes over one prefix. With prefix "1" and a first year of "40", the first pass starts at
// "140" and runs to the end of the prefix, and the second starts at "1" and stops before "140", so
// 40 to 99 come ahead of 00 to 39 and no entry is met twice.
bool WalkInCenturyOrder(Session& session, IndexWalk& walk, const std::string& prefix,
                        const std::function<bool(const WalkEntry&)>& present) {
  const std::string firstYear = CenturyWindow(session.clock.Date()).FirstYearKey();
  auto inRange = [&](const WalkEntry& e) { return e.key.starts_with(prefix); };
  // Two digits below the window's first year belong to the later century, hence the less-than. The
  // key must be at least as long as the prefix or compare throws, so inRange has to be tested
  // first.
  auto laterYear = [&](const WalkEntry& e) {
    return e.key.compare(prefix.size(), std::string::npos, firstYear) < 0;
  };
  for (auto e = walk.Seek(prefix + firstYear); e && inRange(*e); e = walk.After(*e)) {
    if (!present(*e)) return false;
  }
  for (auto e = walk.Seek(prefix); e && inRange(*e) && laterYear(*e); e = walk.After(*e)) {
    if (!present(*e)) return false;
  }
  return true;
}

std::optional<MenuTitle> RecallMenuTitle(RecallHalf half, bool printOut) {
  if (!printOut) return std::nullopt;
  if (half == RecallHalf::kSlides) return MenuTitle{"SLIDE PRINT-OUT MENU", 29};
  return MenuTitle{"HISTORY PRINT-OUT MENU", 28};
}

// The position of a line is its item number. SlideClosingFor relies on the two single-slide items
// being 8 and 9, so inserting or moving a line means changing it as well.
const MenuTable& SlideRecallMenu() {
  static const MenuTable table{"SLIDE RECALL/PRINT MENU",
                               "ALL, start with MOST RECENT YEAR ",
                               "ALL, start with OLDEST YEAR",
                               "ALL, for a specific YEAR",
                               "ALL, of a specific SUBJECT",
                               "ALL, of a specific MEDIA",
                               "ALL with KEY WORD in key-word index",
                               "ALL, with KEY WORD in KEYWORDS or TITLE",
                               "SINGLE SLIDE, requested by SLIDE NUMBER",
                               "SINGLE SLIDE, requested by TITLE",
                               "RETURN TO MAIN MENU"};
  return table;
}

// The order must match the item constants that RecallHistories switches on, 1 to 10; the last
// line, item 11, falls to its default case and leaves the recall.
const MenuTable& HistoryRecallMenu() {
  static const MenuTable table{"HISTORY RECALL/PRINT MENU",
                               "HISTORIES of a specific SLIDE NUMBER",
                               "ALL SUBMISSIONS/SHOWS/SALES/GIFTS/AWARDS",
                               "ALL of the above, for specific YEAR",
                               "SUBMISSIONS, ALL or for specific YEAR",
                               "SUBMISSIONS, KEY WORD in PLACE or COMPETITION",
                               "SHOWS, ALL or for specific YEAR",
                               "SHOWS, KEY WORD in PLACE or SHOW NAME",
                               "SALES, ALL or for specific YEAR",
                               "GIFTS, ALL or for specific YEAR",
                               "AWARDS, ALL or for specific YEAR",
                               "RETURN TO MAIN MENU"};
  return table;
}

}  // namespace varnolix
