/*
 * Compares an index file with the data files in both directions. One list of entries is computed
 * from the slide, history and photo records through the key catalogue, the other is read by
 * walking the stored indexes; both are sorted and subtracted from each other, so what remains on
 * either side is a disagreement. Findings of the structure checker come first in the same list,
 * and the assertion wrapper turns a non-empty list into a failure message.
 */
#include "support/index_agreement.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "index/index_check.h"
#include "index/key_catalogue.h"
#include "records/slide_number.h"

namespace varnolix::testing {
namespace {

// The defaulted comparison goes by index, then key, then record, the order that both the sorts and
// the set differences in IndexDisagreements rely on.
struct Entry {
  std::int16_t ain;
  std::string key;
  std::int16_t record;
  auto operator<=>(const Entry&) const = default;
};

std::string Describe(const Entry& e) {
  return "index " + std::to_string(e.ain) + " key \"" + e.key + "\" record " +
         std::to_string(e.record);
}

std::vector<Entry> DerivedEntries(const Session& session) {
  std::vector<Entry> entries;
  auto add = [&](const std::vector<IndexKey>& keys, std::int64_t r) {
    for (const IndexKey& k : keys) entries.push_back({k.AIN, k.key, static_cast<std::int16_t>(r)});
  };
  for (std::int64_t r = 2; r <= session.slides.RecordCount(); ++r) {
    const SlideRecord s = session.slides.Read(r);
    // A zero RecordNumber marks a deleted slide, which still owes the index one entry; deleted
    // histories and photo facts below owe none.
    if (s.RecordNumber == 0) {
      entries.push_back(
          {kKeyWordIndex, std::string(kDeletedSlideKey), static_cast<std::int16_t>(r)});
      continue;
    }
    add(SlideKeys(SlideKeyFieldsOf(s.SlideNumber, s.Subject, s.Media, s.Title, s.KeyWords)), r);
  }
  for (std::int64_t r = 2; r <= session.histories.RecordCount(); ++r) {
    const HistoryRecord h = session.histories.Read(r);
    if (h.RecordNumber != 0)
      add(HistoryKeys(HistoryKeyFieldsOf(h.SlideNumber, h.Kind, h.EventDate)), r);
  }
  for (std::int64_t r = 2; r <= session.photos.RecordCount(); ++r) {
    const PhotoFactsRecord p = session.photos.Read(r);
    if (p.RecordNumber != 0) {
      entries.push_back({kPhotoSlideIndex, PhotoSlideKey(PhotoKeyFieldsOf(p.SlideNumber)),
                         static_cast<std::int16_t>(r)});
    }
  }
  return entries;
}

std::vector<Entry> IndexEntries(Session& session) {
  std::vector<Entry> entries;
  IndexRequest& ir = session.ir;
  // Also walks indexes that DerivedEntries yields nothing for, so a stray entry there is reported
  // as extra.
  for (std::int16_t ain = 1; ain <= 16; ++ain) {
    ir.AIN = ain;
    ir.IndexMode = "F";
    session.CallIndex();
    while (ir.LOCATE == 1) {
      entries.push_back({ain, ir.KEY, ir.IndexRecNo});
      // "N" goes on from where the previous call stopped, so no other index call may come between.
      ir.IndexMode = "N";
      session.CallIndex();
    }
  }
  return entries;
}

}  // namespace

std::vector<std::string> IndexDisagreements(Session& session) {
  std::vector<std::string> problems = CheckIndexFile(session.index.Path());
  std::vector<Entry> derived = DerivedEntries(session);
  std::vector<Entry> stored = IndexEntries(session);
  std::sort(derived.begin(), derived.end());
  std::sort(stored.begin(), stored.end());
  std::vector<Entry> missing, extra;
  // Duplicates count: an entry stored twice but derived once leaves one copy in extra.
  std::set_difference(derived.begin(), derived.end(), stored.begin(), stored.end(),
                      std::back_inserter(missing));
  std::set_difference(stored.begin(), stored.end(), derived.begin(), derived.end(),
                      std::back_inserter(extra));
  for (const Entry& e : missing) problems.push_back("missing: " + Describe(e));
  for (const Entry& e : extra) problems.push_back("not derived from any record: " + Describe(e));
  return problems;
}

::testing::AssertionResult IndexAgreesWithRecords(Session& session) {
  const std::vector<std::string> problems = IndexDisagreements(session);
  if (problems.empty()) return ::testing::AssertionSuccess();
  std::ostringstream out;
  out << problems.size() << " disagreement(s):";
  for (const std::string& p : problems) out << "\n  " << p;
  return ::testing::AssertionFailure() << out.str();
}

}  // namespace varnolix::testing
