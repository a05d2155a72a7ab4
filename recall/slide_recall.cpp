// The slide half of the recall engine: the slide recall (or print-out) menu
// and its nine searches.

#include <algorithm>
#include <string>

#include "index/index_walk.h"
#include "index/key_catalogue.h"
#include "recall/recall.h"
#include "recall/search_run.h"
#include "records/century_window.h"
#include "records/lists.h"
#include "records/slide_number.h"
#include "screen/field_editor.h"
#include "screen/format.h"
#include "screen/menu_screen.h"
#include "screen/prompt_line.h"
#include "session/session.h"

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
// around the century window: the window's earlier years are the keys from
// its first year's two digits up, its later ones the keys below them. Newest
// first runs down the later years and then down the earlier ones; oldest
// first the other way. Within a year the walk keeps its direction through
// the index: by record number, the latest first when the newest year comes
// first.
void AllByYear(Session& s, const SearchContext& c, bool newestFirst) {
  SearchRun run(s, c);
  run.ClearForPrintOut();
  IndexWalk walk(s.index, s.ir, kSlideYearIndex);
  if (!(newestFirst ? walk.Last() : walk.First())) return;

  const std::string firstYear = CenturyWindow(s.clock.Date()).FirstYearKey();
  auto laterYear = [&](const WalkEntry& e) { return e.key < firstYear; };

  if (newestFirst) {
    std::optional<WalkEntry> start = walk.Seek(firstYear);
    for (auto e = start ? walk.Before(*start) : walk.Last(); e && laterYear(*e);
         e = walk.Before(*e)) {
      if (!run.Slide(e->record)) return;
    }
    for (auto e = walk.Last(); e && !laterYear(*e); e = walk.Before(*e)) {
      if (!run.Slide(e->record)) return;
    }
  } else {
    for (auto e = walk.Seek(firstYear); e; e = walk.After(*e)) {
      if (!run.Slide(e->record)) return;
    }
    for (auto e = walk.First(); e && laterYear(*e); e = walk.After(*e)) {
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
void AllOfOne(Session& s, const SearchContext& c) {
  const int item = c.item;
  const std::int16_t ain = item == kItemOneYear      ? kSlideYearIndex
                           : item == kItemOneSubject ? kSubjectYearIndex
                                                     : kMediaYearIndex;
  auto normalise = [item](const std::string& typed) {
    return item == kItemOneYear ? YearSearchText(typed) : ListNumberSearchText(typed);
  };
  if (item != kItemOneYear) ListNames(s, item);

  PromptResult typed = Ask(s, prompt_kind::kTypeIn, item);
  if (typed.Escaped()) return;
  IndexWalk walk(s.index, s.ir, ain);
  std::string value = normalise(typed.text);
  std::optional<WalkEntry> e = walk.Seek(value);
  while (!e || Prefix(e->key, 2) != value) {
    typed = Ask(s, prompt_kind::kNoRecordFound, item);
    if (typed.Escaped()) return;
    value = normalise(typed.text);
    e = walk.Seek(value);
  }
  SearchRun run(s, c);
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
void ByKeyWord(Session& s, const SearchContext& c) {
  PromptResult value = Ask(s, prompt_kind::kTypeIn, prompt_subject::kKeyWord);
  if (value.Escaped()) return;
  IndexWalk walk(s.index, s.ir, kKeyWordIndex);
  std::optional<WalkEntry> e = walk.SeekExact(value.text);
  while (!e) {
    value = Ask(s, prompt_kind::kNoMatch, prompt_subject::kKeyWord);
    if (value.Escaped()) return;
    e = walk.SeekExact(value.text);
  }
  SearchRun run(s, c);
  const std::string word = e->key;
  for (; e; e = walk.AfterExact(*e, word)) {
    if (!run.Slide(e->record)) return;
  }
}

// Item 7: every live slide whose key words or title contain the text, by a
// scan of the slide file in record order.
void ByTextScan(Session& s, const SearchContext& c) {
  PromptResult value = Ask(s, prompt_kind::kTypeIn, prompt_subject::kKeyWordText);
  if (value.Escaped()) return;
  for (;;) {
    SearchRun run(s, c);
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
      if (!Occurs(Trim(slide.KeyWords), value.text) && !Occurs(Trim(slide.Title), value.text))
        continue;
      if (!run.Slide(static_cast<std::int16_t>(r))) return;
    }
    progress.Finish();
    if (run.AnyPresented()) return;
    value = Ask(s, prompt_kind::kNoMatch, prompt_subject::kKeyWordText);
    if (value.Escaped()) return;
  }
}

// Item 8: one slide by its number, typed whole or as its sequence.
void BySlideNumber(Session& s, const SearchContext& c) {
  const PromptResult typed = Ask(s, prompt_kind::kTypeIn, prompt_subject::kSlideNumber);
  if (typed.Escaped()) return;
  IndexWalk walk(s.index, s.ir, kSlideSequenceIndex);
  std::string serial = SlideNumber::TypedSequence(typed.text);
  std::optional<WalkEntry> e = AskForSlideNumber(s, walk, serial);
  if (!e) return;
  SearchRun run(s, c);
  run.Slide(e->record);
}

// Item 9: the slides with exactly the title typed, one after the other.
void ByTitle(Session& s, const SearchContext& c) {
  PromptResult value = Ask(s, prompt_kind::kTypeIn, prompt_subject::kTitle);
  if (value.Escaped()) return;
  IndexWalk walk(s.index, s.ir, kTitleIndex);
  std::optional<WalkEntry> e = walk.SeekExact(value.text);
  while (!e) {
    value = Ask(s, prompt_kind::kNoRecordFound, prompt_subject::kTitle);
    if (value.Escaped()) return;
    e = walk.SeekExact(value.text);
  }
  SearchRun run(s, c);
  const std::string title = e->key;
  if (!run.Slide(e->record)) return;
  for (e = walk.AfterExact(*e, title); e; e = walk.AfterExact(*e, title)) {
    if (run.PrintOut()) s.ui.screen().Clear();
    if (!run.Slide(e->record)) return;
  }
}

}  // namespace

void RecallSlides(Session& s, const RecallMode& mode) {
  if (s.store.NextSlideRecord() < 3) {
    Ask(s, prompt_kind::kNoRecords, prompt_subject::kSlide);
    return;
  }
  for (;;) {
    const SearchContext c{mode, MenuScreen(s.ui, SlideRecallMenu(),
                                           RecallMenuTitle(RecallHalf::kSlides, mode.printOut))};
    s.page.StartAfresh();
    switch (c.item) {
      case kItemNewestFirst: AllByYear(s, c, true); break;
      case kItemOldestFirst: AllByYear(s, c, false); break;
      case kItemOneYear:
      case kItemOneSubject:
      case kItemOneMedia: AllOfOne(s, c); break;
      case kItemKeyWord: ByKeyWord(s, c); break;
      case kItemTextScan: ByTextScan(s, c); break;
      case kItemBySlideNumber: BySlideNumber(s, c); break;
      case kItemByTitle: ByTitle(s, c); break;
      default: return;
    }
  }
}

}  // namespace varnolix
