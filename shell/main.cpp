// The program: works on the four data files of the current directory, or of
// the directory given as its one argument.

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/dir_lock.h"
#include "platform/fatal_error.h"
#include "platform/printer.h"
#include "platform/record_file.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "records/file_names.h"
#include "repair/repair_mark.h"
#include "session/session.h"
#include "shell/main_loop.h"
#include "shell/start_up_repair.h"
#include "shell/start_up_snapshot.h"

namespace {

constexpr const char* kUsage =
    "Usage: varnolix [DIR]\n"
    "       varnolix --dir DIR\n"
    "\n"
    "VARNOLIX keeps the inventory of an artist's slides. It works on the files\n"
    "VRNXMAIN.IDX, VRNXMAIN.DAT, VRNXLOG.DAT and VRNXCAMR.DAT in the directory DIR,\n"
    "or in the current directory when none is given (the files are created when\n"
    "missing; the directory must exist). Print-outs are appended to VRNXPRN.TXT\n"
    "there. The terminal must be at least 80 columns by 25 lines.\n"
    "\n"
    "Years are kept as two digits. Where a full year is needed (the recall of all\n"
    "years, a work's whereabouts) two-digit years up to this year + 10 are this\n"
    "century's, the others the last century's (in 2026: 00 to 36 are 2000 to 2036,\n"
    "37 to 99 are 1937 to 1999).\n"
    "\n"
    "  --dir DIR      work on the files in DIR\n"
    "  --backups DIR  keep the snapshots of the files in DIR (DIR/backups of the\n"
    "                 files' directory when not given)\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n";

// What the command line asks for.
struct Request {
  enum class What { kRun, kHelp, kVersion, kWrong } what = What::kRun;
  std::filesystem::path dir;      // empty: the current directory
  std::filesystem::path backups;  // empty: the backups folder of dir
  std::string problem;            // kWrong: what is wrong
};

Request ReadArguments(int argc, char** argv) {
  Request r;
  bool dirGiven = false;
  auto setDir = [&](const std::string& dir) {
    if (dirGiven) {
      r.what = Request::What::kWrong;
      r.problem = "only one directory can be given";
    } else if (dir.empty()) {
      r.what = Request::What::kWrong;
      r.problem = "--dir needs a directory";
    }
    dirGiven = true;
    r.dir = dir;
  };
  for (int i = 1; i < argc && r.what == Request::What::kRun; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      r.what = Request::What::kHelp;
    } else if (arg == "--version") {
      r.what = Request::What::kVersion;
    } else if (arg == "--dir") {
      if (i + 1 >= argc) {
        r.what = Request::What::kWrong;
        r.problem = "--dir needs a directory";
      } else {
        setDir(argv[++i]);
      }
    } else if (arg.rfind("--dir=", 0) == 0) {
      setDir(arg.substr(6));
    } else if (arg == "--backups" || arg.rfind("--backups=", 0) == 0) {
      const bool inline_ = arg != "--backups";
      if (!inline_ && i + 1 >= argc) {
        r.what = Request::What::kWrong;
        r.problem = "--backups needs a directory";
      } else {
        r.backups = inline_ ? arg.substr(10) : std::string(argv[++i]);
        if (r.backups.empty()) {
          r.what = Request::What::kWrong;
          r.problem = "--backups needs a directory";
        }
      }
    } else if (!arg.empty() && arg[0] == '-') {
      r.what = Request::What::kWrong;
      r.problem = "unknown option '" + arg + "'";
    } else {
      setDir(arg);
    }
  }
  return r;
}

// The directory in full, or nothing when the system cannot say the current
// directory (one deeper than PATH_MAX).
std::optional<std::filesystem::path> FullPath(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::path full =
      dir == "." ? std::filesystem::current_path(error) : std::filesystem::absolute(dir, error);
  if (error || full.empty()) return std::nullopt;
  return full;
}

// The path the files are opened by: the directory in full, so that messages
// name it so, unless that is too long for the system to take in one name
// (PATH_MAX) with a file's name added: a long relative path from a deep
// current directory is then used as it was given, which the system resolves
// one step at a time, so every path that reaches the directory works.
std::filesystem::path WorkingPath(const std::filesystem::path& given) {
  const std::filesystem::path dir = given.empty() ? std::filesystem::path(".") : given;
  constexpr std::size_t kRoomForAName = 64;
  const std::optional<std::filesystem::path> full = FullPath(dir);
  if (full && full->native().size() + kRoomForAName < PATH_MAX) return *full;
  return dir;
}

// The directory as messages name it: in full where the system can say it.
std::string ShownDirectory(const std::filesystem::path& dir) {
  const std::optional<std::filesystem::path> full = FullPath(dir);
  return full ? full->string() : dir.string();
}

int Run(const std::filesystem::path& given, const std::filesystem::path& backups) {
  using namespace varnolix;
  std::error_code error;
  if (!given.empty() && !std::filesystem::is_directory(given, error)) {
    std::cerr << "varnolix: " << given.string() << " is not a directory\n";
    return 1;
  }
  const std::filesystem::path dir = WorkingPath(given);
  const std::string shownDir = ShownDirectory(dir);
  DirLock lock;
  if (!lock.TryLock(dir, kDataFileNames)) {
    std::cerr << "varnolix: the data files in " << shownDir
              << " are in use by another copy of VARNOLIX; not opening them.\n";
    return 1;
  }

  SystemClock clock;
  FilePrinter printer(dir / kPrinterFileName);
  Screen screen;
  std::optional<Terminal> terminal;
  try {
    terminal.emplace();
    Session session(screen, terminal->display(), terminal->keyboard(), printer, clock, dir);
    RepairIndexAtStartUp(session);
    session.StartUp();
    // The files made just now (a new directory's) are locked by their inode too.
    if (!lock.LockNewFiles()) {
      throw FatalError("the data files in " + shownDir +
                       " are in use by another copy of VARNOLIX; not opening them.");
    }
    // The files as this start found them, once they are sound.
    StartUpSnapshot snapshot(dir, backups.empty() ? DefaultBackupsFolder(dir) : backups,
                             SecondsSinceEpoch());
    RunMainLoop(session, [&snapshot] { return snapshot.TakeMessage(); });
    session.ShutDown();
    terminal->Shutdown();
    return 0;
  } catch (const FatalError& error) {
    // The next start rebuilds the index instead of meeting the same hole.
    if (dynamic_cast<const BrokenIndexError*>(&error)) WriteRepairMark(dir, error.what());
    if (terminal) terminal->Shutdown();
    std::cerr << "varnolix: " << error.what() << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    // Unwinding has freed what the work held, enough to restore the terminal.
    if (terminal) terminal->Shutdown();
    std::cerr << "varnolix: " << kOutOfMemory << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Request request = ReadArguments(argc, argv);
  switch (request.what) {
    case Request::What::kHelp: std::cout << kUsage; return 0;
    case Request::What::kVersion: std::cout << "varnolix " << VARNOLIX_VERSION << "\n"; return 0;
    case Request::What::kWrong:
      std::cerr << "varnolix: " << request.problem << "\n\n" << kUsage;
      return 2;
    case Request::What::kRun: break;
  }
  varnolix::IgnoreFileSizeLimitSignal();
  try {
    return Run(request.dir, request.backups);
  } catch (const varnolix::FatalError& error) {
    std::cerr << "varnolix: " << error.what() << "\n";
    return 1;
  } catch (const std::filesystem::filesystem_error& error) {
    std::cerr << "varnolix: " << error.what() << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    std::cerr << "varnolix: " << varnolix::kOutOfMemory << "\n";
    return 1;
  }
}
