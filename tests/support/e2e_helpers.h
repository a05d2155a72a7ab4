#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "index/index_engine.h"
#include "index/index_request.h"
#include "support/tmux_driver.h"

namespace varnolix::testing {

// One form field typed through the terminal: the keys, then Enter when they
// do not fill the field (a full field moves on by itself).
inline void TypeField(TmuxSession& tmux, const std::string& keys, std::size_t width) {
  if (!keys.empty()) tmux.SendKeys(keys);
  if (keys.size() < width) tmux.SendKey(TmuxSession::Key::kEnter);
}

// What a shell command wrote (standard output and error together) and its
// exit status (-1 when it did not exit normally or could not be started).
struct CommandOutput {
  int status = -1;
  std::string text;
};

inline CommandOutput RunShell(const std::string& command) {
  CommandOutput out;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, got);
  const int status = ::pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// The environment that makes a program's clock say the given local time
// ("2026-12-25 10:00:00") from its start on, through libfaketime (the
// faketime package of scripts/deps.sh); empty when the library is missing.
// The monotonic clock is left alone, so pacing and waits keep real time. A
// sanitizer runtime accepts a library preloaded before it.
inline std::vector<std::pair<std::string, std::string>> FixedClockEnvironment(
    const std::string& localTime) {
  std::filesystem::path library;
  std::error_code error;
  for (const auto& dir : std::filesystem::directory_iterator("/usr/lib", error)) {
    const std::filesystem::path candidate = dir.path() / "faketime" / "libfaketime.so.1";
    if (std::filesystem::exists(candidate, error)) library = candidate;
  }
  if (library.empty()) return {};
  std::string asan = "verify_asan_link_order=0";
  if (const char* given = std::getenv("ASAN_OPTIONS"); given != nullptr && *given != '\0') {
    asan = std::string(given) + ":" + asan;
  }
  return {{"LD_PRELOAD", library.string()},
          {"FAKETIME", "@" + localTime},
          {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
          {"TZ", "UTC"},
          {"ASAN_OPTIONS", asan}};
}

// The same as an env(1) command line prefix for RunShell.
inline std::string EnvPrefix(const std::vector<std::pair<std::string, std::string>>& environment) {
  std::string prefix = "env";
  for (const auto& [name, value] : environment) prefix += " '" + name + "=" + value + "'";
  return prefix + " ";
}

// The built varnolix-tool run with the arguments (already quoted as the
// shell needs them).
inline CommandOutput RunToolBinary(const std::string& arguments) {
  return RunShell(std::string("'") + VARNOLIX_TOOL_BINARY + "' " + arguments);
}

// Keys typed, then the text that must come on the screen.
inline ::testing::AssertionResult KeysThenScreen(TmuxSession& tmux, const std::string& keys,
                                                 const std::string& expected) {
  tmux.SendKeys(keys);
  if (tmux.WaitForText(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "after \"" << keys << "\" no \"" << expected << "\" on the screen:\n"
         << tmux.ScreenText();
}

// Row 1 of the slide display: the slide number, then the record number.
inline std::string SlideDisplayRow(const std::string& number, int record) {
  return "         SLIDE # " + number + std::string(14, ' ') + "VRNXMAIN.DAT Record # " +
         std::to_string(record);
}

// What is typed into the fields of the slide form from the date to the
// medium; the date as typed into its mask (which supplies the "/").
struct SlideFormKeys {
  std::string date;
  std::string height;
  std::string width;
  std::string subject;
  std::string keyWords;
  std::string title;
  std::string media;
};

inline void TypeSlideFields(TmuxSession& tmux, const SlideFormKeys& keys) {
  tmux.SendKeys(keys.date);
  TypeField(tmux, keys.height, 4);
  TypeField(tmux, keys.width, 4);
  TypeField(tmux, keys.subject, 2);
  TypeField(tmux, keys.keyWords, 50);
  TypeField(tmux, keys.title, 50);
  TypeField(tmux, keys.media, 2);
}

// The same with height and width left blank.
inline void TypeSlideForm(TmuxSession& tmux, const std::string& date, const std::string& subject,
                          const std::string& keyWords, const std::string& title,
                          const std::string& media) {
  TypeSlideFields(tmux, {date, "", "", subject, keyWords, title, media});
}

// From the main menu, the slide form of a first slide (91-00001-CA) filled
// in up to its command field: F now files the slide. Call it under
// ASSERT_NO_FATAL_FAILURE.
inline void FillFirstSlideForm(TmuxSession& tmux) {
  tmux.SendKeys("a");
  ASSERT_TRUE(tmux.WaitForText("Select Option ==>")) << tmux.ScreenText();
  TypeSlideFields(tmux, {"3 91", "8", "", "3", "barn", "winter", "1"});
  ASSERT_TRUE(tmux.WaitForText("91-00001-CA")) << tmux.ScreenText();
}

// One slide on the slide form, filed with F: subject 3 and medium 1, so its
// number ends in CA; the date as typed into its mask.
inline void TypeAndFileSlide(TmuxSession& tmux, const std::string& date,
                             const std::string& keyWords, const std::string& title) {
  TypeSlideForm(tmux, date, "3", keyWords, title, "1");
  tmux.SendKeys("f");
}

// The form of one history from the place on, up to its command field: the
// event date as six digits that fill its mask, the follow-up date likewise
// or blank.
inline void TypeHistoryFromPlace(TmuxSession& tmux, const std::string& place,
                                 const std::string& date, const std::string& followUp = "") {
  TypeField(tmux, place, 38);
  TypeField(tmux, "1 MAIN ST", 26);
  TypeField(tmux, "SPRINGFIELD", 19);
  TypeField(tmux, "IL", 13);
  TypeField(tmux, "62701", 5);
  tmux.SendKeys(date);
  TypeField(tmux, followUp, 6);
  TypeField(tmux, "15", 8);
  TypeField(tmux, "SPRING SHOW", 38);
}

// The whole of a file, byte for byte (empty when it cannot be read).
inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The rows of a saved screen under tests/data/screens, as tmux shows them.
inline std::vector<std::string> SavedScreenRows(const std::string& name) {
  std::ifstream in(std::string(VARNOLIX_TEST_DATA) + "/screens/" + name + ".txt");
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

// Every entry of one index, in order: key text and record number.
inline std::vector<std::pair<std::string, int>> IndexEntries(IndexEngine& engine, int ain) {
  IndexRequest r;
  r.MULTKEY = 1;
  r.AIN = static_cast<std::int16_t>(ain);
  r.IndexMode = "F";
  engine.Perform(r);
  std::vector<std::pair<std::string, int>> out;
  while (r.LOCATE == 1) {
    out.emplace_back(r.KEY, r.IndexRecNo);
    r.IndexMode = "N";
    engine.Perform(r);
  }
  return out;
}

}  // namespace varnolix::testing
