#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnolix {

// What kind of trouble a problem is; the name is printed with each line, so
// that a user (or a script) can tell the kinds apart.
enum class ProblemKind {
  kFile,                // missing, unreadable, truncated or of the wrong length
  kHeader,              // a header counter that cannot be right
  kPastCounter,         // a record past its header's counter: an interrupted filing
  kField,               // a field outside its range or form
  kLink,                // a link between slides, histories and photo facts
  kIndexStructure,      // the B+-tree of an index
  kMissingEntry,        // an entry a record derives is not in the index
  kExtraEntry,          // an entry no record derives
  kEntryPointsNowhere,  // an entry names a record the data file does not hold
};

std::string_view ProblemKindName(ProblemKind kind);

struct Problem {
  ProblemKind kind;
  std::string file;
  std::int64_t record = 0;  // 0: the file as a whole
  std::string what;
};

// "VRNXLOG.DAT record 7: field: Kind is 9, not 1 to 5"
std::string FormatProblem(const Problem& problem);

// Collects problems, keeping at most perKindLimit lines of one kind in one
// file and counting the rest, so that a lost index reports a few examples
// and a count rather than one line per key.
class ProblemList {
 public:
  explicit ProblemList(std::size_t perKindLimit = 50) : limit_(perKindLimit) {}

  void Add(ProblemKind kind, std::string file, std::int64_t record, std::string what);
  // The kept problems, followed by one line per file and kind that had more.
  std::vector<Problem> Finish() const;
  std::size_t Total() const { return total_; }
  bool Any(ProblemKind kind) const;

 private:
  struct Overflow {
    ProblemKind kind;
    std::string file;
    std::size_t count;
  };
  std::size_t limit_;
  std::size_t total_ = 0;
  std::vector<Problem> kept_;
  std::vector<Overflow> counts_;
};

}  // namespace varnolix
