/*
 * Files the rows of spreadsheet tables as slides, histories and photo facts, using the program's
 * own form checks and filing functions. ImportSpreadsheet copies the data files to a scratch
 * folder, opens a Session on the copy and lets an Importer file the tables there: slides first,
 * because the other rows look their slide up in the copy's index. Each row passes its checks
 * before it is filed, and is reported either as filed or as refused with a reason. The copies
 * replace the real files as one change, and only when this was asked for and no row was refused.
 */
#include "maintenance/import.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <sstream>

#include "filing/photo_file_ops.h"
#include "filing/slide_lookup.h"
#include "histories/history_checks.h"
#include "histories/history_file_ops.h"
#include "histories/history_form.h"
#include "index/key_catalogue.h"
#include "maintenance/data_set.h"
#include "maintenance/export.h"
#include "maintenance/import_csv.h"
#include "maintenance/integrity_check.h"
#include "maintenance/record_rules.h"
#include "photofacts/photo_form.h"
#include "platform/display.h"
#include "platform/fatal_error.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "platform/unattended.h"
#include "records/century_window.h"
#include "records/commit_journal.h"
#include "records/lists.h"
#include "records/slide_number.h"
#include "screen/format.h"
#include "session/session.h"
#include "slides/slide_checks.h"
#include "slides/slide_file_ops.h"
#include "slides/slide_form.h"

namespace varnolix {

namespace {

namespace fs = std::filesystem;
namespace hf = history_field;
namespace sf = slide_field;

// The files an import replaces, as one change.
constexpr const char* kFileNames[] = {kPhotoFileName, kHistoryFileName, kSlideFileName,
                                      kIndexFileName};

// An empty file gives an empty string: inserting an empty buffer sets the fail state of bytes, not
// of in, and only in is tested.
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FatalError("Cannot open " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw FatalError("Cannot read " + path.string());
  return bytes.str();
}

// A directory for the scratch copy, removed with everything in it at the end.
class ScratchDir {
 public:
  // mkdtemp replaces the X's at the end of the pattern in place, so it needs a writable copy of
  // the text, and that copy then holds the real folder name.
  explicit ScratchDir(const fs::path& pattern) {
    std::string text = pattern.string();
    if (::mkdtemp(text.data()) == nullptr)
      throw FatalError("Cannot create a scratch directory in " + pattern.parent_path().string() +
                       ": " + std::strerror(errno));
    path_ = text;
  }
  // Runs on every way out of the import, exceptions included. An empty path means Keep was called
  // and the folder now belongs to the journal.
  ~ScratchDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Leaves the folder to the journal that names its files.
  void Keep() { path_.clear(); }
  // A copy would own the same folder, and whichever object ended first would delete it under the
  // other.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::string Quoted(const std::string& cp437) {
  return Shown(cp437);
}

bool AllDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Changes only A to Z, whatever the locale, so bytes above 127 stay as they are.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A list entry's name without its number and blanks: " 7) Figure(s)" -> "figure(s)".
std::string ListEntryName(const std::string& entry) {
  const std::size_t paren = entry.find(") ");
  return Lower(Trim(paren == std::string::npos ? entry : entry.substr(paren + 2)));
}

// A subject or medium given by number or by name, as the number the form
// takes; the name itself when it names no entry (the checks then refuse it).
template <std::size_t N>
std::string ListNumberText(const std::string& value, const std::array<std::string, N>& list) {
  // Digits pass through without a range check, which is left to the form's check. The search
  // starts at 1 because list positions are the numbers: a name equal to entry 7 returns "7",
  // whatever its letter case.
  if (value.empty() || AllDigits(value)) return value;
  for (std::size_t i = 1; i < N; ++i)
    if (ListEntryName(list[i]) == Lower(value)) return std::to_string(i);
  return value;
}

// How the field editor takes a value: the characters it lets through for the
// field's type ("U" upper case without the four characters after "z", "N"
// digits and points, anything else printable) and no more than its width.
// The codes above 127 (stored texts of other programs) are kept.
std::optional<std::string> Typed(const std::string& value, std::size_t width, char type,
                                 const std::string& label, std::string& problem) {
  // Upper-casing comes first so that the checks see the text as it would be stored. The width is
  // compared in bytes, and a text that is too long is refused rather than cut.
  std::string typed = type == 'U' ? UpperCase(value) : value;
  if (typed.size() > width) {
    problem = label + " " + Quoted(value) + " is longer than its " + std::to_string(width) +
              " characters";
    return std::nullopt;
  }
  for (char c : typed) {
    const bool refused = (type == 'U' && c >= '{' && c <= '~') ||
                         (type == 'N' && !((c >= '0' && c <= '9') || c == '.'));
    if (refused) {
      problem = label + " " + Quoted(value) + " holds \"" + std::string(1, c) +
                "\", which the form does not take";
      return std::nullopt;
    }
  }
  return typed;
}

// Files the rows of one table after another through the session. The checks of a row set problem
// and return at the first fault; an empty problem afterwards means the row was filed. Both the
// session and the result are held by reference and must outlive the importer.
class Importer {
 public:
  Importer(Session& session, const DataSet& before, ImportResult& result)
      : session_(session), result_(result) {
    // Deleted slides are counted too, as the loop does not look at RecordNumber: a kept number may
    // not reuse the sequence of a deleted slide.
    for (std::int64_t n = 2; n <= before.slides.LastFiled(); ++n) {
      const int sequence = SlideNumber::SequenceValue(before.slides.At(n).SlideNumber);
      if (sequence > 0) used_.insert(sequence);
    }
  }

  void Slides(const CsvTable& table, const std::string& file) {
    file_ = file;
    Require(table, {{"date", "date_created"}, {"subject"}, {"media"}, {"key_words"}, {"title"}});
    // Sequences kept from the file must not meet those handed out to the
    // other rows: the counter starts after the highest one first.
    if (const auto column = table.Column("slide_number")) {
      for (const CsvRow& row : table.rows) {
        // A row too short to have the column gives -1 and is passed over here; FileSlide deals
        // with it later.
        const int sequence =
            row.fields.size() > *column ? KeptSequence(Trim(row.fields[*column])) : -1;
        if (sequence > 0 && sequence >= session_.SlideSequenceCounter &&
            sequence < kLastSlideSequence)
          session_.SlideSequenceCounter = sequence + 1;
      }
    }
    for (const CsvRow& row : table.rows) {
      // A problem the CSV parser found in the row counts as a refusal, and the row is not filed.
      std::string problem = row.problem;
      std::string filed;
      if (problem.empty()) FileSlide(table, row, problem, filed);
      Report(row, problem, filed);
      if (problem.empty()) ++result_.slides;
    }
  }

  void Histories(const CsvTable& table, const std::string& file) {
    file_ = file;
    // Each inner list holds the names one column may go by. Columns that may be absent, such as
    // zip or amount, are not listed; Value reads them as empty.
    Require(table, {{"slide", "slide_number"},
                    {"kind", "kind_name"},
                    {"place"},
                    {"street"},
                    {"city"},
                    {"state"},
                    {"event_date"}});
    for (const CsvRow& row : table.rows) {
      std::string problem = row.problem;
      std::string filed;
      if (problem.empty()) FileHistoryRow(table, row, problem, filed);
      Report(row, problem, filed);
      if (problem.empty()) ++result_.histories;
    }
  }

  void Photos(const CsvTable& table, const std::string& file) {
    file_ = file;
    Require(table, {{"slide", "slide_number"}});
    for (const CsvRow& row : table.rows) {
      std::string problem = row.problem;
      std::string filed;
      if (problem.empty()) FilePhotoRow(table, row, problem, filed);
      Report(row, problem, filed);
      if (problem.empty()) ++result_.photoFacts;
    }
  }

 private:
  using Names = std::initializer_list<const char*>;

  // A missing column ends the whole import with an exception, unlike a bad value, which refuses
  // only its row. The message gives the first of the possible names.
  void Require(const CsvTable& table, std::initializer_list<Names> columns) {
    for (const Names& names : columns) {
      bool found = false;
      for (const char* name : names) found = found || table.Column(name).has_value();
      if (!found)
        throw FatalError(file_ + " has no column \"" + std::string(*names.begin()) + "\"");
    }
  }

  // The trimmed value of the first of the columns the file has.
  static std::string Value(const CsvTable& table, const CsvRow& row, Names names) {
    // The first name present in the table decides, even when its cell is empty; the later names
    // are then not tried. A row that ends before the column reads as empty.
    for (const char* name : names) {
      if (const auto column = table.Column(name)) {
        return *column < row.fields.size() ? Trim(row.fields[*column]) : std::string();
      }
    }
    return {};
  }

  void Report(const CsvRow& row, const std::string& problem, const std::string& filed) {
    if (problem.empty()) {
      result_.rows.push_back({file_, row.line, filed, false});
    } else {
      result_.rows.push_back({file_, row.line, problem, true});
      // A single refusal is enough for ImportSpreadsheet to leave the real files unchanged.
      ++result_.refused;
    }
  }

  // The sequence of a slide_number value (a whole slide number or its
  // digits), 0 for none, -1 when it is neither.
  static int KeptSequence(const std::string& value) {
    // "00120" and "120" both give 120. "0" gives 0, the same as no value, so FileSlide has to tell
    // the two apart by whether the text is empty. Five digits at most also keep atoi within range.
    if (value.empty()) return 0;
    if (value.size() == kSlideNumberWidth) return SlideNumber::SequenceValue(value);
    if (value.size() <= 5 && AllDigits(value)) return std::atoi(value.c_str());
    return -1;
  }

  // Makes all checks on the row before it writes anything, so a refused row leaves no trace in the
  // scratch files. Filing then goes through the session's form fields, as if the values had been
  // typed.
  void FileSlide(const CsvTable& table, const CsvRow& row, std::string& problem,
                 std::string& filed) {
    std::string date = Value(table, row, {"date", "date_created"});
    // A year alone is the January of that year: the form has no empty month.
    const std::string typedDate = date.size() == 4 && AllDigits(date) ? "01/" + date : date;
    const std::optional<std::string> created = AcceptedSlideValue(sf::kDate, typedDate);
    if (!created || !IsMonthYear(*created)) {
      problem = date.empty() ? "the date created is missing"
                             : "the date created " + Quoted(date) +
                                   " is no month 1 to 12 and year (mm/yy, mm/yyyy or yyyy)";
      return;
    }

    std::string sizes[2];
    const char* sizeLabels[2] = {"the height", "the width"};
    const char* sizeColumns[2] = {"height", "width"};
    for (int i = 0; i < 2; ++i) {
      const std::string value = Value(table, row, {sizeColumns[i]});
      const auto typed = Typed(value, 4, 'N', sizeLabels[i], problem);
      if (!typed) return;
      const auto accepted = AcceptedSlideValue(i == 0 ? sf::kHeight : sf::kWidth, *typed);
      // An empty size is allowed if the form accepts it; the number test applies only to a size
      // that was given.
      if (!accepted || (!accepted->empty() && !IsTypedNumber(*accepted))) {
        problem = std::string(sizeLabels[i]) + " " + Quoted(value) + " is no size in inches";
        return;
      }
      sizes[i] = *accepted;
    }

    const std::string subjectValue = Value(table, row, {"subject"});
    const auto subject =
        AcceptedSlideValue(sf::kSubject, ListNumberText(subjectValue, SubjectList()));
    // A name that matched no list entry arrives here still as text. The digits test stops it, so
    // that atoi below cannot turn it into 0.
    if (!subject || !AllDigits(*subject)) {
      problem = subjectValue.empty()
                    ? "the subject is missing"
                    : "the subject " + Quoted(subjectValue) + " is no subject number (1 to " +
                          std::to_string(kSubjectCount) + ") or name";
      return;
    }
    const std::string mediaValue = Value(table, row, {"media"});
    const auto media = AcceptedSlideValue(sf::kMedia, ListNumberText(mediaValue, MediaList()));
    if (!media || !AllDigits(*media)) {
      problem = mediaValue.empty()
                    ? "the media is missing"
                    : "the media " + Quoted(mediaValue) + " is no media number (1 to " +
                          std::to_string(kMediaCount) + ") or name";
      return;
    }

    std::string texts[2];
    const char* textColumns[2] = {"key_words", "title"};
    const char* textLabels[2] = {"the key words", "the title"};
    for (int i = 0; i < 2; ++i) {
      // Typed judges characters and length, AcceptedSlideValue the value as a whole; for these two
      // texts its refusal is reported as a missing value.
      const auto typed =
          Typed(Value(table, row, {textColumns[i]}), 50, 'U', textLabels[i], problem);
      if (!typed) return;
      const auto accepted = AcceptedSlideValue(i == 0 ? sf::kKeyWords : sf::kTitle, *typed);
      if (!accepted) {
        problem = std::string(i == 0 ? "the key words are" : "the title is") + " missing";
        return;
      }
      texts[i] = *accepted;
    }

    const int subjectNumber = std::atoi(subject->c_str());
    const int mediaNumber = std::atoi(media->c_str());
    const std::string given = Value(table, row, {"slide_number"});
    const int kept = KeptSequence(given);
    // Refuses three cases: text that is no slide number (-1), a given zero, and a sequence above
    // the last one. An empty cell passes with kept 0 and takes the next free sequence.
    if (kept < 0 || (kept == 0 && !given.empty()) || kept > kLastSlideSequence) {
      problem = "the slide number " + Quoted(given) + " is not of the form yy-nnnnn-SM";
      return;
    }
    const std::int32_t sequence = kept > 0 ? kept : session_.SlideSequenceCounter;
    // The year is read from positions 3 and 4 of the accepted date, so "03/91" gives "91". The
    // letters come from the subject and media numbers.
    const std::string composed =
        SlideNumber{created->substr(3, 2), SlideNumber::SequenceText(sequence),
                    std::string(1, ListLetter(subjectNumber)),
                    std::string(1, ListLetter(mediaNumber))}
            .Text();
    // Only a whole slide number is compared. Bare digits fix the sequence alone, and the rest of
    // the number follows from the row.
    if (given.size() == kSlideNumberWidth && given != composed) {
      problem = "the slide number " + Quoted(given) +
                " does not agree with the date, subject and media, which make " + composed;
      return;
    }
    // Only kept sequences need this test; the others come from the counter, which Slides has
    // already moved past the kept ones.
    if (kept > 0 && used_.count(kept) > 0) {
      problem = "the slide number " + Quoted(given) + " is in use: sequence " +
                SlideNumber::SequenceText(sequence) + " is taken";
      return;
    }

    // As the new-slide form leaves them for the filing.
    Ui& ui = session_.ui;
    auto& v = ui.form.FieldValue;
    v[sf::kDate] = *created;
    v[sf::kHeight] = sizes[0];
    v[sf::kWidth] = sizes[1];
    v[sf::kSubject] = *subject;
    v[sf::kKeyWords] = texts[0];
    v[sf::kTitle] = texts[1];
    v[sf::kMedia] = *media;
    ui.SlideNumberText = composed;
    // Starts from an empty record, since the buffer may still hold the slide of the row before.
    session_.slide = SlideRecord{};

    // Read anew for each row, because filing the row before has moved the record counter.
    const DataFileHeader header = session_.slides.ReadHeader();
    session_.NextSlideRecord = header.NextRecordNumber;
    session_.CurrentSlideRecord = header.NextRecordNumber;
    // The filing functions take the sequence from the session, so the row's own is put there for
    // the time being. Both refusals below put the old counter back; otherwise a refused row would
    // change the numbers of later ones.
    const std::int32_t counter = session_.SlideSequenceCounter;
    session_.SlideSequenceCounter = sequence;
    if (auto refusal = NewSlideRefusal(session_)) {
      session_.SlideSequenceCounter = counter;
      problem = *refusal;
      return;
    }
    const SlideKeyFields fields =
        SlideKeyFieldsOf(composed, subjectNumber, mediaNumber, texts[1], texts[0]);
    // Tested before the record is written: a slide whose keys did not fit would be in the file but
    // could not be found.
    if (!session_.index.HasRoomFor(static_cast<int>(SlideKeys(fields).size()))) {
      session_.SlideSequenceCounter = counter;
      problem = "The index file VRNXMAIN.IDX is full: this slide's keys do not fit.";
      return;
    }
    // The order is that of the program: the record, then its keys, then the counters. A stop in
    // between leaves a record past the counter, not a counter that points past a missing record.
    WriteSlideFromForm(session_);
    session_.UpdateSlideKeys(KeyUpdate::kAdd);
    AllocateAfterFiling(session_);
    // A kept sequence below the counter leaves the counter where it was.
    if (session_.SlideSequenceCounter < counter) {
      session_.SlideSequenceCounter = counter;
      DataFileHeader after = session_.slides.ReadHeader();
      after.NextSlideSequence = counter;
      session_.slides.WriteHeader(after);
    }
    // Entered only once the slide is filed, so the sequence of a refused row remains free for a
    // later row.
    used_.insert(sequence);
    filed = "slide " + composed + " " + Quoted(texts[1]);
  }

  // The slide a history or photo-facts row names, looked up as the forms do
  // (its sequence in index 1), into the slide buffer; false when none is filed.
  bool FindSlide(const std::string& value, std::string& problem) {
    if (value.empty()) {
      problem = "the slide is missing";
      return false;
    }
    if (!CanNameASlide(value)) {
      problem = "the slide " + Quoted(value) + " is no slide number";
      return false;
    }
    if (const std::optional<std::int16_t> record = FindSlideRecord(session_, value)) {
      // Read into a local copy first; the session's slide changes only when the record turns out
      // to be the right one.
      SlideRecord slide = session_.slides.Read(*record);
      // The form takes any number with the right sequence; a row that names
      // the whole number must name this slide, or it was meant for another.
      if (slide.RecordNumber != 0 && value.size() == kSlideNumberWidth &&
          Trim(slide.SlideNumber) != value) {
        problem = "the slide " + Quoted(value) + " is filed as " + Trim(slide.SlideNumber);
        return false;
      }
      // A deleted slide holds record number 0 and falls through to the same message as a number
      // that was not found.
      if (slide.RecordNumber != 0) {
        session_.slide = std::move(slide);
        // Taken from session_.slide, since the local slide has just been moved from.
        session_.ui.SlideNumberText = session_.slide.SlideNumber;
        return true;
      }
    }
    problem = "there is no slide filed with the number " + Quoted(value);
    return false;
  }

  void FileHistoryRow(const CsvTable& table, const CsvRow& row, std::string& problem,
                      std::string& filed) {
    static constexpr const char* kKinds[] = {"submission", "show", "sale", "gift", "award"};
    std::string kindValue = Value(table, row, {"kind"});
    // Asked for in two steps because Value stops at the first column present: with both columns in
    // the table, an empty kind would otherwise hide a filled kind_name.
    if (kindValue.empty()) kindValue = Value(table, row, {"kind_name"});
    int kind = 0;
    // Number and name are both accepted, so "3" and "Sale" each give kind 3.
    for (int k = 1; k <= 5; ++k) {
      if (kindValue == std::to_string(k) || Lower(kindValue) == kKinds[k - 1]) kind = k;
    }
    if (kind == 0) {
      problem = "the kind " + Quoted(kindValue) +
                " is none of submission, show, sale, gift, award (or 1 to 5)";
      return;
    }
    // Besides checking the slide, this puts it into the session, where the filing below works from
    // it.
    if (!FindSlide(Value(table, row, {"slide", "slide_number"}), problem)) return;

    struct FieldRule {
      int field;
      const char* column;
      const char* label;
      std::size_t width;
      char type;
    };
    static constexpr FieldRule kRules[] = {
        {hf::kPlace, "place", "the place", 38, 'U'},
        {hf::kStreet, "street", "the street", 26, 'U'},
        {hf::kCity, "city", "the city", 19, 'U'},
        {hf::kState, "state", "the state", 13, 'U'},
        {hf::kZip, "zip", "the zip code", 5, 'N'},
        {hf::kEventDate, "event_date", "the event date", 10, 'A'},
        {hf::kFollowUpDate, "follow_up_date", "the follow-up date", 10, 'A'},
        {hf::kAmount, "amount", "the amount", 8, 'N'},
        {hf::kOccasion, "occasion", "the occasion", 38, 'U'},
    };
    auto& v = session_.ui.form.FieldValue;
    // Accepted values go straight into the form, so a refusal may leave some of them there. This
    // does no harm, as FileHistory is reached only after all nine fields have been set from the
    // current row.
    for (const FieldRule& rule : kRules) {
      const std::string value = Value(table, row, {rule.column});
      const auto typed = Typed(value, rule.width, rule.type, rule.label, problem);
      if (!typed) return;
      const HistoryValue accepted = AcceptedHistoryValue(rule.field, *typed);
      const std::string& kept = accepted.value;
      const bool isDate = rule.field == hf::kEventDate || rule.field == hf::kFollowUpDate;
      // An empty value is never of bad form; whether a field may be empty is decided by
      // AcceptedHistoryValue alone, through refused.
      const bool badForm =
          !kept.empty() &&
          ((isDate && !IsEventDate(kept)) ||
           ((rule.field == hf::kZip || rule.field == hf::kAmount) && !IsTypedNumber(kept)));
      if (accepted.refused || badForm) {
        if (value.empty()) {
          problem = std::string(rule.label) + " is missing";
        } else if (isDate) {
          problem = std::string(rule.label) + " " + Quoted(value) + " is no date mm/dd/yy";
        } else if (rule.field == hf::kZip) {
          problem = std::string(rule.label) + " " + Quoted(value) + " is shorter than 5 digits";
        } else {
          problem = std::string(rule.label) + " " + Quoted(value) + " is no number";
        }
        return;
      }
      v[rule.field] = kept;
    }
    // The kind is passed to FileHistory through the session, not as an argument, so it must be set
    // first.
    session_.CurrentHistoryKind = kind;
    if (auto refusal = FileHistory(session_)) {
      problem = *refusal;
      return;
    }
    // Described from the record in the session, which shows what was filed rather than what the
    // cell said. The two-digit year is written with four digits, by a century window that depends
    // on the clock's date.
    filed = std::string(kKinds[kind - 1]) + " of slide " + Trim(session_.history.SlideNumber) +
            ": " + Quoted(session_.history.Place) + " " +
            CenturyWindow(session_.clock.Date()).FourDigitDate(Trim(session_.history.EventDate));
  }

  void FilePhotoRow(const CsvTable& table, const CsvRow& row, std::string& problem,
                    std::string& filed) {
    const std::string slideValue = Value(table, row, {"slide", "slide_number"});
    if (!FindSlide(slideValue, problem)) return;
    const SlideRecord& slide = session_.slide;
    if (slide.Media < FirstPhotoMedium) {
      problem = "slide " + Trim(slide.SlideNumber) + " is not of a photographic medium";
      return;
    }
    // A slide links to one photo facts record, so a second one is refused instead of replacing the
    // first.
    if (slide.PhotoRecordNumber != 0) {
      problem = "slide " + Trim(slide.SlideNumber) + " already has photo facts";
      return;
    }
    PhotoFacts facts;
    for (int i = 0; i < PhotoFactsRecord::kFactCount; ++i) {
      const auto index = static_cast<std::size_t>(i);
      const std::string& column = PhotoFactColumns()[index];
      const std::size_t width = PhotoFactsRecord::kFacts[index].width;
      // A column missing from the table gives an empty value, so the fact is stored as blanks. The
      // column names and kFacts must run in the same order, since one index serves both.
      const auto typed = Typed(Value(table, row, {column.c_str()}), width,
                               PhotoFactUpperCase(i) ? 'U' : 'A', "the " + column, problem);
      if (!typed) return;
      facts[index] = PadTo(*typed, width);
    }
    // A copy, because slide refers to the session's buffer and the filing is given the whole
    // session to work on.
    const std::string slideNumber = slide.SlideNumber;
    switch (FileNewPhotoFacts(session_, slide.RecordNumber, slideNumber, facts)) {
      case PhotoFiling::kFiled: break;
      case PhotoFiling::kFileFull:
        problem = "VRNXCAMR.DAT is full: the index cannot reach a record beyond 32767.";
        return;
      case PhotoFiling::kIndexFull:
        problem = "The index file VRNXMAIN.IDX is full: no photo facts can be filed.";
        return;
    }
    filed = "photo facts of slide " + Trim(slideNumber);
  }

  Session& session_;
  ImportResult& result_;
  // Name of the table being read, set at the start of each table and used in row reports and in
  // the missing column message.
  std::string file_;
  // Every sequence a slide record of the directory or of this import holds.
  std::set<int> used_;
};

// Tells a new, empty folder from one with data. The former has nothing to check, so an import can
// start from it.
bool AnyDataFile(const fs::path& dir) {
  for (const char* name : kFileNames) {
    std::error_code error;
    if (fs::exists(dir / name, error)) return true;
  }
  return false;
}

}  // namespace

ImportResult ImportSpreadsheet(const ImportOptions& options, const Clock& clock) {
  // Read every file before anything else: a file that cannot be read stops
  // the import before a record is filed.
  const CsvTable slides = ParseCsv(ReadWhole(options.slides));
  std::optional<CsvTable> histories, photos;
  if (options.histories) histories = ParseCsv(ReadWhole(*options.histories));
  if (options.photoFacts) photos = ParseCsv(ReadWhole(*options.photoFacts));

  // A scratch copy an interrupted import left in the directory goes first.
  ImportResult result;
  // Has to come before the check and the loading, so that both see the folder without the remains
  // of an earlier run.
  result.finished = RemoveStagingLeftovers(options.dir);
  if (AnyDataFile(options.dir) && !CheckDataDirectory(options.dir).Sound()) {
    throw FatalError("the files in " + options.dir.string() +
                     " have problems (varnolix-tool check names them); mend them before an "
                     "import");
  }
  // The state before the import; the Importer uses it only to collect the sequences in use.
  const DataSet before = LoadDataSet(options.dir);

  // With --apply the scratch copy sits in the directory itself, so that its
  // files can be renamed into place.
  ScratchDir scratch(options.apply ? options.dir / (std::string(kImportScratchPrefix) + "XXXXXX")
                                   : fs::temp_directory_path() / "varnolix-import-XXXXXX");
  // A file that does not exist is skipped. A failed copy throws, and the scratch folder is
  // removed.
  for (const char* name : kFileNames) {
    std::error_code error;
    if (fs::exists(options.dir / name, error))
      fs::copy_file(options.dir / name, scratch.Path() / name);
  }

  Screen screen;
  SilentDisplay display;
  UnattendedKeyboard keyboard;
  DiscardingPrinter printer;
  // The session works on the scratch folder, so filing and index changes do not touch the files in
  // options.dir.
  Session session(screen, display, keyboard, printer, clock, scratch.Path());
  session.syncDeferred = true;
  session.StartUp();
  try {
    Importer importer(session, before, result);
    importer.Slides(slides, options.slides.filename().string());
    if (histories) importer.Histories(*histories, options.histories->filename().string());
    if (photos) importer.Photos(*photos, options.photoFacts->filename().string());
  } catch (const BrokenIndexError& e) {
    throw FatalError(std::string("the index disagrees with the records: ") + e.what());
  } catch (const KeyWantedUnattended&) {
    // No one is there to answer a prompt. If the filing code asks for a key, the import stops
    // instead of waiting.
    throw FatalError("the index disagrees with the records");
  }
  // Syncing was put off while the rows were filed, so SyncAll has to run before the files are
  // moved; a rename could otherwise put a file in place whose contents are not yet on the disk.
  session.syncDeferred = false;
  session.SyncAll();
  session.ShutDown();

  // A trial run or any refused row ends here with the row reports. The scratch folder goes with
  // its destructor and the data files stay as they were.
  if (!options.apply || result.refused > 0) return result;
  std::vector<StagedFile> files;
  for (const char* name : kFileNames) files.push_back({scratch.Path() / name, options.dir / name});
  try {
    result.warnings = CommitFileSet(options.dir, files, options.faults).warnings;
  } catch (const CommitIncompleteError&) {
    // The journal names the scratch files now: the next start puts them in
    // place.
    scratch.Keep();
    // Passed on so that the caller does not take the import for applied.
    throw;
  }
  result.applied = true;
  return result;
}

}  // namespace varnolix
