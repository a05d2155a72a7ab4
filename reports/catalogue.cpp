/*
 * Writes the data set's slides out as a static web site: an index page with filters, and one page
 * per work. WriteCatalogue picks and sorts the works, finds their pictures and has thumbnails
 * made, copies those into the site, then writes the pages. From the sort on, a work is known by
 * its position, which works, folder.slides and shots share, so the order must not change after
 * that. Record text goes through Shown to become UTF-8, then through Html or Json according to
 * where it lands. Picture trouble is collected in the result, but a file that cannot be written
 * raises FatalError.
 */
#include "reports/catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "platform/cp437.h"
#include "platform/fatal_error.h"
#include "platform/text.h"
#include "records/lists.h"
#include "records/slide_number.h"
#include "reports/catalogue_assets.h"
#include "reports/histories_by_slide.h"

namespace varnolix {

namespace {

// A record's text as the page shows it: blanks trimmed, UTF-8.
std::string Shown(std::string_view stored) {
  return Cp437ToUtf8(Trim(stored));
}

// Both kinds of quote are replaced as well, because the result is also put inside attribute values
// such as alt.
std::string Html(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// A JSON string; <, > and & written as escapes, so that no text can end the
// script element that holds it.
std::string Json(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// The cards written into index.html itself; the script adds the others.
constexpr std::size_t kFirstCards = 60;

// A path's segments percent-encoded for an href or src, '/' kept between them.
std::string Url(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : path) {
    // The cast matters twice: isalnum must not be given a negative value, and c >> 4 must stay
    // within the 16 hex digits. A blank becomes %20, and a two-byte UTF-8 letter becomes two such
    // groups.
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Drops everything up to the first ')', so an entry written "3) Name" gives "Name". An entry
// without one is taken whole.
std::string ListName(const std::string& entry) {
  const std::size_t paren = entry.find(')');
  return Trim(paren == std::string::npos ? entry : entry.substr(paren + 1));
}

// The form in which names are compared: "Water-Color", "water color" and "WATERCOLOR" all become
// "watercolor".
std::string Folded(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != ',' && c != '-' && c != '_')
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Kinds count from 1, so kind 4 is "Gift". A number outside 1 to 5 still gets a word for the page
// rather than an index past the array.
const char* KindName(int kind) {
  static constexpr const char* kNames[] = {"Submission", "Show", "Sale", "Gift", "Award"};
  return kind >= 1 && kind <= 5 ? kNames[kind - 1] : "History";
}

// The labels are matched to PhotoFactsRecord::Facts by position alone, so a change of order there
// must be repeated here.
const char* kFactLabels[PhotoFactsRecord::kFactCount] = {
    "Camera",         "Lens",      "Filter",          "Film",           "F-stop",
    "Exposure",       "Zone info", "Lights",          "Film developer", "Developer temp.",
    "Developer time", "Paper",     "Paper developer", "Enlarger",       "Enlarger f-stop",
    "Enlarger time",  "Comment"};

// What the catalogue knows of one work.
struct Work {
  std::int64_t record = 0;
  SlideRecord slide;
  std::string number;  // trimmed
  std::string page;    // works/NAME.html
  int year = 0;        // created, by the window; 0 unknown
  Whereabouts where;
  std::vector<std::string> pictures;  // file names, the first its picture
};

// Kind 4 is a gift, as in KindName; a work gone by any other kind reads "sold to". The dates are
// widened to four-digit years by the window.
std::string WhereText(const Whereabouts& w, const CenturyWindow& window) {
  switch (w.state) {
    case WhereState::kInStudio: return "in the studio";
    case WhereState::kOut:
      return "out at " + Shown(w.place) + " since " + window.FourDigitDate(w.since);
    case WhereState::kGone:
      return (w.kind == 4 ? "given to " : "sold to ") + Shown(w.place) + " " +
             window.FourDigitDate(w.since);
  }
  return "";
}

// These keys serve as the card's class and as a value in the card data, and they equal the option
// values of the "where" filter. Rename one in all these places together.
const char* WhereKey(WhereState s) {
  return s == WhereState::kInStudio ? "studio" : s == WhereState::kOut ? "out" : "gone";
}

// Height comes first. One missing side shows as "?", so a blank width beside a height of 11 gives
// "11 × ? in"; with both blank the result is empty and the callers leave the size out.
std::string SizeText(const SlideRecord& s) {
  const std::string h = Trim(s.Height), w = Trim(s.Width);
  if (h.empty() && w.empty()) return "";
  return (h.empty() ? "?" : h) + " \u00d7 " + (w.empty() ? "?" : w) + " in";
}

// Expects mm/yy and takes the two digits after the slash: "06/87" hands 87 to the window. Any
// other length, or a non-digit there, gives 0, the year unknown.
int YearOf(const std::string& dateCreated, const CenturyWindow& window) {
  const std::string d = Trim(dateCreated);
  if (d.size() != 5 || !std::isdigit(static_cast<unsigned char>(d[3])) ||
      !std::isdigit(static_cast<unsigned char>(d[4])))
    return 0;
  return window.FullYear((d[3] - '0') * 10 + (d[4] - '0'));
}

// Writes text at path, unless the file holds it already: a catalogue
// written again over an unchanged data set touches none of its pages.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  // The sizes are compared first, so that a file of another length is not read at all. A missing
  // file sets ec and goes on to be written.
  if (std::filesystem::file_size(path, ec) == text.size() && !ec) {
    std::ifstream in(path, std::ios::binary);
    std::string held(text.size(), '\0');
    if (in.read(held.data(), static_cast<std::streamsize>(held.size())) && held == text) return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  // The test comes after close, since buffered text may reach the disk only then and a full disk
  // would otherwise go unnoticed.
  if (!out) throw FatalError("cannot write " + path.string());
}

// The thumbnail at cached, copied into the site's pictures folder once (its
// name is its cache key: a file of that name already there is the same).
std::string CopyIntoSite(const std::filesystem::path& cached, const std::filesystem::path& outDir) {
  const std::string name = cached.filename().string();
  const std::filesystem::path target = outDir / "pictures" / name;
  std::error_code ec;
  if (!std::filesystem::exists(target, ec)) {
    // Copied under a temporary name and then renamed, so the final name appears only with a
    // complete copy. A half-written target would pass the exists test on the next run and stay. A
    // .tmp left by an interrupted run is overwritten.
    const std::filesystem::path tmp = target.string() + ".tmp";
    std::filesystem::copy_file(cached, tmp, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) std::filesystem::rename(tmp, target, ec);
    if (ec) throw FatalError("cannot write " + target.string() + ": " + ec.message());
  }
  return "pictures/" + name;
}

std::string Head(const std::string& title, const std::string& prefix) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         Html(title) + "</title>\n<link rel=\"stylesheet\" href=\"" + prefix +
         "catalogue.css\">\n</head>\n";
}

// An empty value leaves out the whole row, label included. The label is written without escaping,
// so it must be plain constant text.
void FieldRow(std::ostringstream& out, const char* label, const std::string& value) {
  if (value.empty()) return;
  out << "<dt>" << label << "</dt><dd>" << Html(value) << "</dd>\n";
}

}  // namespace

// Accepts an entry's number or its name and returns the number, or 0 when nothing matches. Text
// made only of digits is never tried as a name.
int ListEntryNamed(const std::string& text, bool media) {
  const std::string t = Trim(text);
  const int count = media ? kMediaCount : kSubjectCount;
  if (!t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // More than two digits is refused before stoi, which would throw on a number too large for an
    // int. "7" and "07" both mean 7, while "007" gives 0.
    const int n = t.size() <= 2 ? std::stoi(t) : 0;
    return n >= 1 && n <= count ? n : 0;
  }
  for (int i = 1; i <= count; ++i) {
    const std::string entry = media ? MediaList()[static_cast<std::size_t>(i)]
                                    : SubjectList()[static_cast<std::size_t>(i)];
    if (!t.empty() && Folded(ListName(entry)) == Folded(t)) return i;
  }
  return 0;
}

// Lists the slides still live, with the number as stored, untrimmed. Records are walked from 2,
// the same range as in WriteCatalogue.
std::vector<PictureSlide> PictureSlidesOf(const DataSet& data) {
  std::vector<PictureSlide> slides;
  for (std::int64_t n = 2; n <= data.slides.LastFiled(); ++n) {
    if (!data.slides.IsLiveAt(n)) continue;
    slides.push_back(
        {static_cast<std::int32_t>(n), std::string(data.slides.FieldsAt(n).SlideNumber())});
  }
  return slides;
}

CatalogueResult WriteCatalogue(const DataSet& data, const CatalogueOptions& options,
                               const CenturyWindow& window) {
  CatalogueResult result;
  HistoriesBySlide histories(data);
  std::vector<Work> works;
  for (std::int64_t n = 2; n <= data.slides.LastFiled(); ++n) {
    if (!data.slides.IsLiveAt(n)) continue;
    Work w;
    w.record = n;
    w.slide = data.slides.At(n);
    w.number = Trim(w.slide.SlideNumber);
    w.year = YearOf(w.slide.DateCreated, window);
    // The whereabouts are worked out as of options.day and before the filters, because
    // availableOnly depends on them.
    w.where = histories.On(n, options.day, window);
    if (options.availableOnly && w.where.state != WhereState::kInStudio) continue;
    // A yearFrom of 0 means no limit, and yearTo is then not looked at. With 1990 to 1995 a work
    // of 1996 is left out, and so is one of unknown year, whose year is 0.
    if (options.yearFrom && (w.year < options.yearFrom || w.year > options.yearTo)) continue;
    if (options.subject && w.slide.Subject != options.subject) continue;
    if (options.media && w.slide.Media != options.media) continue;
    // Only a well-formed number is used as a file name. Otherwise the record number names the
    // page, as in works/record-17.html, so a blank or odd number still gets a usable name.
    w.page = "works/" +
             (SlideNumber::IsWellFormed(w.slide.SlideNumber) ? w.number
                                                             : "record-" + std::to_string(n)) +
             ".html";
    works.push_back(std::move(w));
  }
  // Numbers are compared as text, so 01-00012 comes before 98-00003. Works with equal numbers keep
  // their record order.
  std::stable_sort(works.begin(), works.end(),
                   [](const Work& a, const Work& b) { return a.number < b.number; });

  // The pictures of the works chosen, and their thumbnails, all made at once.
  std::vector<PictureSlide> chosen;
  chosen.reserve(works.size());
  // Built in the order of works, because folder.slides is read below by the same position.
  for (const Work& w : works) chosen.push_back({static_cast<std::int32_t>(w.record), w.number});
  const PictureFolder folder = FindPictures(options.imagesDir, chosen);
  for (const std::string& p : folder.problems) result.problems.push_back(p);
  std::vector<ThumbnailJob> jobs;
  std::vector<std::pair<std::size_t, std::size_t>> jobOf;  // (work, picture) of each job pair
  for (std::size_t i = 0; i < works.size(); ++i) {
    works[i].pictures = folder.slides[i].files;
    for (std::size_t k = 0; k < works[i].pictures.size(); ++k) {
      const std::filesystem::path image = options.imagesDir / works[i].pictures[k];
      // Each picture adds two jobs, card size first and then large, and one entry to jobOf. The
      // picture at jobOf[2] therefore has its results at thumbs[4] and thumbs[5].
      jobs.push_back({image, kCatalogueCardSide});
      jobs.push_back({image, kCatalogueLargeSide});
      jobOf.emplace_back(i, k);
    }
  }
  const std::vector<ThumbnailResult> thumbs =
      Thumbnails(jobs, options.imagesDir / kThumbnailFolderName, options.threads);

  std::error_code ec;
  // Both folders must exist before the copying and writing below. Folders already there from an
  // earlier run are no error.
  std::filesystem::create_directories(options.outDir / "works", ec);
  if (!ec) std::filesystem::create_directories(options.outDir / "pictures", ec);
  if (ec) throw FatalError("cannot make " + options.outDir.string() + ": " + ec.message());

  // For each work, its pictures that could be shown: (card, large, original).
  struct Shot {
    std::string card, large, original;
  };
  // A picture that fails is skipped, so shots[i] can be shorter than the work's pictures. If the
  // first one fails, the next good one becomes the main picture.
  std::vector<std::vector<Shot>> shots(works.size());
  std::error_code relError;
  std::filesystem::path toImages =
      std::filesystem::relative(std::filesystem::absolute(options.imagesDir),
                                std::filesystem::absolute(options.outDir), relError);
  for (std::size_t j = 0; j < jobOf.size(); ++j) {
    const ThumbnailResult& card = thumbs[2 * j];
    const ThumbnailResult& large = thumbs[2 * j + 1];
    // Counted before the problem test, so a size that was made still counts when its partner
    // failed.
    result.thumbnailsMade += (card.made ? 1 : 0) + (large.made ? 1 : 0);
    // Both sizes are needed to show a picture. One line is reported for each failed picture, the
    // card's problem taking precedence.
    if (!card.problem.empty() || !large.problem.empty()) {
      result.problems.push_back(!card.problem.empty() ? card.problem : large.problem);
      continue;
    }
    const auto [i, k] = jobOf[j];
    const std::string& file = works[i].pictures[k];
    // The extra "../" is there because the link is used from the pages in works/, one folder below
    // outDir, while toImages starts at outDir. When no relative path can be worked out, the link
    // is absolute.
    const std::string original =
        relError ? "file://" + Url((std::filesystem::absolute(options.imagesDir) / file).string())
                 : "../" + Url((toImages / file).generic_string());
    shots[i].push_back({CopyIntoSite(card.path, options.outDir),
                        CopyIntoSite(large.path, options.outDir), original});
    ++result.pictures;
  }

  WriteFile(options.outDir / "catalogue.css", kCatalogueCss);
  WriteFile(options.outDir / "catalogue.js", kCatalogueJs);

  // index.html
  std::ostringstream index;
  // The maps keep the filter choices in ascending order and hold only values that some chosen work
  // has. An unknown year gets no choice of its own.
  std::map<int, int> years;
  std::map<int, int> subjects, media;
  for (const Work& w : works) {
    if (w.year) ++years[w.year];
    ++subjects[w.slide.Subject];
    ++media[w.slide.Media];
  }
  index << Head(options.title, "") << "<body class=\"index\">\n<header>\n<h1>"
        << Html(options.title) << "</h1>\n<p class=\"count\"><span id=\"shown\">" << works.size()
        << "</span> of " << works.size() << " works</p>\n"
        << "<form id=\"filters\" onsubmit=\"return false\">\n"
        << "<input id=\"search\" type=\"search\" placeholder=\"Search title, key words, slide "
           "number, place\" autocomplete=\"off\">\n<select id=\"year\"><option value=\"\">Any "
           "year</option>";
  for (const auto& [y, count] : years) index << "<option>" << y << "</option>";
  index << "</select>\n<select id=\"subject\"><option value=\"\">Any subject</option>";
  // The option's value is the number, not the name, and the card data carries the same number for
  // each work.
  for (const auto& [s, count] : subjects)
    index << "<option value=\"" << s << "\">" << Html(Shown(ListName(SubjectText(s))))
          << "</option>";
  index << "</select>\n<select id=\"medium\"><option value=\"\">Any medium</option>";
  for (const auto& [m, count] : media)
    index << "<option value=\"" << m << "\">" << Html(Shown(ListName(MediaText(m)))) << "</option>";
  index << "</select>\n<select id=\"where\"><option value=\"\">Anywhere</option>"
           "<option value=\"studio\">In the studio</option><option value=\"out\">Out</option>"
           "<option value=\"gone\">Sold or given</option></select>\n</form>\n</header>\n"
           "<main id=\"cards\">\n";
  // Every work's card as data for the script, which adds the cards as the
  // page is scrolled and shows those that match as one types: a page of
  // 30,000 cards in the document would answer a key in seconds, not at once.
  // The first cards are in the page itself, for the first look.
  std::string cardData = "[";
  for (std::size_t i = 0; i < works.size(); ++i) {
    const Work& w = works[i];
    // The text to search in: title, key words and number, then place, city and occasion of every
    // history of the work.
    std::string words = Shown(w.slide.Title) + " " + Shown(w.slide.KeyWords) + " " + w.number;
    for (const HistoryRecord& h : histories.Of(w.record))
      words += " " + Shown(h.Place) + " " + Shown(h.City) + " " + Shown(h.Occasion);
    const std::string title = Shown(w.slide.Title);
    std::string facts = (w.year ? std::to_string(w.year) : std::string("year unknown")) +
                        " \u00b7 " + Shown(ListName(MediaText(w.slide.Media)));
    if (const std::string size = SizeText(w.slide); !size.empty()) facts += " \u00b7 " + size;
    const std::string where = WhereText(w.where, window);
    const std::string picture = shots[i].empty() ? "" : shots[i][0].card;
    // An array without names: page, picture, title, number, facts, state key, whereabouts, words,
    // year, subject, media. The script depends on this order, so change both together. A work
    // without a picture has "" in second place.
    cardData += std::string(i ? ",\n" : "\n") + "[" + Json(Url(w.page)) + "," + Json(picture) +
                "," + Json(title) + "," + Json(w.number) + "," + Json(facts) + "," +
                Json(WhereKey(w.where.state)) + "," + Json(where) + "," + Json(words) + "," +
                std::to_string(w.year) + "," + std::to_string(w.slide.Subject) + "," +
                std::to_string(w.slide.Media) + "]";
    // This must stay below the line that adds to cardData: works past the first 60 get no markup
    // here but still need their data.
    if (i >= kFirstCards) continue;
    index << "<article class=\"card\">\n<a href=\"" << Url(w.page) << "\">";
    if (!picture.empty())
      index << "<img src=\"" << picture << "\" loading=\"lazy\" alt=\"" << Html(title) << "\">";
    else
      index << "<div class=\"placeholder\">No picture</div>";
    index << "</a>\n<h2><a href=\"" << Url(w.page) << "\">" << Html(title)
          << "</a></h2>\n<p class=\"number\">" << Html(w.number) << "</p>\n<p>" << Html(facts)
          << "</p>\n<p class=\"where " << WhereKey(w.where.state) << "\">" << Html(where)
          << "</p>\n</article>\n";
  }
  cardData += "]";
  if (works.empty()) index << "<p class=\"empty\">No works to show.</p>\n";
  // The data element stands before the script element, so it is already in the document when
  // catalogue.js runs. Its type, application/json, keeps the browser from executing it.
  index << "</main>\n<p id=\"none\" class=\"empty\" hidden>No work matches.</p>\n"
        << "<div id=\"more\"></div>\n<script id=\"works\" type=\"application/json\">" << cardData
        << "</script>\n<script src=\"catalogue.js\"></script>\n</body>\n</html>\n";
  WriteFile(options.outDir / "index.html", index.str());

  // One page per work.
  for (std::size_t i = 0; i < works.size(); ++i) {
    const Work& w = works[i];
    std::ostringstream page;
    const std::string title = Shown(w.slide.Title);
    page << Head(title + " \u2014 " + w.number, "../") << "<body class=\"work\">\n<nav>"
         << "<a href=\"../index.html\">" << Html(options.title) << "</a>";
    // The neighbours come from the sorted and filtered list, so the links step only through works
    // in this catalogue. The first page has no "prev" and the last no "next".
    if (i > 0)
      page << " <a rel=\"prev\" href=\"../" << Url(works[i - 1].page) << "\">\u2190 "
           << Html(Shown(works[i - 1].slide.Title)) << "</a>";
    if (i + 1 < works.size())
      page << " <a rel=\"next\" href=\"../" << Url(works[i + 1].page) << "\">"
           << Html(Shown(works[i + 1].slide.Title)) << " \u2192</a>";
    page << "</nav>\n<h1>" << Html(title) << "</h1>\n";
    if (!shots[i].empty()) {
      // The main picture links to the original file, while the smaller ones below link to their
      // large copies.
      page << "<figure class=\"large\"><a href=\"" << shots[i][0].original << "\"><img src=\"../"
           << shots[i][0].large << "\" alt=\"" << Html(title) << "\"></a></figure>\n";
      if (shots[i].size() > 1) {
        page << "<div class=\"others\">";
        // Starts at 1 because shot 0 is shown above. The alt text counts from 1, so the first
        // picture here is "(2)".
        for (std::size_t k = 1; k < shots[i].size(); ++k)
          page << "<a href=\"../" << shots[i][k].large << "\"><img src=\"../" << shots[i][k].card
               << "\" loading=\"lazy\" alt=\"" << Html(title) << " (" << k + 1 << ")\"></a>";
        page << "</div>\n";
      }
    } else {
      page << "<div class=\"placeholder large\">No picture</div>\n";
    }
    page << "<dl class=\"fields\">\n";
    FieldRow(page, "Slide number", w.number);
    FieldRow(page, "Title", title);
    FieldRow(page, "Date created", window.FourDigitDate(Trim(w.slide.DateCreated)));
    FieldRow(page, "Size", SizeText(w.slide));
    FieldRow(page, "Subject", Shown(ListName(SubjectText(w.slide.Subject))));
    FieldRow(page, "Medium", Shown(ListName(MediaText(w.slide.Media))));
    FieldRow(page, "Key words", Shown(w.slide.KeyWords));
    FieldRow(page, "Whereabouts", WhereText(w.where, window));
    page << "</dl>\n";
    // 0 means that the slide has no photo facts. Holds is asked before IsLiveAt and At, so a link
    // to a record the file lacks just leaves the section out.
    if (w.slide.PhotoRecordNumber != 0 && data.photos.Holds(w.slide.PhotoRecordNumber) &&
        data.photos.IsLiveAt(w.slide.PhotoRecordNumber)) {
      const PhotoFactsRecord facts = data.photos.At(w.slide.PhotoRecordNumber);
      page << "<h2>Photo facts</h2>\n<dl class=\"fields\">\n";
      for (int f = 0; f < PhotoFactsRecord::kFactCount; ++f)
        FieldRow(page, kFactLabels[f], Shown(facts.Facts[static_cast<std::size_t>(f)]));
      page << "</dl>\n";
    }
    // A copy, so that sorting by date leaves the order held in histories untouched.
    std::vector<HistoryRecord> lives(histories.Of(w.record).begin(), histories.Of(w.record).end());
    std::stable_sort(lives.begin(), lives.end(),
                     [&](const HistoryRecord& a, const HistoryRecord& b) {
                       // A date that gives no day number counts as 99999999, which puts it after
                       // the dated events. Events of the same day keep the order in which
                       // histories lists them.
                       return window.DayNumber(Trim(a.EventDate)).value_or(99999999) <
                              window.DayNumber(Trim(b.EventDate)).value_or(99999999);
                     });
    page << "<h2>History</h2>\n";
    if (lives.empty())
      page << "<p class=\"empty\">No history is filed.</p>\n";
    else
      page << "<ol class=\"history\">\n";
    for (const HistoryRecord& h : lives) {
      page << "<li><span class=\"date\">" << Html(window.FourDigitDate(Trim(h.EventDate)))
           << "</span> <strong>" << KindName(h.Kind) << "</strong> " << Html(Shown(h.Place));
      std::string address;
      for (const std::string* part : {&h.Street, &h.City, &h.State, &h.Zip}) {
        const std::string s = Shown(*part);
        // The comma goes in only once something stands before it: with a blank street, "Austin"
        // and "TX" give "Austin, TX" and no leading comma.
        if (!s.empty()) address += (address.empty() ? "" : ", ") + s;
      }
      if (!address.empty()) page << ", " << Html(address);
      if (const std::string o = Shown(h.Occasion); !o.empty()) page << " \u2014 " << Html(o);
      if (const std::string u = Trim(h.FollowUpDate); !u.empty())
        page << " <span class=\"until\">until " << Html(window.FourDigitDate(u)) << "</span>";
      if (const std::string a = Shown(h.Amount); !a.empty())
        page << " <span class=\"amount\">" << Html(a) << "</span>";
      page << "</li>\n";
    }
    // The same condition as where the list was opened; without histories there is no list to
    // close.
    if (!lives.empty()) page << "</ol>\n";
    page << "</body>\n</html>\n";
    WriteFile(options.outDir / w.page, page.str());
  }
  result.works = works.size();
  return result;
}

}  // namespace varnolix
