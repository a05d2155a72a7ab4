#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "index/index_walk.h"
#include "platform/console.h"
#include "recall/recall.h"
#include "screen/prompt_line.h"

namespace varnolix {

class Session;

// One search started from a recall menu. It presents what the search finds
// and tells the search when to stop, and it keeps two promises of a search
// run: in the print-out mode the screen is cleared once, before the first
// record goes to the printer, so that the screen lists the printer notices;
// and no record is presented twice, even when an edit made on the display
// moved the record's entry ahead of the walk (a history whose new date sorts
// later in the kind index).
//
// How a search ended, as the history recall needs to know it in the deletion
// dialogue.
enum class SearchEnd { kDone, kEsc, kHistoryChosen };

// What a search runs for: the recall's mode and the menu item chosen.
struct SearchContext {
  RecallMode mode;
  int item = 0;
};

// A print-out run keeps the printer from its first line to its end (the
// destructor ends the print-out), and its printer notices reach the terminal
// paced (PacedRefresh), the last of them at the end.
class SearchRun {
 public:
  SearchRun(Session& session, const SearchContext& context);
  ~SearchRun();
  SearchRun(const SearchRun&) = delete;
  SearchRun& operator=(const SearchRun&) = delete;

  // Presents slide or history record r; false when the search must end (Esc
  // or back to the menu on the display, or a history chosen in the deletion
  // dialogue), and End() then says why.
  bool Slide(std::int16_t r);
  bool History(std::int16_t r);

  // kDone while the displays let the search go on.
  SearchEnd End() const { return end_; }

  // Clears the screen now in the print-out mode, if this search has not yet.
  void ClearForPrintOut();

  bool PrintOut() const { return printOut_; }
  bool AnyPresented() const { return any_; }

 private:
  bool Seen(std::int16_t r);
  void ShowPrinterNotices();

  Session& session_;
  SearchContext context_;
  bool printOut_;
  SearchEnd end_ = SearchEnd::kDone;
  PacedRefresh notices_;
  bool cleared_ = false;
  bool any_ = false;
  std::vector<bool> seen_;
};

// Asks on the prompt line (kind, subject).
PromptResult Ask(Session& session, int kind, int subject);
// A year typed as 1989 or 89 searches 89; one typed as 9 searches 09.
std::string YearSearchText(const std::string& typed);
// Whether value occurs in a non-empty text.
bool Occurs(const std::string& text, const std::string& value);
// The prompt's Esc as a search's end.
inline SearchEnd EndOf(const PromptResult& answer) {
  return answer.Escaped() ? SearchEnd::kEsc : SearchEnd::kDone;
}
// Asks for a slide number until the walk's index holds its sequence; the
// first entry of that sequence, or nothing after Esc.
std::optional<WalkEntry> AskForSlideNumber(Session& session, IndexWalk& walk, std::string& serial);

// Walks the entries whose key is prefix followed by a two-digit year, in
// calendar order around the century window of this year (the clock's): the
// window's earlier years first, then its later ones, each year by
// record number. present returns false when the search must end, and so does
// the walk then.
bool WalkInCenturyOrder(Session& session, IndexWalk& walk, const std::string& prefix,
                        const std::function<bool(const WalkEntry&)>& present);

// The two halves of Recall.
void RecallSlides(Session& session, const RecallMode& mode);
RecallEnd RecallHistories(Session& session, const RecallMode& mode);

}  // namespace varnolix
