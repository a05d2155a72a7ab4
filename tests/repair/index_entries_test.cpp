/*
 * Checks that a digest over index entries ignores their order yet changes with each kind of damage
 * tried, and that the entries derived from a data set equal those built with the key catalogue's
 * functions. The digest tests work on a small fixed list in memory. The derivation test writes a
 * data set to a temporary directory, closes it, patches raw bytes in its files, then loads it and
 * compares two entry lists.
 */
#include "repair/index_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "index/key_catalogue.h"
#include "platform/text.h"
#include "records/slide_number.h"
#include "repair/data_set_builder.h"
#include "support/temp_dir.h"

namespace varnolix {
namespace {

// Only the text and the record go in, so the same text and record in index 2 and in index 5 would
// give equal digests.
EntryDigest DigestOf(const std::vector<IndexEntry>& entries) {
  EntryDigest d;
  for (const IndexEntry& e : entries) d.Add(e.text, e.record);
  return d;
}

const std::vector<IndexEntry> kEntries = {{2, "91", 2},           {2, "91", 3}, {2, "92", 4},
                                          {5, "WINTER LIGHT", 2}, {5, "A", 7},  {5, "", 9}};

TEST(EntryDigest, TheOrderOfTheEntriesDoesNotMatter) {
  std::vector<IndexEntry> shuffled = kEntries;
  std::reverse(shuffled.begin(), shuffled.end());
  // The reversed list 5,4,3,2,1,0 becomes 3,2,1,0,5,4, which is neither the original order nor its
  // plain reverse.
  std::rotate(shuffled.begin(), shuffled.begin() + 2, shuffled.end());
  EXPECT_EQ(DigestOf(shuffled), DigestOf(kEntries));
  EXPECT_EQ(DigestOf(kEntries).count, kEntries.size());
}

// Each change a damaged index can show against what the records derive.
TEST(EntryDigest, AnyDifferenceInTheEntriesGivesAnotherDigest) {
  struct Case {
    const char* name;
    void (*change)(std::vector<IndexEntry>&);
  };
  const Case cases[] = {
      {"one byte of a text", [](std::vector<IndexEntry>& e) { e[3].text[7] = 'l'; }},
      {"a trailing byte", [](std::vector<IndexEntry>& e) { e[4].text += ' '; }},
      {"a text cut short", [](std::vector<IndexEntry>& e) { e[3].text.pop_back(); }},
      {"the record", [](std::vector<IndexEntry>& e) { e[0].record = 0; }},
      {"an entry twice", [](std::vector<IndexEntry>& e) { e.push_back(e[1]); }},
      {"an entry lost", [](std::vector<IndexEntry>& e) { e.pop_back(); }},
      {"two records swapped between texts",
       [](std::vector<IndexEntry>& e) { std::swap(e[1].record, e[2].record); }},
      {"an entry twice for one lost", [](std::vector<IndexEntry>& e) { e[2] = e[1]; }},
      {"a text moved into the record",
       [](std::vector<IndexEntry>& e) {
         // Entry 5 had an empty text and record 9. With bytes 0 and 9 in the text and record 0, a
         // plain sum of bytes would be 9 both times. The length 2 is needed because the literal
         // alone would end at its zero byte.
         e[5].text = std::string("\x00\x09", 2);
         e[5].record = 0;
       }},
  };
  const EntryDigest sound = DigestOf(kEntries);
  for (const Case& c : cases) {
    std::vector<IndexEntry> damaged = kEntries;
    c.change(damaged);
    EXPECT_NE(DigestOf(damaged), sound) << c.name;
  }
}

// Records count from 1, so record 6 of length 136 patched at 4 starts at byte 5 * 136 + 4 = 684.
// The range must lie within the file, as the copy does not extend the data.
void PatchBytes(const std::filesystem::path& file, std::int64_t record, int recordLength, int at,
                const std::string& bytes) {
  std::vector<std::uint8_t> data = testing::ReadBytes(file);
  std::copy(bytes.begin(), bytes.end(),
            data.begin() + static_cast<std::ptrdiff_t>((record - 1) * recordLength + at));
  testing::WriteBytes(file, data);
}

// Low byte first: 123 gives 7B 00 and -4 gives FC FF.
std::string Int16Bytes(std::int16_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(static_cast<std::uint16_t>(v) >> 8)};
}

// The entries the key catalogue's own functions give for the records, as the
// flows send them: the reference the derivation from the bytes must agree with.
std::vector<IndexEntry> CatalogueEntries(const DataSet& data) {
  std::vector<IndexEntry> out;
  auto add = [&](std::int16_t ain, const std::string& key, std::int64_t n) {
    out.push_back({ain, TrimRight(key), static_cast<std::int32_t>(n)});
  };
  for (std::int64_t n = 2; n <= data.slides.LastFiled(); ++n) {
    const SlideFields s = data.slides.FieldsAt(n);
    // A record holding its own number is live. A slide with 0 is deleted and keeps one entry,
    // kDeletedSlideKey, in the key word index; any other number gives no entries.
    if (s.RecordNumber() == n) {
      for (const IndexKey& k :
           SlideKeys(SlideKeyFieldsOf(s.SlideNumber(), s.Subject(), s.Media(),
                                      std::string(s.Title()), std::string(s.KeyWords())))) {
        add(k.AIN, k.key, n);
      }
    } else if (s.RecordNumber() == 0) {
      add(kKeyWordIndex, std::string(kDeletedSlideKey), n);
    }
  }
  for (std::int64_t n = 2; n <= data.histories.LastFiled(); ++n) {
    const HistoryFields h = data.histories.FieldsAt(n);
    if (h.RecordNumber() != n) continue;
    for (const IndexKey& k :
         HistoryKeys(HistoryKeyFieldsOf(h.SlideNumber(), h.Kind(), std::string(h.EventDate())))) {
      add(k.AIN, k.key, n);
    }
  }
  for (std::int64_t n = 2; n <= data.photos.LastFiled(); ++n) {
    const PhotoFields p = data.photos.FieldsAt(n);
    if (p.RecordNumber() == n)
      add(kPhotoSlideIndex, PhotoSlideKey(PhotoKeyFieldsOf(p.SlideNumber())), n);
  }
  // The lists are compared element by element, so this must also be the order in which
  // DeriveIndexEntries returns its entries.
  std::sort(out.begin(), out.end());
  return out;
}

// The entries are taken from the record bytes in place; they must be the
// very texts the catalogue gives, for odd fields too.
TEST(DerivedEntries, AreTheTextsTheKeyCatalogueGives) {
  testing::TempDir dir;
  {
    testing::DataSetBuilder b(dir.path());
    const std::int32_t plain = b.AddSlide({});
    // Empty items, blanks around SNOW and a second BARN test how the key word list is split.
    b.AddSlide({"12/99", 12, 1, "  LEADING AND TRAILING  ", ",BARN,, SNOW ,BARN , ,"});
    b.AddSlide({"01/00", 1, 20, "", ""});
    b.AddSlide({"06/91", 3, 18, std::string(50, 'T'),
                "A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U,V,W,X,Y"});
    const std::int32_t odd = b.AddSlide({"07/91", 4, 5, "ODD NUMBER", "  ,  "});
    const std::int32_t gone = b.AddSlide({"08/91", 2, 2, "GONE", "X"});
    for (int kind = 1; kind <= 5; ++kind) b.AddHistory(plain, kind, "04/15/91");
    b.AddHistory(odd, 2, "");
    const std::int32_t oddHistory = b.AddHistory(odd, 3, " 4/1/9 ");
    b.AddPhoto(plain);
    b.DeleteSlide(gone);
    b.Close();
    const auto slides = dir.path() / "VRNXMAIN.DAT";
    PatchBytes(slides, odd, 136, 4, "9-1        ");  // a slide number cut short
    PatchBytes(slides, odd, 136, 32, Int16Bytes(123));
    PatchBytes(slides, odd, 136, 134, Int16Bytes(-4));
    PatchBytes(dir.path() / "VRNXLOG.DAT", oddHistory, 188, 8, Int16Bytes(12345));
  }
  const DataSet data = LoadDataSet(dir.path());
  const std::vector<IndexEntry> derived = DeriveIndexEntries(data);
  EXPECT_EQ(derived, CatalogueEntries(data));
  // Equality alone would also hold for two empty lists.
  EXPECT_GT(derived.size(), 40u);
}

}  // namespace
}  // namespace varnolix
