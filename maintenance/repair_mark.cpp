#include "maintenance/repair_mark.h"

#include <fstream>
#include <iterator>

namespace varnolix {

bool WriteRepairMark(const std::filesystem::path& dir, const std::string& why) noexcept {
  try {
    std::ofstream out(dir / kRepairMarkName, std::ios::trunc);
    out << why << "\n";
    out.flush();
    return static_cast<bool>(out);
  } catch (...) {
    return false;
  }
}

std::optional<std::string> ReadRepairMark(const std::filesystem::path& dir) {
  const std::filesystem::path path = dir / kRepairMarkName;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  // The mark is ours, but read it as any file: a line of reasonable length
  // of printable text.
  if (line.size() > 200) line.resize(200);
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  }
  return line;
}

void RemoveRepairMark(const std::filesystem::path& dir) {
  std::error_code ignored;
  std::filesystem::remove(dir / kRepairMarkName, ignored);
}

}  // namespace varnolix
