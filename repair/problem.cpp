/*
 * Add counts every problem under its pair of kind and file name, and keeps the text only while
 * that pair's count is within the limit. Finish joins the kept lines with one summary line for
 * each pair that went over, and FormatProblem turns a problem into a printed line. Any asks the
 * counts, not the kept lines.
 */
#include "repair/problem.h"

#include <algorithm>

namespace varnolix {

std::string_view ProblemKindName(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kFile: return "file";
    case ProblemKind::kHeader: return "header";
    case ProblemKind::kPastCounter: return "past counter";
    case ProblemKind::kField: return "field";
    case ProblemKind::kLink: return "link";
    case ProblemKind::kIndexStructure: return "index structure";
    case ProblemKind::kMissingEntry: return "missing entry";
    case ProblemKind::kExtraEntry: return "extra entry";
    case ProblemKind::kEntryPointsNowhere: return "entry points nowhere";
  }
  return "problem";
}

std::string FormatProblem(const Problem& p) {
  std::string line = p.file;
  if (p.record != 0) line += " record " + std::to_string(p.record);
  line += ": ";
  line += ProblemKindName(p.kind);
  line += ": ";
  line += p.what;
  return line;
}

void ProblemList::Add(ProblemKind kind, std::string file, std::int64_t record, std::string what) {
  ++total_;
  auto it = std::find_if(counts_.begin(), counts_.end(),
                         [&](const Overflow& o) { return o.kind == kind && o.file == file; });
  if (it == counts_.end()) {
    counts_.push_back({kind, file, 0});
    it = counts_.end() - 1;
  }
  // With the default limit of 50, the 53rd problem of a pair is counted but not kept, and Finish
  // adds "3 more of this kind left out (53 in all)". The strings are moved only here, after the
  // search has compared file.
  if (++it->count <= limit_) kept_.push_back({kind, std::move(file), record, std::move(what)});
}

std::vector<Problem> ProblemList::Finish() const {
  std::vector<Problem> out = kept_;
  for (const Overflow& o : counts_) {
    if (o.count > limit_) {
      out.push_back({o.kind, o.file, 0,
                     std::to_string(o.count - limit_) + " more of this kind left out (" +
                         std::to_string(o.count) + " in all)"});
    }
  }
  return out;
}

bool ProblemList::Any(ProblemKind kind) const {
  return std::any_of(counts_.begin(), counts_.end(),
                     [&](const Overflow& o) { return o.kind == kind; });
}

}  // namespace varnolix
