#pragma once

namespace varnolix {

class Printer;

// The page the print-outs of a run fill, shared by all of them: how many
// lines stand on it, and the form feed that starts the next one. It lives
// beside the printer; a print-out run starts it afresh.
class PrintPage {
 public:
  // Lines counted on the current page.
  int Lines() const { return lines_; }
  // Counts lines just printed on the current page.
  void Count(int lines) { lines_ += lines; }
  // The count of a fresh page (a run starts, or a form feed was printed).
  void StartAfresh() { lines_ = 0; }

  // When more than limit lines stand on the page, feeds the paper and starts
  // the count afresh. False when the form feed failed (the count starts
  // afresh all the same).
  bool FeedWhenPast(Printer& printer, int limit);

 private:
  int lines_ = 0;
};

}  // namespace varnolix
