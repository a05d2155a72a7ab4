/*
 * Prints the deleted slides and histories of a data directory, or brings one slide or history
 * back, and turns the outcome into text and an exit status. CheckUndeleteArguments has to pass
 * first, without help set, because Undelete converts the history number and takes the first
 * operand without testing them again. Undelete then keeps a fixed order: check the files, plan,
 * stop on a refusal or a dry run, take a snapshot, apply, check again. Listing reads the files and
 * the snapshots and writes nothing. Record text is CP437 in the files and becomes UTF-8 on its way
 * to the streams.
 */
#include "tool/undelete_command.h"

#include <cstdint>
#include <map>
#include <span>

#include "backup/snapshot.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "records/file_names.h"
#include "repair/integrity_check.h"
#include "repair/problem.h"
#include "tool/tool_cli.h"
#include "undelete/undelete.h"

namespace varnolix {

// The words "after" and "by" in this text are the ones DeletionTimes builds, so a change to one
// needs a change to the other.
const char* const kDeletedUsage =
    "Usage: varnolix-tool deleted [--dir DIR]\n"
    "\n"
    "Lists the deleted slides (record, slide number, title, the deleted histories\n"
    "and photo facts that name them, and whether their records are whole or what\n"
    "is damaged) and the deleted histories (record, slide, kind, date, place, and\n"
    "whether their slide is live). A deletion keeps every field of a record but\n"
    "its record number, so a whole one can come back with undelete. The files\n"
    "do not record when a slide was deleted; the snapshots in backups/ beside\n"
    "them tell it when they hold the slide live (\"deleted after\" the newest such\n"
    "snapshot, \"by\" the next one). Changes nothing.\n";

// Of the refusals named here, clashes and damaged records come from PlanUndelete, while the check
// and the snapshot are tried in Undelete itself.
const char* const kUndeleteUsage =
    "Usage: varnolix-tool undelete [--dir DIR] SLIDE [--slide-only] [--dry-run]\n"
    "       varnolix-tool undelete [--dir DIR] --history N [--dry-run]\n"
    "\n"
    "Brings the deleted slide SLIDE (its slide number, or its sequence) back with\n"
    "its number, its deleted histories and its deleted photo facts: the records\n"
    "are marked live again and their entries put back into the index, and the\n"
    "program shows them as before the deletion. The files cannot tell which\n"
    "histories were deleted with the slide, so all its deleted histories come\n"
    "back. A snapshot of the files as they were is taken first (in backups/\n"
    "beside them), then the four files are replaced as one change.\n"
    "\n"
    "  --slide-only  bring the slide alone; its histories and photo facts stay\n"
    "                deleted (its link to the photo facts is cleared)\n"
    "  --history N   bring back history record N (see deleted) of a live slide\n"
    "  --dry-run     say what would come back and change nothing\n"
    "\n"
    "Refused, with the reason, when a record is damaged, when the slide's number\n"
    "is taken by a live slide, when its photo facts would clash with live ones,\n"
    "when the files have problems (check names them), or when no snapshot can be\n"
    "taken first.\n"
    "\n"
    "Exit status 0 when done (or, with --dry-run, when it could be done), 1 when\n"
    "refused.\n";

namespace {

// Trims first and converts second, so that the padding of a field does not reach the output.
std::string Text(const std::string& cp437) {
  return Cp437ToUtf8(Trim(cp437));
}

std::string KindName(int kind) {
  static constexpr const char* kKinds[] = {"submission", "show", "sale", "gift", "award"};
  // Kinds count from 1, so 3 takes kKinds[2], "sale". A number outside the array, such as 0 or 6,
  // is shown as it is: "kind 6".
  return kind >= 1 && kind <= 5 ? kKinds[kind - 1] : "kind " + std::to_string(kind);
}

std::string Records(const std::vector<std::int64_t>& records) {
  std::string text;
  // The separator goes before each entry but the first: records 7 and 8 give "7, 8", and an empty
  // list gives an empty text.
  for (std::size_t i = 0; i < records.size(); ++i)
    text += (i > 0 ? ", " : "") + std::to_string(records[i]);
  return text;
}

// When each deleted slide record was deleted, as far as the snapshots in
// backups tell: after the newest snapshot that holds it live, and (when a
// later one holds it deleted) by the oldest of those. Slides no snapshot
// holds live are left out.
std::map<std::int64_t, std::string> DeletionTimes(const std::vector<DeletedSlide>& slides,
                                                  const std::filesystem::path& backups) {
  std::map<std::int64_t, std::string> times;
  std::map<std::int64_t, std::int64_t> deletedBy;  // the oldest later snapshot holding it deleted
  std::vector<SnapshotInfo> snapshots = ListSnapshots(backups);
  // Slides still without an answer. At 0 the walk stops, which spares reading the older snapshots.
  std::size_t open = slides.size();
  // The reverse walk relies on ListSnapshots giving the oldest first. With Monday live and Tuesday
  // and Wednesday deleted, Wednesday sets deletedBy, Tuesday overwrites it, and Monday, the first
  // live hit, gives "after Monday, by Tuesday".
  for (auto it = snapshots.rbegin(); it != snapshots.rend() && open > 0; ++it) {
    DataFilesCopy copy;
    try {
      copy = ReadSnapshotFiles(it->path);
    } catch (const SnapshotError&) {
      // A snapshot that cannot be read is passed over: the span between "after" and "by" may get
      // wider, but the others still count.
      continue;
    }
    // Entry 1 is taken as the slide file, since its bytes are decoded as SlideRecord below; a
    // snapshot without it tells nothing.
    const std::optional<std::string>& file = copy.files[1];
    if (!file) continue;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file->data());
    // The division drops an incomplete record at the end, so the decoding below stays inside the
    // bytes of the file.
    const std::int64_t records = static_cast<std::int64_t>(file->size() / SlideRecord::kLength);
    for (const DeletedSlide& slide : slides) {
      // An older snapshot must not replace a time already found, and its slide file may be too
      // short to hold the record.
      if (times.count(slide.record) || slide.record > records) continue;
      // Records count from 1, so record 13 starts after 12 whole records. ListDeleted gives
      // numbers from 2 up, so the offset cannot be negative.
      const SlideRecord then = SlideRecord::DecodeFrom(
          std::span(bytes + (slide.record - 1) * SlideRecord::kLength, SlideRecord::kLength));
      // A live record carries its own number and a deleted one carries 0; a record with another
      // value is evidence for neither.
      if (then.RecordNumber == slide.record) {
        std::string when = "after " + FormatSnapshotTime(it->time);
        if (const auto by = deletedBy.find(slide.record); by != deletedBy.end())
          when += ", by " + FormatSnapshotTime(by->second);
        times[slide.record] = when;
        --open;
      } else if (then.RecordNumber == 0) {
        deletedBy[slide.record] = it->time;
      }
    }
  }
  return times;
}

std::string Histories(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " history" : " histories");
}

// "slide 91-00012-CR "WINTER LIGHT" (record 13), 2 histories (records 7, 8)
// and its photo facts (record 4 of VRNXCAMR.DAT)".
std::string Described(const UndeletePlan& plan) {
  std::string text;
  // A slideRecord of 0 marks a plan for a single history of a live slide. In a slide plan, missing
  // parts are named outright, so --slide-only reads ", no history and no photo facts".
  if (plan.slideRecord != 0) {
    text = "slide " + Text(plan.slideNumber) + " \"" + Text(plan.title) + "\" (record " +
           std::to_string(plan.slideRecord) + ")";
    text += plan.histories.empty() ? ", no history"
                                   : ", " + Histories(plan.histories.size()) + " (records " +
                                         Records(plan.histories) + ")";
    text += plan.photoRecord != 0
                ? " and its photo facts (record " + std::to_string(plan.photoRecord) + " of " +
                      kPhotoFileName + ")"
                : " and no photo facts";
  } else {
    text = "history record " + Records(plan.histories) + " of slide " + Text(plan.slideNumber) +
           " \"" + Text(plan.title) + "\"";
  }
  return text;
}

}  // namespace

std::string CheckUndeleteArguments(const std::string& command,
                                   const std::vector<std::string>& operands,
                                   const UndeleteArguments& options, bool help) {
  // For deleted the operands alone are judged; the undelete options are not looked at.
  if (command == "deleted") {
    if (!operands.empty()) return "unexpected argument '" + operands[0] + "'";
    return "";
  }
  if (options.history) {
    if (!operands.empty()) return "undelete takes a slide or --history N, not both";
    if (options.slideOnly) return "--slide-only is for a slide, not --history";
    const std::string& n = *options.history;
    // One to five characters, digits alone, so the std::stoll in Undelete can neither throw nor
    // overflow. "00007" passes and means 7; a number with no filed record passes too and is
    // refused by PlanUndelete.
    if (n.empty() || n.size() > 5 || n.find_first_not_of("0123456789") != std::string::npos)
      return "--history needs a history record number (see deleted), not '" + n + "'";
    return "";
  }
  if (operands.size() > 1) return "unexpected argument '" + operands[1] + "'";
  // With help a missing slide is no error, but Undelete must not be called then, as it takes
  // operands.front(). An empty string counts as an operand here and is refused later, when
  // FindFiledSlide finds nothing for it.
  if (operands.empty() && !help) return "undelete needs a slide number, or --history N";
  return "";
}

int ListDeletedRecords(const std::filesystem::path& dir, const std::filesystem::path& backups,
                       std::ostream& out, std::ostream& err) {
  std::error_code error;
  if (!std::filesystem::exists(dir / kSlideFileName, error)) {
    err << "varnolix-tool: " << (dir / kSlideFileName).string() << " is missing\n";
    return kToolProblems;
  }
  // ListDeleted finds the slides, and DeletionTimes then looks up just those in the snapshots.
  // Unlike in Undelete, no check of the directory comes first.
  const DeletedRecords list = ListDeleted(LoadDataSet(dir));
  const std::map<std::int64_t, std::string> times = DeletionTimes(list.slides, backups);
  out << "Deleted slides:\n";
  if (list.slides.empty()) out << "  none\n";
  std::size_t whole = 0;
  for (const DeletedSlide& s : list.slides) {
    // A slide is missing from times when no readable snapshot holds it live, even if one holds it
    // deleted; it then gets the day not known.
    out << "  " << Text(s.slideNumber) << "  \"" << Text(s.title) << "\"  record " << s.record
        << ": " << (s.histories.empty() ? "no deleted history" : Histories(s.histories.size()))
        << ", " << (s.photoRecord != 0 ? "photo facts" : "no photo facts") << "; deleted "
        << (times.count(s.record) ? times.at(s.record) : std::string("on a day not known")) << "; ";
    // Empty damage is the sign of a whole slide; the count goes into the closing line.
    if (s.damage.empty()) {
      ++whole;
      out << "whole\n";
    } else {
      out << "damaged: " << Cp437ToUtf8(s.damage) << "\n";
    }
  }
  out << "Deleted histories:\n";
  if (list.histories.empty()) out << "  none\n";
  // Histories of deleted slides appear here as well as in the counts above. The hint differs
  // because PlanHistory refuses a history whose slide is deleted.
  for (const DeletedHistory& h : list.histories) {
    out << "  record " << h.record << "  slide " << Text(h.slideNumber) << "  " << KindName(h.kind)
        << "  " << Text(h.eventDate) << "  " << Text(h.place) << "  ("
        << (h.slideLive ? "slide live: undelete --history " + std::to_string(h.record)
                        : std::string("slide deleted: comes back with it"))
        << ")\n";
  }
  out << "deleted: " << list.slides.size() << (list.slides.size() == 1 ? " slide" : " slides")
      << " (" << whole << " whole), " << Histories(list.histories.size()) << "\n";
  // Damaged slides do not change the status, since the listing itself has succeeded.
  return kToolOk;
}

int Undelete(const std::filesystem::path& dir, const std::filesystem::path& backups,
             const std::vector<std::string>& operands, const UndeleteArguments& options,
             std::ostream& out, std::ostream& err) {
  std::error_code error;
  if (!std::filesystem::exists(dir / kSlideFileName, error)) {
    err << "varnolix-tool: " << (dir / kSlideFileName).string() << " is missing\n";
    return kToolProblems;
  }
  // The records come back into files the check calls sound, so that a
  // problem with them live is one the undelete would make.
  if (const CheckReport before = CheckDataDirectory(dir); !before.Sound()) {
    err << "varnolix-tool: undelete: the files in " << dir.string()
        << " have problems (varnolix-tool check names them); mend them first "
           "(varnolix-tool rebuild-index)\n";
    return kToolProblems;
  }
  UndeleteRequest request;
  if (options.history) {
    request.history = std::stoll(*options.history);
  } else {
    request.slide = operands.front();
  }
  request.slideOnly = options.slideOnly;
  // Planning works on records in memory, so a refusal here leaves the directory and the backups as
  // they were.
  const UndeletePlan plan = PlanUndelete(LoadDataSet(dir), request);
  if (!plan.refusal.empty()) {
    err << "varnolix-tool: undelete: refused: " << Cp437ToUtf8(plan.refusal) << "\n";
    return kToolProblems;
  }
  // Tested after the plan, so a dry run meets the same refusals from it as a real run, and before
  // the snapshot, so it adds nothing to backups either.
  if (options.dryRun) {
    out << "undelete: would bring back " << Described(plan) << "; nothing is written with "
        << "--dry-run\n";
    // clearPhotoLink is set when --slide-only leaves deleted photo facts behind; a slide that had
    // none gets no such line.
    if (plan.clearPhotoLink) out << "undelete: its photo facts would stay deleted\n";
    return kToolOk;
  }
  // The present state is kept first, so that the undelete itself can be
  // undone with restore; without that safety net nothing is changed.
  try {
    const std::optional<SnapshotInfo> snapshot =
        TakeSnapshotIfChanged(dir, backups, SecondsSinceEpoch());
    if (snapshot) {
      out << "undelete: the files as they were are kept in the snapshot " << snapshot->name << "\n";
    } else {
      out << "undelete: the files as they were are kept in the newest snapshot of "
          << backups.string() << "\n";
    }
  } catch (const SnapshotError& e) {
    err << "varnolix-tool: undelete: no snapshot of the files could be taken first, so nothing "
           "is changed: "
        << e.what() << "\n";
    // Leaving here, before ApplyUndelete, is what makes the message true.
    return kToolProblems;
  }
  SystemClock clock;
  // The plan holds record numbers found in the load above, so the files must not change in
  // between. A failure in ApplyUndelete leaves as an exception, so the lines below are reached
  // after a finished change.
  const CommitResult commit = ApplyUndelete(dir, plan, clock);
  out << "undelete: brought back " << Described(plan) << "\n";
  if (plan.clearPhotoLink) out << "undelete: its photo facts stay deleted\n";
  // Warnings go to err and leave the exit status alone.
  for (const std::string& warning : commit.warnings)
    err << "varnolix-tool: warning: " << warning << "\n";
  // Looks at the files as they now stand. Problems give status 1 although the records have come
  // back: nothing is rolled back here, and the snapshot is the way to the former state.
  const CheckReport after = CheckDataDirectory(dir);
  if (after.Sound()) {
    out << "check: no problems\n";
    return kToolOk;
  }
  for (const Problem& p : after.problems) out << FormatProblem(p) << "\n";
  return kToolProblems;
}

}  // namespace varnolix
