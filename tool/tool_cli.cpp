/*
 * Parses the command line of the maintenance tool, checks that its options fit together, and runs
 * the chosen command against the data directory. RunTool is the way in: it passes picture commands
 * on, lets Parse build and validate one Arguments value, answers help, and then takes the lock and
 * finishes an interrupted change before a command reads the files. The command functions rely on
 * those checks and dereference optional values without testing them again. Results are written to
 * out, errors and warnings to err, and each function's return value becomes the exit status.
 * Commands that alter the data files take a snapshot first.
 */
#include "tool/tool_cli.h"

#include <filesystem>
#include <new>
#include <optional>

#include "backup/restore.h"
#include "backup/retention.h"
#include "backup/snapshot.h"
#include "export/export.h"
#include "import/import.h"
#include "import/import_csv.h"
#include "pictures/pictures.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/dir_lock.h"
#include "platform/fatal_error.h"
#include "platform/text.h"
#include "records/century_window.h"
#include "records/commit_journal.h"
#include "records/day_number.h"
#include "records/file_names.h"
#include "repair/index_repair.h"
#include "repair/integrity_check.h"
#include "reports/find_report.h"
#include "reports/pdf_reports.h"
#include "reports/search_fold.h"
#include "reports/where_report.h"
#include "tool/picture_commands.h"
#include "tool/undelete_command.h"

namespace varnolix {

namespace {

// Printed after a usage error that Parse finds, whatever the command, and also for an unknown or
// absent command. The texts further down are shown by COMMAND --help.
constexpr const char* kUsage =
    "Usage: varnolix-tool [--dir DIR] COMMAND [OPTIONS]\n"
    "\n"
    "Checks, repairs and exports the VARNOLIX files VRNXMAIN.IDX, VRNXMAIN.DAT,\n"
    "VRNXLOG.DAT and VRNXCAMR.DAT of the current directory, or of DIR.\n"
    "\n"
    "Commands:\n"
    "  check          report every problem of the files, one per line (changes nothing)\n"
    "  rebuild-index  write a new index file from the data files\n"
    "  export         write the records as CSV or JSON Lines files\n"
    "  where          list where every work is: in the studio, out or gone\n"
    "  show SLIDE     print one work's record, whereabouts and whole history\n"
    "  import         file slides, histories and photo facts from CSV files\n"
    "  deleted        list the deleted slides and histories that can be brought back\n"
    "  undelete SLIDE bring a deleted slide back with its histories and photo facts\n"
    "  report KIND    write a report as a PDF file: inventory, price-list,\n"
    "                 consignment, exhibitions, sales\n"
    "  find WORDS     list the works where every word appears\n"
    "  images         list the pictures of the works and the slides without one\n"
    "  catalogue      write a web catalogue of the works with their pictures\n"
    "  backup         take a snapshot of the four files now\n"
    "  backups        list the snapshots (--prune: remove those not kept)\n"
    "  restore        put the four files back as a snapshot holds them\n"
    "\n"
    "  --dir DIR      work on the files in DIR (before or after the command)\n"
    "  --backups DIR  keep the snapshots in DIR (DIR/backups when not given)\n"
    "  --help         show this text; COMMAND --help shows the options of a command\n"
    "  --version      show the version\n"
    "\n"
    "Two-digit years up to this year + 10 are this century's, the others the last\n"
    "century's (in 2026: 00 to 36 are 2000 to 2036, 37 to 99 are 1937 to 1999).\n"
    "\n"
    "The tool does not run while VARNOLIX works on the directory. Every command\n"
    "first completes or undoes a change of several files that was interrupted\n"
    "(the journal VRNXMAIN.JNL).\n"
    "Exit status: 0 done and no problems, 1 problems found or the command failed,\n"
    "2 wrong usage, 3 the directory is in use by VARNOLIX.\n";

constexpr const char* kCheckUsage =
    "Usage: varnolix-tool check [--dir DIR]\n"
    "\n"
    "Reads the four files without changing them and reports each problem on one\n"
    "line: the file, the record, the kind of problem and what is wrong. It checks\n"
    "the file lengths and headers, every record's fields, the links between\n"
    "slides, histories and photo facts, the B+-tree structure of all 16 indexes,\n"
    "and that the index holds exactly the entries the records derive, and names\n"
    "a scratch copy an interrupted import left in the directory.\n"
    "\n"
    "Kinds: file, header, past counter, field, link, index structure, missing\n"
    "entry, extra entry, entry points nowhere.\n"
    "\n"
    "Exit status 0 when the files are sound, 1 when a problem was found.\n";

constexpr const char* kRebuildUsage =
    "Usage: varnolix-tool rebuild-index [--dir DIR]\n"
    "\n"
    "Writes a new VRNXMAIN.IDX from the three data files, with every entry the\n"
    "records derive; the old index is kept as VRNXMAIN.IDX.bak (replacing an\n"
    "older backup). It first completes what an interrupted run left half done,\n"
    "as the program does when it starts: a record filed past its header's counter\n"
    "is taken in (or, when incomplete, set aside as deleted), an interrupted\n"
    "deletion is finished, and copies of an edited slide's number are brought in\n"
    "step, a header counting records past the end of its file is set back, and\n"
    "histories and photo facts naming slide records that are not filed are set\n"
    "aside. The repaired data files and the new index replace the old ones as one\n"
    "change, keeping their owner, group and mode. Each record it touches is named.\n"
    "Problems no rebuild can mend are listed afterwards.\n"
    "\n"
    "Exit status 0 when the files are sound afterwards, 1 otherwise.\n";

constexpr const char* kExportUsage =
    "Usage: varnolix-tool export [--dir DIR] [--out OUTDIR] [--format csv|jsonl] [--all]\n"
    "                            [--bom]\n"
    "\n"
    "Writes the slides, histories and photo facts into slides.csv, histories.csv\n"
    "and photo_facts.csv (or .jsonl) in OUTDIR (default: the current directory),\n"
    "replacing earlier exports of those names.\n"
    "\n"
    "  --format csv    RFC 4180 CSV with a header row (the default)\n"
    "  --format jsonl  JSON Lines: one object per record\n"
    "  --all           deleted records too, with a column \"deleted\" (true/false)\n"
    "  --bom           start each CSV file with a UTF-8 byte-order mark, for\n"
    "                  spreadsheet programs that need one to read UTF-8\n"
    "\n"
    "Texts are converted from code page 437 to UTF-8, without the blanks that\n"
    "fill them out to their width. Besides the stored fields, slides get year\n"
    "and date_created_iso (yyyy-mm), histories the slide's title, year,\n"
    "event_date_iso and follow_up_date_iso (yyyy-mm-dd); two-digit years up to\n"
    "this year + 10 are this century's, the others the last century's (in 2026:\n"
    "00 to 36 are 2000 to 2036, 37 to 99 are 1937 to 1999).\n";

constexpr const char* kWhereUsage =
    "Usage: varnolix-tool where [--dir DIR] [--on mm/dd/yyyy] [--format text|csv]\n"
    "                           [--out | --available]\n"
    "\n"
    "Lists every slide with its whereabouts on the day (today unless --on says\n"
    "otherwise), as its histories tell it: gone from the day of its latest sale\n"
    "or gift; out from the day a submission or show began up to its return or\n"
    "closing date (with none, until one is filed); in the studio otherwise.\n"
    "Awards do not move a work. Columns: slide number, title, state (in studio,\n"
    "out, gone), place, since, until. Sorted by state, then slide number.\n"
    "\n"
    "  --on DATE        the whereabouts on that day instead of today: mm/dd/yyyy,\n"
    "                   m/d/yyyy or mm/dd/yy\n"
    "  --out            only the works that are out, the longest out first\n"
    "  --available      only the works in the studio\n"
    "  --format text    80-column text, dates mm/dd/yyyy; a title or place too long\n"
    "                   for its column is cut and ends in an ellipsis (the default)\n"
    "  --format csv     RFC 4180 CSV in UTF-8 with the whole texts, dates as\n"
    "                   yyyy-mm-dd\n"
    "\n"
    "Two-digit years up to this year + 10 are this century's, the others the last\n"
    "century's (in 2026: 00 to 36 are 2000 to 2036, 37 to 99 are 1937 to 1999).\n"
    "A history whose dates cannot be read is left out (check names it).\n";

constexpr const char* kShowUsage =
    "Usage: varnolix-tool show [--dir DIR] SLIDE\n"
    "\n"
    "Prints one work for the record: its slide record, where it is today, and\n"
    "every history of it in date order with all its facts. SLIDE is the slide\n"
    "number (91-00001-CA) or its sequence (1 or 00001). Two-digit years up to this\n"
    "year + 10 are this century's, the others the last century's (in 2026: 00 to\n"
    "36 are 2000 to 2036, 37 to 99 are 1937 to 1999).\n"
    "\n"
    "Exit status 1 when no live slide has that number.\n";
constexpr const char* kImportUsage =
    "Usage: varnolix-tool import [--dir DIR] [SLIDES.csv] [--histories HISTORIES.csv]\n"
    "                            [--photo-facts PHOTO_FACTS.csv] [--apply]\n"
    "                            [--encoding utf-8|cp1252|latin1|cp437]\n"
    "                            [--delimiter ,|;|tab] [--allow-duplicates]\n"
    "                            [--skip-refused] [--verbose]\n"
    "\n"
    "Files the rows of CSV files (a header row naming the columns) as the entry\n"
    "forms would: each value is checked by the form's rules and converted as the\n"
    "form does (upper case, dates, the slide number made from the date, subject,\n"
    "media and the next sequence). The files an export writes import as they are.\n"
    "Column names match without regard to case, blanks, '-' and '_' (\"Key words\");\n"
    "columns the import does not use are not read, and are listed.\n"
    "\n"
    "Slides: date (m/yy, m/yyyy, yyyy or yyyy-mm; or date_created), subject and\n"
    "media (number or name), key_words, title, and optionally height, width,\n"
    "slide_number (kept: no slide of the directory may have its sequence; the next\n"
    "sequence goes on after the highest) and deleted (true: filed as deleted).\n"
    "Histories: slide (slide number or sequence; or slide_number; or slide_title,\n"
    "the title of one filed slide), kind (name or 1 to 5), place, street, city,\n"
    "state, zip, event_date, follow_up_date (m/d/yy, m/d/yyyy or yyyy-mm-dd),\n"
    "amount ($1,200 will do), occasion, deleted. Photo facts: slide and the fact\n"
    "columns of the export, for slides of a photographic medium.\n"
    "\n"
    "A two-digit year up to this year + 10 is this century's, the others the last\n"
    "century's (in 2026: 00 to 36 are 2000 to 2036, 37 to 99 are 1937 to 1999); a\n"
    "four-digit year that two digits would not read back as the same year (in\n"
    "2026: one before 1937 or after 2036) is refused.\n"
    "\n"
    "  --apply             file the rows (without it nothing is written)\n"
    "  --encoding NAME     the files' encoding: utf-8 (the default; a byte-order\n"
    "                      mark is skipped), cp1252 (what Excel's \"CSV (Comma\n"
    "                      delimited)\" writes), latin1 or cp437\n"
    "  --delimiter C       the field separator: , ; or tab (default: the one the\n"
    "                      header row uses)\n"
    "  --allow-duplicates  file a row equal to a slide or history already filed\n"
    "  --skip-refused      file every good row and write the refused ones, with\n"
    "                      their reason, to refused-slides.csv,\n"
    "                      refused-histories.csv and refused-photo-facts.csv\n"
    "                      beside the input files\n"
    "  --verbose           list every row filed, not only refusals and warnings\n"
    "\n"
    "Without --apply it says what it would file, each refused row with its line,\n"
    "column and reason, and each warning (a history the history form would ask\n"
    "about before filing). With --apply the rows are filed all or nothing: one\n"
    "refused row and nothing is filed, unless --skip-refused.\n"
    "\n"
    "Exit status 0 when every row is (or would be) filed, 1 when a row is\n"
    "refused or the files cannot be read.\n";

constexpr const char* kReportUsage =
    "Usage: varnolix-tool report [--dir DIR] KIND --out FILE.pdf [--paper a4|letter]\n"
    "                            [--title TEXT] [OPTIONS]\n"
    "\n"
    "Writes a report as a PDF file, ready to print or hand out: a heading with the\n"
    "title, the report and today's date on every page, \"Page N of M\" at the foot.\n"
    "A report that finds nothing says so on its page.\n"
    "\n"
    "Kinds:\n"
    "  inventory      every work: title, year, medium, size, where it is today\n"
    "  price-list     the works in the studio: title, medium and size; with\n"
    "                 --amounts the latest amount their histories hold, and what it\n"
    "                 was (entry fee, sale price, valuation, award amount)\n"
    "  consignment    --place TEXT: the works out at that place today, with the\n"
    "                 dates they went and are due back, and lines to sign\n"
    "  exhibitions    the shows, submissions and awards by year, newest first: each\n"
    "                 place and occasion once, with its works\n"
    "  sales          the sales and gifts by year, with date, buyer, work and\n"
    "                 amount, and each year's total of the sales\n"
    "\n"
    "  --out FILE        the PDF file to write (replaced when it exists)\n"
    "  --paper NAME      a4 (the default) or letter\n"
    "  --title TEXT      the heading, for example the artist's name\n"
    "  --year FROM[-TO]  inventory, price list: the years the works were made;\n"
    "                    exhibitions, sales: the years of the histories\n"
    "  --subject S       only the works of that subject (number or name)\n"
    "  --media M         only the works of that medium (number or name)\n"
    "  --available       inventory: only the works in the studio\n"
    "  --amounts         price-list: show the amounts\n"
    "  --place TEXT      consignment: the place (case and accents do not matter)\n"
    "  --images DIR      the folder of the works' pictures (default: images beside\n"
    "                    the data files); inventory, price list and consignment\n"
    "                    show each work's first picture as a thumbnail\n"
    "\n"
    "Exit status 0 when the file is written, 1 when it cannot be, 2 wrong usage.\n";

constexpr const char* kFindUsage =
    "Usage: varnolix-tool find [--dir DIR] [--format text|csv] WORDS...\n"
    "\n"
    "Lists every work where each word appears, as a whole word or the start of\n"
    "one, in its title, key words or slide number, or in the place, city or\n"
    "occasion of one of its histories. Case and accents do not matter (cezanne\n"
    "finds CÉZANNE, etre finds ÉTRETAT); a number alone also finds the work with\n"
    "that running number. The works where the most fields hold a word come\n"
    "first, then by slide number.\n"
    "\n"
    "  --format text  80-column text with where each work is today (the default)\n"
    "  --format csv   RFC 4180 CSV in UTF-8: slide_number, title, fields, matched,\n"
    "                 state, place, since, until\n"
    "\n"
    "Exit status 0 when a work is found, 1 when none is, 2 wrong usage.\n";
constexpr const char* kBackupUsage =
    "Usage: varnolix-tool backup [--dir DIR] [--backups BACKUPS] [--out OUTDIR]\n"
    "\n"
    "Takes a snapshot of the four files now: one file holding them compressed,\n"
    "with the time, the program's version and the counts of live slides,\n"
    "histories and photo facts, checked after writing. It goes into BACKUPS\n"
    "(DIR/backups when not given), or into OUTDIR (another disk) with --out.\n"
    "Snapshots are also taken by themselves: when the program starts on files\n"
    "changed since the newest one, and before import --apply, rebuild-index and\n"
    "restore. Of those in BACKUPS the last 10 are kept, one a day for 30 days and\n"
    "one a month for ever.\n";

constexpr const char* kBackupsUsage =
    "Usage: varnolix-tool backups [--dir DIR] [--backups BACKUPS] [--prune]\n"
    "\n"
    "Lists the snapshots of BACKUPS (DIR/backups when not given), oldest first:\n"
    "name, time, live slides, histories and photo facts, and size. --prune\n"
    "removes those not kept (the last 10, one a day for 30 days, one a month for\n"
    "ever).\n";

constexpr const char* kRestoreUsage =
    "Usage: varnolix-tool restore [--dir DIR] [--backups BACKUPS] SNAPSHOT|--latest [--dry-run]\n"
    "       varnolix-tool restore --file SNAPSHOT --out OUTDIR\n"
    "\n"
    "Puts the four files of DIR back as the snapshot holds them (a name that\n"
    "backups lists, or --latest for the newest), after taking a snapshot of them\n"
    "as they are; the files are replaced as one change, so an interruption leaves\n"
    "the old set or the snapshot's. --dry-run only says what would change: the\n"
    "slides, histories and photo facts added, removed and changed.\n"
    "With --file, the snapshot's files are written into OUTDIR (a file path or a\n"
    "name of BACKUPS), and the files of DIR are not touched.\n";

// Holds the options of every command that RunTool parses itself. Optional members tell "not given"
// from "given but empty", which the checks need in order to refuse an option that belongs to
// another command. ReadArguments only records what was typed; the Check functions decide what is
// allowed and fill in the default format.
struct Arguments {
  std::string command;
  std::filesystem::path dir = ".";
  std::optional<std::filesystem::path> out;
  // Empty until given: csv for export, text for where.
  std::string format;
  bool all = false;
  bool bom = false;
  bool help = false;
  // where: the day (mm/dd/yyyy; today when not given) and which works.
  std::optional<std::string> on;
  bool outOnly = false;
  bool available = false;
  // What follows the command: the slide of show, the slides file of import.
  std::vector<std::string> operands;
  // import (its slides file is the operand)
  std::optional<std::filesystem::path> histories;
  std::optional<std::filesystem::path> photoFacts;
  bool apply = false;
  std::optional<std::string> encoding;
  std::optional<std::string> delimiter;
  bool allowDuplicates = false;
  bool skipRefused = false;
  bool verbose = false;
  // Its dryRun is not set while reading; Parse copies it from the general dryRun once the command
  // is known.
  UndeleteArguments undelete;
  // report (its kind is the operand) and find (its words are the operands)
  std::optional<std::string> paper;
  std::optional<std::string> title;
  std::optional<std::string> year;
  std::optional<std::string> subject;
  std::optional<std::string> media;
  std::optional<std::string> place;
  bool amounts = false;
  std::optional<std::filesystem::path> images;
  // backup, backups and restore
  std::optional<std::filesystem::path> backups;
  std::optional<std::string> file;
  bool prune = false;
  bool latest = false;
  bool dryRun = false;
};

// Takes "--name value" and "--name=value".
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
               std::string& value, std::string& error) {
  // Returns whether args[i] is this option, not whether it was read well: a missing value also
  // returns true, with error set. Callers must therefore look at error as well.
  const std::string& arg = args[i];
  if (arg == name) {
    if (i + 1 >= args.size()) {
      error = name + " needs a value";
      return true;
    }
    // Moves the caller's index onto the value, so that the loop in ReadArguments does not read it
    // again as a command or operand.
    value = args[++i];
    return true;
  }
  // The equals sign is part of the comparison, so "--outer=x" is not taken for "--out". What
  // follows it may be empty: "--title=" gives an empty title.
  if (arg.rfind(name + "=", 0) == 0) {
    value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

// The options that take no value: given one ("--all=yes"), they are wrong
// usage, not an option to ignore. where's --out is one of them; export's
// takes a folder.
bool FlagGivenAValue(const std::string& arg, const std::string& command, std::string& error) {
  // Returns true only when it has set error. Arguments without a leading "--" or without an equals
  // sign are left to the other readers.
  const std::size_t equals = arg.find('=');
  if (arg.rfind("--", 0) != 0 || equals == std::string::npos) return false;
  const std::string name = arg.substr(0, equals);
  for (const char* flag : {"--help", "--available", "--all", "--bom", "--apply", "--version",
                           "--allow-duplicates", "--skip-refused", "--verbose", "--slide-only",
                           "--dry-run", "--amounts", "--prune", "--latest"}) {
    if (name == flag) {
      error = name + " takes no value";
      return true;
    }
  }
  // For where this option is a flag, for other commands it takes a path. The test depends on the
  // command having been read already, as arguments are taken from left to right.
  if (name == "--out" && command == "where") {
    error = "--out of where takes no value (it lists the works that are out)";
    return true;
  }
  return false;
}

// The options that take no value, one argument each; false when arg is not
// one of them.
bool TakeFlag(const std::string& arg, Arguments& a) {
  // Sets a flag whatever the command is; whether the flag belongs to it is judged later by the
  // Check functions. The exception is --out, which counts as a flag only once where has been read
  // and otherwise falls through to TakeValued.
  if (arg == "--help" || arg == "-h") {
    a.help = true;
  } else if (arg == "--out" && a.command == "where") {
    // where --out lists the works that are out; export --out takes a folder.
    a.outOnly = true;
  } else if (arg == "--available") {
    a.available = true;
  } else if (arg == "--all") {
    a.all = true;
  } else if (arg == "--bom") {
    a.bom = true;
  } else if (arg == "--apply") {
    a.apply = true;
  } else if (arg == "--allow-duplicates") {
    a.allowDuplicates = true;
  } else if (arg == "--skip-refused") {
    a.skipRefused = true;
  } else if (arg == "--verbose") {
    a.verbose = true;
  } else if (arg == "--slide-only") {
    a.undelete.slideOnly = true;
  } else if (arg == "--dry-run") {
    // restore's or undelete's, as the command says (it may come later).
    a.dryRun = true;
  } else if (arg == "--amounts") {
    a.amounts = true;
  } else if (arg == "--prune") {
    a.prune = true;
  } else if (arg == "--latest") {
    a.latest = true;
  } else {
    return false;
  }
  return true;
}

// The options that take a value, with it (TakeValue); false when args[i]
// is not one of them.
bool TakeValued(const std::vector<std::string>& args, std::size_t& i, Arguments& a,
                std::string& error) {
  // Tries each option in turn, and the first match ends the chain. If the value is missing, the
  // matching member receives an empty text, which does no harm because error is set and Parse then
  // discards the arguments.
  std::string value;
  if (TakeValue(args, i, "--on", value, error)) {
    a.on = value;
  } else if (TakeValue(args, i, "--dir", value, error)) {
    a.dir = value;
  } else if (TakeValue(args, i, "--out", value, error)) {
    a.out = value;
  } else if (TakeValue(args, i, "--format", value, error)) {
    a.format = value;
  } else if (TakeValue(args, i, "--histories", value, error)) {
    a.histories = value;
  } else if (TakeValue(args, i, "--photo-facts", value, error)) {
    a.photoFacts = value;
  } else if (TakeValue(args, i, "--encoding", value, error)) {
    a.encoding = value;
  } else if (TakeValue(args, i, "--delimiter", value, error)) {
    a.delimiter = value;
  } else if (TakeValue(args, i, "--history", value, error)) {
    a.undelete.history = value;
  } else if (TakeValue(args, i, "--paper", value, error)) {
    a.paper = value;
  } else if (TakeValue(args, i, "--title", value, error)) {
    a.title = value;
  } else if (TakeValue(args, i, "--year", value, error)) {
    a.year = value;
  } else if (TakeValue(args, i, "--subject", value, error)) {
    a.subject = value;
  } else if (TakeValue(args, i, "--media", value, error)) {
    a.media = value;
  } else if (TakeValue(args, i, "--place", value, error)) {
    a.place = value;
  } else if (TakeValue(args, i, "--images", value, error)) {
    a.images = value;
  } else if (TakeValue(args, i, "--backups", value, error)) {
    a.backups = value;
  } else if (TakeValue(args, i, "--file", value, error)) {
    a.file = value;
  } else {
    return false;
  }
  return true;
}

// The command, its operands and its options as given, up to the first
// wrong one (error says which).
Arguments ReadArguments(const std::vector<std::string>& args, std::string& error) {
  // The loop condition tests error, so reading ends at the first mistake, and that one is
  // reported.
  Arguments a;
  for (std::size_t i = 0; i < args.size() && error.empty(); ++i) {
    const std::string& arg = args[i];
    // Comes before TakeFlag and TakeValued. Without it "--all=yes" would match neither of them and
    // would be reported as an unknown option instead of a flag that takes no value.
    if (FlagGivenAValue(arg, a.command, error)) break;
    if (TakeFlag(arg, a) || TakeValued(args, i, a, error)) continue;
    // The first word that is neither an option nor a value is the command, and later ones are its
    // operands in the order given. In "show 12 --dir x" the command is show and 12 its operand.
    if (!arg.empty() && arg[0] == '-') {
      error = "unknown option '" + arg + "'";
    } else if (a.command.empty()) {
      a.command = arg;
    } else {
      a.operands.push_back(arg);
    }
  }
  return a;
}

// show takes a slide number, import its slides file (unless it brings
// histories or photo facts alone), the others nothing.
std::string CheckOperands(const Arguments& a) {
  // Accepts any number of operands here; CheckReportOptions later counts the words they contain.
  if (a.command == "find") {
    if (a.operands.empty() && !a.help) return "find needs the words to look for";
    return "";
  }
  if (a.command == "report" && a.operands.empty() && !a.help) {
    return "report needs a kind: inventory, price-list, consignment, exhibitions or sales";
  }
  // An import of histories or photo facts alone needs no slides file, but may still have one.
  const bool slidesOptional = a.command == "import" && (a.histories || a.photoFacts);
  if (a.command == "restore") {
    // Counts the three ways to name a snapshot together. A name plus --latest makes 2 and is
    // refused, and 0 is accepted only with --help. Restore relies on this when it falls back to
    // the first operand.
    const std::size_t given = a.operands.size() + (a.latest ? 1 : 0) + (a.file ? 1 : 0);
    if (given > 1) return "restore takes one snapshot: a name, --latest or --file SNAPSHOT";
    if (given == 0 && !a.help) return "restore needs a snapshot: a name, --latest or --file";
    // The two go together: --file writes the snapshot's files into another folder, while a restore
    // into the data directory has no use for --out.
    if (a.file && !a.out) return "restore --file needs --out OUTDIR";
    if (!a.file && a.out) return "--out of restore goes with --file";
    if (a.file && a.dryRun) return "--dry-run is for a restore into the directory";
    return "";
  }
  // The number of operands the command may have, which is also the index of the first surplus one:
  // "show 1 2" names "2", and "check x" names "x".
  const std::size_t operands =
      a.command == "show" || a.command == "import" || a.command == "report" ? 1 : 0;
  if (a.command == "deleted" || a.command == "undelete")
    return CheckUndeleteArguments(a.command, a.operands, a.undelete, a.help);
  if (a.operands.size() > operands) return "unexpected argument '" + a.operands[operands] + "'";
  // A report without a kind was refused above, so the commands left to complain about here are
  // show and import.
  if (a.operands.size() < operands && !a.help && !slidesOptional) {
    return a.command == "show" ? "show needs a slide number" : "import needs the slides CSV file";
  }
  return "";
}

// Refuses snapshot options on other commands and export options on the snapshot commands.
std::string CheckBackupOptions(const Arguments& a) {
  const bool backupCommand =
      a.command == "backup" || a.command == "backups" || a.command == "restore";
  if (a.prune && a.command != "backups") return "--prune belongs to backups";
  if ((a.latest || a.file) && a.command != "restore")
    return "--latest and --file belong to restore";
  // Relies on running before CheckExportOptions, which fills in csv. At this point a format that
  // is not empty is one that was typed.
  if (backupCommand && (a.all || a.bom || !a.format.empty())) {
    return "--format, --all and --bom belong to export";
  }
  // "--out=" gives an empty path. It is refused here for each command that comes through Parse, so
  // the commands can join or create paths from it.
  if (a.out && a.out->empty()) return "--out needs a directory";
  return "";
}

// Covers undelete's options as well as import's. Each is refused on a foreign command, and then
// the values with a fixed set of choices are checked.
std::string CheckImportOptions(const Arguments& a) {
  if (a.command != "undelete" && (a.undelete.slideOnly || a.undelete.dryRun || a.undelete.history))
    return "--slide-only, --dry-run and --history belong to undelete (--dry-run to restore too)";
  if (a.command != "import" && (a.histories || a.photoFacts || a.apply || a.encoding ||
                                a.delimiter || a.allowDuplicates || a.skipRefused || a.verbose)) {
    return "--histories, --photo-facts, --apply, --encoding, --delimiter, --allow-duplicates, "
           "--skip-refused and --verbose belong to import";
  }
  // ImportOptionsOf dereferences the result of the same lookup without a test, so an unknown name
  // has to stop here.
  if (a.encoding && !CsvEncodingNamed(*a.encoding)) {
    return "--encoding is utf-8, cp1252, latin1 or cp437, not '" + *a.encoding + "'";
  }
  // A tab can be given as the word tab, as a backslash followed by t, or as the tab character
  // itself. ImportOptionsOf treats whatever is neither comma nor semicolon as a tab, and this
  // check is what makes that correct.
  if (a.delimiter && *a.delimiter != "," && *a.delimiter != ";" && *a.delimiter != "tab" &&
      *a.delimiter != "\\t" && *a.delimiter != "\t") {
    return "--delimiter is , ; or tab, not '" + *a.delimiter + "'";
  }
  return "";
}

// where's options; its --format is text unless given.
std::string CheckWhereOptions(Arguments& a) {
  // The default has to be set before the comparison below, which would otherwise refuse an empty
  // format.
  if (a.format.empty()) a.format = "text";
  if (a.format != "text" && a.format != "csv") {
    return "--format of where is text or csv, not '" + a.format + "'";
  }
  if (a.outOnly && a.available) return "--out and --available exclude each other";
  // Parsed here only to validate it; Where parses the text again and dereferences the result.
  if (a.on && !DayNumberOfTypedDate(*a.on, CenturyWindow(SystemClock().Date()))) {
    return "--on needs a date mm/dd/yyyy, m/d/yyyy or mm/dd/yy, not '" + *a.on + "'";
  }
  if (a.all || a.bom) return "--all and --bom belong to export";
  return "";
}

// The options of the other commands: where's are theirs no more, and
// export's --format is csv unless given.
std::string CheckExportOptions(Arguments& a) {
  // For the commands handled here outOnly is still false, since TakeFlag sets it for where alone;
  // --on and --available are what this test catches.
  if (a.on || a.outOnly || a.available) {
    return "--on, --available and --out without a folder belong to where";
  }
  // Filled in for each command that gets here, not just export, which is why the next test
  // compares with csv and not with an empty text.
  if (a.format.empty()) a.format = "csv";
  // Backup and restore share --out with export but not its other options.
  const bool takesOut = a.command == "export" || a.command == "backup" || a.command == "restore";
  if ((a.command != "export" && (a.all || a.bom || a.format != "csv")) || (a.out && !takesOut)) {
    return "--out, --format, --all and --bom belong to export";
  }
  // A byte-order mark makes sense at the start of a CSV file but not before the first JSON object,
  // so --bom with jsonl is refused.
  if (a.bom && a.format != "csv") return "--bom is for CSV files only";
  if (a.format != "csv" && a.format != "jsonl") {
    return "--format is csv or jsonl, not '" + a.format + "'";
  }
  if (a.dir.empty()) return "--dir needs a directory";
  return "";
}

// YYYY or FROM-TO, four digits each, FROM not after TO.
std::optional<std::pair<int, int>> YearsOf(const std::string& text) {
  // Adds the order test to YearsWritten: 1990-1995 passes, while 1995-1990 gives no value, just as
  // a malformed text does.
  const std::optional<std::pair<int, int>> years = YearsWritten(text);
  if (!years || years->first > years->second) return std::nullopt;
  return years;
}

// The options of report and find, which no other command takes.
std::string CheckReportOptions(Arguments& a) {
  // Handles three cases: another command, which may have none of these options; find, which is
  // finished in its own block; and report, whose options depend on its kind.
  const bool report = a.command == "report";
  const bool find = a.command == "find";
  if (!report &&
      (a.paper || a.title || a.year || a.subject || a.media || a.place || a.amounts || a.images)) {
    return "--paper, --title, --year, --subject, --media, --place, --amounts and --images belong "
           "to report";
  }
  if (find) {
    if (a.format.empty()) a.format = "text";
    if (a.format != "text" && a.format != "csv") {
      return "--format of find is text or csv, not '" + a.format + "'";
    }
    // The options reserved for report were refused above and import's in CheckImportOptions, so
    // this covers the ones still left over from where and export.
    if (a.out || a.on || a.outOnly || a.available || a.all || a.bom) {
      return "find takes --format only";
    }
    std::size_t words = 0;
    // Counts words as the search will see them, after folding. One quoted operand can hold several
    // words, and one made of punctuation alone may hold none, so the number of operands would be
    // the wrong measure.
    for (const std::string& operand : a.operands) words += FoldedWords(operand).size();
    if (words == 0 && !a.help) return "find needs words of letters or digits to look for";
    if (words > kMaxFindWords) {
      return "find takes at most " + std::to_string(kMaxFindWords) + " words";
    }
    return "";
  }
  // Must come before operands.front(): CheckOperands lets "report --help" through without a kind,
  // and the list is then empty.
  if (!report || a.help) return "";
  // The checks from here on look at the kind, so an unknown one is refused first. Report repeats
  // this lookup and counts on it to succeed.
  const std::optional<ReportKind> kind = ReportKindNamed(a.operands.front());
  if (!kind) {
    return "report kinds are inventory, price-list, consignment, exhibitions and sales, not '" +
           a.operands.front() + "'";
  }
  // Report dereferences out at once, when it tests whether the target is one of the data files.
  if (!a.out) return "report needs --out FILE.pdf";
  if (a.paper && *a.paper != "a4" && *a.paper != "letter") {
    return "--paper is a4 or letter, not '" + *a.paper + "'";
  }
  // Also refuses a reversed range, which lets Report dereference the same call.
  if (a.year && !YearsOf(*a.year)) {
    return "--year needs a year YYYY or years FROM-TO, not '" + *a.year + "'";
  }
  if (a.subject && !SubjectNamed(*a.subject)) {
    return "--subject is a subject's number (1 to 12) or name, not '" + *a.subject + "'";
  }
  if (a.media && !MediaNamed(*a.media)) {
    return "--media is a medium's number (1 to 20) or name, not '" + *a.media + "'";
  }
  // These two options change what one particular kind prints, so with another kind they would have
  // no effect and are refused instead.
  if (a.available && *kind != ReportKind::kInventory) return "--available belongs to inventory";
  if (a.amounts && *kind != ReportKind::kPriceList) return "--amounts belongs to price-list";
  if (*kind == ReportKind::kConsignment) {
    // A place of nothing but blanks counts as missing, because Report trims the text before using
    // it.
    if (!a.place || Trim(*a.place).empty()) return "consignment needs --place TEXT";
  } else if (a.place) {
    return "--place belongs to consignment";
  }
  // The format is still empty for a report, since Parse does not send it through
  // CheckExportOptions, where the default is set. A non-empty one was therefore typed.
  if (a.on || a.outOnly || !a.format.empty() || a.all || a.bom) {
    return "report takes --out FILE.pdf, --paper, --title, --year, --subject, --media, "
           "--available, --amounts and --place";
  }
  return "";
}

// Reads the arguments and then runs the checks one after another, each only while error is empty,
// so that the user sees a single message. The order matters: the operands come first because
// CheckReportOptions uses the first one, and the export check comes last because it fills in the
// default format that earlier checks expect to be empty. Returns no value when anything was wrong.
std::optional<Arguments> Parse(const std::vector<std::string>& args, std::string& error) {
  Arguments a = ReadArguments(args, error);
  // --dry-run is restore's or undelete's; undelete's check refuses it elsewhere.
  if (a.command != "restore") a.undelete.dryRun = a.dryRun;
  if (error.empty()) error = CheckOperands(a);
  if (error.empty()) error = CheckImportOptions(a);
  if (error.empty()) error = CheckReportOptions(a);
  if (error.empty()) error = CheckBackupOptions(a);
  // Report and find had their formats judged in CheckReportOptions and skip this step, which would
  // refuse the text format of find and the --out of report.
  if (error.empty() && a.command != "report" && a.command != "find") {
    error = a.command == "where" ? CheckWhereOptions(a) : CheckExportOptions(a);
  }
  if (!error.empty()) return std::nullopt;
  return a;
}

// Today, mm-dd-yyyy from the clock, as yyyymmdd.
int TodayDay(std::string today) {
  // For example 04-15-1991 becomes 04/15/1991, which reads as 19910415. A date that cannot be read
  // gives 0.
  for (char& c : today) {
    if (c == '-') c = '/';
  }
  return DayNumberOfFullDate(today).value_or(0);
}

// The singular is used for exactly 1, so 0 takes the plural: "0 slides".
std::string Counted(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Prints one line for each listed problem and then a summary with the record counts. Shared by
// check and by the verification after a rebuild, and its result is the exit status for check.
int ReportCheck(const CheckReport& report, std::ostream& out) {
  for (const Problem& p : report.problems) out << FormatProblem(p) << "\n";
  const CheckCounts& c = report.counts;
  const std::string counts =
      Counted(c.liveSlides, "live slide", "live slides") + " and " +
      std::to_string(c.deletedSlides) + " deleted, " +
      Counted(c.liveHistories, "history", "histories") + ", " +
      Counted(c.livePhotos, "photo facts record", "photo facts records") + ", " +
      Counted(static_cast<std::int64_t>(c.indexEntries), "index entry", "index entries");
  if (report.Sound()) {
    out << "check: no problems: " << counts << "\n";
    return kToolOk;
  }
  // The number comes from the report's own total, not from counting the lines printed above.
  out << "check: " << Counted(static_cast<std::int64_t>(report.total), "problem", "problems")
      << " found: " << counts << "\n";
  return kToolProblems;
}

// One of the four files is enough, so a damaged set with files missing still gets checked and the
// gaps can be reported. A query that fails counts as not present.
bool AnyDataFile(const std::filesystem::path& dir) {
  for (const char* name : {kIndexFileName, kSlideFileName, kHistoryFileName, kPhotoFileName}) {
    std::error_code error;
    if (std::filesystem::exists(dir / name, error)) return true;
  }
  return false;
}

// An empty directory is told apart from a damaged one: without any data file there is a single
// message on err and no list of problems.
int Check(const Arguments& a, std::ostream& out, std::ostream& err) {
  if (!AnyDataFile(a.dir)) {
    err << "varnolix-tool: no VARNOLIX files in " << a.dir.string() << "\n";
    return kToolProblems;
  }
  return ReportCheck(CheckDataDirectory(a.dir), out);
}

// Declared ahead of its definition because Rebuild and Import, which stand before it, call it.
void SnapshotBeforeChange(const Arguments& a, std::ostream& out);

// Repairs the files, reports each thing done, and then checks the directory afresh. The exit
// status follows that second check and not the repair, so a rebuild that wrote its index still
// returns kToolProblems when problems remain.
int Rebuild(const Arguments& a, std::ostream& out, std::ostream& err) {
  std::error_code error;
  // The slide file is the one that has to exist, as the index is derived from the records. A
  // missing index is no obstacle.
  if (!std::filesystem::exists(a.dir / kSlideFileName, error)) {
    err << "varnolix-tool: " << (a.dir / kSlideFileName).string()
        << " is missing; there is nothing to rebuild the index from\n";
    return kToolProblems;
  }
  SystemClock clock;
  RepairListener listener;
  // Handed over as a callback, so the repair itself decides when the snapshot is taken. The lambda
  // holds references to a and out, which outlive the call below.
  listener.starting = [&](const std::vector<std::string>&) { SnapshotBeforeChange(a, out); };
  const RepairOutcome outcome = RepairDataDirectory(a.dir, clock, true, listener);
  for (const std::string& line : outcome.finished) out << line << "\n";
  // The lines carry record texts as stored: code page 437 bytes, shown as
  // the screen shows them so that no control byte reaches the terminal.
  for (const AffectedRecord& affected : outcome.affected) {
    out << Cp437ToUtf8(FormatAffected(affected)) << "\n";
  }
  out << "rebuild-index: " << outcome.rebuild.entries << " index entries written to "
      << (a.dir / kIndexFileName).string();
  if (outcome.rebuild.backupKept) out << "; the old index is kept as VRNXMAIN.IDX.bak";
  out << "\n";
  for (const std::string& warning : outcome.rebuild.warnings) {
    err << "varnolix-tool: warning: " << warning << "\n";
  }
  // Reads the files again instead of trusting the outcome of the repair.
  const CheckReport after = CheckDataDirectory(a.dir);
  if (after.Sound()) return kToolOk;
  out << "Problems a rebuild cannot mend:\n";
  ReportCheck(after, out);
  return kToolProblems;
}

// Loads the whole data set, writes the files and names each with its record count. Failures are
// not handled here but travel as exceptions to RunTool.
int Export(const Arguments& a, std::ostream& out, std::ostream& err) {
  std::error_code error;
  if (!std::filesystem::exists(a.dir / kSlideFileName, error)) {
    err << "varnolix-tool: " << (a.dir / kSlideFileName).string() << " is missing\n";
    return kToolProblems;
  }
  ExportOptions options;
  // CheckExportOptions has allowed only csv and jsonl, so anything but jsonl is csv.
  options.format = a.format == "jsonl" ? ExportFormat::kJsonLines : ExportFormat::kCsv;
  options.all = a.all;
  options.bom = a.bom;
  options.today = SystemClock().Date();
  // Without --out the files go to the current directory, which need not be the directory given
  // with --dir.
  options.outDir = a.out.value_or(".");
  for (const ExportedFile& file : ExportDataSet(LoadDataSet(a.dir), options)) {
    out << "export: " << file.path.string() << ": "
        << Counted(static_cast<std::int64_t>(file.records), "record", "records") << "\n";
  }
  return kToolOk;
}

// Works out the whereabouts for one day, applies the filter and writes the rows as text or CSV.
int Where(const Arguments& a, std::ostream& out, std::ostream& err) {
  std::error_code error;
  if (!std::filesystem::exists(a.dir / kSlideFileName, error)) {
    err << "varnolix-tool: " << (a.dir / kSlideFileName).string() << " is missing\n";
    return kToolProblems;
  }
  // The clock is read once, so the century window and the default day agree even when midnight
  // passes during the run.
  const std::string today = SystemClock().Date();
  const CenturyWindow window(today);
  // A day that was typed is read with the century window, because its year may have two digits;
  // CheckWhereOptions has already made sure that it can be read.
  const int day = a.on ? *DayNumberOfTypedDate(*a.on, window) : TodayDay(today);
  // The two flags cannot both be set here, since CheckWhereOptions refuses the pair.
  const WhereFilter filter = a.outOnly     ? WhereFilter::kOut
                             : a.available ? WhereFilter::kAvailable
                                           : WhereFilter::kAll;
  // The photo facts play no part in the whereabouts.
  const DataSet data = LoadDataSet(a.dir, false);
  const std::vector<WhereRow> rows = WhereRows(data, day, window, filter);
  if (a.format == "csv") {
    WriteWhereCsv(data, rows, window, out);
  } else {
    WriteWhereText(data, rows, day, window, out);
  }
  return kToolOk;
}

// Called twice in one import: by RunTool to read the input before the lock, and by Import to file
// it. It depends on the arguments alone, so both calls describe the same files and settings.
ImportOptions ImportOptionsOf(const Arguments& a) {
  ImportOptions options;
  options.dir = a.dir;
  if (!a.operands.empty()) options.slides = a.operands.front();
  options.histories = a.histories;
  options.photoFacts = a.photoFacts;
  options.apply = a.apply;
  if (a.encoding) options.csv.encoding = *CsvEncodingNamed(*a.encoding);
  // The word tab, the backslash form and a real tab all end in the last branch.
  if (a.delimiter)
    options.csv.delimiter = *a.delimiter == "," ? ',' : *a.delimiter == ";" ? ';' : '\t';
  options.allowDuplicates = a.allowDuplicates;
  options.skipRefused = a.skipRefused;
  options.listFiled = a.verbose;
  return options;
}

// Runs the import, or its rehearsal without --apply, and reports in three layers: the rows, the
// files and the totals. The input was read before the lock and is moved in, so the CSV files are
// not read again here.
int Import(const Arguments& a, ImportInput input, std::ostream& out, std::ostream& err) {
  SystemClock clock;
  ImportOptions options = ImportOptionsOf(a);
  // The snapshot is supplied as a callback, so a run that changes nothing need not take one. Both
  // captured references stay valid throughout the call.
  options.beforeChange = [&] { SnapshotBeforeChange(a, out); };
  const ImportResult result = ImportSpreadsheet(options, std::move(input), clock);
  for (const std::string& line : result.finished) err << "varnolix-tool: " << line << "\n";
  // Chosen by what actually happened and not by --apply, as a refused row can keep an import with
  // --apply from being applied.
  const char* verb = result.applied ? "filed" : "would file";
  for (const ImportLine& line : result.rows) {
    // Refusals and warnings are shown in any case, rows without complaint only with --verbose.
    if (!line.refused && !line.warning && !a.verbose) continue;
    out << line.file << " line " << line.line;
    if (!line.column.empty()) out << ", column \"" << line.column << "\"";
    out << ": "
        << (line.refused   ? "refused:"
            : line.warning ? "warning:"
                           : verb)
        << " " << line.text << "\n";
  }
  for (const ImportFileSummary& file : result.files) {
    // Reads "would file 3 rows" in a rehearsal and "3 rows filed" once applied; the number in
    // brackets is the file's record count.
    out << file.file << ": " << (result.applied ? "" : "would file ")
        << Counted(static_cast<std::int64_t>(file.filed), "row", "rows")
        << (result.applied ? " filed" : "") << " (" << file.records << ")";
    if (file.refused > 0) out << ", " << file.refused << " refused";
    if (file.warnings > 0)
      out << ", " << Counted(static_cast<std::int64_t>(file.warnings), "warning", "warnings");
    if (file.replaced > 0)
      out << "; " << Counted(static_cast<std::int64_t>(file.replaced), "value", "values")
          << " with typographic quotes, dashes or ellipses typed as ' \" - ...";
    if (!file.notUsed.empty()) {
      out << "; not used: ";
      for (std::size_t i = 0; i < file.notUsed.size(); ++i)
        out << (i > 0 ? ", " : "") << file.notUsed[i];
    }
    if (file.refusedFile) out << "; refused rows written to " << file.refusedFile->string();
    out << "\n";
  }
  const std::string counts =
      Counted(static_cast<std::int64_t>(result.slides), "slide", "slides") + ", " +
      Counted(static_cast<std::int64_t>(result.histories), "history", "histories") + ", " +
      Counted(static_cast<std::int64_t>(result.photoFacts), "photo facts record",
              "photo facts records");
  const std::string refused = Counted(static_cast<std::int64_t>(result.refused), "row", "rows");
  // One refused row is enough to hold back the whole import unless --skip-refused was given, so
  // the totals are left out: they would describe records that were not filed.
  if (result.refused > 0 && !a.skipRefused) {
    out << "import: " << refused << " refused; nothing is filed\n";
    return kToolProblems;
  }
  if (result.applied) {
    out << "import: filed " << counts << " in " << a.dir.string();
    if (result.refused > 0) out << "; " << refused << " refused and left out";
    out << "\n";
    // Warnings about the filing itself exist only when something was filed; those about single
    // rows were printed above.
    for (const std::string& warning : result.warnings) {
      err << "varnolix-tool: warning: " << warning << "\n";
    }
  } else {
    out << "import: would file " << counts;
    if (result.refused > 0) out << "; " << refused << " would be refused and left out";
    out << "; nothing is written without --apply\n";
  }
  // Refused rows make the status kToolProblems even when --skip-refused let the others be filed,
  // so a calling script can notice the rows left out.
  return result.refused > 0 ? kToolProblems : kToolOk;
}

// Prints the record sheet of a single work as of today.
int Show(const Arguments& a, std::ostream& out, std::ostream& err) {
  std::error_code error;
  if (!std::filesystem::exists(a.dir / kSlideFileName, error)) {
    err << "varnolix-tool: " << (a.dir / kSlideFileName).string() << " is missing\n";
    return kToolProblems;
  }
  const DataSet data = LoadDataSet(a.dir);
  // The operand is there because CheckOperands requires exactly one for show. No value means that
  // no live slide matches, and a deleted slide is therefore reported as not filed.
  const std::optional<std::int64_t> slide = FindLiveSlide(data, a.operands[0]);
  if (!slide) {
    err << "varnolix-tool: no slide " << a.operands[0] << " is filed in " << a.dir.string() << "\n";
    return kToolProblems;
  }
  const std::string today = SystemClock().Date();
  WriteSlideSheet(data, *slide, TodayDay(today), CenturyWindow(today), out);
  return kToolOk;
}

// Whether out names one of the files the program keeps in dir (or a link to
// one): a report must never take the place of the user's data.
bool NamesAFileOfTheDirectory(const std::filesystem::path& dir, const std::filesystem::path& out) {
  // Combines two tests, since neither is enough alone: comparing files finds links and other
  // spellings of a path, and comparing names covers a file that does not exist yet.
  std::error_code error;
  // A bare name such as "r.pdf" has an empty parent, which stands for the current directory and
  // has to be written as "." to be compared.
  const std::filesystem::path parent = out.parent_path().empty() ? "." : out.parent_path();
  const bool sameDir = std::filesystem::equivalent(parent, dir, error);
  for (const char* name :
       {kIndexFileName, kSlideFileName, kHistoryFileName, kPhotoFileName, kPrinterFileName,
        kRepairLogName, kIndexBackupName, kCommitJournalName}) {
    // Follows links, so a link elsewhere that leads to a data file is caught too. When either path
    // does not exist the call sets error and returns false.
    if (std::filesystem::equivalent(out, dir / name, error)) return true;
    // Upper-cases the given name, so "vrnxmain.idx" in the data directory is refused as
    // VRNXMAIN.IDX even on a file system that tells the two apart.
    if (sameDir && UpperCase(out.filename().string()) == name) return true;
  }
  return false;
}

// Turns the checked arguments into report options and writes the PDF. Problems the report meets
// become warnings, and the status is still kToolOk because the file was written.
int Report(const Arguments& a, std::ostream& out, std::ostream& err) {
  // Comes before anything is loaded or written, because the report replaces an existing file.
  if (NamesAFileOfTheDirectory(a.dir, *a.out)) {
    err << "varnolix-tool: " << a.out->string()
        << " is a file VARNOLIX keeps; the report is not written over it\n";
    return kToolProblems;
  }
  std::error_code error;
  if (!std::filesystem::exists(a.dir / kSlideFileName, error)) {
    err << "varnolix-tool: " << (a.dir / kSlideFileName).string() << " is missing\n";
    return kToolProblems;
  }
  const std::string today = SystemClock().Date();
  const CenturyWindow window(today);
  ReportOptions options;
  options.kind = *ReportKindNamed(a.operands.front());
  // Comparing an absent option with a text gives false, so a4 is the default without a separate
  // test.
  options.paper = a.paper == "letter" ? Paper::kLetter : Paper::kA4;
  options.title = a.title.value_or("");
  options.select.available = a.available;
  if (a.year) {
    const auto years = *YearsOf(*a.year);
    options.select.fromYear = years.first;
    options.select.toYear = years.second;
  }
  if (a.subject) options.select.subject = SubjectNamed(*a.subject);
  if (a.media) options.select.media = MediaNamed(*a.media);
  options.amounts = a.amounts;
  // Trimmed in the same way as in CheckReportOptions, so the text that was checked is the text
  // that is used.
  options.place = Trim(a.place.value_or(""));
  options.day = TodayDay(today);
  options.out = *a.out;
  // Unlike --out, the default folder for pictures lies inside the data directory, not in the
  // current one.
  options.images = a.images ? *a.images : a.dir / kPicturesFolderName;
  const ReportOutcome outcome = WriteReport(LoadDataSet(a.dir, false), options, window);
  for (const std::string& problem : outcome.problems) {
    err << "varnolix-tool: warning: " << problem << "\n";
  }
  out << "report: " << options.out.string() << ": " << ReportName(options.kind) << ", "
      << Counted(outcome.pages, "page", "pages") << ", "
      << (outcome.items == 0 ? std::string("nothing to show")
          : options.kind == ReportKind::kExhibitions || options.kind == ReportKind::kSales
              ? Counted(outcome.items, "history", "histories")
              : Counted(outcome.items, "work", "works"))
      << "\n";
  return kToolOk;
}

// Searches the records for the folded words and writes the hits as text or CSV. Finding nothing is
// no error message but still gives kToolProblems, so that a script can test for it.
int Find(const Arguments& a, std::ostream& out, std::ostream& err) {
  std::error_code error;
  if (!std::filesystem::exists(a.dir / kSlideFileName, error)) {
    err << "varnolix-tool: " << (a.dir / kSlideFileName).string() << " is missing\n";
    return kToolProblems;
  }
  std::vector<std::string> words;
  std::string asked;
  // Two forms are kept: the folded words for the search, and the operands as typed, joined by
  // blanks, for the heading of the text output.
  for (const std::string& operand : a.operands) {
    for (std::string& word : FoldedWords(operand)) words.push_back(std::move(word));
    asked += (asked.empty() ? "" : " ") + operand;
  }
  const std::string today = SystemClock().Date();
  const CenturyWindow window(today);
  const DataSet data = LoadDataSet(a.dir, false);
  const std::vector<FindHit> hits = FindSlides(data, words);
  if (a.format == "csv") {
    WriteFindCsv(data, hits, TodayDay(today), window, out);
  } else {
    WriteFindText(data, hits, "\"" + asked + "\"", TodayDay(today), window, out);
  }
  return hits.empty() ? kToolProblems : kToolOk;
}

// Shared by the commands that take, list or restore snapshots and by undelete, so that --backups
// and its default mean the same folder for all of them.
std::filesystem::path BackupsFolderOf(const Arguments& a) {
  return a.backups.value_or(DefaultBackupsFolder(a.dir));
}

// Divides by 1024 for KB and by 1024 twice for MB, with one decimal: 1536 bytes give "1.5 KB" and
// 1048576 bytes give "1.0 MB". Small files stay in KB, so 512 bytes give "0.5 KB". Even the
// largest 64-bit size fits into the 32 characters.
std::string SizeText(std::uint64_t bytes) {
  char text[32];
  if (bytes >= 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  } else {
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
  }
  return text;
}

std::string SnapshotLine(const SnapshotInfo& info) {
  return info.name + "  " + FormatSnapshotTime(info.time) + "  " +
         Counted(info.counts.slides, "slide", "slides") + ", " +
         Counted(info.counts.histories, "history", "histories") + ", " +
         Counted(info.counts.photoFacts, "photo facts record", "photo facts records") + "  " +
         SizeText(info.bytes);
}

// Before a command changes the files: a snapshot of them as they are,
// unless the newest one holds them already; then the rule of which to keep.
// SnapshotError when it cannot be taken: the change is then not made.
void SnapshotBeforeChange(const Arguments& a, std::ostream& out) {
  const std::filesystem::path folder = BackupsFolderOf(a);
  // One reading of the clock serves both the snapshot and the pruning, so both reckon from the
  // same moment.
  const std::int64_t now = SecondsSinceEpoch();
  try {
    // No value means that the newest snapshot already holds these files; nothing is printed then,
    // but the pruning below still takes place.
    if (const std::optional<SnapshotInfo> taken = TakeSnapshotIfChanged(a.dir, folder, now)) {
      out << a.command << ": the files as they were are kept as the snapshot "
          << taken->path.string() << "\n";
    }
  } catch (const SnapshotError& e) {
    // Thrown again with advice added, so the caller is left before it changes a file and the user
    // learns how to go on.
    throw SnapshotError(std::string(e.what()) +
                        "; without a snapshot of the files first nothing is changed (--backups "
                        "DIR keeps the snapshots elsewhere)");
  }
  PruneSnapshots(folder, now);
}

// Unlike SnapshotBeforeChange, this takes a snapshot on request even when the newest one already
// holds the same files.
int Backup(const Arguments& a, std::ostream& out, std::ostream& err) {
  if (!AnyPresent(DataFilesIn(a.dir))) {
    err << "varnolix-tool: no VARNOLIX files in " << a.dir.string() << "\n";
    return kToolProblems;
  }
  const std::int64_t now = SecondsSinceEpoch();
  const SnapshotInfo taken = WriteSnapshotOf(a.dir, a.out.value_or(BackupsFolderOf(a)), now);
  out << "backup: " << taken.path.string() << ": " << SnapshotLine(taken) << "\n";
  // With --out the snapshot lies outside the backups folder, so that folder has gained nothing and
  // is not pruned.
  if (!a.out) PruneSnapshots(BackupsFolderOf(a), now);
  return kToolOk;
}

// Removes first and lists afterwards, so the list shows what is left.
int Backups(const Arguments& a, std::ostream& out, std::ostream& err) {
  const std::filesystem::path folder = BackupsFolderOf(a);
  if (a.prune) {
    for (const std::string& name : PruneSnapshots(folder, SecondsSinceEpoch())) {
      out << "backups: removed " << name << "\n";
    }
  }
  std::vector<std::string> damaged;
  // Snapshots that cannot be read are collected in damaged and become warnings; they are not part
  // of the count, and the status stays kToolOk.
  const std::vector<SnapshotInfo> list = ListSnapshots(folder, &damaged);
  for (const SnapshotInfo& info : list) out << SnapshotLine(info) << "\n";
  for (const std::string& why : damaged) err << "varnolix-tool: warning: " << why << "\n";
  out << "backups: " << Counted(static_cast<std::int64_t>(list.size()), "snapshot", "snapshots")
      << " in " << folder.string() << "\n";
  return kToolOk;
}

// Prints the three counts for one kind of record and then the slide numbers concerned, one line
// for each sort of change that has any.
void ReportChanges(const char* what, const RecordChanges& c, std::ostream& out) {
  out << "  " << what << ": " << c.added << " added, " << c.removed << " removed, " << c.changed
      << " changed\n";
  auto list = [&](const char* how, const std::vector<std::string>& numbers) {
    if (numbers.empty()) return;
    out << "    " << how << ":";
    // The numbers come from the stored records and are converted from code page 437 like other
    // record texts.
    for (const std::string& n : numbers) out << " " << Cp437ToUtf8(n);
    out << "\n";
  };
  list("added", c.addedSlides);
  list("removed", c.removedSlides);
  list("changed", c.changedSlides);
}

// Has two modes. With --file it unpacks a snapshot into another folder and leaves the data
// directory alone. Otherwise it compares the snapshot with the present files, shows the
// differences, and replaces the files unless nothing differs or --dry-run was given.
int Restore(const Arguments& a, std::ostream& out, std::ostream& err) {
  const std::filesystem::path folder = BackupsFolderOf(a);
  std::optional<SnapshotInfo> chosen;
  // CheckOperands has made sure that exactly one of the three is given, so front() is reached only
  // when there is an operand.
  const std::string asked = a.file ? *a.file : a.latest ? "--latest" : a.operands.front();
  if (a.latest) {
    chosen = NewestSnapshot(folder);
  } else {
    chosen = FindSnapshot(folder, asked);
  }
  if (!chosen) {
    err << "varnolix-tool: "
        << (a.latest ? "there is no snapshot in " + folder.string()
                     : "no snapshot " + asked + " in " + folder.string())
        << " (varnolix-tool backups lists them)\n";
    return kToolProblems;
  }
  // Reads the snapshot into memory before anything else happens. The pruning in
  // SnapshotBeforeChange may remove that very snapshot file, and the restore must not depend on it
  // by then.
  const DataFilesCopy then = ReadSnapshotFiles(chosen->path);
  if (a.file) {
    std::error_code error;
    std::filesystem::create_directories(*a.out, error);
    WriteFilesInto(then, *a.out);
    out << "restore: the files of " << chosen->name << " written into " << a.out->string() << "\n";
    return kToolOk;
  }
  const DataFilesCopy now = ReadDataFiles(a.dir);
  // Compares from the present to the snapshot, so "added" means records that the restore brings
  // back and "removed" those it takes away.
  const RestoreChanges changes = CompareDataFiles(now, then);
  out << "restore: " << (a.dryRun ? "would put back " : "puts back ") << SnapshotLine(*chosen)
      << "\n";
  ReportChanges("slides", changes.slides, out);
  ReportChanges("histories", changes.histories, out);
  ReportChanges("photo facts", changes.photoFacts, out);
  // Returning here spares the user a needless replacement and a needless snapshot.
  if (!changes.Any()) {
    out << "restore: the files are as the snapshot holds them; nothing to do\n";
    return kToolOk;
  }
  if (a.dryRun) {
    out << "restore: a dry run; nothing is changed\n";
    return kToolOk;
  }
  // After the dry-run test and before the first write. If the snapshot fails, the exception skips
  // the restore and the files stay as they are.
  SnapshotBeforeChange(a, out);
  for (const std::string& warning : RestoreDataFiles(then, a.dir).warnings) {
    err << "varnolix-tool: warning: " << warning << "\n";
  }
  out << "restore: the files of " << a.dir.string() << " are those of " << chosen->name << "\n";
  return kToolOk;
}

}  // namespace

// Shared with the picture commands. It checks the form but not the order, so 1995-1990 is returned
// as written, and the callers refuse it in their own words.
std::optional<std::pair<int, int>> YearsWritten(const std::string& text) {
  auto year = [](const std::string& digits) -> std::optional<int> {
    // Demanding exactly four digits rules out signs, blanks and short years, and it also means
    // that stoi can neither fail nor overflow.
    if (digits.size() != 4 || digits.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    return std::stoi(digits);
  };
  // Without a dash find gives npos, and substr then takes the whole text: "1991" becomes 1991 to
  // 1991. With "1990-" the second part is empty, and with "1990-1995-2000" it is "1995-2000"; both
  // fail the test for four digits.
  const std::size_t dash = text.find('-');
  const std::optional<int> from = year(text.substr(0, dash));
  const std::optional<int> to = dash == std::string::npos ? from : year(text.substr(dash + 1));
  if (!from || !to) return std::nullopt;
  return std::pair{*from, *to};
}

// Runs one command from start to finish and returns the exit status. Usage errors and help are
// settled before the directory is touched, and the exceptions caught below become a message and
// kToolProblems.
int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Recognised only as the sole argument; beside others it is treated like an unknown option.
  if (args.size() == 1 && args[0] == "--version") {
    out << "varnolix-tool " << VARNOLIX_VERSION << "\n";
    return kToolOk;
  }
  // Has to come before Parse, which does not know options such as --missing and would refuse them.
  if (IsPictureCommand(args)) return RunPictureCommand(args, out, err);
  std::string error;
  const std::optional<Arguments> parsed = Parse(args, error);
  if (!parsed) {
    err << "varnolix-tool: " << error << "\n\n" << kUsage;
    return kToolUsage;
  }
  const Arguments& a = *parsed;
  // Serves as the list of known commands as well as the choice of help text. A new command needs
  // an entry here and a call further down; without the entry it is rejected as unknown.
  const char* usage = a.command == "check"           ? kCheckUsage
                      : a.command == "rebuild-index" ? kRebuildUsage
                      : a.command == "export"        ? kExportUsage
                      : a.command == "where"         ? kWhereUsage
                      : a.command == "show"          ? kShowUsage
                      : a.command == "import"        ? kImportUsage
                      : a.command == "deleted"       ? kDeletedUsage
                      : a.command == "undelete"      ? kUndeleteUsage
                      : a.command == "report"        ? kReportUsage
                      : a.command == "find"          ? kFindUsage
                      : a.command == "backup"        ? kBackupUsage
                      : a.command == "backups"       ? kBackupsUsage
                      : a.command == "restore"       ? kRestoreUsage
                      : a.command.empty()            ? kUsage
                                                     : nullptr;
  if (usage == nullptr) {
    err << "varnolix-tool: unknown command '" << a.command << "'\n\n" << kUsage;
    return kToolUsage;
  }
  // Answered before the directory is checked, so help is available anywhere. Without a command
  // this prints the general text.
  if (a.help) {
    out << usage;
    return kToolOk;
  }
  // Prints the same text as --help does, but on err and with the status for wrong usage, because
  // nothing was asked for.
  if (a.command.empty()) {
    err << kUsage;
    return kToolUsage;
  }
  try {
    // Takes the form of is_directory that does not throw, so a path that cannot be examined gets
    // the message below.
    std::error_code fsError;
    if (!std::filesystem::is_directory(a.dir, fsError)) {
      err << "varnolix-tool: " << a.dir.string() << " is not a directory\n";
      return kToolProblems;
    }
    // The files an import reads are read before the lock is taken: a file
    // that cannot be read never holds the directory.
    std::optional<ImportInput> importInput;
    if (a.command == "import") importInput = ReadImportInput(ImportOptionsOf(a));
    // Stays in scope until the command returns, so the program is kept out while files are read
    // and also while they are replaced. Even commands that only read take the lock, since
    // finishing an interrupted change may write.
    DirLock lock;
    if (!lock.TryLock(a.dir, kDataFileNames)) {
      err << "varnolix-tool: the files in " << a.dir.string()
          << " are in use by VARNOLIX; quit the program first\n";
      return kToolInUse;
    }
    // Before anything reads the files: a change of several files that was
    // interrupted is completed or undone.
    for (const std::string& line : FinishInterruptedCommit(a.dir).lines) {
      err << "varnolix-tool: " << line << "\n";
    }
    // Dispatch by name. The order is of no importance, as each name is compared in full.
    if (a.command == "check") return Check(a, out, err);
    if (a.command == "backup") return Backup(a, out, err);
    if (a.command == "backups") return Backups(a, out, err);
    if (a.command == "restore") return Restore(a, out, err);
    if (a.command == "rebuild-index") return Rebuild(a, out, err);
    if (a.command == "where") return Where(a, out, err);
    if (a.command == "show") return Show(a, out, err);
    // The input is filled whenever the command is import, so it can be dereferenced here. It is
    // moved because it is not needed afterwards.
    if (a.command == "import") return Import(a, std::move(*importInput), out, err);
    if (a.command == "deleted") return ListDeletedRecords(a.dir, BackupsFolderOf(a), out, err);
    if (a.command == "undelete")
      return Undelete(a.dir, BackupsFolderOf(a), a.operands, a.undelete, out, err);
    if (a.command == "report") return Report(a, out, err);
    if (a.command == "find") return Find(a, out, err);
    // What is left at this point can only be export, because the table of usage texts has already
    // turned away unknown names and the empty command was dealt with above.
    return Export(a, out, err);
  } catch (const FatalError& e) {
    err << "varnolix-tool: " << e.what() << "\n";
    return kToolProblems;
  } catch (const std::filesystem::filesystem_error& e) {
    err << "varnolix-tool: " << e.what() << "\n";
    return kToolProblems;
  } catch (const std::bad_alloc&) {
    // Loading whole data sets and snapshots can exhaust memory; a fixed text is printed for that
    // instead of the exception's own.
    err << "varnolix-tool: " << kOutOfMemory << "\n";
    return kToolProblems;
  }
}

}  // namespace varnolix
