/*
 * Turns the filed slides and their histories into one of five printed reports. WriteReport is the
 * way in: for the three reports that list works it first gathers thumbnails, then it hands
 * WritePdf a callback that picks a drawing function by kind. The drawing functions start from
 * Works, which collects the live slides of the chosen subject and media; each then narrows that
 * list or picks histories from it, draws its rows and returns a count. Because the callback runs
 * twice, drawing must give the same pages both times. Record texts are code page 437 and become
 * UTF-8 before they reach a page.
 */
#include "reports/pdf_reports.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>
#include <vector>

#include "pictures/pictures.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "records/day_number.h"
#include "records/lists.h"
#include "records/slide_number.h"
#include "reports/histories_by_slide.h"
#include "reports/search_fold.h"
#include "reports/where_report.h"

namespace varnolix {

namespace {

// A record text as UTF-8, without the blanks around it.
std::string Utf8(std::string_view cp437) {
  return Cp437ToUtf8(Trim(cp437));
}

// A list text without its number: " 3) LANDSCAPE" -> "LANDSCAPE", UTF-8.
std::string ListName(const std::string& listText) {
  // Only the first ") " splits the text, so a later one inside the name stays. A text without one
  // is returned whole.
  const std::size_t paren = listText.find(") ");
  return Utf8(paren == std::string::npos ? listText : listText.substr(paren + 2));
}

// A name as it is compared: letters and digits only, folded.
std::string NameKey(std::string_view utf8) {
  std::string key;
  for (char c : FoldUtf8(utf8)) {
    // Blanks go too, so names that differ only in their spacing give the same key.
    if (c != ' ') key += c;
  }
  return key;
}

// Finds a list entry by its number or its name and returns its number, 1 to count. One or two
// digits are taken as the number: "3" gives 3 if the list is that long, "0" gives nothing, and a
// number out of range is not tried as a name. Other input is compared by NameKey with the entries
// in order, and the first match wins.
template <typename ListText>
std::optional<int> EntryNamed(const std::string& name, int count, ListText text) {
  const std::string wanted = Trim(name);
  // At most two characters, digits alone, reach std::stoi, so it can neither throw nor overflow.
  if (!wanted.empty() && wanted.size() <= 2 &&
      wanted.find_first_not_of("0123456789") == std::string::npos) {
    const int n = std::stoi(wanted);
    if (n >= 1 && n <= count) return n;
    return std::nullopt;
  }
  const std::string key = NameKey(wanted);
  // An empty key skips the loop, or it would match an entry whose own key is empty.
  for (int n = 1; n <= count && !key.empty(); ++n) {
    if (NameKey(ListName(text(n))) == key) return n;
  }
  return std::nullopt;
}

// A slide's year of creation (its date created mm/yy), four digits.
std::optional<int> CreatedYear(std::string_view dateCreated, const CenturyWindow& window) {
  // In "06/95" the year digits stand at 3 and 4, so substr(3) is "95" and the window supplies the
  // century. Another length, or no digits there, means the year is unknown.
  const std::string date = Trim(dateCreated);
  if (date.size() != 5 || !std::isdigit(static_cast<unsigned char>(date[3])) ||
      !std::isdigit(static_cast<unsigned char>(date[4])))
    return std::nullopt;
  return window.FullYear(std::stoi(date.substr(3)));
}

// Height comes first, and a missing side shows as a dash: height 24 with no width gives "24 x -
// in.". With both missing the text is empty and the cell stays blank.
std::string SizeText(const SlideRecord& s) {
  const std::string height = Trim(s.Height);
  const std::string width = Trim(s.Width);
  if (height.empty() && width.empty()) return "";
  return Cp437ToUtf8((height.empty() ? "-" : height) + " x " + (width.empty() ? "-" : width)) +
         " in.";
}

std::string MediumName(const SlideRecord& s) {
  return ListName(MediaText(s.Media));
}

// A day is a number whose year is day / 10000, as 19950614 is in 1995. Zero or less stands for no
// date and prints as nothing.
std::string DayText(int day) {
  return day > 0 ? FullDateText(day) : "";
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Both bounds are inclusive and either may be absent; with neither, every year passes.
bool InYears(const ReportSelection& select, int year) {
  if (select.fromYear && year < *select.fromYear) return false;
  if (select.toYear && year > *select.toYear) return false;
  return true;
}

// What a selection says in words, for the page that finds nothing and the
// line under the heading: "works of 1990 to 1995, medium Photo,Color".
std::string SelectionWords(const ReportSelection& select) {
  // Stays empty when nothing is selected, and the callers test for that to leave out their line.
  // The words are a fragment: callers put their own lead before them, such as "Works: ".
  std::string words;
  auto add = [&](const std::string& part) { words += (words.empty() ? "" : ", ") + part; };
  if (select.fromYear || select.toYear) {
    const int from = select.fromYear.value_or(0);
    const int to = select.toYear.value_or(9999);
    // Equal bounds are written once: 1990 to 1990 becomes "year 1990".
    add(from == to ? "year " + std::to_string(from)
                   : "years " + std::to_string(from) + " to " + std::to_string(to));
  }
  if (select.subject) add("subject " + ListName(SubjectText(*select.subject)));
  if (select.media) add("medium " + ListName(MediaText(*select.media)));
  if (select.available) add("in the studio");
  return words;
}

// One work a report shows: its record decoded, its live histories and its
// whereabouts on the day.
struct Work {
  // The slide's record number; histories and thumbnails are looked up by it.
  std::int64_t record = 0;
  // The number the works are sorted by, taken from the slide number.
  int sequence = -1;
  SlideRecord slide;
  // A copy, because the index it comes from is local to Works. Reports keep pointers into it, so
  // the works must outlive those pointers and not be moved about meanwhile.
  std::vector<HistoryRecord> histories;
  Whereabouts where;
};

// The live works of the selection's subject and media, by running number.
std::vector<Work> Works(const DataSet& data, const ReportSelection& select, int day,
                        const CenturyWindow& window) {
  // The histories are grouped by slide once, instead of being searched again for each work.
  HistoriesBySlide bySlide(data);
  std::vector<Work> works;
  for (std::int64_t n = 2; n <= data.slides.LastFiled(); ++n) {
    if (!data.slides.IsLiveAt(n)) continue;
    // Subject and media are tested on single fields first, so the whole record is read only for
    // slides that pass.
    const SlideFields fields = data.slides.FieldsAt(n);
    if (select.subject && fields.Subject() != *select.subject) continue;
    if (select.media && fields.Media() != *select.media) continue;
    Work w;
    w.record = n;
    w.sequence = SlideNumber::SequenceValue(fields.SlideNumber());
    w.slide = data.slides.At(n);
    const std::span<const HistoryRecord> histories = bySlide.Of(n);
    w.histories.assign(histories.begin(), histories.end());
    w.where = WhereaboutsOn(w.histories, day, window);
    works.push_back(std::move(w));
  }
  // Works with the same sequence value are ordered by their slide number as text, and full
  // duplicates keep their filing order.
  std::stable_sort(works.begin(), works.end(), [](const Work& a, const Work& b) {
    if (a.sequence != b.sequence) return a.sequence < b.sequence;
    return Trim(a.slide.SlideNumber) < Trim(b.slide.SlideNumber);
  });
  return works;
}

// The works whose date created falls in the selection's years.
std::vector<Work> CreatedIn(std::vector<Work> works, const ReportSelection& select,
                            const CenturyWindow& window) {
  std::erase_if(works, [&](const Work& w) {
    // Without a year bound, works with no readable date stay in. Once either bound is set they
    // drop out, since they cannot be placed in a year.
    if (!select.fromYear && !select.toYear) return false;
    const std::optional<int> year = CreatedYear(w.slide.DateCreated, window);
    return !year || !InYears(select, *year);
  });
  return works;
}

// Callers return 0 right after this, so a report with no rows still says why.
void Nothing(PdfPages& pages, const std::string& text) {
  pages.Space(12);
  pages.Paragraph("Nothing to show: " + text + ".", true);
}

// Columns in fractions of the text width.
// With an indent, a first column that wide holds the pictures, and the others
// share the rest.
std::vector<PdfColumn> Columns(const PdfPages& pages, std::initializer_list<double> parts,
                               std::initializer_list<std::size_t> right = {}, double indent = 0) {
  std::vector<PdfColumn> columns;
  if (indent > 0) columns.push_back({indent, false});
  // The fractions divide what the indent leaves: with a width of 540 and an indent of 48, a part
  // of 0.15 is 73.8 points.
  for (double part : parts) columns.push_back({part * (pages.Width() - indent), false});
  // The indexes count the fractions, not the picture column, so with an indent index 4 means the
  // sixth column.
  for (std::size_t i : right) columns[i + (indent > 0 ? 1 : 0)].right = true;
  return columns;
}

// The side of a work's picture, and the column beside it.
constexpr double kPictureSide = 40;
// Leaves 8 points between the picture and the text beside it.
constexpr double kPictureColumn = kPictureSide + 8;

// The cells of a row, after an empty one for the picture column when the
// report shows pictures.
std::vector<std::string> Beside(bool pictures, std::vector<std::string> cells) {
  // This must go with an indent in Columns under the same condition, or the cells land one column
  // off.
  if (pictures) cells.insert(cells.begin(), "");
  return cells;
}

// Begins a work's block: its picture when it has one.
void PictureOf(PdfPages& pages, const ReportOptions& o, std::int64_t record) {
  // A work without a thumbnail draws nothing here, but its row keeps the empty picture column, so
  // the texts still line up. Callers end the block either way.
  const auto found = o.thumbnails.find(static_cast<std::int32_t>(record));
  if (found != o.thumbnails.end()) pages.Picture(found->second, kPictureSide);
}

// Lists the works created in the chosen years, two rows to a work, and returns how many there are.
int Inventory(PdfPages& pages, const DataSet& data, const ReportOptions& o,
              const CenturyWindow& window) {
  std::vector<Work> works = CreatedIn(Works(data, o.select, o.day, window), o.select, window);
  if (o.select.available)
    std::erase_if(works, [](const Work& w) { return w.where.state != WhereState::kInStudio; });
  const std::string selection = SelectionWords(o.select);
  if (!selection.empty()) pages.Paragraph("Works: " + selection);
  if (works.empty()) {
    Nothing(pages, selection.empty() ? "no work is filed" : "no work is " + selection);
    return 0;
  }
  pages.Paragraph(Plural(works.size(), "work", "works") + "; whereabouts on " + DayText(o.day));
  // A small block for each work: its facts, then where it is and its key
  // words.
  const bool pictures = !o.thumbnails.empty();
  // The picture column exists only when at least one thumbnail was made, so a report without
  // pictures uses the full width.
  const double indent = pictures ? kPictureColumn : 0;
  const auto columns = Columns(pages, {0.15, 0.42, 0.08, 0.20, 0.15}, {}, indent);
  // The first column is as wide as the one in the row above, so the whereabouts sentence starts
  // under the title.
  const auto below = Columns(pages, {0.15, 0.85}, {}, indent);
  pages.ColumnHeadings(columns, Beside(pictures, {"Slide", "Title", "Year", "Medium", "Size"}));
  for (const Work& w : works) {
    const std::optional<int> year = CreatedYear(w.slide.DateCreated, window);
    PictureOf(pages, o, w.record);
    // The 2 keeps this row on one page with the whereabouts row drawn next.
    pages.Row(columns,
              Beside(pictures,
                     {Utf8(w.slide.SlideNumber), Utf8(w.slide.Title),
                      year ? std::to_string(*year) : "", MediumName(w.slide), SizeText(w.slide)}),
              false, 2);
    const std::string keyWords = Utf8(w.slide.KeyWords);
    pages.Row(
        below,
        Beside(pictures, {"", Cp437ToUtf8(WhereaboutsSentence(w.where, window)) +
                                  (keyWords.empty() ? "" : "  \u00b7  key words: " + keyWords)}));
    pages.EndBlock();
  }
  return static_cast<int>(works.size());
}

// The same kind numbers as in KindName: a submission and a show both carry an entry fee, a gift a
// valuation.
const char* AmountWord(std::int16_t kind) {
  switch (kind) {
    case 1: return "entry fee";
    case 2: return "entry fee";
    case 3: return "sale price";
    case 4: return "valuation";
    case 5: return "award amount";
    default: return "amount";
  }
}

// Lists only works in the studio on the day, whether or not the selection asks for that. The
// amounts option replaces the year with the latest amount, what it was and its date.
int PriceList(PdfPages& pages, const DataSet& data, const ReportOptions& o,
              const CenturyWindow& window) {
  std::vector<Work> works = CreatedIn(Works(data, o.select, o.day, window), o.select, window);
  std::erase_if(works, [](const Work& w) { return w.where.state != WhereState::kInStudio; });
  const std::string selection = SelectionWords(o.select);
  pages.Paragraph("Works in the studio on " + DayText(o.day) +
                  (selection.empty() ? "" : "; " + selection));
  if (works.empty()) {
    Nothing(pages, "no work is in the studio");
    return 0;
  }
  const bool pictures = !o.thumbnails.empty();
  const double indent = pictures ? kPictureColumn : 0;
  // Index 4 is the amount, set at the right edge; the last column explains it.
  const auto columns = o.amounts ? Columns(pages, {0.15, 0.26, 0.15, 0.12, 0.11, 0.21}, {4}, indent)
                                 : Columns(pages, {0.15, 0.40, 0.20, 0.15, 0.10}, {}, indent);
  if (o.amounts) {
    pages.ColumnHeadings(columns,
                         Beside(pictures, {"Slide", "Title", "Medium", "Size", "Amount", ""}));
  } else {
    pages.ColumnHeadings(columns, Beside(pictures, {"Slide", "Title", "Medium", "Size", "Year"}));
  }
  for (const Work& w : works) {
    std::vector<std::string> cells{Utf8(w.slide.SlideNumber), Utf8(w.slide.Title),
                                   MediumName(w.slide), SizeText(w.slide)};
    if (o.amounts) {
      // The latest history that holds an amount, and what that amount was.
      const HistoryRecord* last = nullptr;
      int lastDay = 0;
      for (const HistoryRecord& h : w.histories) {
        const std::optional<int> day = window.DayNumber(h.EventDate);
        // A history counts only with a readable date, some text as its amount, and a date no later
        // than the report's day.
        if (!day || Trim(h.Amount).empty() || *day > o.day) continue;
        // With equal days the later history in the list wins, because of the >=.
        if (last == nullptr || *day >= lastDay) {
          last = &h;
          lastDay = *day;
        }
      }
      // A work without such a history gets no cells for the last two columns.
      if (last != nullptr) {
        const std::optional<long long> cents = AmountInCents(last->Amount);
        // An amount that cannot be read as dollars is printed as it was typed.
        cells.push_back(cents ? DollarText(*cents) : Utf8(last->Amount));
        cells.push_back(std::string(AmountWord(last->Kind)) + ", " + DayText(lastDay));
      }
    } else {
      const std::optional<int> year = CreatedYear(w.slide.DateCreated, window);
      cells.push_back(year ? std::to_string(*year) : "");
    }
    PictureOf(pages, o, w.record);
    pages.Row(columns, Beside(pictures, cells));
    pages.EndBlock();
  }
  pages.Space(6);
  pages.Paragraph(Plural(works.size(), "work", "works") + ".");
  return static_cast<int>(works.size());
}

// A receipt for the works that are out at one place on the day. Of the selection, only subject and
// media narrow this list.
int Consignment(PdfPages& pages, const DataSet& data, const ReportOptions& o,
                const CenturyWindow& window) {
  std::vector<Work> works = Works(data, o.select, o.day, window);
  // Both names are compared as keys, so case and spacing in the typed place do not matter.
  const std::string wanted = NameKey(o.place);
  std::erase_if(works, [&](const Work& w) {
    return w.where.state != WhereState::kOut || NameKey(Cp437ToUtf8(w.where.place)) != wanted;
  });
  if (works.empty()) {
    pages.Section("Works out at " + o.place + " on " + DayText(o.day));
    Nothing(pages, "no work is out at " + o.place);
    return 0;
  }
  // The place as filed, not as typed.
  const std::string place = Cp437ToUtf8(works.front().where.place);
  pages.Section("Works out at " + place + " on " + DayText(o.day));
  // The address of the latest outing there.
  const Work* latest = &works.front();
  // The strict comparison keeps the first work when several went out on the same latest day.
  for (const Work& w : works) {
    if (w.where.sinceDay > latest->where.sinceDay) latest = &w;
  }
  for (const HistoryRecord& h : latest->histories) {
    // The whereabouts name the history they came from; its address is the one printed.
    if (h.RecordNumber != latest->where.record) continue;
    std::string address = Trim(h.Street);
    // Empty parts leave no stray comma: "12 Main St", "Dayton", "OH" and zip "45402" give "12 Main
    // St, Dayton, OH 45402".
    for (const std::string& part : {Trim(h.City), Trim(h.State)}) {
      if (!part.empty()) address += (address.empty() ? "" : ", ") + part;
    }
    if (!Trim(h.Zip).empty()) address += " " + Trim(h.Zip);
    if (!address.empty()) pages.Paragraph(Cp437ToUtf8(address));
  }
  const bool pictures = !o.thumbnails.empty();
  const auto columns =
      Columns(pages, {0.15, 0.29, 0.14, 0.13, 0.13, 0.16}, {}, pictures ? kPictureColumn : 0);
  pages.ColumnHeadings(
      columns, Beside(pictures, {"Slide", "Title", "Medium", "Size", "Out since", "Return by"}));
  for (const Work& w : works) {
    std::string until =
        w.where.until.empty() ? "no return date" : window.FourDigitDate(w.where.until);
    PictureOf(pages, o, w.record);
    pages.Row(columns,
              Beside(pictures, {Utf8(w.slide.SlideNumber), Utf8(w.slide.Title), MediumName(w.slide),
                                SizeText(w.slide), window.FourDigitDate(w.where.since), until}));
    pages.EndBlock();
  }
  pages.Space(6);
  pages.Paragraph(Plural(works.size(), "work", "works") + " received in good order by " + place +
                  ".");
  pages.Signatures({"Received by (name)", "Signature", "Date"});
  return static_cast<int>(works.size());
}

const char* KindName(std::int16_t kind) {
  switch (kind) {
    case 1: return "Submission";
    case 2: return "Show";
    case 3: return "Sale";
    case 4: return "Gift";
    case 5: return "Award";
    default: return "History";
  }
}

// Gathers submissions, shows and awards so that an event with many works is printed once, its
// works listed under it. The chosen years apply to the date of the history, not to the work's
// creation. The result counts histories, not entries.
int Exhibitions(PdfPages& pages, const DataSet& data, const ReportOptions& o,
                const CenturyWindow& window) {
  // One entry for each year, kind, place and occasion: its first date and
  // its works.
  struct Entry {
    int day = 0;
    std::int16_t kind = 0;
    std::string place, city, occasion;  // UTF-8
    // Points into the list of works below, which is const and lives until the report is drawn.
    std::vector<const Work*> works;
  };
  const std::vector<Work> works = Works(data, o.select, o.day, window);
  std::map<std::tuple<int, int, std::string, std::string>, Entry> entries;
  std::size_t histories = 0;
  for (const Work& w : works) {
    for (const HistoryRecord& h : w.histories) {
      if (h.Kind != 1 && h.Kind != 2 && h.Kind != 5) continue;
      const std::optional<int> day = window.DayNumber(h.EventDate);
      if (!day || !InYears(o.select, *day / 10000)) continue;
      ++histories;
      // Folded names in the key bring together spellings that differ in case or spacing, while the
      // year keeps a yearly show as separate entries.
      Entry& e = entries[{*day / 10000, h.Kind, NameKey(Utf8(h.Place)), NameKey(Utf8(h.Occasion))}];
      // An empty list of works marks a new entry, so this test must come before the push below.
      // After that, an earlier history replaces the date and the texts shown.
      if (e.works.empty() || *day < e.day) {
        e.day = *day;
        e.kind = h.Kind;
        e.place = Utf8(h.Place);
        e.city = Utf8(h.City);
        e.occasion = Utf8(h.Occasion);
      }
      // Works are visited one after another, so a repeat of the same work can only be the last one
      // added.
      if (e.works.empty() || e.works.back() != &w) e.works.push_back(&w);
    }
  }
  const std::string selection = SelectionWords(o.select);
  if (!selection.empty()) pages.Paragraph(selection);
  if (entries.empty()) {
    Nothing(pages, "no show, submission or award is filed" +
                       (selection.empty() ? std::string() : " for " + selection));
    return 0;
  }
  std::vector<const Entry*> sorted;
  for (const auto& [key, e] : entries) sorted.push_back(&e);
  // Newest first, the year as a whole and within it.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Entry* a, const Entry* b) { return a->day > b->day; });
  const auto head = Columns(pages, {0.14, 0.12, 0.40, 0.34});
  const auto work = Columns(pages, {0.14, 0.16, 0.70});
  // Zero means no year has been printed, so the first entry opens a section.
  int year = 0;
  for (const Entry* e : sorted) {
    // The sort has put entries of one year next to each other, so each year gets one section.
    if (e->day / 10000 != year) {
      year = e->day / 10000;
      pages.Section(std::to_string(year));
    }
    pages.Row(head,
              {DayText(e->day), KindName(e->kind),
               e->place + (e->city.empty() ? "" : ", " + e->city), e->occasion},
              true);
    for (const Work* w : e->works) {
      pages.Row(work, {"", Utf8(w->slide.SlideNumber), Utf8(w->slide.Title)});
    }
  }
  return static_cast<int>(histories);
}

// Lists sales and gifts from the oldest on, with a total for each year. The chosen years apply to
// the date of the sale or gift.
int Sales(PdfPages& pages, const DataSet& data, const ReportOptions& o,
          const CenturyWindow& window) {
  struct Sale {
    int day;
    const Work* work;
    const HistoryRecord* history;
  };
  const std::vector<Work> works = Works(data, o.select, o.day, window);
  std::vector<Sale> sales;
  for (const Work& w : works) {
    for (const HistoryRecord& h : w.histories) {
      if (h.Kind != 3 && h.Kind != 4) continue;
      const std::optional<int> day = window.DayNumber(h.EventDate);
      if (!day || !InYears(o.select, *day / 10000)) continue;
      sales.push_back({*day, &w, &h});
    }
  }
  const std::string selection = SelectionWords(o.select);
  if (!selection.empty()) pages.Paragraph(selection);
  if (sales.empty()) {
    Nothing(pages,
            "no sale or gift is filed" + (selection.empty() ? std::string() : " for " + selection));
    return 0;
  }
  // The loop below needs each year's entries side by side. Those of the same day stay in slide
  // number order.
  std::stable_sort(sales.begin(), sales.end(),
                   [](const Sale& a, const Sale& b) { return a.day < b.day; });
  const auto columns = Columns(pages, {0.13, 0.07, 0.22, 0.15, 0.28, 0.15}, {5});
  struct Totals {
    // Uncounted are sales with an amount typed that cannot be read as dollars; a sale with a blank
    // amount is not among them.
    std::size_t sales = 0, gifts = 0, uncounted = 0;
    long long cents = 0;
  };
  Totals all;
  std::size_t years = 0;
  auto totalRow = [&](const std::string& label, const Totals& t) {
    std::string what = Plural(t.sales, "sale", "sales");
    if (t.gifts > 0) what += ", " + Plural(t.gifts, "gift", "gifts");
    pages.Row(columns, {label, "", what, "", "Total of the sales", DollarText(t.cents)}, true);
    if (t.uncounted > 0)
      pages.Row(columns, {"", "",
                          Plural(t.uncounted, "amount", "amounts") +
                              " that cannot be read as dollars not counted"});
  };
  // Only the inner loop moves i forward. Its first test holds, since the year comes from that same
  // entry, so each turn takes at least one.
  for (std::size_t i = 0; i < sales.size();) {
    const int year = sales[i].day / 10000;
    ++years;
    pages.Section(std::to_string(year));
    // Once is enough: the pages repeat the headings at the top of each later page by themselves.
    if (years == 1) {
      pages.ColumnHeadings(columns,
                           {"Date", "Kind", "Sold or given to", "Slide", "Title", "Amount"});
    }
    Totals t;
    for (; i < sales.size() && sales[i].day / 10000 == year; ++i) {
      const HistoryRecord& h = *sales[i].history;
      const std::optional<long long> cents = AmountInCents(h.Amount);
      const bool sale = h.Kind == 3;
      std::string amount = cents ? DollarText(*cents) : Utf8(h.Amount);
      // Brackets mark a gift's valuation, which is left out of the totals below.
      if (!sale && !amount.empty()) amount = "(" + amount + ")";
      pages.Row(columns,
                {DayText(sales[i].day), sale ? "sale" : "gift", Utf8(h.Place),
                 Utf8(sales[i].work->slide.SlideNumber), Utf8(sales[i].work->slide.Title), amount});
      if (sale) {
        ++t.sales;
        if (cents) t.cents += *cents;
        if (!cents && !Trim(h.Amount).empty()) ++t.uncounted;
      } else {
        ++t.gifts;
      }
    }
    totalRow("Total " + std::to_string(year), t);
    all.sales += t.sales;
    all.gifts += t.gifts;
    all.uncounted += t.uncounted;
    all.cents += t.cents;
  }
  // With a single year this row would only repeat that year's total.
  if (years > 1) {
    pages.Space(8);
    totalRow("All years", all);
  }
  pages.Space(6);
  pages.Paragraph("A gift's valuation is shown in brackets and is not part of the totals.", true);
  return static_cast<int>(sales.size());
}

}  // namespace

// Names must match exactly, in lower case and with the hyphen; anything else gives nothing, for
// the caller to handle.
std::optional<ReportKind> ReportKindNamed(const std::string& name) {
  if (name == "inventory") return ReportKind::kInventory;
  if (name == "price-list") return ReportKind::kPriceList;
  if (name == "consignment") return ReportKind::kConsignment;
  if (name == "exhibitions") return ReportKind::kExhibitions;
  if (name == "sales") return ReportKind::kSales;
  return std::nullopt;
}

std::string ReportName(ReportKind kind) {
  switch (kind) {
    case ReportKind::kInventory: return "Inventory";
    case ReportKind::kPriceList: return "Price list";
    case ReportKind::kConsignment: return "Consignment sheet";
    case ReportKind::kExhibitions: return "Exhibition record";
    case ReportKind::kSales: return "Sales and gifts";
  }
  // Reached only by a value outside the enum.
  return "Report";
}

// Takes the entry's number or its name as the list has it, by the rules of EntryNamed; so does
// MediaNamed.
std::optional<int> SubjectNamed(const std::string& name) {
  return EntryNamed(name, kSubjectCount, SubjectText);
}
std::optional<int> MediaNamed(const std::string& name) {
  return EntryNamed(name, kMediaCount, MediaText);
}

// Reads a typed dollar amount without floating point, or returns nothing if it cannot. "$1,250.5"
// loses its sign and comma, collects 12505 with one decimal, and is scaled once to 125050 cents. A
// minus sign, a letter, a second point or a third decimal makes it unreadable.
std::optional<long long> AmountInCents(std::string_view typed) {
  std::string text = Trim(typed);
  if (!text.empty() && text.front() == '$') text.erase(0, 1);
  long long cents = 0;
  int decimals = -1;  // digits after the point; -1 before it
  bool digits = false;
  for (char c : text) {
    // Commas are skipped before the point wherever they stand; after it, a comma fails the digit
    // test.
    if (c == ',' && decimals < 0) continue;
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    // The limit is tested before multiplying, so the sum stays near 10^13 at most, and the scaling
    // by 100 below still fits a long long.
    if (c < '0' || c > '9' || decimals >= 2 || cents > 1'000'000'000'000LL) return std::nullopt;
    cents = cents * 10 + (c - '0');
    digits = true;
    if (decimals >= 0) ++decimals;
  }
  // A blank text, a lone "$" or a lone point has no digits and is not taken as zero.
  if (!digits) return std::nullopt;
  // Brings the sum to cents: "12" is multiplied twice, "12.5" once and "12.50" not at all.
  for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d) cents *= 10;
  return cents;
}

// Expects zero or more, which is what AmountInCents yields. 123456789 cents become
// "$1,234,567.89".
std::string DollarText(long long cents) {
  std::string whole = std::to_string(cents / 100);
  // Working from the right keeps the positions still to come valid: "1234567" gets a comma at 4,
  // then at 1.
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) {
    whole.insert(static_cast<std::size_t>(at), ",");
  }
  const long long rest = cents % 100;
  // The added zero keeps two digits, so 5 cents print as ".05".
  return "$" + whole + "." + (rest < 10 ? "0" : "") + std::to_string(rest);
}

ReportOutcome WriteReport(const DataSet& data, const ReportOptions& given,
                          const CenturyWindow& window) {
  // A copy, since the thumbnails found below are added to it and the caller's options are const.
  ReportOptions options = given;
  ReportOutcome outcome;
  // The lists of works show the first picture of each, as a thumbnail made
  // (in parallel, or found in the cache) before the pages are laid out.
  const bool listsWorks = options.kind == ReportKind::kInventory ||
                          options.kind == ReportKind::kPriceList ||
                          options.kind == ReportKind::kConsignment;
  if (listsWorks && !options.images.empty()) {
    std::vector<PictureSlide> slides;
    for (std::int64_t n = 2; n <= data.slides.LastFiled(); ++n) {
      if (!data.slides.IsLiveAt(n)) continue;
      // The record numbers are the ones Works stores, which is how PictureOf finds a work's
      // thumbnail again.
      slides.push_back(
          {static_cast<std::int32_t>(n), std::string(data.slides.FieldsAt(n).SlideNumber())});
    }
    const PictureFolder folder = FindPictures(options.images, slides);
    outcome.problems = folder.problems;
    std::vector<ThumbnailJob> jobs;
    std::vector<std::int32_t> records;
    for (const SlidePictures& p : folder.slides) {
      if (p.files.empty()) continue;
      jobs.push_back({options.images / p.files.front(), kThumbnailPixels});
      // Jobs and records grow together, so result i belongs to records[i]. A slide without
      // pictures must be left out of both.
      records.push_back(p.record);
    }
    const std::vector<ThumbnailResult> made =
        Thumbnails(jobs, options.images / kThumbnailFolderName);
    for (std::size_t i = 0; i < made.size(); ++i) {
      if (made[i].problem.empty()) {
        options.thumbnails[records[i]] = made[i].path;
      } else {
        // A picture that fails is reported as a problem and its work is listed without it; the
        // report is still written.
        outcome.problems.push_back(made[i].problem);
      }
    }
  }
  const PdfHeading heading{options.title, ReportName(options.kind), DayText(options.day)};
  outcome.pages = WritePdf(options.out, options.paper, heading, [&](PdfPages& pages) {
    switch (options.kind) {
      // The count is assigned, not added, so the second run of the callback does not double it.
      case ReportKind::kInventory: outcome.items = Inventory(pages, data, options, window); break;
      case ReportKind::kPriceList: outcome.items = PriceList(pages, data, options, window); break;
      case ReportKind::kConsignment:
        outcome.items = Consignment(pages, data, options, window);
        break;
      case ReportKind::kExhibitions:
        outcome.items = Exhibitions(pages, data, options, window);
        break;
      case ReportKind::kSales: outcome.items = Sales(pages, data, options, window); break;
    }
  });
  return outcome;
}

}  // namespace varnolix
