// The history half of the recall engine: the history recall (or print-out)
// menu and its ten searches, also used by history deletion to let the user
// find the history to delete.

#include <string>

#include "index/index_walk.h"
#include "index/key_catalogue.h"
#include "recall/recall.h"
#include "recall/search_run.h"
#include "records/slide_number.h"
#include "screen/field_editor.h"
#include "screen/format.h"
#include "screen/menu_screen.h"
#include "screen/prompt_line.h"
#include "session/session.h"

namespace varnolix {
namespace {

// Items of the history recall menu.
constexpr int kItemOneSlide = 1;
constexpr int kItemAll = 2;
constexpr int kItemOneYear = 3;
constexpr int kItemSubmissions = 4;
constexpr int kItemSubmissionWord = 5;
constexpr int kItemShows = 6;
constexpr int kItemShowWord = 7;
constexpr int kItemSales = 8;
constexpr int kItemGifts = 9;
constexpr int kItemAwards = 10;

std::string Prefix(const std::string& key, std::size_t n) {
  return key.substr(0, n);
}

// The kind of a menu item as its digit, and the word of its messages.
char KindDigit(int item) {
  switch (item) {
    case kItemSubmissions:
    case kItemSubmissionWord: return '1';
    case kItemShows:
    case kItemShowWord: return '2';
    case kItemSales: return '3';
    case kItemGifts: return '4';
    default: return '5';
  }
}
int KindSubject(char kindDigit) {
  return prompt_subject::kSubmissions + (kindDigit - '1');
}

// Item 1: the histories of one slide, in filing order.
SearchEnd OneSlide(Session& s, const SearchContext& c) {
  const PromptResult typed = Ask(s, prompt_kind::kTypeIn, prompt_subject::kSlideNumber);
  if (typed.Escaped()) return SearchEnd::kEsc;
  IndexWalk walk(s.index, s.ir, kHistorySlideIndex);
  std::string serial = SlideNumber::TypedSequence(typed.text);
  std::optional<WalkEntry> e = AskForSlideNumber(s, walk, serial);
  if (!e) return SearchEnd::kEsc;
  SearchRun run(s, c);
  for (; e && e->key == serial; e = walk.After(*e)) {
    if (!run.History(e->record)) break;
  }
  return run.End();
}

// Item 2: every history, submissions first, each kind by year.
SearchEnd All(Session& s, const SearchContext& c) {
  SearchRun run(s, c);
  IndexWalk walk(s.index, s.ir, kHistoryKindYearIndex);
  std::optional<WalkEntry> e = walk.First();
  if (!e) {
    // Nothing filed under any kind: the presentation of record 0 ends the search.
    run.History(0);
    return run.End();
  }
  // Kind by kind, each in calendar order of its years.
  auto present = [&](const WalkEntry& w) { return run.History(w.record); };
  while (e && !e->key.empty()) {
    const auto kind = static_cast<unsigned char>(e->key[0]);
    if (!WalkInCenturyOrder(s, walk, std::string(1, static_cast<char>(kind)), present)) break;
    if (kind == 0xFF) break;
    e = walk.Seek(std::string(1, static_cast<char>(kind + 1)));
  }
  return run.End();
}

// Item 3: every history of one year, submissions first.
SearchEnd OneYear(Session& s, const SearchContext& c) {
  PromptResult typed = Ask(s, prompt_kind::kTypeIn, prompt_subject::kYear);
  if (typed.Escaped()) return SearchEnd::kEsc;
  IndexWalk walk(s.index, s.ir, kHistoryYearKindIndex);
  std::string year = YearSearchText(typed.text);
  std::optional<WalkEntry> e = walk.Seek(year);
  while (!e || Prefix(e->key, 2) != year) {
    typed = Ask(s, prompt_kind::kNoRecordFound, prompt_subject::kYear);
    if (typed.Escaped()) return SearchEnd::kEsc;
    year = YearSearchText(typed.text);
    e = walk.Seek(year);
  }
  SearchRun run(s, c);
  for (; e && Prefix(e->key, 2) == year; e = walk.After(*e)) {
    if (!run.History(e->record)) break;
  }
  return run.End();
}

// Items 4, 6, 8, 9 and 10: the histories of one kind, of all years (A, or
// anything whose value is 0 but 00, the empty text included) in century
// order, or of one year.
SearchEnd OneKind(Session& s, const SearchContext& c) {
  const char kindDigit = KindDigit(c.item);
  PromptResult typed = Ask(s, prompt_kind::kChoice, prompt_subject::kAllOrYear);
  for (;;) {
    if (typed.Escaped()) return SearchEnd::kEsc;
    std::string text = typed.text;
    // 00 is the year 2000; anything else whose value is 0 (A, other letters,
    // nothing, a single 0) means all years.
    if (NumericValue(text) == 0 && text != "00") {
      text = "A";
    } else if (text.size() == 4) {
      text = text.substr(2);
    }
    const bool allYears = text == "A";
    if (!allYears && text.size() == 1) text = "0" + text;
    const std::string value = allYears ? std::string(1, kindDigit) : text + kindDigit;

    IndexWalk walk(s.index, s.ir,
                   value.size() == 1 ? kHistoryKindYearIndex : kHistoryYearKindIndex);
    std::optional<WalkEntry> e = walk.Seek(value);
    if (e && Prefix(e->key, value.size()) == value) {
      SearchRun run(s, c);
      if (allYears) {
        WalkInCenturyOrder(s, walk, value,
                           [&](const WalkEntry& w) { return run.History(w.record); });
        return run.End();
      }
      for (; e && Prefix(e->key, value.size()) == value; e = walk.After(*e)) {
        if (!run.History(e->record)) break;
      }
      return run.End();
    }
    if (allYears) return EndOf(Ask(s, prompt_kind::kNoRecords, KindSubject(kindDigit)));
    typed = Ask(s, prompt_kind::kNoRecordsForYear, KindSubject(kindDigit));
  }
}

// Items 5 and 7: the submissions or shows whose place or competition (show)
// name contains the text.
SearchEnd KindWithWord(Session& s, const SearchContext& c) {
  const char kindDigit = KindDigit(c.item);
  const std::string kind(1, kindDigit);
  PromptResult value = Ask(s, prompt_kind::kTypeIn, prompt_subject::kKeyWord);
  for (;;) {
    if (value.Escaped()) return SearchEnd::kEsc;
    SearchRun run(s, c);
    bool kindSeen = false;
    IndexWalk walk(s.index, s.ir, kHistoryKindYearIndex);
    // The entries of one kind lie together at the start of its digit.
    for (auto e = walk.Seek(kind); e && Prefix(e->key, 1) == kind; e = walk.After(*e)) {
      kindSeen = true;
      const HistoryRecord history = s.histories.Read(e->record);
      if (history.RecordNumber == 0) continue;
      if (!Occurs(Trim(history.Place), value.text) && !Occurs(Trim(history.Occasion), value.text))
        continue;
      if (!run.History(e->record)) return run.End();
    }
    if (!kindSeen) return EndOf(Ask(s, prompt_kind::kNoRecords, KindSubject(kindDigit)));
    if (run.AnyPresented()) return SearchEnd::kDone;
    value = Ask(s, prompt_kind::kNoMatch, prompt_subject::kKeyWord);
  }
}

}  // namespace

RecallEnd RecallHistories(Session& s, const RecallMode& mode) {
  if (s.store.NextHistoryRecord() < 3) {
    Ask(s, prompt_kind::kNoRecords, prompt_subject::kHistory);
    return RecallEnd::kLeft;
  }
  for (;;) {
    const SearchContext c{mode, MenuScreen(s.ui, HistoryRecallMenu(),
                                           RecallMenuTitle(RecallHalf::kHistories, mode.printOut))};
    s.page.StartAfresh();
    SearchEnd end = SearchEnd::kDone;
    switch (c.item) {
      case kItemOneSlide: end = OneSlide(s, c); break;
      case kItemAll: end = All(s, c); break;
      case kItemOneYear: end = OneYear(s, c); break;
      case kItemSubmissions:
      case kItemShows:
      case kItemSales:
      case kItemGifts:
      case kItemAwards: end = OneKind(s, c); break;
      case kItemSubmissionWord:
      case kItemShowWord: end = KindWithWord(s, c); break;
      default: return RecallEnd::kLeft;
    }
    if (end == SearchEnd::kHistoryChosen) return RecallEnd::kHistoryChosen;
    // In the deletion dialogue Esc at a prompt or a display ends the recall too.
    if (mode.deletion && end == SearchEnd::kEsc) return RecallEnd::kLeft;
  }
}

}  // namespace varnolix
