/*
 * Lets a test put slides, histories and photo facts on file through a real session, run the recall
 * on scripted keys, and read the outcome back from recorded screens, printer lines or index
 * entries. The filing methods return the new record number, which later calls take, so a slide has
 * to be filed before its history or photo facts. Reopening replaces the session but keeps the
 * directory, screen, printer and clock. Several methods work in the session's own slide buffer and
 * index request and leave them changed.
 */
#include "recall/recall_fixture.h"

#include "index/key_catalogue.h"
#include "recall/recall.h"
#include "records/lists.h"
#include "records/slide_number.h"
#include "screen/format.h"
#include "slides/slide_file_ops.h"
#include "support/recording_printer.h"

namespace varnolix::testing {
namespace {

// The number after `marker` on a row, or -1 when the row does not have it.
int NumberAfter(const std::string& row, const std::string& marker) {
  const std::size_t at = row.find(marker);
  if (at == std::string::npos) return -1;
  // stoi skips leading blanks and stops at the first character that is not a digit, but throws
  // when no number follows the marker.
  return std::stoi(row.substr(at + marker.size()));
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::vector<int> Printed(const RecordingPrinter& printer, const std::string& marker) {
  std::vector<int> records;
  for (const std::string& line : printer.Lines()) {
    const int r = NumberAfter(line, marker);
    if (r >= 0) records.push_back(r);
  }
  return records;
}

}  // namespace

// The old session is shut down and destroyed before a new one opens the same directory. The IsOpen
// check allows for a test that has already called ShutDown itself, for instance to change the
// files in between.
void RecallFixture::Reopen() {
  if (session_ && session_->index.IsOpen()) session_->ShutDown();
  session_.reset();
  session_ = std::make_unique<Session>(screen, display, waiting_, printer, clock, dir.path());
  session_->StartUp();
}

int RecallFixture::FileSlide(const SlideSpec& typed) {
  Session& s = session();
  // Read before filing, while the store's next number is still the one this slide will get.
  const int r = s.store.NextSlideRecord();
  SlideRecord slide;
  slide.RecordNumber = r;
  std::string sequence = std::to_string(s.store.NextSlideSequence());
  // Pads to five digits, so 1 becomes 00001. The sequence must not exceed five digits, or the
  // unsigned subtraction wraps.
  sequence.insert(0, 5 - sequence.size(), '0');
  // Date 05/89, sequence 1, subject 3 and media 1 give 89-00001-CA.
  slide.SlideNumber = typed.date.substr(3, 2) + "-" + sequence + "-" + ListLetter(typed.subject) +
                      ListLetter(typed.media);
  slide.DateCreated = PadTo(typed.date, 5);
  slide.Height = PadTo(typed.height, 4);
  slide.Width = PadTo(typed.width, 4);
  slide.Subject = static_cast<std::int16_t>(typed.subject);
  slide.KeyWords = PadTo(typed.keyWords, 50);
  slide.Title = PadTo(typed.title, 50);
  slide.Media = static_cast<std::int16_t>(typed.media);
  s.slide = slide;
  s.store.FileSlide(slide);
  return r;
}

int RecallFixture::FileHistory(const HistorySpec& typed) {
  Session& s = session();
  // Slide number, subject and media are copied from the filed slide, so the history agrees with
  // it.
  const SlideRecord slide = s.slides.Read(typed.slideRecord);
  const int r = s.store.NextHistoryRecord();
  HistoryRecord h;
  h.RecordNumber = r;
  h.SlideRecordNumber = typed.slideRecord;
  h.Kind = static_cast<std::int16_t>(typed.kind);
  h.SlideNumber = slide.SlideNumber;
  h.Subject = slide.Subject;
  h.Media = slide.Media;
  h.Place = PadTo(typed.place, 38);
  h.Street = PadTo("1 MAIN STREET", 26);
  h.City = PadTo(typed.city, 19);
  h.State = PadTo("ILLINOIS", 13);
  h.Zip = PadTo("62701", 5);
  h.EventDate = PadTo(typed.eventDate, 8);
  h.FollowUpDate = PadTo("", 8);
  h.Amount = PadTo("25", 8);
  h.Occasion = PadTo(typed.occasion, 38);
  s.store.FileHistory(h);
  return r;
}

int RecallFixture::FilePhotoFacts(int slideRecord, const std::string& camera) {
  Session& s = session();
  const SlideRecord slide = s.slides.Read(slideRecord);
  PhotoFacts facts;
  facts[0] = camera;
  facts[3] = "TRI-X";
  const int r = s.store.NextPhotoRecord();
  if (s.store.FileNewPhotoFacts(slideRecord, slide.SlideNumber, facts, s.photo) !=
      PhotoFiling::kFiled) {
    // Throwing keeps a test from going on with a record number that was never filed.
    throw std::runtime_error("photo facts not filed");
  }
  return r;
}

// Files the deleted-slide key, removes the slide's ordinary keys, then rewrites the record in
// place with number 0. The real number is passed separately throughout, since the record no longer
// holds it at the end.
void RecallFixture::DeleteSlide(int slideRecord) {
  Session& s = session();
  s.slide = s.slides.Read(slideRecord);
  s.ir.IndexMode = "I";
  s.ir.AIN = kKeyWordIndex;
  s.ir.NKEY = std::string(kDeletedSlideKey);
  s.ir.IndexRecNo = static_cast<std::int16_t>(slideRecord);
  s.CallIndex();
  s.store.UpdateSlideKeys(KeyUpdate::kRemove, s.slide, slideRecord);
  s.slide.RecordNumber = 0;
  s.store.SlideFileForTest().Write(slideRecord, s.slide);
}

// Items 4 and 6 take slides, 5 and 7 histories; 6 and 7 print. If the recall throws, lastEnd keeps
// its earlier value.
void RecallFixture::RunMainMenuItem(int item) {
  const RecallHalf half = item == 4 || item == 6 ? RecallHalf::kSlides : RecallHalf::kHistories;
  lastEnd = Recall(session(), RecallMode{half, item >= 6, false});
}

std::vector<std::string> RecallFixture::SlidesShown() const {
  std::vector<std::string> numbers;
  for (const Screen& shown : display.Screens()) {
    const std::string first = shown.RowText(1);
    // The match is case-sensitive: screens say "Record #" for a slide, printed lines "record #".
    if (!StartsWith(shown.RowText(22), "<P> to print, <E> to edit") ||
        first.find("VRNXMAIN.DAT Record #") == std::string::npos)
      continue;
    // The 8 characters of the label from column 10 put the number at column 18, offset 17; a
    // number such as 89-00001-CA is 11 long.
    numbers.push_back(first.substr(17, 11));  // "SLIDE # " stands at column 10
  }
  return numbers;
}

std::vector<std::string> RecallFixture::NumbersOf(const std::vector<int>& records) {
  std::vector<std::string> numbers;
  for (int r : records) numbers.push_back(Slide(r).SlideNumber);
  return numbers;
}

std::vector<int> RecallFixture::HistoriesShown() const {
  std::vector<int> records;
  for (const Screen& shown : display.Screens()) {
    const std::string prompt = shown.RowText(22);
    // Accepts the prompt of the plain recall and that of the deletion's recall. A history shown
    // twice is listed twice.
    if (!StartsWith(prompt, "<P> to print, <E> to edit") &&
        !StartsWith(prompt, "<D> to delete history"))
      continue;
    const int r = NumberAfter(shown.RowText(2), "VRNXLOG.DAT record #");
    if (r >= 0) records.push_back(r);
  }
  return records;
}

std::vector<int> RecallFixture::SlidesPrinted() const {
  return Printed(printer, "VRNXMAIN.DAT record #");
}

std::vector<int> RecallFixture::HistoriesPrinted() const {
  return Printed(printer, "VRNXLOG.DAT record #");
}

bool RecallFixture::Showed(int row, const std::string& text) const {
  for (const Screen& shown : display.Screens()) {
    if (shown.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// Searches AllScreens, where Showed searches Screens.
bool RecallFixture::Displayed(int row, const std::string& text) const {
  for (const Screen& shown : display.AllScreens()) {
    if (shown.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// Walks one index from its first entry ("F") through the next ones ("N") until LOCATE is no longer
// 1, giving each as key/record. An empty index gives an empty list.
std::vector<std::string> RecallFixture::Entries(int ain) {
  Session& s = session();
  std::vector<std::string> out;
  s.ir.AIN = static_cast<std::int16_t>(ain);
  s.ir.IndexMode = "F";
  s.CallIndex();
  while (s.ir.LOCATE == 1) {
    out.push_back(s.ir.KEY + "/" + std::to_string(s.ir.IndexRecNo));
    s.ir.IndexMode = "N";
    s.CallIndex();
  }
  return out;
}

}  // namespace varnolix::testing
