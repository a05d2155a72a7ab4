#pragma once

#include <cstdint>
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
  // The end of a print-out run: what the run printed is handed on and the
  // printer let go. Printing again starts the next run.
  virtual void EndPrintOut() {}
};

// Appends to a text file (VRNXPRN.TXT in the data directory), code page 437
// characters converted to UTF-8, so the user can view or print it.
//
// The file is opened at the first line of a print-out run and closed by
// EndPrintOut (or the destructor). Every line goes to the file at once, in
// one write of the whole line, so that a print-out ended half-way (the
// program killed) leaves the lines printed so far, and whole lines only: a
// line the file could not take in full (a full disk) is taken back out.
// Only a regular file is printed to, and never through a symbolic link: a
// link in the file's place is refused (the print fails, LastError says why)
// and whatever it points to is left untouched.
class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::filesystem::path path) : path_(std::move(path)) {}
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  bool PrintLine(std::string_view line) override;
  bool FormFeed() override;
  void EndPrintOut() override;
  const std::filesystem::path& Path() const { return path_; }
  // Why the last print failed ("" after a print that worked).
  const std::string& LastError() const { return lastError_; }
  // How many times the file has been opened (for tests of the run).
  int Opens() const { return opens_; }

 private:
  bool Append(std::string_view bytes);
  std::filesystem::path path_;
  int fd_ = -1;
  int opens_ = 0;
  // The file's length after the last whole line; -1 when unknown.
  std::int64_t size_ = -1;
  std::string lastError_;
  std::string line_;  // reused for each line, so printing allocates nothing
};

}  // namespace varnolix
