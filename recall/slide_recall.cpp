// The slide half of the recall engine: the slide recall (or print-out) menu
// and its nine searches.

#include <algorithm>
#include <string>

#include "index/key_catalogue.h"
#include "recall/century_window.h"
#include "recall/index_walk.h"
#include "recall/search_run.h"
#include "screen/field_editor.h"
#include "screen/format.h"
#include "screen/prompt_line.h"
#include "shell/lists.h"
#include "shell/menu_screen.h"
#include "shell/session.h"

namespace varnolix {
namespace {

// Items of the slide recall menu.
constexpr int kItemNewestFirst = 1;
constexpr int kItemOldestFirst = 2;
constexpr int kItemOneYear = 3;
constexpr int kItemOneSubject = 4;
constexpr int kItemOneMedia = 5;
constexpr int kItemKeyWord = 6;
constexpr int kItemTextScan = 7;
constexpr int kItemBySlideNumber = 8;
constexpr int kItemByTitle = 9;

constexpr int kProgressRow = 24;
constexpr int kProgressCol = 50;

// Subject and media numbers are keyed with two digits: 3 searches 03.
std::string ListNumberSearchText(const std::string& typed) {
  const std::string padded = "0" + typed;
  return padded.size() > 2 ? padded.substr(padded.size() - 2) : padded;
}

std::string Prefix(const std::string& key, std::size_t n) {
  return key.substr(0, n);
}

// Items 1 and 2: every slide by year. Years are walked in calendar order
// around the century window: newest first runs from this year down to 00 and
// then from 99 down to the year after this one; oldest first the other way.
// Within a year the walk keeps its direction through the index: by record
// number, the latest first when the newest year comes first.
void AllByYear(Session& s, bool newestFirst) {
  SearchRun run(s);
  run.ClearForPrintOut();
  IndexWalk walk(s, kSlideYearIndex);
  if (!(newestFirst ? walk.Last() : walk.First())) return;

  const std::string previousCentury = PreviousCenturyStart(CenturyPivot(s.clock.Date()));
  auto thisCentury = [&](const WalkEntry& e) { return e.key < previousCentury; };

  if (newestFirst) {
    std::optional<WalkEntry> start = walk.Seek(previousCentury);
    for (auto e = start ? walk.Before(*start) : walk.Last(); e && thisCentury(*e);
         e = walk.Before(*e)) {
      if (!run.Slide(e->record)) return;
    }
    for (auto e = walk.Last(); e && !thisCentury(*e); e = walk.Before(*e)) {
      if (!run.Slide(e->record)) return;
    }
  } else {
    for (auto e = walk.Seek(previousCentury); e; e = walk.After(*e)) {
      if (!run.Slide(e->record)) return;
    }
    for (auto e = walk.First(); e && thisCentury(*e); e = walk.After(*e)) {
      if (!run.Slide(e->record)) return;
    }
  }
}

void ListNames(Session& s, int item) {
  Screen& screen = s.ui.screen();
  screen.Normal();
  screen.Locate(1, 1);
  if (item == kItemOneSubject) {
    for (int i = 1; i <= kSubjectCount; ++i) screen.PrintLine(Trim(SubjectList()[i]));
  } else {
    for (int i = 1; i <= kMediaCount; ++i) screen.PrintLine(Trim(MediaList()[i]));
  }
}

// Items 3, 4 and 5: the slides of one year, subject or media, whose keys
// begin with the two digits asked for; a subject's or medium's in century
// order of their years.
void AllOfOne(Session& s, int item) {
  const std::int16_t ain = item == kItemOneYear      ? kSlideYearIndex
                           : item == kItemOneSubject ? kSubjectYearIndex
                                                     : kMediaYearIndex;
  auto normalise = [item](const std::string& typed) {
    return item == kItemOneYear ? YearSearchText(typed) : ListNumberSearchText(typed);
  };
  if (item != kItemOneYear) ListNames(s, item);

  std::string typed;
  Ask(s, prompt_kind::kTypeIn, item, typed);
  if (Escaped(s)) return;
  IndexWalk walk(s, ain);
  std::string value = normalise(typed);
  std::optional<WalkEntry> e = walk.Seek(value);
  while (!e || Prefix(e->key, 2) != value) {
    Ask(s, prompt_kind::kNoRecordFound, item, typed);
    if (Escaped(s)) return;
    value = normalise(typed);
    e = walk.Seek(value);
  }
  SearchRun run(s);
  if (item == kItemOneYear) {
    for (; e && Prefix(e->key, 2) == value; e = walk.After(*e)) {
      if (!run.Slide(e->record)) return;
    }
    return;
  }
  // A subject's or a medium's slides go by year in calendar order, as the
  // walks over all years do.
  WalkInCenturyOrder(s, walk, value, [&](const WalkEntry& w) { return run.Slide(w.record); });
}

// Item 6: the slides filed under one key word (the deleted slides under *D*).
void ByKeyWord(Session& s) {
  std::string value;
  Ask(s, prompt_kind::kTypeIn, prompt_subject::kKeyWord, value);
  if (Escaped(s)) return;
  IndexWalk walk(s, kKeyWordIndex);
  std::optional<WalkEntry> e = walk.SeekExact(value);
  while (!e) {
    Ask(s, prompt_kind::kNoMatch, prompt_subject::kKeyWord, value);
    if (Escaped(s)) return;
    e = walk.SeekExact(value);
  }
  SearchRun run(s);
  const std::string word = e->key;
  for (; e; e = walk.AfterExact(*e, word)) {
    if (!run.Slide(e->record)) return;
  }
}

// Item 7: every live slide whose key words or title contain the text, by a
// scan of the slide file in record order.
void ByTextScan(Session& s) {
  std::string value;
  Ask(s, prompt_kind::kTypeIn, prompt_subject::kKeyWordText, value);
  if (Escaped(s)) return;
  for (;;) {
    SearchRun run(s);
    PacedRefresh progress(s.ui.console, s.clock);
    // Records the header counts but the file does not hold were never
    // written; the scan reads what is there.
    const std::int64_t last = std::min<std::int64_t>(
        {static_cast<std::int64_t>(s.slides.ReadHeader().NextRecordNumber) - 1,
         s.slides.RecordCount(), std::int64_t{32767}});
    for (std::int64_t r = 2; r <= last; ++r) {
      const SlideRecord slide = s.slides.Read(r);
      if (slide.RecordNumber == 0) continue;
      Screen& screen = s.ui.screen();
      screen.Normal();
      screen.Locate(kProgressRow, kProgressCol);
      screen.Print("SEARCHING RECORD # " + std::to_string(r));
      // The terminal is otherwise brought up to date only at key waits.
      progress.Changed();
      if (r == last) progress.Finish();
      if (!Occurs(Trim(slide.KeyWords), value) && !Occurs(Trim(slide.Title), value)) continue;
      if (!run.Slide(static_cast<std::int16_t>(r))) return;
    }
    progress.Finish();
    if (run.AnyPresented()) return;
    Ask(s, prompt_kind::kNoMatch, prompt_subject::kKeyWordText, value);
    if (Escaped(s)) return;
  }
}

// Item 8: one slide by its number, typed whole or as its sequence.
void BySlideNumber(Session& s) {
  std::string typed;
  Ask(s, prompt_kind::kTypeIn, prompt_subject::kSlideNumber, typed);
  if (Escaped(s)) return;
  IndexWalk walk(s, kSlideSequenceIndex);
  std::string serial = SlideSerial(typed);
  std::optional<WalkEntry> e = AskForSlideNumber(s, walk, serial);
  if (!e) return;
  SearchRun run(s);
  run.Slide(e->record);
}

// Item 9: the slides with exactly the title typed, one after the other.
void ByTitle(Session& s) {
  std::string value;
  Ask(s, prompt_kind::kTypeIn, prompt_subject::kTitle, value);
  if (Escaped(s)) return;
  IndexWalk walk(s, kTitleIndex);
  std::optional<WalkEntry> e = walk.SeekExact(value);
  while (!e) {
    Ask(s, prompt_kind::kNoRecordFound, prompt_subject::kTitle, value);
    if (Escaped(s)) return;
    e = walk.SeekExact(value);
  }
  SearchRun run(s);
  const std::string title = e->key;
  if (!run.Slide(e->record)) return;
  for (e = walk.AfterExact(*e, title); e; e = walk.AfterExact(*e, title)) {
    if (run.PrintOut()) s.ui.screen().Clear();
    if (!run.Slide(e->record)) return;
  }
}

}  // namespace

void RecallSlides(Session& s) {
  RunFlags& flags = s.ui.flags;
  if (s.NextSlideRecord < 3) {
    std::string ignored;
    Ask(s, prompt_kind::kNoRecords, prompt_subject::kSlide, ignored);
    flags.RecallSlidesMode = false;
    return;
  }
  for (;;) {
    s.SlideRecallChoice = 0;
    s.ui.kit.EditExitCode = exit_code::kNext;
    MenuScreen(s.ui, SlideRecallMenu(), s.SlideRecallChoice);
    s.PrinterLineCount = 0;
    switch (s.SlideRecallChoice) {
      case kItemNewestFirst: AllByYear(s, true); break;
      case kItemOldestFirst: AllByYear(s, false); break;
      case kItemOneYear:
      case kItemOneSubject:
      case kItemOneMedia: AllOfOne(s, s.SlideRecallChoice); break;
      case kItemKeyWord: ByKeyWord(s); break;
      case kItemTextScan: ByTextScan(s); break;
      case kItemBySlideNumber: BySlideNumber(s); break;
      case kItemByTitle: ByTitle(s); break;
      default: flags.RecallSlidesMode = false; return;
    }
  }
}

}  // namespace varnolix
