#include "platform/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/cp437.h"

namespace varnolix {

bool FilePrinter::Append(std::string_view bytes) {
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool FilePrinter::PrintLine(std::string_view line) {
  // Lines hold code page 437 text as the screen does; tabs and other control
  // bytes go through unchanged.
  std::string out = Cp437ToUtf8(line, ControlBytes::kKeep);
  out.push_back('\n');
  return Append(out);
}

bool FilePrinter::FormFeed() {
  return Append("\f");
}

}  // namespace varnolix
