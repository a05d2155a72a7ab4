/*
 * Checks the word search for slides, from the folding of text up to the command line. FindFixture
 * writes a small data set into a temporary folder when it is constructed; its Find method loads
 * that folder and calls FindSlides directly, while the tool tests hand the same folder to the find
 * command with --dir. Stored texts are in code page 437 and typed words in UTF-8, so both must
 * fold to the same plain small letters before they can match. A deleted slide and a deleted
 * history are there to show that they stay out of the results.
 */
#include "reports/find_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "repair/data_set_builder.h"
#include "reports/search_fold.h"
#include "support/temp_dir.h"
#include "tool/tool_cli.h"
#include "tool/tool_run.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::TempDir;
using testing::ToolRun;
constexpr auto Tool = testing::RunToolCaptured;

DataSetBuilder::Slide Typed(const char* title, const char* keyWords, const char* date = "03/88") {
  DataSetBuilder::Slide s;
  s.title = title;
  s.keyWords = keyWords;
  s.dateCreated = date;
  return s;
}

// Texts as the records hold them, in code page 437 (0x85 à, 0x90 É, 0x82 é,
// 0x87 ç):
//   88-00001-CR HOMMAGE à CÉZANNE   key words STILL LIFE, APPLES
//               shown at CITY GALLERY, SPRINGFIELD, "SUMMER SHOW"
//   88-00002-CR ÉTRETAT CLIFFS      key words SEA, CLIFF
//               sent to FRANÇOIS JURY, RENNES, "SALON D'AUTOMNE"
//   88-00003-CR RED BARN            key words BARN, SNOW
//               its only history (CITY GALLERY, ORLÉANS) deleted
//   88-00004-CR GALLERY WALL        key words CITY, INTERIOR
//   88-00005-CR (deleted) CÉZANNE COPY
struct FindFixture {
  TempDir dir;
  FindFixture() {
    DataSetBuilder b(dir.path());
    b.AddHistory(b.AddSlide(Typed("HOMMAGE \x85 C\x90ZANNE", "STILL LIFE, APPLES")), 2, "04/15/90",
                 "CITY GALLERY", "SUMMER SHOW");
    const auto cliffs = b.AddSlide(Typed("\x90TRETAT CLIFFS", "SEA, CLIFF"));
    // AddHistory takes no city, so the record is read back, changed and written again under its
    // own number.
    HistoryRecord h =
        b.ReadHistory(b.AddHistory(cliffs, 1, "05/01/90", "FRAN\x80OIS JURY", "SALON D'AUTOMNE"));
    h.City = "RENNES";
    b.WriteHistory(h.RecordNumber, h);
    const auto barn = b.AddSlide(Typed("RED BARN", "BARN, SNOW"));
    // The city is set before the deletion, so the deleted record still carries ORLÉANS and the
    // search for "orleans" can show that it is passed over.
    HistoryRecord deleted = b.ReadHistory(b.AddHistory(barn, 2, "01/01/91", "CITY GALLERY", ""));
    // The literal is split because a hex escape takes in the hex digits that follow it: unsplit,
    // the A of ANS would be read as part of the escape.
    deleted.City =
        "ORL\x90"
        "ANS";
    b.WriteHistory(deleted.RecordNumber, deleted);
    b.DeleteHistory(deleted.RecordNumber);
    b.AddSlide(Typed("GALLERY WALL", "CITY, INTERIOR"));
    b.DeleteSlide(b.AddSlide(Typed("C\x90ZANNE COPY", "COPY")));
  }
  std::vector<std::string> Find(const std::string& words) {
    const DataSet data = LoadDataSet(dir.path());
    std::vector<std::string> found;
    for (const FindHit& hit : FindSlides(data, FoldedWords(words))) {
      found.emplace_back(Trim(data.slides.FieldsAt(hit.slide).SlideNumber()));
    }
    return found;
  }
};

TEST(SearchFold, LettersLoseCaseAndMarksAndOtherCharactersSeparateWords) {
  EXPECT_EQ(FoldCp437("HOMMAGE \x85 C\x90ZANNE"), " hommage a cezanne ");
  // The comma and the two spaces collapse into one space, the apostrophe parts d from automne, and
  // 0xE1, the sharp s, becomes two letters.
  EXPECT_EQ(FoldCp437("FRAN\x80OIS,  D'AUTOMNE \xE1"), " francois d automne ss ");
  EXPECT_EQ(FoldUtf8("Étretat, Ærø — Œuvre 1891"), " etretat aero oeuvre 1891 ");
  EXPECT_EQ(FoldedWords("  Cézanne  ÉTRE-tat "),
            (std::vector<std::string>{"cezanne", "etre", "tat"}));
  // Text made of separators alone gives an empty list, which the command treats as wrong usage
  // (the "..." case below).
  EXPECT_TRUE(FoldedWords(" -- ").empty());
}

struct FindCase {
  const char* what;
  const char* words;
  std::vector<std::string> found;
};

TEST(FindReport, EachWordStartsAWordOfAFieldWithoutRegardToCaseOrAccents) {
  FindFixture f;
  // All the words must be found, though not in one field: "red snow" takes RED from the title and
  // SNOW from the key words, and adding "sea" leaves nothing. The text 00004 does not start with
  // "4", so a running number must also match without its leading zeros.
  const std::vector<FindCase> cases = {
      {"accents left out", "cezanne", {"88-00001-CR"}},
      {"accents typed", "CÉZANNE", {"88-00001-CR"}},
      {"small letters with accents", "hommage à cézanne", {"88-00001-CR"}},
      {"a word's start", "etre", {"88-00002-CR"}},
      {"not inside a word", "zanne", {}},
      {"key words", "apple", {"88-00001-CR"}},
      {"a history's place", "francois", {"88-00002-CR"}},
      {"a history's city", "ren", {"88-00002-CR"}},
      {"a history's occasion, after an apostrophe", "automne", {"88-00002-CR"}},
      {"several words in different fields", "red snow", {"88-00003-CR"}},
      {"several words, one of them nowhere", "red snow sea", {}},
      {"no match", "picasso", {}},
      {"a slide number", "88-00002-CR", {"88-00002-CR"}},
      {"a running number alone", "4", {"88-00004-CR"}},
      {"a deleted history's city is not searched", "orleans", {}},
      {"a deleted slide is not found", "copy", {}},
      // GALLERY WALL has the words in its title and key words, HOMMAGE in a
      // history's place only, RED BARN's history is deleted.
      {"more fields first, then slide number", "city gallery", {"88-00004-CR", "88-00001-CR"}},
  };
  for (const FindCase& c : cases) EXPECT_EQ(f.Find(c.words), c.found) << c.what;
}

TEST(FindReport, TheToolPrintsWhereEachWorkIsOrCsvAndSaysWhenNothingIsFound) {
  FindFixture f;
  const std::string dir = f.dir.path().string();
  ToolRun r = Tool({"find", "--dir", dir, "gallery"});
  ASSERT_EQ(r.status, kToolOk) << r.err;
  std::istringstream lines(r.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) {
    // size() counts bytes, and an accented letter here takes two in UTF-8: the HOMMAGE row is 75
    // columns wide but 77 bytes long.
    EXPECT_LE(line.size(), 80u) << line;
    rows.push_back(line);
  }
  ASSERT_EQ(rows.size(), 4u) << r.out;
  // With position 0, rfind can match at the start of the row alone; the day that follows "on" is
  // left out of the comparison.
  EXPECT_EQ(rows[0].rfind("2 slides found for \"gallery\", whereabouts on ", 0), 0u) << rows[0];
  // One field each: by slide number.
  EXPECT_EQ(rows[2], "88-00001-CR HOMMAGE à CÉZANNE          out at CITY GALLERY since 04/15/1990");
  EXPECT_EQ(rows[3], "88-00004-CR GALLERY WALL               in the studio");

  r = Tool({"find", "--dir", dir, "--format", "csv", "Étretat"});
  ASSERT_EQ(r.status, kToolOk) << r.err;
  EXPECT_EQ(r.out,
            "slide_number,title,fields,matched,state,place,since,until\r\n"
            "88-00002-CR,ÉTRETAT CLIFFS,1,title,out,FRANÇOIS JURY,1990-05-01,\r\n");

  r = Tool({"find", "--dir", dir, "picasso"});
  EXPECT_EQ(r.status, kToolProblems);
  EXPECT_EQ(r.out, "No slide found for \"picasso\"\n");
}

TEST(FindReport, WrongUsageIsExitStatusTwo) {
  FindFixture f;
  const std::string dir = f.dir.path().string();
  // The "--" ends the options, so "..." arrives as a word to search for and is refused because it
  // folds to no word at all.
  const std::vector<std::vector<std::string>> wrong = {
      {"find", "--dir", dir},
      {"find", "--dir", dir, "--", "..."},
      {"find", "--dir", dir, "--format", "jsonl", "barn"},
      {"find", "--dir", dir, "--paper", "a4", "barn"},
      {"find", "--dir", dir, "--out", "x", "barn"},
  };
  for (const auto& args : wrong) {
    const ToolRun r = Tool(args);
    EXPECT_EQ(r.status, kToolUsage) << args.back() << r.out;
    EXPECT_NE(r.err.find("Usage: varnolix-tool"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace varnolix
