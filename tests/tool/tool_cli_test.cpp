/*
 * Runs the varnolix-tool command line within the test process and checks three things: the exit
 * status, the text on each stream and the effect on the data files. Most tests build a small set
 * in a temporary directory, pass argument lists through RunTool with captured streams, and compare
 * file bytes from before and after. Where a command must find the files in use, the test itself
 * holds a DirLock, which has to be released before a command can succeed again. The last test
 * forks instead, because it lowers the address space limit of the process that runs the command.
 */
#include "tool/tool_cli.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dir_lock.h"
#include "platform/fatal_error.h"
#include "records/file_names.h"
#include "repair/data_set_builder.h"
#include "support/temp_dir.h"
#include "tool/tool_run.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::ReadBytes;
using testing::TempDir;
namespace fs = std::filesystem;

using testing::ToolRun;
constexpr auto Tool = testing::RunToolCaptured;

// Both slides take their default fields and become 91-00001-CR in record 2 and 91-00002-CR in
// record 3; only the first has a history. The expected messages below quote these numbers and the
// set's 17 index entries, so a change here means changing those texts too.
void BuildSet(const fs::path& dir) {
  DataSetBuilder b(dir);
  b.AddHistory(b.AddSlide({}));
  b.AddSlide({});
}

TEST(ToolCli, EachCommandExplainsItselfWithHelp) {
  struct Case {
    std::vector<std::string> args;
    const char* text;
  };
  // Help is asked for on both sides of the command: "--help rebuild-index" must give that
  // command's own text, not the general one.
  const Case cases[] = {
      {{"--help"}, "Usage: varnolix-tool [--dir DIR] COMMAND"},
      {{"check", "--help"}, "Usage: varnolix-tool check [--dir DIR]"},
      {{"--help", "rebuild-index"}, "Usage: varnolix-tool rebuild-index"},
      {{"export", "--help"}, "--format jsonl"},
      {{"where", "--help"}, "--available"},
      {{"show", "--help"}, "Usage: varnolix-tool show [--dir DIR] SLIDE"},
  };
  for (const Case& c : cases) {
    const ToolRun r = Tool(c.args);
    EXPECT_EQ(r.status, kToolOk) << c.text;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
  }
}

TEST(ToolCli, WrongUsageIsRefusedWithStatusTwo) {
  // The cases in order: no command at all, an unknown command, an unknown option, an argument too
  // many, an option whose value is missing, an option that belongs to export, and a value that
  // --format does not take.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"repair"},
      {"check", "--frobnicate"},
      {"check", "extra"},
      {"check", "--dir"},
      {"check", "--all"},
      {"export", "--format", "xml"},
  };
  for (const auto& args : cases) {
    const ToolRun r = Tool(args);
    // The first case is an empty list, so args[0] may be read only after the empty test.
    EXPECT_EQ(r.status, kToolUsage) << (args.empty() ? "" : args[0]);
    // Usage goes to the error stream when it answers a mistake, but to the output stream when
    // --help asked for it.
    EXPECT_NE(r.err.find("Usage: varnolix-tool"), std::string::npos);
  }
}

// An option that takes no value, given one, is wrong usage: nothing is
// done with the value quietly dropped. export's --out takes a folder; where's
// lists the works that are out.
TEST(ToolCli, AnOptionThatTakesNoValueGivenOneIsRefused) {
  TempDir dir;
  BuildSet(dir.path());
  const std::string d = dir.path().string();
  struct Case {
    std::vector<std::string> args;
    const char* option;
  };
  const Case cases[] = {
      {{"where", "--out=foo", "--dir", d}, "--out"},
      {{"where", "--available=x", "--dir", d}, "--available"},
      {{"export", "--all=yes", "--dir", d, "--out", d}, "--all"},
      {{"export", "--bom=1", "--dir", d, "--out", d}, "--bom"},
      {{"import", "slides.csv", "--apply=no", "--dir", d}, "--apply"},
      {{"import", "slides.csv", "--skip-refused=yes", "--dir", d}, "--skip-refused"},
      {{"import", "slides.csv", "--allow-duplicates=1", "--dir", d}, "--allow-duplicates"},
      {{"import", "slides.csv", "--verbose=2", "--dir", d}, "--verbose"},
      {{"check", "--help=1"}, "--help"},
      {{"--version=2"}, "--version"},
  };
  for (const Case& c : cases) {
    const ToolRun r = Tool(c.args);
    EXPECT_EQ(r.status, kToolUsage) << c.option;
    // The space after the name matters: a message that repeated the whole "--out=foo" would not
    // match "--out ", so the option has to be named without its value.
    EXPECT_NE(r.err.find(std::string(c.option) + " "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("takes no value"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Usage: varnolix-tool"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  // Export's --out=DIR still names the folder.
  const ToolRun exported = Tool({"export", "--dir", d, "--out=" + d});
  EXPECT_EQ(exported.status, kToolOk) << exported.err;
  // The export folder is the data directory itself here, so slides.csv lands beside the data
  // files.
  EXPECT_TRUE(fs::exists(dir.path() / "slides.csv"));
}

TEST(ToolCli, CheckSaysSoundOrListsProblemsAndSetsTheStatus) {
  TempDir dir;
  BuildSet(dir.path());
  ToolRun r = Tool({"check", "--dir", dir.path().string()});
  EXPECT_EQ(r.status, kToolOk) << r.out;
  // The whole output is compared, so an additional line or a changed count fails the test.
  EXPECT_EQ(r.out,
            "check: no problems: 2 live slides and 0 deleted, 1 history, 0 photo facts records, 17 "
            "index entries\n");

  // This takes the entry "91" of index 2 for record 3 out of the index and leaves the slide record
  // alone. The next check must therefore count 16 entries instead of 17 and name the one that is
  // missing.
  DataSetBuilder(dir.path()).Request("D", 2, "91", 3);
  std::vector<std::vector<std::uint8_t>> before;
  for (const char* f : {"VRNXMAIN.IDX", "VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"}) {
    before.push_back(ReadBytes(dir / f));
  }
  // The directory is given in the other form here, with an equals sign and before the command.
  r = Tool({"--dir=" + dir.path().string(), "check"});
  EXPECT_EQ(r.status, kToolProblems);
  EXPECT_EQ(r.out,
            "VRNXMAIN.DAT record 3: missing entry: index 2 \"91\" is not in the index (slide "
            "91-00002-CR)\n"
            "check: 1 problem found: 2 live slides and 0 deleted, 1 history, 0 photo facts "
            "records, 16 index entries\n");
  // Read-only, also when it finds what the next start would repair.
  std::size_t i = 0;
  // The names must come in the same order as in the loop that filled before, since i alone pairs
  // each file with its earlier bytes.
  for (const char* f : {"VRNXMAIN.IDX", "VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"}) {
    EXPECT_EQ(ReadBytes(dir / f), before[i++]) << f;
  }
  // Counting the directory entries catches what the byte comparison cannot: a fifth file, such as
  // a backup, that check left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4);
}

TEST(ToolCli, RebuildIndexMendsTheIndexAndKeepsTheOldOne) {
  TempDir dir;
  BuildSet(dir.path());
  // This adds an entry to index 5 under a title that record 2 does not have. It explains the "0
  // missing, 1 too many" below, and a correct rebuild must come back to 17 entries, not 18.
  DataSetBuilder(dir.path()).Request("I", 5, "NOT A TITLE", 2);
  // Read after the false entry went in, so the .bak file is expected to hold the faulty index
  // exactly as it was found.
  const std::vector<std::uint8_t> old = ReadBytes(dir / "VRNXMAIN.IDX");
  const ToolRun r = Tool({"rebuild-index", "--dir", dir.path().string()});
  EXPECT_EQ(r.status, kToolOk) << r.out << r.err;
  EXPECT_NE(r.out.find("VRNXMAIN.DAT record 2: slide 91-00001-CR: its index entries were out of "
                       "step (0 missing, 1 too many)"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("rebuild-index: 17 index entries written"), std::string::npos) << r.out;
  EXPECT_EQ(ReadBytes(dir / "VRNXMAIN.IDX.bak"), old);
  // The backup is a second name of the old index made on purpose: no warning.
  EXPECT_EQ((r.out + r.err).find("hard link"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(Tool({"check", "--dir", dir.path().string()}).status, kToolOk);
}

TEST(ToolCli, EveryCommandRefusesADirectoryTheProgramHolds) {
  TempDir dir;
  BuildSet(dir.path());
  const std::vector<std::uint8_t> index = ReadBytes(dir / "VRNXMAIN.IDX");
  DirLock program;
  // The lock is taken by the same process that then runs the commands, so the test relies on a
  // second attempt from within one process being refused as well.
  ASSERT_TRUE(program.TryLock(dir.path(), kDataFileNames));
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
           {"check"}, {"rebuild-index"}, {"export"}, {"where"}, {"show", "1"}}) {
    std::vector<std::string> args = command;
    args.push_back("--dir");
    args.push_back(dir.path().string());
    const ToolRun r = Tool(args);
    EXPECT_EQ(r.status, kToolInUse) << command[0];
    EXPECT_NE(r.err.find("in use by VARNOLIX"), std::string::npos) << r.err;
  }
  // A refused rebuild-index must stop before its first write, so neither a changed index nor a
  // backup may appear.
  EXPECT_EQ(ReadBytes(dir / "VRNXMAIN.IDX"), index);
  EXPECT_FALSE(fs::exists(dir / "VRNXMAIN.IDX.bak"));
  program.Unlock();
  // The same directory passes once the lock is gone, which shows that the lock alone caused the
  // refusals.
  EXPECT_EQ(Tool({"check", "--dir", dir.path().string()}).status, kToolOk);
}

// The lock is on the files, not only on the directory's name: a directory of
// hard links to the files the program holds is theirs too.
TEST(ToolCli, EveryCommandRefusesHardLinksOfFilesTheProgramHolds) {
  TempDir dir;
  BuildSet(dir.path());
  // The links sit below the data directory because hard links cannot cross file systems. The lock
  // below is taken on the parent directory, never on this one.
  const fs::path links = dir / "links";
  fs::create_directory(links);
  for (const char* name : kDataFileNames) fs::create_hard_link(dir / name, links / name);
  const std::vector<std::uint8_t> index = ReadBytes(dir / "VRNXMAIN.IDX");
  DirLock program;
  ASSERT_TRUE(program.TryLock(dir.path(), kDataFileNames));
  for (const char* command : {"check", "rebuild-index", "export", "where"}) {
    const ToolRun r = Tool({command, "--dir", links.string()});
    EXPECT_EQ(r.status, kToolInUse) << command << r.out << r.err;
    EXPECT_NE(r.err.find("in use by VARNOLIX"), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadBytes(links / "VRNXMAIN.IDX"), index);
  EXPECT_FALSE(fs::exists(links / "VRNXMAIN.IDX.bak"));
  program.Unlock();
  EXPECT_EQ(Tool({"check", "--dir", links.string()}).status, kToolOk);
}

// A directory no file can be made in: the import says which directory and
// why (as root, whom permissions do not stop, the directory is made
// immutable).
TEST(ToolCli, AnImportIntoADirectoryThatTakesNoFileNamesItAndTheReason) {
  TempDir dir;
  BuildSet(dir.path());
  const fs::path slides = dir / "slides.csv";
  // One data row gives --apply something to write, so the import gets as far as making its scratch
  // directory.
  std::ofstream(slides) << "date,subject,media,key_words,title\n01/90,1,1,K,T\n";
  const fs::path data = dir / "data";
  fs::create_directory(data);
  // The files have to move before the directory is closed to changes, as a rename into it would
  // fail afterwards.
  for (const char* name : kDataFileNames) fs::rename(dir / name, data / name);
  // Sets the immutable flag for its own lifetime. The optional that holds it is declared after the
  // TempDir and so is destroyed first, on a skip as well, which lifts the flag before the
  // temporary directory goes.
  struct Immutable {
    explicit Immutable(const fs::path& d) : dir(d) {
      made = std::system(("chattr +i '" + dir.string() + "' 2>/dev/null").c_str()) == 0;
    }
    ~Immutable() {
      if (made) (void)std::system(("chattr -i '" + dir.string() + "'").c_str());
    }
    fs::path dir;
    bool made = false;
  };
  std::optional<Immutable> immutable;
  if (::geteuid() == 0) {
    immutable.emplace(data);
    if (!immutable->made) GTEST_SKIP() << "this file system has no immutable directories";
  } else {
    // Without the write bit the files inside can still be found and opened, but no new name can be
    // made in the directory.
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const ToolRun r = Tool({"import", slides.string(), "--apply", "--dir", data.string()});
  if (::geteuid() != 0) fs::permissions(data, fs::perms::owner_all);
  EXPECT_EQ(r.status, kToolProblems) << r.out << r.err;
  EXPECT_NE(r.err.find("Cannot create a scratch directory in " + data.string() + ": "),
            std::string::npos)
      << r.err;
  // The two ways of closing the directory fail with different errors: the immutable flag gives
  // EPERM, a missing write bit gives EACCES.
  EXPECT_NE(r.err.find(::geteuid() == 0 ? "Operation not permitted" : "Permission denied"),
            std::string::npos)
      << r.err;
  // The message must not show the raw XXXXXX tail of a mkdtemp-style name template.
  EXPECT_EQ(r.err.find("XXXXXX"), std::string::npos) << r.err;
}

TEST(ToolCli, ADirectoryWithoutTheFilesIsAnErrorNotASoundSet) {
  TempDir dir;
  for (const char* command : {"check", "rebuild-index", "export"}) {
    const ToolRun r = Tool({command, "--dir", dir.path().string()});
    EXPECT_EQ(r.status, kToolProblems) << command;
    EXPECT_FALSE(r.err.empty()) << command;
  }
  // Not even rebuild-index may create files where there were none.
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_EQ(Tool({"check", "--dir", (dir / "nowhere").string()}).status, kToolProblems);
}

}  // namespace
}  // namespace varnolix

namespace varnolix {
namespace {

#if !defined(__SANITIZE_ADDRESS__)
// The address space the process has mapped now, in bytes.
std::uint64_t MappedBytes() {
  // The first number in statm is the total size in pages, the same measure that RLIMIT_AS limits.
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}
#endif

// Every command on files that need more memory than the process may take
// ends with the out-of-memory message and status 1, not an abort.
TEST(ToolCli, AnAllocationThatFailsIsAClearMessageNotAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
  TempDir dir;
  BuildSet(dir.path());
  // 32,000 more whole histories past the counter: legal in length, and
  // read into memory by every command.
  const std::vector<std::uint8_t> file = ReadBytes(dir / "VRNXLOG.DAT");
  // The last 188 bytes of the file are one whole history record, which is repeated below.
  const std::vector<std::uint8_t> history(file.end() - 188, file.end());
  {
    std::ofstream out(dir / "VRNXLOG.DAT", std::ios::binary | std::ios::app);
    for (int i = 0; i < 32000; ++i) {
      out.write(reinterpret_cast<const char*>(history.data()),
                static_cast<std::streamsize>(history.size()));
    }
  }
  for (const char* command : {"check", "rebuild-index", "export"}) {
    SCOPED_TRACE(command);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipeEnds[0]);
      // The tests that ran before in this process leave freed memory in the
      // heap, and a raised threshold makes large blocks come from there: a
      // command could then read its files without mapping anything new, and
      // the limit would never be reached. Large blocks are mapped afresh and
      // the heap's free top is given back before the limit is measured.
      ::mallopt(M_MMAP_THRESHOLD, 64 * 1024);
      ::malloc_trim(0);
      // The limit leaves 4,194,304 bytes beyond what is mapped now, while the added histories
      // alone take 32,000 times 188, or 6,016,000 bytes. Reading them must therefore fail.
      const rlim_t limit = MappedBytes() + 4 * 1024 * 1024;
      const rlimit r{limit, limit};
      ::setrlimit(RLIMIT_AS, &r);
      std::ostringstream out;
      std::ostringstream err;
      std::vector<std::string> args{"--dir", dir.path().string(), command};
      if (std::string(command) == "export")
        args.insert(args.end(), {"--out", (dir / "export").string()});
      const int status = RunTool(args, out, err);
      const std::string text = err.str();
      // The child leaves through _exit so that it neither runs on into the remaining tests nor
      // removes the parent's temporary directory. Status 99 keeps a broken pipe apart from the
      // tool's own result.
      if (::write(pipeEnds[1], text.data(), text.size()) < 0) ::_exit(99);
      ::_exit(status);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    ssize_t got;
    // read returns 0 only when no write end is open any more, which is why the parent closed its
    // own first. Reading before waitpid also keeps the child from blocking on a full pipe.
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // An uncaught std::bad_alloc would end the child by SIGABRT, and that shows here as a signal
    // instead of an exit status.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), kToolProblems) << text;
    EXPECT_NE(text.find(std::string("varnolix-tool: ") + kOutOfMemory), std::string::npos) << text;
  }
#endif
}

}  // namespace
}  // namespace varnolix
