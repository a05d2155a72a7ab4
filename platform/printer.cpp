/*
 * Appends print-outs to a text file as UTF-8. Lines and form feeds both go through Append, which
 * opens the file when none is open, tracks its length, and on failure closes it, so that the next
 * print opens it again.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/cp437.h"
#include "platform/record_file.h"

namespace varnolix {

FilePrinter::~FilePrinter() {
  EndPrintOut();
}

void FilePrinter::EndPrintOut() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

bool FilePrinter::Append(std::string_view bytes) {
  if (fd_ < 0) {
    fd_ = OpenRegularFile(path_, O_WRONLY | O_APPEND, true, lastError_, Links::kRefuse);
    if (fd_ < 0) return false;
    ++opens_;
    struct stat st {};
    size_ = ::fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as a full disk, since retrying could go on for ever. With 100
    // bytes in the file and 25 of a 40-byte line written, the cut below goes back to 100.
    const int error = put < 0 ? errno : ENOSPC;
    lastError_ = "Cannot write " + path_.string() + ": " + std::strerror(error);
    // Part of a line would run into whatever is printed next.
    if (done > 0 && size_ >= 0) (void)::ftruncate(fd_, static_cast<off_t>(size_));
    EndPrintOut();
    return false;
  }
  if (size_ >= 0) size_ += static_cast<std::int64_t>(done);
  lastError_.clear();
  return true;
}

bool FilePrinter::PrintLine(std::string_view line) {
  // Lines hold code page 437 text as the screen does; tabs and other control
  // bytes go through unchanged.
  line_.clear();
  line_ += Cp437ToUtf8(line, ControlBytes::kKeep);
  line_.push_back('\n');
  return Append(line_);
}

bool FilePrinter::FormFeed() {
  return Append("\f");
}

}  // namespace varnolix
