// The program: no arguments; works on the four data files of the current
// directory.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "maintenance/repair_mark.h"
#include "maintenance/start_up_repair.h"
#include "platform/clock.h"
#include "platform/dir_lock.h"
#include "platform/fatal_error.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "shell/main_loop.h"
#include "shell/session.h"

namespace {

constexpr const char* kUsage =
    "Usage: varnolix\n"
    "\n"
    "VARNOLIX keeps the inventory of an artist's slides. It takes no arguments and\n"
    "works on the files VRNXMAIN.IDX, VRNXMAIN.DAT, VRNXLOG.DAT and VRNXCAMR.DAT in\n"
    "the current directory (created when missing). Print-outs are appended to\n"
    "VRNXPRN.TXT there.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

int Run() {
  using namespace varnolix;
  const std::filesystem::path dir = std::filesystem::current_path();
  DirLock lock;
  if (!lock.TryLock(dir)) {
    std::cerr << "varnolix: the data files in " << dir.string()
              << " are in use by another copy of VARNOLIX; not opening them.\n";
    return 1;
  }

  SystemClock clock;
  FilePrinter printer(dir / "VRNXPRN.TXT");
  Screen screen;
  std::optional<Terminal> terminal;
  try {
    terminal.emplace();
    Session session(screen, terminal->display(), terminal->keyboard(), printer, clock, dir);
    RepairIndexAtStartUp(session);
    session.StartUp();
    RunMainLoop(session);
    session.ShutDown();
    terminal->Shutdown();
    return 0;
  } catch (const FatalError& error) {
    // The next start rebuilds the index instead of meeting the same hole.
    if (dynamic_cast<const BrokenIndexError*>(&error)) WriteRepairMark(dir, error.what());
    if (terminal) terminal->Shutdown();
    std::cerr << "varnolix: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string arg = argv[1];
    if (argc == 2 && arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (argc == 2 && arg == "--version") {
      std::cout << "varnolix " << VARNOLIX_VERSION << "\n";
      return 0;
    }
    std::cerr << "varnolix: unexpected argument '" << arg << "'\n\n" << kUsage;
    return 2;
  }
  try {
    return Run();
  } catch (const varnolix::FatalError& error) {
    std::cerr << "varnolix: " << error.what() << "\n";
    return 1;
  }
}
