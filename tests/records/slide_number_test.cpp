#include "records/slide_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace varnolix {
namespace {

TEST(SlideNumber, ComposesAndParsesTheSameParts) {
  const SlideNumber number{"89", "00012", "C", "A"};
  EXPECT_EQ(number.Text(), "89-00012-CA");
  EXPECT_EQ(number.Text().size(), kSlideNumberWidth);
  const std::optional<SlideNumber> back = SlideNumber::Parse(number.Text());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->year, "89");
  EXPECT_EQ(back->sequence, "00012");
  EXPECT_EQ(back->subjectLetter, "C");
  EXPECT_EQ(back->mediaLetter, "A");
  // A part left empty (the subject letter not yet known) composes as it is.
  EXPECT_EQ((SlideNumber{"91", "00003", "", "R"}).Text(), "91-00003-R");
}

// The strict reading: the form yy-nnnnn- over at least the full width; the
// well-formed check adds the exact width and letters of the lists (A-L for
// the 12 subjects, A-T for the 20 media).
TEST(SlideNumber, StrictReadingOfTheForm) {
  struct Case {
    std::string text;
    int sequence;  // SequenceValue
    bool wellFormed;
  };
  const std::vector<Case> cases = {
      {"89-00012-CA", 12, true},         {"00-99999-LT", 99999, true},
      {"89-00012-MA", 12, false},                                    // no subject 13
      {"89-00012-CU", 12, false},                                    // no medium 21
      {"89-00012-ca", 12, false},                                    // letters are upper case
      {"89-00012-CA ", 12, false},                                   // past the width
      {"89-00012-C ", 12, false},        {"89-0001-CA", -1, false},  // short
      {"89-000X2-CA", -1, false},        {"8X-00012-CA", -1, false},
      {"89 00012-CA", -1, false},        {"89-00012 CA", -1, false},
      {" 89-00012-C", -1, false},        {"", -1, false},
      {std::string(11, ' '), -1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlideNumber::SequenceValue(c.text), c.sequence) << '"' << c.text << '"';
    EXPECT_EQ(SlideNumber::Parse(c.text).has_value(), c.sequence >= 0) << '"' << c.text << '"';
    EXPECT_EQ(SlideNumber::IsWellFormed(c.text), c.wellFormed) << '"' << c.text << '"';
  }
}

// The tolerant reading the index keys use: a stored text in any state gives
// parts, never an error, and the same parts whatever blanks surround it.
TEST(SlideNumber, StoredTextsInAnyStateGiveTheirParts) {
  struct Case {
    std::string text;
    std::string year, sequence, subjectLetter, mediaLetter;
  };
  const std::vector<Case> cases = {
      {"89-00012-CA", "89", "00012", "C", "A"},
      {" 90-00007-AB ", "90", "00007", "A", "B"},
      {"91-00003-R  ", "91", "00003", "R", ""},
      {"9", "9", "", "", ""},
      {"91-0", "91", "0", "", ""},
      {"", "", "", "", ""},
      {std::string(11, ' '), "", "", "", ""},
      {"ABCDEFGHIJKLMN", "AB", "DEFGH", "J", "K"},
  };
  for (const Case& c : cases) {
    const SlideNumber parts = SlideNumber::Stored(c.text);
    EXPECT_EQ(parts.year, c.year) << '"' << c.text << '"';
    EXPECT_EQ(parts.sequence, c.sequence) << '"' << c.text << '"';
    EXPECT_EQ(parts.subjectLetter, c.subjectLetter) << '"' << c.text << '"';
    EXPECT_EQ(parts.mediaLetter, c.mediaLetter) << '"' << c.text << '"';
  }
}

// The key fields the records give the catalogue carry the stored parts, so
// a damaged or padded stored text files the keys it always filed.
TEST(SlideNumber, KeyFieldsOfRecordsGiveTheCataloguesKeys) {
  using Keys = std::vector<IndexKey>;
  EXPECT_EQ(
      SlideKeys(SlideKeyFieldsOf("91-00001-CR", 3, 18, "WINTER LIGHT", "BARN")),
      (Keys{{1, "00001"}, {2, "91"}, {3, "0391"}, {4, "1891"}, {5, "WINTER LIGHT"}, {13, "BARN"}}));
  EXPECT_EQ(SlideKeys(SlideKeyFieldsOf(" 9", 3, 18, "", "")),
            (Keys{{1, ""}, {2, "9"}, {3, "039"}, {4, "189"}, {5, ""}}));
  EXPECT_EQ(HistoryKeys(HistoryKeyFieldsOf(" 90-00007-AB ", 5, "01/01/00 ")),
            (Keys{{6, "00007"}, {8, "005"}, {9, "500"}}));
  EXPECT_EQ(PhotoSlideKey(PhotoKeyFieldsOf("91-00042-CR")), "00042");
  EXPECT_EQ(PhotoSlideKey(PhotoKeyFieldsOf("91-00")), "00");
}

TEST(SlideNumber, TypedTextsReduceToTheSequence) {
  const std::pair<const char*, const char*> cases[] = {
      {"91-00012-CA", "00012"},
      {"7", "00007"},
      {"12", "00012"},
      {"00012", "00012"},
      {"123456", "123456"},
      {"", "0000"},
      {"1234567890", "1234567890"},
      {"91-00012-CAX", "91-00012-CAX"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(SlideNumber::TypedSequence(in), out) << in;
}

TEST(SlideNumber, SequenceTextsAndFields) {
  const std::pair<std::int32_t, const char*> sequences[] = {
      {1, "00001"}, {12, "00012"}, {99999, "99999"}, {0, "00000"}, {123456, "23456"}};
  for (auto [in, out] : sequences) EXPECT_EQ(SlideNumber::SequenceText(in), out) << in;
  EXPECT_EQ(SlideNumber::Field("89-00012-CA"), "89-00012-CA");
  EXPECT_EQ(SlideNumber::Field("89-1"), "89-1       ");
  EXPECT_EQ(SlideNumber::Field("89-00012-CAXYZ"), "89-00012-CA");
}

}  // namespace
}  // namespace varnolix
