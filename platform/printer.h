#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varnolix {

// The line printer: plain text lines and form feeds. A failed print reports
// false; printing never stops the program.
class Printer {
 public:
  virtual ~Printer() = default;
  virtual bool PrintLine(std::string_view line) = 0;
  virtual bool FormFeed() = 0;
};

// Appends to a text file (VRNXPRN.TXT in the data directory), code page 437
// characters converted to UTF-8, so the user can view or print it.
class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::filesystem::path path) : path_(std::move(path)) {}
  bool PrintLine(std::string_view line) override;
  bool FormFeed() override;
  const std::filesystem::path& Path() const { return path_; }

 private:
  bool Append(std::string_view bytes);
  std::filesystem::path path_;
};

}  // namespace varnolix
