// One whole working session of a user through the real program in a
// terminal: slides with photo facts and histories typed in, recalled,
// printed, edited and deleted; afterwards the companion tool finds the four
// files sound.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/e2e_helpers.h"
#include "support/tmux_driver.h"

namespace varnolix {
namespace {

constexpr auto Step = testing::KeysThenScreen;
using testing::TmuxSession;
using testing::TypeField;
using Key = TmuxSession::Key;
using namespace std::chrono_literals;

constexpr auto TypeSlide = testing::TypeSlideForm;

// A submission with no follow-up date.
void TypeSubmission(TmuxSession& tmux, const std::string& place, const std::string& date) {
  testing::TypeHistoryFromPlace(tmux, place, date);
}

::testing::AssertionResult Escape(TmuxSession& tmux, const std::string& expected) {
  tmux.SendKey(Key::kEscape);
  if (tmux.WaitForText(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "after Esc no \"" << expected << "\" on the screen:\n"
                                       << tmux.ScreenText();
}

constexpr auto ReadFile = testing::FileText;

TEST(UserSessionEndToEnd, SlidesHistoriesPhotoFactsRecallPrintEditAndDelete) {
  TmuxSession tmux({VARNOLIX_BINARY});
  const std::filesystem::path dir = tmux.WorkingDirectory();
  ASSERT_TRUE(tmux.WaitForText("A B C D E F G H Q ==>")) << tmux.ScreenText();

  // A watercolour with two submissions, entered straight after the slide.
  ASSERT_TRUE(Step(tmux, "a", "Select Option ==>"));
  TypeSlide(tmux, "0589", "2", "barn,red", "red barn", "1");
  ASSERT_TRUE(tmux.WaitForText("89-00001-BA")) << tmux.ScreenText();
  ASSERT_TRUE(Step(tmux, "a", "HISTORY ENTRY MENU"));
  ASSERT_TRUE(Step(tmux, "a", "TITLE:   RED BARN"));
  TypeSubmission(tmux, "CITY GALLERY", "041589");
  ASSERT_TRUE(Step(tmux, "f", "HISTORY ENTRY MENU"));
  ASSERT_TRUE(Step(tmux, "a", "TITLE:   RED BARN"));
  TypeSubmission(tmux, "TOWN MUSEUM", "060189");
  // The first submission has no return date: the work is still out there.
  ASSERT_TRUE(
      Step(tmux, "f", "Slide 89-00001-BA is out at CITY GALLERY since 04/15/89 (no return date)."));
  ASSERT_TRUE(Step(tmux, "y", "HISTORY ENTRY MENU"));
  ASSERT_TRUE(Escape(tmux, "A B C D E F G H Q ==>"));

  // A colour photograph, which leads to its photo facts.
  ASSERT_TRUE(Step(tmux, "a", "Select Option ==>"));
  TypeSlide(tmux, "0391", "3", "snow", "winter light", "18");
  ASSERT_TRUE(tmux.WaitForText("91-00002-CR")) << tmux.ScreenText();
  ASSERT_TRUE(Step(tmux, "f", "PHOTO FACTS"));
  TypeField(tmux, "NIKON F", 21);
  TypeField(tmux, "50mm", 17);
  tmux.SendKey(Key::kEnd);
  ASSERT_TRUE(Step(tmux, "f", "S L I D E S"));
  ASSERT_TRUE(Escape(tmux, "A B C D E F G H Q ==>"));

  // Recall the photograph by its number, with its photo facts, and print it.
  ASSERT_TRUE(Step(tmux, "d", "SLIDE RECALL/PRINT MENU"));
  ASSERT_TRUE(Step(tmux, "h", "Type in the slide #"));
  TypeField(tmux, "2", 11);
  ASSERT_TRUE(tmux.WaitForText("Camera: NIKON F")) << tmux.ScreenText();
  EXPECT_TRUE(tmux.WaitForText("Title: WINTER LIGHT"));
  ASSERT_TRUE(Step(tmux, "p", "SLIDE RECALL/PRINT MENU"));
  ASSERT_TRUE(Escape(tmux, "A B C D E F G H Q ==>"));

  // All histories to the printer.
  ASSERT_TRUE(Step(tmux, "g", "HISTORY PRINT-OUT MENU"));
  ASSERT_TRUE(Step(tmux, "b", "HISTORY PRINT-OUT MENU"));
  ASSERT_TRUE(Escape(tmux, "A B C D E F G H Q ==>"));

  // The watercolour was made in 1990, not 1989: edit its date.
  ASSERT_TRUE(Step(tmux, "d", "SLIDE RECALL/PRINT MENU"));
  ASSERT_TRUE(Step(tmux, "h", "Type in the slide #"));
  TypeField(tmux, "1", 11);
  ASSERT_TRUE(tmux.WaitForText("SLIDE # 89-00001-BA")) << tmux.ScreenText();
  ASSERT_TRUE(Step(tmux, "e", "Editing slide entry"));
  tmux.SendKey(Key::kHome);
  tmux.SendKeys("0590");
  tmux.SendKey(Key::kEnd);
  ASSERT_TRUE(Step(tmux, "f", "SLIDE RECALL/PRINT MENU"));
  ASSERT_TRUE(Step(tmux, "h", "Type in the slide #"));
  TypeField(tmux, "1", 11);
  ASSERT_TRUE(tmux.WaitForText("SLIDE # 90-00001-BA")) << tmux.ScreenText();
  ASSERT_TRUE(Escape(tmux, "SLIDE RECALL/PRINT MENU"));
  ASSERT_TRUE(Escape(tmux, "A B C D E F G H Q ==>"));

  // Delete the first submission, then the photograph with its photo facts.
  ASSERT_TRUE(Step(tmux, "h", "UTILITY MENU"));
  ASSERT_TRUE(Step(tmux, "b", "Hit <D> to recall histories"));
  ASSERT_TRUE(Step(tmux, "d", "HISTORIES of a specific SLIDE NUMBER"));
  ASSERT_TRUE(Step(tmux, "a", "Type in the slide #"));
  TypeField(tmux, "1", 11);
  ASSERT_TRUE(tmux.WaitForText("CITY GALLERY")) << tmux.ScreenText();
  EXPECT_TRUE(tmux.WaitForText("90-00001-BA")) << "the history carries the new slide number";
  ASSERT_TRUE(Step(tmux, "d", "Delete permanently removes this history"));
  ASSERT_TRUE(Step(tmux, "y", "UTILITY MENU"));
  ASSERT_TRUE(Step(tmux, "a", "Type in the slide #"));
  TypeField(tmux, "2", 11);
  ASSERT_TRUE(tmux.WaitForText("To start deletion of this slide")) << tmux.ScreenText();
  ASSERT_TRUE(Step(tmux, "d", "PHOTOFACTS DO EXIST"));
  ASSERT_TRUE(Step(tmux, "y", "A) DELETE a SLIDE"));
  ASSERT_TRUE(Escape(tmux, "A B C D E F G H Q ==>"));

  // The slide's remaining history is the second submission only.
  ASSERT_TRUE(Step(tmux, "e", "HISTORIES of a specific SLIDE NUMBER"));
  ASSERT_TRUE(Step(tmux, "a", "Type in the slide #"));
  TypeField(tmux, "1", 11);
  ASSERT_TRUE(tmux.WaitForText("TOWN MUSEUM")) << tmux.ScreenText();
  EXPECT_FALSE(tmux.WaitForText("CITY GALLERY", 200ms));
  ASSERT_TRUE(Escape(tmux, "HISTORY RECALL/PRINT MENU"));
  ASSERT_TRUE(Escape(tmux, "A B C D E F G H Q ==>"));

  tmux.SendKeys("q");
  const std::optional<int> status = tmux.WaitForExit();
  ASSERT_TRUE(status.has_value()) << tmux.ScreenText();
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(tmux.TtyAfter(), tmux.TtyBefore());

  // The print-outs reached the printer file.
  const std::string printed = ReadFile(dir / "VRNXPRN.TXT");
  EXPECT_NE(printed.find("SLIDE # 91-00002-CR"), std::string::npos) << printed;
  EXPECT_NE(printed.find("PHOTOFACTS - VRNXCAMR.DAT record #:  2"), std::string::npos);
  EXPECT_NE(printed.find("CITY GALLERY"), std::string::npos);
  EXPECT_NE(printed.find("TOWN MUSEUM"), std::string::npos);

  // And the companion tool finds every file and every index entry sound.
  const std::string command =
      std::string("'") + VARNOLIX_TOOL_BINARY + "' --dir '" + dir.string() + "' check 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string report;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) report.append(buffer, got);
  const int checkStatus = ::pclose(pipe);
  EXPECT_TRUE(WIFEXITED(checkStatus) && WEXITSTATUS(checkStatus) == 0) << report;
  EXPECT_NE(report.find("no problems"), std::string::npos) << report;
  EXPECT_NE(report.find("1 live slide and 1 deleted, 1 history"), std::string::npos) << report;
}

}  // namespace
}  // namespace varnolix
