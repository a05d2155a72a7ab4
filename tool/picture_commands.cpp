/*
 * Runs the two picture commands of the tool, one listing which picture files belong to which slide
 * and one writing a web catalogue. Control enters through RunPictureCommand, which finds the
 * command word, parses the options, locks the data directory, finishes an interrupted change and
 * loads the records before it hands over to Images or Catalogue. Results go to out and complaints
 * to err, and the return value is the exit status of the process. Parsing reports errors as text,
 * with an empty string meaning success.
 */
#include "tool/picture_commands.h"

#include <filesystem>
#include <optional>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/dir_lock.h"
#include "platform/fatal_error.h"
#include "platform/text.h"
#include "records/century_window.h"
#include "records/commit_journal.h"
#include "records/day_number.h"
#include "records/file_names.h"
#include "reports/catalogue.h"
#include "tool/tool_cli.h"

namespace varnolix {

namespace {

constexpr const char* kImagesUsage =
    "Usage: varnolix-tool images [--dir DIR] [--images FOLDER] [--missing]\n"
    "\n"
    "Lists the pictures of the works: for each slide the files of the pictures\n"
    "folder (images beside the data files, or FOLDER) that belong to it, then\n"
    "the pictures that belong to no live slide, the files that are damaged or\n"
    "no pictures, and the number of slides without a picture.\n"
    "\n"
    "A file belongs to a slide when its name without the extension (case\n"
    "ignored) is the slide number (91-00012-CR.jpg), or begins with the slide's\n"
    "five-digit running number (00012.jpg, 00012 winter light.png). The running\n"
    "number stays when an edit renumbers a slide: name the files by it. JPEG,\n"
    "PNG, TIFF and WebP; several files of one slide are taken in name order,\n"
    "the first being its picture. Each picture is read, and its thumbnail kept\n"
    "in FOLDER/.thumbnails for the catalogue.\n"
    "\n"
    "  --images FOLDER  the folder of the pictures (default: DIR/images)\n"
    "  --missing        list the slides without a picture too\n"
    "\n"
    "Exit status 0, or 1 when a picture is damaged or the files cannot be read.\n";

constexpr const char* kCatalogueUsage =
    "Usage: varnolix-tool catalogue --out FOLDER [--dir DIR] [--images FOLDER]\n"
    "                               [--title TEXT] [--available] [--year FROM[-TO]]\n"
    "                               [--subject SUBJECT] [--media MEDIUM]\n"
    "\n"
    "Writes the catalogue of the works into FOLDER, a web site that opens from\n"
    "the file system in any browser (FOLDER/index.html) and fetches nothing from\n"
    "the network: every live slide as a card with its picture, title, slide\n"
    "number, year, medium, size and whereabouts, sorted by slide number, with a\n"
    "search box and filters; one page for each work with its pictures, every\n"
    "field, its photo facts and its history. Printed from the browser, the index\n"
    "is a contact sheet and a work's page one page. Thumbnails are made of the\n"
    "pictures (see images) in parallel, and only once for each picture.\n"
    "\n"
    "  --out FOLDER       where the site is written (created when missing)\n"
    "  --images FOLDER    the folder of the pictures (default: DIR/images)\n"
    "  --title TEXT       the heading (default: Catalogue of works)\n"
    "  --available        only the works in the studio today\n"
    "  --year FROM[-TO]   only the works created in these years (four digits)\n"
    "  --subject SUBJECT  only this subject (its number or name)\n"
    "  --media MEDIUM     only this medium (its number or name)\n"
    "\n"
    "Exit status 0, or 1 when a picture is damaged (it is left out and named) or\n"
    "the files cannot be read.\n";

// Parse fills this in after RunPictureCommand has set the command. The four numbers stay 0 when
// their option is absent and are handed to the catalogue as they stand.
struct PictureArguments {
  std::string command;
  std::filesystem::path dir = ".";
  std::optional<std::filesystem::path> images;
  std::optional<std::filesystem::path> out;
  std::string title = "Catalogue of works";
  bool missing = false;
  bool available = false;
  bool help = false;
  int yearFrom = 0, yearTo = 0, subject = 0, media = 0;
};

// CommandOf and Parse both consult this list to know which arguments take the next one along. A
// name added here also needs a branch in Parse, or its value would be consumed and dropped.
constexpr const char* kValued[] = {"--dir",  "--images",  "--out",  "--title",
                                   "--year", "--subject", "--media"};

bool TakesValue(const std::string& arg) {
  for (const char* name : kValued)
    if (arg == name) return true;
  return false;
}

// Skips options and their separate values, so "--dir images catalogue" yields catalogue and not
// the directory name. An option written as "--dir=x" is one argument starting with a dash and is
// passed over by itself. Without a command word the result is empty.
std::string CommandOf(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (TakesValue(args[i])) {
      ++i;
      continue;
    }
    if (!args[i].empty() && args[i][0] != '-') return args[i];
  }
  return "";
}

// Returns the error text, or an empty string when the years are stored. A single year fills both
// ends: 1991 becomes 1991 to 1991, while 1995-1991 is refused as reversed.
std::string ParseYears(const std::string& text, PictureArguments& a) {
  const std::optional<std::pair<int, int>> years = YearsWritten(text);
  if (!years) return "--year needs a year or two, FROM[-TO] in four digits, not '" + text + "'";
  a.yearFrom = years->first;
  a.yearTo = years->second;
  if (a.yearFrom > a.yearTo) return "--year " + text + ": the first year comes after the last";
  return "";
}

// The options of a.command (the command itself is among args).
std::string Parse(const std::vector<std::string>& args, PictureArguments& a) {
  // The command word is accepted once; a second "images" is reported as an unexpected argument
  // like other stray words.
  bool seenCommand = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> value;
    // Splits at the first equals sign, so "--title=a=b" gives the value "a=b". An argument without
    // the leading "--" is left whole.
    if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    if (TakesValue(arg)) {
      // A value that is not attached is the next argument whatever it looks like, even one that
      // begins with a dash.
      if (!value) {
        if (i + 1 >= args.size()) return arg + " needs a value";
        value = args[++i];
      }
      const bool catalogueOnly = arg == "--out" || arg == "--title" || arg == "--year" ||
                                 arg == "--subject" || arg == "--media";
      // The command was found before parsing began, so this check works even when the option
      // stands in front of the command.
      if (catalogueOnly && a.command == "images") return arg + " belongs to catalogue";
      if (arg == "--dir") {
        a.dir = *value;
      } else if (arg == "--images") {
        a.images = *value;
      } else if (arg == "--out") {
        a.out = *value;
      } else if (arg == "--title") {
        a.title = *value;
      } else if (arg == "--year") {
        if (std::string e = ParseYears(*value, a); !e.empty()) return e;
      } else if (arg == "--subject" || arg == "--media") {
        const bool media = arg == "--media";
        // ListEntryNamed gives 0 for a text that matches no entry, and 0 in the arguments already
        // means that the option is absent. It must therefore be refused here rather than stored.
        const int n = ListEntryNamed(*value, media);
        if (n == 0)
          return arg + " names no " + (media ? "medium" : "subject") + ": '" + *value + "'";
        (media ? a.media : a.subject) = n;
      }
      continue;
    }
    if (arg == "--help" || arg == "-h" || arg == "--missing" || arg == "--available") {
      if (value) return arg + " takes no value";
      if (arg == "--missing") {
        if (a.command != "images") return "--missing belongs to images";
        a.missing = true;
      } else if (arg == "--available") {
        if (a.command != "catalogue") return "--available belongs to catalogue";
        a.available = true;
      } else {
        a.help = true;
      }
      continue;
    }
    if (!arg.empty() && arg[0] == '-') return "unknown option '" + arg + "'";
    if (arg == a.command && !seenCommand) {
      seenCommand = true;
    } else {
      return "unexpected argument '" + arg + "'";
    }
  }
  // Catalogue dereferences out unchecked and relies on this test. A request for help is let
  // through because RunPictureCommand returns before it gets that far.
  if (a.command == "catalogue" && !a.out && !a.help) return "catalogue needs --out FOLDER";
  if (a.dir.empty()) return "--dir needs a directory";
  return "";
}

std::string Counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Prints the slides with their files, then the orphans, the damaged pictures and, on request, the
// slides without a picture, and closes with a line of totals. Pictures of no slide and slides
// without a picture do not affect the exit status; damaged files and folder problems do.
int Images(const PictureArguments& a, const DataSet& data, std::ostream& out, std::ostream& err) {
  const std::filesystem::path images = a.images.value_or(a.dir / kPicturesFolderName);
  const PictureFolder folder = FindPictures(images, PictureSlidesOf(data));
  for (const std::string& p : folder.problems) err << "varnolix-tool: " << p << "\n";
  // A folder that does not exist is no failure in itself: the slides are counted as having no
  // picture, and the status is kToolOk unless the search reported problems.
  if (!folder.present) {
    out << "images: no folder " << images.string() << "; "
        << Counted(folder.slides.size(), "slide", "slides") << " without a picture\n";
    return folder.problems.empty() ? kToolOk : kToolProblems;
  }
  // One job is queued for each file that belongs to a slide, so orphans are listed below without a
  // thumbnail being asked for.
  std::vector<ThumbnailJob> jobs;
  for (const SlidePictures& s : folder.slides)
    for (const std::string& f : s.files) jobs.push_back({images / f, kCatalogueCardSide});
  const std::vector<ThumbnailResult> thumbs = Thumbnails(jobs, images / kThumbnailFolderName);

  std::size_t with = 0, files = 0;
  for (const SlidePictures& s : folder.slides) {
    if (s.files.empty()) continue;
    ++with;
    files += s.files.size();
    // The record number saved with the pictures leads back to the slide's fields. Titles are
    // stored in code page 437 and are converted for the output.
    const SlideFields fields = data.slides.FieldsAt(s.record);
    out << Trim(fields.SlideNumber()) << "  " << Cp437ToUtf8(Trim(fields.Title())) << ": ";
    for (std::size_t k = 0; k < s.files.size(); ++k) out << (k ? ", " : "") << s.files[k];
    out << "\n";
  }
  if (!folder.orphans.empty()) {
    out << "Pictures that belong to no slide:\n";
    for (const std::string& f : folder.orphans) out << "  " << f << "\n";
  }
  std::size_t damaged = 0;
  for (const ThumbnailResult& t : thumbs) {
    if (t.problem.empty()) continue;
    // The increment in the test prints the heading before the first damaged picture and counts all
    // of them for the summary.
    if (damaged++ == 0) out << "Pictures that cannot be shown:\n";
    out << "  " << t.problem << "\n";
  }
  const std::size_t without = folder.slides.size() - with;
  if (a.missing && without > 0) {
    out << "Slides without a picture:\n";
    for (const SlidePictures& s : folder.slides) {
      if (!s.files.empty()) continue;
      const SlideFields fields = data.slides.FieldsAt(s.record);
      out << "  " << Trim(fields.SlideNumber()) << "  " << Cp437ToUtf8(Trim(fields.Title()))
          << "\n";
    }
  }
  out << "images: " << Counted(with, "slide", "slides") << " with "
      << Counted(files, "picture", "pictures") << ", "
      << Counted(folder.orphans.size(), "picture", "pictures") << " of no slide, "
      << Counted(damaged, "damaged", "damaged") << ", " << Counted(without, "slide", "slides")
      << " without a picture\n";
  return damaged == 0 && folder.problems.empty() ? kToolOk : kToolProblems;
}

// The clock's date uses dashes and the parser is given slashes, so 04-15-1991 is passed on as
// 04/15/1991. A date that cannot be read gives 0.
int Today() {
  std::string today = SystemClock().Date();
  for (char& c : today)
    if (c == '-') c = '/';
  return DayNumberOfFullDate(today).value_or(0);
}

int Catalogue(const PictureArguments& a, const DataSet& data, std::ostream& out,
              std::ostream& err) {
  CatalogueOptions options;
  options.outDir = *a.out;
  options.imagesDir = a.images.value_or(a.dir / kPicturesFolderName);
  options.title = a.title;
  options.availableOnly = a.available;
  options.yearFrom = a.yearFrom;
  options.yearTo = a.yearTo;
  options.subject = a.subject;
  options.media = a.media;
  options.day = Today();
  // A damaged picture does not stop the catalogue: it is named on err as left out, and the exit
  // status then becomes kToolProblems although the site is written.
  const CatalogueResult result = WriteCatalogue(data, options, CenturyWindow(SystemClock().Date()));
  for (const std::string& p : result.problems) err << "varnolix-tool: left out: " << p << "\n";
  out << "catalogue: " << Counted(result.works, "work", "works") << " and "
      << Counted(result.pictures, "picture", "pictures") << " written to "
      << (options.outDir / "index.html").string() << " ("
      << Counted(result.thumbnailsMade, "thumbnail", "thumbnails") << " made)\n";
  return result.problems.empty() ? kToolOk : kToolProblems;
}

}  // namespace

// RunTool asks this before its own parsing, because the picture commands have options of their
// own.
bool IsPictureCommand(const std::vector<std::string>& args) {
  const std::string command = CommandOf(args);
  return command == "images" || command == "catalogue";
}

int RunPictureCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  PictureArguments parsed;
  parsed.command = CommandOf(args);
  // A reference into parsed, which stays valid because Parse changes the options and leaves the
  // command alone.
  const std::string& command = parsed.command;
  if (const std::string error = Parse(args, parsed); !error.empty()) {
    err << "varnolix-tool: " << error << "\n\n"
        << (command == "images" ? kImagesUsage : kCatalogueUsage);
    return kToolUsage;
  }
  // Help is answered before the directory is looked at, so it works anywhere and without the lock.
  if (parsed.help) {
    out << (command == "images" ? kImagesUsage : kCatalogueUsage);
    return kToolOk;
  }
  try {
    // With an error code these queries return false instead of throwing, so an unreadable path
    // ends in the message below.
    std::error_code fsError;
    if (!std::filesystem::is_directory(parsed.dir, fsError)) {
      err << "varnolix-tool: " << parsed.dir.string() << " is not a directory\n";
      return kToolProblems;
    }
    if (!std::filesystem::exists(parsed.dir / kSlideFileName, fsError)) {
      err << "varnolix-tool: " << (parsed.dir / kSlideFileName).string() << " is missing\n";
      return kToolProblems;
    }
    // Declared inside the try block so that it stays in scope until the command has finished
    // reading and writing.
    DirLock lock;
    if (!lock.TryLock(parsed.dir, kDataFileNames)) {
      err << "varnolix-tool: the files in " << parsed.dir.string()
          << " are in use by VARNOLIX; quit the program first\n";
      return kToolInUse;
    }
    // Must come after the lock and before LoadDataSet: otherwise the records could be read from a
    // set of files of which only some had been changed.
    for (const std::string& line : FinishInterruptedCommit(parsed.dir).lines)
      err << "varnolix-tool: " << line << "\n";
    const DataSet data = LoadDataSet(parsed.dir);
    return command == "images" ? Images(parsed, data, out, err) : Catalogue(parsed, data, out, err);
  } catch (const FatalError& e) {
    err << "varnolix-tool: " << e.what() << "\n";
    return kToolProblems;
  } catch (const std::filesystem::filesystem_error& e) {
    err << "varnolix-tool: " << e.what() << "\n";
    return kToolProblems;
  }
}

}  // namespace varnolix
