#pragma once

#include <string>

#include "platform/screen.h"

namespace varnolix::testing {

// A row's text with trailing blanks removed.
std::string TrimmedRow(const Screen& screen, int row);

// The whole screen as 25 lines of UTF-8 (code page 437 characters shown as
// Unicode), trailing blanks removed.
std::string ScreenText(const Screen& screen);

// Compares the screen with a saved expected screen under tests/data/screens.
// Returns an empty string when they match, else a description of the first
// difference. With VARNOLIX_UPDATE_SCREENS=1 in the environment the saved
// screen is (re)written from the current one instead.
std::string CompareWithSavedScreen(const Screen& screen, const std::string& name);

}  // namespace varnolix::testing
