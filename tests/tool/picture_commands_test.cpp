/*
 * Runs the tool's images and catalogue commands on a small set of slides and picture files, and
 * checks the printed text, the exit status and the HTML written. PictureFixture makes a fresh data
 * folder for a test, and its Args points a command line at that folder. Some tests first edit a
 * record or a picture file, then run the tool and compare. The slide numbers they expect follow
 * from the order in which the fixture adds its slides.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "repair/data_set_builder.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"
#include "tool/tool_run.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::ReadText;
using testing::TempDir;
using testing::ToolRun;
using testing::WritePicture;
using testing::WriteText;
using testing::WriteTruncatedJpeg;
namespace fs = std::filesystem;
constexpr auto Tool = testing::RunToolCaptured;

// Other fields keep the builder's defaults, so works made here share the ending CR, one subject
// and one medium, which the filter test relies on. The year comes from the date: "03/88" gives a
// number starting with 88.
DataSetBuilder::Slide Typed(const std::string& title, const std::string& date) {
  DataSetBuilder::Slide s;
  s.title = title;
  s.dateCreated = date;
  return s;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Four works (all 88-0000n-CR at first): RED BARN with two pictures, one
// named by its slide number and one by its running number; WINTER LIGHT with
// a damaged JPEG; OLD MILL with a letter named as a PNG; a deleted slide
// whose picture is an orphan now; BLUE DOOR, shown at CITY GALLERY, without
// a picture. And an orphan by a running number no slide has.
struct PictureFixture {
  TempDir dir;
  // Declared after `dir` because members are initialised in declaration order and this one is
  // built from it.
  fs::path images = dir / "images";
  std::int32_t barn = 0;
  PictureFixture() {
    DataSetBuilder b(dir.path());
    barn = b.AddSlide(Typed("RED BARN", "03/88"));
    b.AddSlide(Typed("WINTER LIGHT", "03/88"));
    b.AddSlide(Typed("OLD MILL", "04/89"));
    // Takes running number 4 and is deleted again. The number is not given out a second time: BLUE
    // DOOR, added next, becomes 90-00005-CR.
    b.DeleteSlide(b.AddSlide(Typed("GONE ONE", "03/88")));
    // This history makes BLUE DOOR count as out: the catalogue names the place and the date, with
    // the year 26 shown as 2026, and --available leaves the work out.
    b.AddHistory(b.AddSlide(Typed("BLUE DOOR", "05/90")), 2, "04/15/26", "CITY GALLERY", "SHOW");
    fs::create_directories(images);
    WritePicture(images / "88-00001-CR.jpg", 300, 200);
    WritePicture(images / "00001 barn at dusk.png", 200, 300);
    // The two damaged files fail in different ways: this one is recognised as a JPEG but ends too
    // early, while the letter below is not recognised as a picture at all, hence two different
    // messages.
    WriteTruncatedJpeg(images / "00002.jpg", 400, 300);
    WriteText(images / "00003.png", "a letter, not a picture\n");
    WritePicture(images / "00004.jpg", 100, 100);
    WritePicture(images / "00077.webp", 100, 100);
  }
  std::vector<std::string> Args(std::vector<std::string> args) const {
    args.insert(args.end(), {"--dir", dir.path().string()});
    return args;
  }
};

TEST(ImagesCommand, ListsEachSlidesPicturesTheOrphansTheDamagedAndTheSlidesWithout) {
  PictureFixture f;
  const ToolRun run = Tool(f.Args({"images", "--missing"}));
  EXPECT_EQ(run.status, 1) << run.err;
  // The whole output is compared, so order counts too: RED BARN's pictures stand by file name,
  // "00001 ..." before "88-...". Damaged pictures are still listed with their slides and counted,
  // which gives 2 + 1 + 1 = 4 pictures for 3 slides. The loader's message contains the full path,
  // so the folder is put in at run time.
  EXPECT_EQ(run.out,
            "88-00001-CR  RED BARN: 00001 barn at dusk.png, 88-00001-CR.jpg\n"
            "88-00002-CR  WINTER LIGHT: 00002.jpg\n"
            "89-00003-CR  OLD MILL: 00003.png\n"
            "Pictures that belong to no slide:\n"
            "  00004.jpg\n"
            "  00077.webp\n"
            "Pictures that cannot be shown:\n"
            "  00002.jpg: damaged or not a picture: the file is cut short\n"
            "  00003.png: damaged or not a picture: VipsForeignLoad: \"" +
                (f.images / "00003.png").string() +
                "\" is not a known file format\n"
                "Slides without a picture:\n"
                "  90-00005-CR  BLUE DOOR\n"
                "images: 3 slides with 4 pictures, 2 pictures of no slide, 2 damaged, 1 slide "
                "without a picture\n");
  // Without --missing the slides without a picture are only counted.
  const ToolRun plain = Tool(f.Args({"images"}));
  EXPECT_FALSE(Has(plain.out, "BLUE DOOR")) << plain.out;
  EXPECT_TRUE(Has(plain.out, "1 slide without a picture")) << plain.out;
}

TEST(ImagesCommand, ARenumberingEditKeepsThePicturesNamedByTheRunningNumber) {
  PictureFixture f;
  {
    // RED BARN's date edited to 1991 and its subject to 2: 91-00001-BR.
    DataSetBuilder b(f.dir.path());
    // Number, date and subject change together on the same record, while the running number 00001
    // stays.
    SlideRecord s = b.ReadSlide(f.barn);
    s.SlideNumber = "91-00001-BR";
    s.DateCreated = "03/91";
    s.Subject = 2;
    b.WriteSlide(f.barn, s);
  }
  const ToolRun run = Tool(f.Args({"images"}));
  EXPECT_TRUE(Has(run.out, "91-00001-BR  RED BARN: 00001 barn at dusk.png\n")) << run.out;
  // The picture named by the old full number matches no slide any more and joins the orphans, last
  // in order of file name. The one named by the running number stayed with its slide.
  EXPECT_TRUE(Has(run.out,
                  "Pictures that belong to no slide:\n  00004.jpg\n  00077.webp\n  "
                  "88-00001-CR.jpg\n"))
      << run.out;
}

TEST(ImagesCommand, AnotherFolderAndAMissingOneAndWrongUsage) {
  PictureFixture f;
  // Renaming the folder serves both halves of the test: the default folder is missing now, and the
  // same pictures can be reached with --images.
  fs::rename(f.images, f.dir / "photos");
  const ToolRun missing = Tool(f.Args({"images"}));
  // A missing folder is no failure. The 4 slides are the works left after the deletion, none of
  // which has a picture now.
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out,
            "images: no folder " + f.images.string() + "; 4 slides without a picture\n");
  const ToolRun other = Tool(f.Args({"images", "--images", (f.dir / "photos").string()}));
  EXPECT_TRUE(Has(other.out, "88-00001-CR  RED BARN: 00001 barn at dusk.png")) << other.out;
  // Only the first entry spells out its type; the list's element type is deduced from it and the
  // rest convert. The cases cover options that belong to the other command (--available,
  // --missing), a flag given a value, a missing --out, a year of two digits, a range running
  // backwards, and a subject and a medium that are refused.
  for (const std::vector<std::string>& wrong : {std::vector<std::string>{"images", "--out", "x"},
                                                {"images", "--available"},
                                                {"images", "extra"},
                                                {"images", "--missing=yes"},
                                                {"catalogue"},
                                                {"catalogue", "--out", "x", "--year", "91"},
                                                {"catalogue", "--out", "x", "--year", "1995-1990"},
                                                {"catalogue", "--out", "x", "--subject", "Cubism"},
                                                {"catalogue", "--out", "x", "--media", "21"},
                                                {"catalogue", "--out", "x", "--missing"},
                                                {"catalogue", "--out", "x", "--bogus"}}) {
    const ToolRun run = Tool(f.Args(wrong));
    EXPECT_EQ(run.status, 2) << wrong.back() << ": " << run.err;
    EXPECT_TRUE(Has(run.err, "Usage: varnolix-tool ")) << run.err;
  }
}

TEST(CatalogueCommand, MakesEachThumbnailOnceAndAgainOnlyForAChangedImage) {
  PictureFixture f;
  const fs::path site = f.dir / "site";
  const ToolRun first = Tool(f.Args({"catalogue", "--out", site.string()}));
  EXPECT_EQ(first.status, 1);  // two pictures are damaged
  // Of the 4 pictures that belong to slides, 2 are damaged and left out. The other 2 get two
  // thumbnails each, so 4 are made.
  EXPECT_TRUE(Has(first.out, "catalogue: 4 works and 2 pictures written to")) << first.out;
  EXPECT_TRUE(Has(first.out, "(4 thumbnails made)")) << first.out;
  EXPECT_TRUE(Has(first.err, "left out: 00002.jpg: damaged or not a picture")) << first.err;
  // Nothing has changed since the first run, so the thumbnails already in the site folder are used
  // again.
  const ToolRun second = Tool(f.Args({"catalogue", "--out", site.string()}));
  EXPECT_TRUE(Has(second.out, "(0 thumbnails made)")) << second.out;
  // One picture replaced: its two thumbnails, and only they, are made again.
  WritePicture(f.images / "88-00001-CR.jpg", 500, 200, 10, 200, 10);
  // A file rewritten this soon could keep the same time stamp on a file system with coarse times,
  // so the time is moved on by three seconds.
  fs::last_write_time(f.images / "88-00001-CR.jpg",
                      fs::last_write_time(f.images / "88-00001-CR.jpg") + std::chrono::seconds(3));
  const ToolRun third = Tool(f.Args({"catalogue", "--out", site.string()}));
  EXPECT_TRUE(Has(third.out, "(2 thumbnails made)")) << third.out;
}

TEST(CatalogueCommand, EscapesTheRecordsTextsEncodesFileNamesAndChoosesTheWorks) {
  PictureFixture f;
  {
    // The title holds the characters that need escaping in HTML text and attributes: angle
    // brackets, an ampersand and double quotes. The apostrophe is covered by the --title option
    // below.
    DataSetBuilder b(f.dir.path());
    b.AddSlide(Typed("<script>alert(1)</script> & \"CO\"", "06/95"));
  }
  const fs::path site = f.dir / "site";
  Tool(f.Args({"catalogue", "--out", site.string(), "--title", "Ann's <works>"}));
  const std::string index = ReadText(site / "index.html");
  // The raw tag must be absent and its escaped form present; the first check alone would also pass
  // if the work were left out.
  EXPECT_FALSE(Has(index, "<script>alert")) << index;
  EXPECT_TRUE(Has(index, "&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;CO&quot;")) << index;
  EXPECT_TRUE(Has(index, "<h1>Ann&#39;s &lt;works&gt;</h1>")) << index;
  // Cards by slide number; the one out says where and since when.
  const std::size_t barn = index.find("88-00001-CR"), mill = index.find("89-00003-CR"),
                    door = index.find("90-00005-CR"), script = index.find("95-00006-CR");
  EXPECT_LT(barn, mill);
  EXPECT_LT(mill, door);
  EXPECT_LT(door, script);
  EXPECT_TRUE(Has(index, "out at CITY GALLERY since 04/15/2026")) << index;
  // The large picture links to the original, its name URL-encoded.
  const std::string barnPage = ReadText(site / "works" / "88-00001-CR.html");
  // The page lies in site/works, two levels below the data folder, so ../../images leads from
  // there to the original. The spaces in its name become %20.
  EXPECT_TRUE(Has(barnPage, "href=\"../../images/00001%20barn%20at%20dusk.png\"")) << barnPage;
  EXPECT_TRUE(Has(barnPage, "rel=\"next\" href=\"../works/88-00002-CR.html\"")) << barnPage;

  // Writes a catalogue with the given options and returns the slide numbers on its cards, in page
  // order, each followed by a space.
  const auto cards = [&](std::vector<std::string> options) {
    const fs::path out = f.dir / "chosen";
    // Removed first, so that a page from an earlier choice cannot be read as the result of this
    // one.
    fs::remove_all(out);
    std::vector<std::string> args{"catalogue", "--out", out.string()};
    args.insert(args.end(), options.begin(), options.end());
    Tool(f.Args(args));
    const std::string text = ReadText(out / "index.html");
    std::string numbers;
    // The marker is 18 characters long and a number such as 88-00001-CR is 11, so the text from at
    // + 18 is exactly the number. Searching on from at + 1 skips the marker just found.
    for (std::size_t at = text.find("<p class=\"number\">"); at != std::string::npos;
         at = text.find("<p class=\"number\">", at + 1))
      numbers += text.substr(at + 18, 11) + " ";
    return numbers;
  };
  EXPECT_EQ(cards({}), "88-00001-CR 88-00002-CR 89-00003-CR 90-00005-CR 95-00006-CR ");
  EXPECT_EQ(cards({"--available"}), "88-00001-CR 88-00002-CR 89-00003-CR 95-00006-CR ");
  // Both ends of the range belong to it: the works of 1989 and of 1990 are shown.
  EXPECT_EQ(cards({"--year", "1989-1990"}), "89-00003-CR 90-00005-CR ");
  EXPECT_EQ(cards({"--year", "1988"}), "88-00001-CR 88-00002-CR ");
  // Subject and medium can be given by name. All five works have the default values of both, so
  // none drops out.
  EXPECT_EQ(cards({"--subject", "portrait", "--media", "Photo, Color"}),
            "88-00001-CR 88-00002-CR 89-00003-CR 90-00005-CR 95-00006-CR ");
  EXPECT_EQ(cards({"--subject", "1"}), "");
  // Reads the page left by the call just above, which chose no work, so it has to follow that call
  // directly.
  EXPECT_TRUE(Has(ReadText(f.dir / "chosen" / "index.html"), "No works to show."));
}

}  // namespace
}  // namespace varnolix
