#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/century_window.h"
#include "repair/data_set.h"
#include "reports/pdf_document.h"

namespace varnolix {

enum class ReportKind { kInventory, kPriceList, kConsignment, kExhibitions, kSales };

// "inventory", "price-list", "consignment", "exhibitions", "sales"; nothing
// for another name.
std::optional<ReportKind> ReportKindNamed(const std::string& name);
// The heading of a report of that kind: "Inventory", "Price list", ...
std::string ReportName(ReportKind kind);

// Which works (and, for the exhibitions and the sales, which years of their
// histories) a report covers.
struct ReportSelection {
  bool available = false;  // only the works in the studio on the day
  // The years, four digits: of a work's date created (inventory, price list),
  // of a history's date (exhibitions, sales).
  std::optional<int> fromYear;
  std::optional<int> toYear;
  std::optional<int> subject;  // 1 to 12
  std::optional<int> media;    // 1 to 20
};

struct ReportOptions {
  ReportKind kind = ReportKind::kInventory;
  Paper paper = Paper::kA4;
  std::string title;  // the artist's heading, UTF-8; may be empty
  ReportSelection select;
  bool amounts = false;  // the price list's amounts
  std::string place;     // the consignment's place, UTF-8
  int day = 0;           // today as yyyymmdd: the whereabouts' day
  std::filesystem::path out;
  // The folder of the works' pictures (empty: none are shown). The lists of
  // works (inventory, price list, consignment) show each work's first
  // picture, its thumbnail kept in the folder's cache.
  std::filesystem::path images;
  // The thumbnail of each slide record that has one, filled by WriteReport.
  std::map<std::int32_t, std::filesystem::path> thumbnails;
};

// The longer side of the thumbnails a report shows, in pixels.
inline constexpr int kThumbnailPixels = 240;

struct ReportOutcome {
  int pages = 0;
  int items = 0;  // the works, or the histories of the exhibitions and the sales
  // The pictures that could not be shown (damaged, no picture), one line
  // each, naming the file.
  std::vector<std::string> problems;
};

// The subject or media a user names: its number, or its name without regard
// to case, blanks and punctuation ("Photo, Color", "photocolor", "18").
std::optional<int> SubjectNamed(const std::string& name);
std::optional<int> MediaNamed(const std::string& name);

// An amount as typed ("1200", "$1,200", "125.50") in cents; nothing when it
// is blank or not a plain amount.
std::optional<long long> AmountInCents(std::string_view typed);
// Cents as "$1,200.00".
std::string DollarText(long long cents);

// Writes the report to options.out as a PDF file: every text of the records
// converted from code page 437, years in four digits by the window. A report
// that finds nothing says so on its one page.
ReportOutcome WriteReport(const DataSet& data, const ReportOptions& options,
                          const CenturyWindow& window);

}  // namespace varnolix
