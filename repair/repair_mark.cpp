#include "repair/repair_mark.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/record_file.h"

namespace varnolix {

namespace {

// Writes all of text to fd; false when the file did not take it all.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

bool WriteRepairMark(const std::filesystem::path& dir, const std::string& why) noexcept {
  try {
    std::string problem;
    const int fd =
        OpenRegularFile(dir / kRepairMarkName, O_WRONLY | O_TRUNC, true, problem, Links::kRefuse);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, why + "\n");
    return ::close(fd) == 0 && written;
  } catch (...) {
    return false;
  }
}

std::optional<std::string> ReadRepairMark(const std::filesystem::path& dir) {
  const std::filesystem::path path = dir / kRepairMarkName;
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return std::nullopt;
  std::string problem;
  const int fd = OpenRegularFile(path, O_RDONLY, false, problem, Links::kRefuse);
  // Something other than our own small file in the mark's place (a link, a
  // FIFO) is not read, but still asks for the rebuild the mark stands for.
  if (fd < 0) return std::string(kRepairMarkName) + " is not a regular file; not read";
  std::string line;
  char buffer[256];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    line.append(buffer, static_cast<std::size_t>(got));
    if (line.find('\n') != std::string::npos || line.size() > 200) break;
  }
  ::close(fd);
  if (const std::size_t end = line.find('\n'); end != std::string::npos) line.resize(end);
  // The mark is ours, but read it as any file: a line of reasonable length
  // of printable text.
  if (line.size() > 200) line.resize(200);
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  }
  return line;
}

void RemoveRepairMark(const std::filesystem::path& dir) {
  // Removes the name itself: a link in its place goes, its target stays.
  std::error_code ignored;
  std::filesystem::remove(dir / kRepairMarkName, ignored);
}

}  // namespace varnolix
