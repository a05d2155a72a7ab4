// Where the works are, through the real binaries: the question history entry
// asks before filing what the work's histories rule out, and the tool's
// where and show reports on what was filed.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/e2e_helpers.h"
#include "support/tmux_driver.h"

namespace varnolix {
namespace {

using testing::TmuxSession;
using testing::TypeField;
using Key = TmuxSession::Key;
namespace fs = std::filesystem;

const char* const kMainMenu = "A B C D E F G H Q ==>";

// As the shared step, but "\x1b" is sent as the Escape key.
::testing::AssertionResult Step(TmuxSession& tmux, const std::string& keys,
                                const std::string& expected) {
  if (keys != "\x1b") return testing::KeysThenScreen(tmux, keys, expected);
  tmux.SendKey(Key::kEscape);
  if (tmux.WaitForText(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "after \"" << keys << "\" no \"" << expected << "\" on the screen:\n"
         << tmux.ScreenText();
}

// A new watercolour of 1989 on the slide form, then on to its histories.
::testing::AssertionResult NewSlideToHistories(TmuxSession& tmux, const std::string& title,
                                               const std::string& number) {
  auto step = Step(tmux, "a", "Select Option ==>");
  if (!step) return step;
  testing::TypeSlideForm(tmux, "0589", "2", "barn", title, "1");
  if (!tmux.WaitForText(number)) {
    return ::testing::AssertionFailure() << "no " << number << ":\n" << tmux.ScreenText();
  }
  return Step(tmux, "a", "HISTORY ENTRY MENU");
}

// From the history entry menu, the form of the history that key chooses
// (the slide's title shown on it), typed from the place up to its command
// field.
::testing::AssertionResult TypeHistory(TmuxSession& tmux, const std::string& key,
                                       const std::string& title, const std::string& place,
                                       const std::string& date, const std::string& followUp = "") {
  auto step = Step(tmux, key, "TITLE:   " + title);
  if (!step) return step;
  testing::TypeHistoryFromPlace(tmux, place, date, followUp);
  return ::testing::AssertionSuccess();
}

// The same, filed with F without a question: back at the history entry menu.
::testing::AssertionResult FileHistory(TmuxSession& tmux, const std::string& key,
                                       const std::string& title, const std::string& place,
                                       const std::string& date, const std::string& followUp = "") {
  auto typed = TypeHistory(tmux, key, title, place, date, followUp);
  if (!typed) return typed;
  return Step(tmux, "f", "HISTORY ENTRY MENU");
}

std::uintmax_t Histories(const fs::path& dir) {
  return fs::file_size(dir / "VRNXLOG.DAT") / 188 - 1;
}

std::string Shell(const std::string& command) {
  testing::CommandOutput out = testing::RunShell(command);
  if (out.status != 0) out.text += "\n(exit status not 0)";
  return out.text;
}

TEST(WhereaboutsEndToEnd, TheClashQuestionThenWhereAndShowOnWhatWasFiled) {
  TmuxSession tmux({VARNOLIX_BINARY});
  const fs::path dir = tmux.WorkingDirectory();
  ASSERT_TRUE(tmux.WaitForText(kMainMenu)) << tmux.ScreenText();

  // A slide without histories: its submission files key for key as ever,
  // no question, no bell.
  ASSERT_TRUE(NewSlideToHistories(tmux, "old mill", "89-00001-BA"));
  ASSERT_TRUE(FileHistory(tmux, "a", "OLD MILL", "NORTH JURY", "020189"));
  EXPECT_EQ(tmux.ScreenText().find("File anyway"), std::string::npos);
  EXPECT_EQ(tmux.Bells(), 0);
  ASSERT_TRUE(Step(tmux, "\x1b", kMainMenu));

  // Sold, then sent to a competition afterwards: the question.
  ASSERT_TRUE(NewSlideToHistories(tmux, "red barn", "89-00002-BA"));
  ASSERT_TRUE(FileHistory(tmux, "c", "RED BARN", "JANE DOE", "031290"));
  ASSERT_EQ(Histories(dir), 2u);
  ASSERT_TRUE(TypeHistory(tmux, "a", "RED BARN", "ART FAIR JURY", "040190"));
  ASSERT_TRUE(
      Step(tmux, "f", "Slide 89-00002-BA was sold 03/12/90 to JANE DOE. File anyway? (Y/N)"));
  EXPECT_TRUE(tmux.WaitForBells(1)) << "no bell with the question";
  // N: back on the form with everything typed, nothing written.
  ASSERT_TRUE(Step(tmux, "n", "Select Option ==>"));
  EXPECT_TRUE(tmux.WaitForText("Sent to    ART FAIR JURY")) << tmux.ScreenText();
  EXPECT_TRUE(tmux.WaitForText("Date submitted (mm/dd/yy) 04/01/90")) << tmux.ScreenText();
  EXPECT_EQ(tmux.ScreenText().find("File anyway"), std::string::npos) << tmux.ScreenText();
  EXPECT_EQ(Histories(dir), 2u);
  // Y files it.
  ASSERT_TRUE(Step(tmux, "f", "File anyway? (Y/N)"));
  ASSERT_TRUE(Step(tmux, "y", "HISTORY ENTRY MENU"));
  EXPECT_EQ(Histories(dir), 3u);
  ASSERT_TRUE(Step(tmux, "\x1b", kMainMenu));

  // Shown from 04/15/89 with no closing date, sold at the show: no question.
  ASSERT_TRUE(NewSlideToHistories(tmux, "winter light", "89-00003-BA"));
  ASSERT_TRUE(FileHistory(tmux, "b", "WINTER LIGHT", "CITY GALLERY", "041589"));
  const int bells = tmux.Bells();
  ASSERT_TRUE(FileHistory(tmux, "c", "WINTER LIGHT", "JOHN ROE", "050189"));
  EXPECT_EQ(tmux.ScreenText().find("File anyway"), std::string::npos);
  EXPECT_EQ(tmux.Bells(), bells);
  EXPECT_EQ(Histories(dir), 5u);
  ASSERT_TRUE(Step(tmux, "\x1b", kMainMenu));
  tmux.SendKeys("q");
  ASSERT_TRUE(tmux.WaitForExit().has_value());

  const std::string tool = std::string("'") + VARNOLIX_TOOL_BINARY + "' ";
  const std::string d = " --dir '" + dir.string() + "'";
  // On 04/20/89 the first work is out at its competition, the third at its
  // show, the second still in the studio.
  EXPECT_EQ(Shell(tool + "where --on 04/20/1989" + d),
            "Whereabouts on 04/20/1989: 3 slides\n"
            "SLIDE       TITLE           STATE     PLACE           SINCE      UNTIL\n"
            "89-00002-BA RED BARN        in studio\n"
            "89-00001-BA OLD MILL        out       NORTH JURY      02/01/1989 no return date\n"
            "89-00003-BA WINTER LIGHT    out       CITY GALLERY    04/15/1989 no return date\n");
  EXPECT_EQ(Shell(tool + "where --out --on 04/20/1990" + d),
            "Whereabouts on 04/20/1990: 1 slide\n"
            "SLIDE       TITLE           STATE     PLACE           SINCE      UNTIL\n"
            "89-00001-BA OLD MILL        out       NORTH JURY      02/01/1989 no return date\n");
  EXPECT_EQ(Shell(tool + "where --on 04/20/1990 --format csv" + d),
            "slide_number,title,state,place,since,until\r\n"
            "89-00001-BA,OLD MILL,out,NORTH JURY,1989-02-01,\r\n"
            "89-00002-BA,RED BARN,gone,JANE DOE,1990-03-12,\r\n"
            "89-00003-BA,WINTER LIGHT,gone,JOHN ROE,1989-05-01,\r\n");
  const std::string sheet = Shell(tool + "show 2" + d);
  EXPECT_EQ(sheet.rfind("Slide 89-00002-BA  RED BARN\n", 0), 0u) << sheet;
  EXPECT_NE(sheet.find("  sold to JANE DOE on 03/12/1990\n\nHistories: 2\n\n"
                       "03/12/1990  sale        JANE DOE\n"),
            std::string::npos)
      << sheet;
  EXPECT_NE(sheet.find("\n04/01/1990  submission  ART FAIR JURY\n"), std::string::npos) << sheet;
  EXPECT_LT(sheet.find("03/12/1990  sale"), sheet.find("04/01/1990  submission")) << sheet;
}

// On a clock of Christmas 2026, a show from 12/01/26 to 01/15/27 ends in
// 2027: the work is out, a second show elsewhere meanwhile brings the
// question, and the tool's where and export read the closing date as 2027.
TEST(WhereaboutsEndToEnd, AShowIntoNextYearKeepsTheWorkOutOnChristmas2026) {
  const auto christmas = testing::FixedClockEnvironment("2026-12-25 10:00:00");
  ASSERT_FALSE(christmas.empty()) << "libfaketime is missing (scripts/deps.sh installs it)";
  TmuxSession::Options options;
  options.environment = christmas;
  TmuxSession tmux({VARNOLIX_BINARY}, options);
  const fs::path dir = tmux.WorkingDirectory();
  ASSERT_TRUE(tmux.WaitForText(kMainMenu)) << tmux.ScreenText();

  ASSERT_TRUE(NewSlideToHistories(tmux, "harbor", "89-00001-BA"));
  ASSERT_TRUE(FileHistory(tmux, "b", "HARBOR", "WINTER SALON", "120126", "011527"));
  ASSERT_EQ(Histories(dir), 1u);
  ASSERT_TRUE(TypeHistory(tmux, "b", "HARBOR", "HARBOR HALL", "122026"));
  ASSERT_TRUE(
      Step(tmux, "f", "Slide 89-00001-BA is out at WINTER SALON since 12/01/26 until 01/15/27."));
  EXPECT_TRUE(tmux.WaitForText("File anyway? (Y/N)")) << tmux.ScreenText();
  ASSERT_TRUE(Step(tmux, "n", "Select Option ==>"));
  EXPECT_EQ(Histories(dir), 1u);
  ASSERT_TRUE(Step(tmux, "\x1b", "HISTORY ENTRY MENU"));
  ASSERT_TRUE(Step(tmux, "\x1b", kMainMenu));
  tmux.SendKeys("q");
  ASSERT_TRUE(tmux.WaitForExit().has_value());
  EXPECT_EQ(Histories(dir), 1u);

  const std::string tool = testing::EnvPrefix(christmas) + "'" + VARNOLIX_TOOL_BINARY +
                           "' --dir '" + dir.string() + "' ";
  EXPECT_EQ(Shell(tool + "where"),
            "Whereabouts on 12/25/2026: 1 slide\n"
            "SLIDE       TITLE           STATE     PLACE           SINCE      UNTIL\n"
            "89-00001-BA HARBOR          out       WINTER SALON    12/01/2026 01/15/2027\n");
  EXPECT_NE(Shell(tool + "where --format csv").find("WINTER SALON,2026-12-01,2027-01-15\r\n"),
            std::string::npos);
  const fs::path out = dir / "export";
  fs::create_directory(out);
  Shell(tool + "export --out '" + out.string() + "'");
  const std::string histories = testing::FileText(out / "histories.csv");
  EXPECT_NE(histories.find(",2026,2026-12-01,2027-01-15"), std::string::npos) << histories;
  const std::string slides = testing::FileText(out / "slides.csv");
  EXPECT_NE(slides.find(",out,WINTER SALON,2026-12-01"), std::string::npos) << slides;
}

}  // namespace
}  // namespace varnolix
