/*
 * Turns the history and slide in the session's buffers into lines of text and puts them on the
 * screen or the printer. HistoryLines makes the text for both ways out, so a change there shows in
 * both. ShowHistory lays the lines out in fixed rows, waits for one key and either acts on it or
 * hands the choice back to its caller. No record is read here: the history and the slide it
 * belongs to must be in their buffers before a call.
 */
#include "histories/history_display.h"

#include <array>
#include <string_view>

#include "histories/history_edit.h"
#include "records/lists.h"
#include "records/slide_number.h"
#include "screen/format.h"
#include "screen/text_line.h"
#include "session/session.h"

namespace varnolix {
namespace {

// The labels of one kind of history. They carry their own trailing blanks, because HistoryLines
// appends the stored value directly after them.
struct KindWords {
  std::string_view title;  // 19 characters
  std::string_view place;
  std::string_view eventDate;
  std::string_view followUpDate;
  std::string_view amount;
  std::string_view occasion;
};

// Indexed by kind; element 0 stands for any kind outside 1..5.
constexpr std::array<KindWords, 6> kKindWords{{
    {"           ERROR   ", "ERROR ! ", "ERROR !", "ERROR !", "ERROR !", "ERROR !"},
    {"      SUBMISSIONS  ", "Sent to: ", "Date Submitted: ", "Date Returned: ", "Entry Fee: $ ",
     "Competition/Comment: "},
    {"           SHOWS   ", "Shown at: ", "Date Opened: ", "Date Closed: ", "Entry Fee: $ ",
     "Show Name/Comment: "},
    {"           SALES   ", "Sold to: ", "Date Sold: ", "Date Delivered: ", "Sale Price: $ ",
     "Comment: "},
    {"           GIFTS   ", "Given to: ", "Date Given: ", "Date Delivered: ", "Valuation: $ ",
     "Comment: "},
    {"          AWARDS   ",
     "Awarded by: ", "Date Awarded: ", "Date Received: ", "Award: ", "Competition/Award Type: "},
}};

// Guards the index into kKindWords, since a damaged record can hold any number as its kind.
bool KnownKind(int kind) {
  return kind >= 1 && kind <= 5;
}

// A stored text at its full width; control bytes of a damaged record would
// move the cursor or the printer's paper, so they become blanks.
std::string Shown(std::string_view text, std::size_t width) {
  std::string out = PadTo(text, width);
  for (char& c : out) {
    // Without the cast, bytes from 128 up would be negative where char is signed and would be
    // blanked as well.
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  }
  return out;
}

constexpr std::string_view kPrinterFailed = "The printer failed: this history was not printed.";

// In a print-out the message is one more line on the running screen; otherwise it goes to row 24
// over the history on display.
void ReportPrinterFailure(Session& session, bool printOut) {
  if (printOut) {
    session.ui.screen().Normal();
    session.ui.screen().PrintLine(kPrinterFailed);
    return;
  }
  // The display is replaced by the next history at once, so the message
  // stays a moment.
  session.ShowMessage(24, 1, std::string(kPrinterFailed));
  session.ui.console.Pause(5);
}

}  // namespace

std::vector<std::string> HistoryLines(const Session& session) {
  const HistoryRecord& h = session.history;
  const SlideRecord& slide = session.slide;
  const bool known = KnownKind(h.Kind);
  // Kind 3 takes the SALES words; kind 0, 9 or a negative one takes element 0, and the cast is
  // reached only for 1 to 5.
  const KindWords& words = kKindWords[known ? static_cast<std::size_t>(h.Kind) : 0];

  std::vector<std::string> lines;
  lines.push_back(TextLine()
                      .Add("SLIDE # ")
                      .Add(Shown(h.SlideNumber, kSlideNumberWidth))
                      .Tab(20)
                      .Add(words.title)
                      .Tab(46)
                      .Add("VRNXLOG.DAT record #")
                      .Add(NumberText(h.RecordNumber))
                      .Take());
  lines.push_back("Title: " + Shown(slide.Title, 50));
  lines.push_back("Key Words: " + Shown(slide.KeyWords, 50));
  // Subject and media come from the history record itself, while title and key words above come
  // from the slide buffer.
  lines.push_back(TextLine()
                      .Add("Subject: ")
                      .Add(SubjectText(h.Subject))
                      .Tab(40)
                      .Add("Media:")
                      .Add(MediaText(h.Media))
                      .Take());
  lines.push_back(std::string(words.place) + Shown(h.Place, 38));
  lines.push_back("Street : " + Shown(h.Street, 26));
  lines.push_back(TextLine()
                      .Add("City: ")
                      .Add(Shown(h.City, 19))
                      .Tab(30)
                      .Add("State: ")
                      .Add(Shown(h.State, 13))
                      .Tab(60)
                      .Add("Zip: ")
                      .Add(Shown(h.Zip, 5))
                      .Take());
  TextLine dates;
  dates.Add(words.eventDate)
      .Add(Shown(h.EventDate, 8))
      .Tab(27)
      .Add(words.followUpDate)
      .Add(Shown(h.FollowUpDate, 8))
      .Tab(54)
      .Add(words.amount);
  if (known) {
    lines.push_back(dates.Add(Shown(h.Amount, 8)).Take());
  } else {
    // The ERROR amount label ends its line.
    lines.push_back(dates.Take());
    // An unknown kind therefore gives ten lines where a known one gives nine.
    lines.push_back(Shown(h.Amount, 8));
  }
  lines.push_back(std::string(words.occasion) + Shown(h.Occasion, 38));
  return lines;
}

// The choice is a recall item, not a history kind: sales are 8 here but kind 3 in kKindWords. It
// only completes the closing prompt of ShowHistory.
std::string RecallWord(int choice) {
  switch (choice) {
    case 1: return "history of this slide";
    case 4:
    case 5: return "submissions";
    case 6:
    case 7: return "shows";
    case 8: return "sales";
    case 9: return "gifts";
    case 10: return "awards";
    default: return "history";
  }
}

HistoryShown ShowHistory(Session& session, const HistoryView& view) {
  Ui& ui = session.ui;
  // A print-out never waits for a key, and it goes on to the next history even when the printer
  // failed.
  if (view.printOut) {
    PrintHistory(session, true);
    return HistoryShown::kGoOn;
  }

  Screen& screen = ui.screen();
  screen.Normal();
  screen.Clear();
  const std::vector<std::string> lines = HistoryLines(session);
  // Empty rows set the slide apart from the history: row 1 and 3 above and
  // below the first line, row 7 after the slide's subject and media.
  int row = 2;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Nine lines fill rows 2, 4 to 6 and 8 to 12; the tenth of an unknown kind takes row 13, still
    // clear of the prompt on row 22.
    if (i == 1) row = 4;
    if (i == 4) row = 8;
    screen.Locate(row++, 1);
    screen.Print(std::string_view(lines[i]).substr(0, Screen::kCols));
  }

  screen.Locate(22, 1);
  const std::string closing =
      view.deletion ? "<D> to delete history, <ESC> for Menu, or any other key for next "
                    : "<P> to print, <E> to edit, <ESC) for Menu, or any other key for next ";
  screen.Print(closing + RecallWord(view.recallItem));

  const std::string key = ui.console.WaitKey();
  // A key that arrives as more than one character, or as none, becomes a null character and so
  // counts as any other key.
  const char c = key.size() == 1 ? key[0] : '\0';
  if (c == '\x1b') return HistoryShown::kEsc;
  // Nothing is deleted here; the caller gets the choice. Returning at this point also keeps P and
  // E from printing or editing while histories are chosen for deletion.
  if (view.deletion) {
    return c == 'D' || c == 'd' ? HistoryShown::kChosenForDeletion : HistoryShown::kGoOn;
  }
  if (c == 'P' || c == 'p') {
    PrintHistory(session, false);
    // A history printed from the display is a print-out of its own, so it is ended at once; the
    // printOut path above leaves that open.
    session.printer.EndPrintOut();
  }
  if (c == 'E' || c == 'e') EditHistory(session, HistoryEditPurpose::kEdit);
  return HistoryShown::kGoOn;
}

void PrintHistory(Session& session, bool printOut) {
  const bool pageControl = printOut;
  Printer& printer = session.printer;
  bool printed = true;
  if (pageControl) {
    Screen& screen = session.ui.screen();
    screen.Normal();
    screen.PrintLine("Printer has history for Slide # " +
                     Shown(session.history.SlideNumber, kSlideNumberWidth));
    // The feed stands left of the && so that it runs whatever printed holds; the loop below keeps
    // the same order for its lines.
    printed = session.page.FeedWhenPast(printer, 55) && printed;
  }
  std::vector<std::string> lines = HistoryLines(session);
  lines.push_back(std::string(78, '-'));
  // A printer that fails is still given every line: it may recover.
  for (const std::string& line : lines) printed = printer.PrintLine(line) && printed;
  // The nine lines of a known kind and the dashed rule make ten.
  if (pageControl) session.page.Count(10);
  // Reported once, after the last line, however many lines failed.
  if (!printed) ReportPrinterFailure(session, printOut);
}

}  // namespace varnolix
