/*
 * Puts the slide in the session's slide buffer on the screen or the printer and acts on one key.
 * In the print-out mode ShowSlide only calls PrintSlide; otherwise it draws the slide and its
 * photo facts, then waits for a key that prints, edits, leaves or goes on. PrintSlide sends the
 * same five lines in both modes, but takes care of pages and photo facts only in the print-out
 * mode. For the P key ShowSlide prints the facts itself and then ends the print-out.
 */
#include "slides/slide_display.h"

#include <string>

#include "records/lists.h"
#include "records/slide_number.h"
#include "screen/field_editor.h"
#include "screen/format.h"
#include "screen/screen_kit.h"
#include "screen/text_line.h"
#include "session/session.h"
#include "slides/slide_edit.h"

namespace varnolix {
namespace {

constexpr int kPageLines = 60;
constexpr int kSlideBlockLines = 5;

// Text fields at their full stored width, however the buffer was filled.
struct SlideTexts {
  // Fixed widths keep the tabbed columns apart: on the printed line the height's label and 4
  // characters take 12 cells from column 54, which ends short of the width at 68.
  explicit SlideTexts(const SlideRecord& s)
      : number(SlideNumber::Field(s.SlideNumber)),
        date(PadTo(s.DateCreated, 5)),
        height(PadTo(s.Height, 4)),
        width(PadTo(s.Width, 4)),
        keyWords(PadTo(s.KeyWords, 50)),
        title(PadTo(s.Title, 50)) {}
  std::string number, date, height, width, keyWords, title;
};

constexpr const char* kManyPrompt =
    "<P> to print, <E> to edit, <ESC) for Menu, or any other key for next slide";
constexpr const char* kSinglePrompt =
    "<P> to print, <E> to edit, <ESC> for Menu, or any other key to continue";
constexpr const char* kDeletedRefusal = "You cannot edit a slide that has been deleted!!!!!!";
constexpr const char* kPrinterFailed =
    "The printer did not take the slide: VRNXPRN.TXT could not be written.";
constexpr int kMessagePause = 5;

char Upper(const std::string& key) {
  // A key whose text is not exactly one character gives '\0', which matches no case in ShowSlide
  // and so goes on to the next slide.
  if (key.size() != 1) return '\0';
  const char c = key[0];
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool PrintSlide(Session& session, const SlideCompanions& companions, bool printOut) {
  const SlideRecord& s = session.slide;
  const SlideTexts t(s);
  Printer& printer = session.printer;
  bool ok = true;
  if (printOut) {
    session.ui.screen().PrintLine("Printer has Slide # " + t.number);
    // Tested before the block, never inside it, so the five lines stay on one page: a block begun
    // with 60 lines on the page ends at 65.
    ok = session.page.FeedWhenPast(printer, kPageLines) && ok;
  }

  const std::string lines[kSlideBlockLines] = {
      TextLine()
          .Tab(15)
          .Add("SLIDE # " + t.number + "   VRNXMAIN.DAT record #" + NumberText(s.RecordNumber))
          .str(),
      TextLine()
          .Add("Subject: " + SubjectText(s.Subject))
          .Tab(28)
          .Add("Media:" + MediaText(s.Media))
          .Tab(54)
          .Add("Height: " + t.height)
          .Tab(68)
          .Add("Width: " + t.width)
          .str(),
      "Key Words: " + t.keyWords,
      "Title: " + t.title,
      std::string(78, '-'),
  };
  // The call stands to the left of && so that the remaining lines are still sent after one has
  // failed, while ok stays false.
  for (const std::string& line : lines) ok = printer.PrintLine(line) && ok;

  if (printOut) {
    // Counted before the photo facts are printed, so that their page control starts from a count
    // that includes this slide.
    session.page.Count(kSlideBlockLines);
    if (!ok) session.ui.screen().PrintLine(kPrinterFailed);
    if (s.PhotoRecordNumber != 0 && companions.printPhotoFacts) {
      companions.printPhotoFacts(session, printOut);
    }
  }
  return ok;
}

SlideShown ShowSlide(Session& session, const SlideCompanions& companions, const SlideView& view) {
  Ui& ui = session.ui;
  if (view.printOut) {
    // The result can be dropped, because in this mode PrintSlide has already reported a printer
    // failure on the screen.
    PrintSlide(session, companions, true);
    return SlideShown::kGoOn;
  }

  const SlideRecord& s = session.slide;
  const SlideTexts t(s);
  Screen& screen = ui.screen();
  screen.ResetWindow();
  screen.Normal();
  screen.Clear();
  screen.PrintLine(TextLine()
                       .Tab(10)
                       .Add("SLIDE # " + t.number)
                       .Tab(43)
                       .Add("VRNXMAIN.DAT Record #" + NumberText(s.RecordNumber))
                       .str());
  screen.PrintLine("");
  screen.PrintLine("Title: " + t.title);
  screen.PrintLine("Key Words: " + t.keyWords);
  screen.PrintLine(TextLine()
                       .Add("Date created: " + t.date)
                       .Tab(30)
                       .Add("Height: " + t.height)
                       .Tab(50)
                       .Add("Width: " + t.width)
                       .str());
  screen.PrintLine(TextLine()
                       .Add("Subject: " + SubjectText(s.Subject))
                       .Tab(30)
                       .Add("Media: " + MediaText(s.Media))
                       .str());
  if (s.PhotoRecordNumber != 0 && companions.showPhotoFacts) companions.showPhotoFacts(session);

  // kNone draws no prompt, but a key is still awaited below.
  if (view.closing == SlideClosing::kNextSlide) {
    PutLabel(ui, 22, 1, kManyPrompt);
  } else if (view.closing == SlideClosing::kContinue) {
    PutLabel(ui, 22, 1, kSinglePrompt);
  }

  switch (Upper(ui.console.WaitKey())) {
    case '\x1b': return SlideShown::kBackToMenu;
    case 'P': {
      // With false, PrintSlide leaves out the photo facts, so they are printed here, before
      // EndPrintOut closes the print-out over both.
      const bool ok = PrintSlide(session, companions, false);
      if (s.PhotoRecordNumber != 0 && companions.printPhotoFacts) {
        companions.printPhotoFacts(session, false);
      }
      session.printer.EndPrintOut();
      if (!ok) {
        PutReverse(ui, 23, 1, kPrinterFailed);
        // The pause leaves time to read the line, since showing the next slide clears the screen.
        ui.console.Pause(kMessagePause);
      }
      return SlideShown::kGoOn;
    }
    case 'E':
      // Record number 0 marks a deleted slide. EditSlide takes the record it writes to from this
      // number, so such a slide must not get that far.
      if (s.RecordNumber == 0) {
        PutReverse(ui, 23, 1, kDeletedRefusal);
        ui.console.Pause(kMessagePause);
        return SlideShown::kGoOn;
      }
      // The slide edit says whether the recall goes on.
      return EditSlide(session, SlideEditPurpose::kEdit) == SlideEdited::kBackToMenu
                 ? SlideShown::kBackToMenu
                 : SlideShown::kGoOn;
    default: return SlideShown::kGoOn;
  }
}

}  // namespace varnolix
