#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/console.h"

namespace varnolix {

// The fields of the current entry form, as parallel columns indexed 1..21
// (index 0 is not a field). The last field is always the command field.
struct FormFieldTable {
  static constexpr int kCapacity = 21;
  template <typename T>
  using Column = std::array<T, kCapacity + 1>;

  Column<int> FieldRow{};
  Column<int> FieldCol{};
  Column<int> FieldWidth{};
  Column<std::string> FieldType;
  Column<std::string> FieldMask;
  Column<std::string> OptionLetters;
  Column<int> FieldLeft{};
  Column<int> FieldRight{};
  Column<int> FieldUp{};
  Column<int> FieldDown{};
  Column<std::string> FieldValue;
  Column<std::string> FieldPrevious;
  int FieldCount = 0;
  int CurField = 0;
};

// Everything the screen and form kit works on: the console, the form table
// and the values carried from form to form. Owned by the session; never
// global.
struct Ui {
  explicit Ui(Console& c) : console(c) {}
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  Screen& screen() { return console.screen(); }

  Console& console;
  FormFieldTable form;
  // The last value the prompt line returned with Enter.
  std::string LastPromptEntry;
};

}  // namespace varnolix
