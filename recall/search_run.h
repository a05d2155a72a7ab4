#pragma once

#include <cstdint>
#include <vector>

namespace varnolix {

class Session;

// One search started from a recall menu. It presents what the search finds
// and tells the search when to stop, and it keeps two promises of a search
// run: in the print-out mode the screen is cleared once, before the first
// record goes to the printer, so that the screen lists the printer notices;
// and no record is presented twice, even when an edit made on the display
// moved the record's entry ahead of the walk (a history whose new date sorts
// later in the kind index).
class SearchRun {
 public:
  explicit SearchRun(Session& session);

  // Presents slide or history record r; false when the search must end
  // (EditExitCode 1 after the display, or 17 from the history display in
  // the deletion dialogue).
  bool Slide(std::int16_t r);
  bool History(std::int16_t r);

  // Clears the screen now in the print-out mode, if this search has not yet.
  void ClearForPrintOut();

  bool PrintOut() const { return printOut_; }
  bool AnyPresented() const { return any_; }

 private:
  bool Seen(std::int16_t r);
  void ShowPrinterNotices();

  Session& session_;
  bool printOut_;
  bool cleared_ = false;
  bool any_ = false;
  std::vector<bool> seen_;
};

// The two halves of Recall.
void RecallSlides(Session& session);
void RecallHistories(Session& session);

}  // namespace varnolix
