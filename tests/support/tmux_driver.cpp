/*
 * Runs a program in a pane of its own tmux server, types to it and reads its screen back as text.
 * Start writes a wrapper script and a configuration into a state directory and launches the
 * server; the wrapper leaves the program's pid, terminal settings and exit status there as files,
 * which the query methods read. Everything else goes through Tmux, which runs one tmux client per
 * request. The waiting methods poll until a condition holds or time runs out, and Cleanup ends the
 * server and program before removing the directories.
 */
#include "support/tmux_driver.h"

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/text.h"

extern char** environ;

namespace varnolix::testing {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kPollInterval{20};
// ncurses waits 25 ms after an Esc for the rest of an escape sequence; a key
// sent sooner after Escape would join it.
constexpr milliseconds kAfterEscape{80};

// The pane runs this. Arguments: the state directory, "file" or "screen"
// for standard error, then the program and its arguments. Files appear whole
// (written aside and renamed), so a poll never reads half of one.
constexpr const char* kWrapper = R"(state="$1"; errors="$2"; shift 2
stty -g > "$state/tty-before" 2>/dev/null
# A Ctrl+C meant for the program must not end this shell before it has
# written the exit status. A caught signal is reset for the program itself.
trap : INT QUIT
if [ "$errors" = file ]; then
  sh -c 'echo $$ > "$0/pid.new" && mv "$0/pid.new" "$0/pid"; exec "$@"' "$state" "$@" 2> "$state/stderr"
else
  sh -c 'echo $$ > "$0/pid.new" && mv "$0/pid.new" "$0/pid"; exec "$@"' "$state" "$@"
fi
status=$?
stty -g > "$state/tty-after.new" 2>/dev/null; mv "$state/tty-after.new" "$state/tty-after"
echo "$status" > "$state/status.new"; mv "$state/status.new" "$state/status"
trap - INT QUIT
while :; do sleep 3600; done
)";

fs::path MakeTempDir(const char* prefix) {
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary directory: " +
                             std::string(std::strerror(errno)));
  }
  return pattern;
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Flushing first brings out write errors that would otherwise stay hidden in the buffer until
  // the stream closes.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// Returns no value for a file that cannot be opened, which keeps it apart from an empty one.
std::optional<std::string> ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TrimLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

bool HasTerminfo(const std::string& name) {
  std::vector<fs::path> dirs;
  if (const char* dir = std::getenv("TERMINFO")) dirs.emplace_back(dir);
  if (const char* home = std::getenv("HOME")) dirs.push_back(fs::path(home) / ".terminfo");
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                          "/usr/lib/terminfo", "/usr/local/share/terminfo"}) {
    dirs.emplace_back(dir);
  }
  // Terminfo entries lie in a folder named by the first letter or by its hex code: "screen" is
  // looked for as s/screen and as 73/screen.
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  for (const fs::path& dir : dirs) {
    std::error_code ec;
    if (fs::exists(dir / name.substr(0, 1) / name, ec) || fs::exists(dir / hex / name, ec)) {
      return true;
    }
  }
  return false;
}

// A terminal type that tmux emulates and the program's curses can look up.
std::string PaneTerm() {
  // Tried from the richest type to the plainest; the last one is also the answer when no entry is
  // found.
  for (const char* name : {"tmux-256color", "screen-256color", "screen"}) {
    if (HasTerminfo(name)) return name;
  }
  return "screen";
}

std::optional<std::string> Utf8Locale() {
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    // newlocale fails for a locale that is not installed, so the first name that loads is one the
    // program can use too.
    locale_t locale = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
    if (locale != static_cast<locale_t>(nullptr)) {
      ::freelocale(locale);
      return std::string(name);
    }
  }
  return std::nullopt;
}

// The process id keeps test programs running side by side apart, and the counter keeps sessions
// within one process apart.
std::string UniqueSocketName() {
  static std::atomic<int> counter{0};
  return "varnolix-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// These are tmux's own key names, some of them unlike the usual ones: PPage and NPage for the page
// keys, IC and DC for insert and delete.
const char* TmuxKeyName(TmuxSession::Key key) {
  using Key = TmuxSession::Key;
  switch (key) {
    case Key::kEnter: return "Enter";
    case Key::kEscape: return "Escape";
    case Key::kUp: return "Up";
    case Key::kDown: return "Down";
    case Key::kLeft: return "Left";
    case Key::kRight: return "Right";
    case Key::kHome: return "Home";
    case Key::kEnd: return "End";
    case Key::kPgUp: return "PPage";
    case Key::kPgDn: return "NPage";
    case Key::kIns: return "IC";
    case Key::kDel: return "DC";
    case Key::kBackspace: return "BSpace";
    case Key::kTab: return "Tab";
  }
  return "";
}

std::vector<std::string> SplitRows(const std::string& text, int rows) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (static_cast<int>(lines.size()) < rows && std::getline(in, line)) {
    lines.push_back(TrimRight(line));
  }
  // Makes the result exactly rows long, so callers may index any row: 3 lines of text with rows 25
  // are followed by 22 empty strings, and no text at all gives 25 empty ones.
  lines.resize(static_cast<std::size_t>(rows));
  return lines;
}

}  // namespace

// A process that has ended but not been reaped still answers kill(pid, 0);
// where nothing reaps orphans promptly (some containers) it stays so.
bool ProcessRunning(int pid) {
  if (::kill(pid, 0) != 0) return false;
  std::optional<std::string> stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
  // Without a readable stat entry the answer of kill stands.
  if (!stat) return true;
  // The command name stands in parentheses and may itself hold spaces or a ")", so the last ")" is
  // sought; the state letter follows one space later, as in "12 (a) b) Z", where Z marks a zombie.
  std::size_t name = stat->rfind(')');
  return !(name != std::string::npos && name + 2 < stat->size() && (*stat)[name + 2] == 'Z');
}

TmuxSession::TmuxSession(std::vector<std::string> argv) : TmuxSession(std::move(argv), Options{}) {}

TmuxSession::TmuxSession(std::vector<std::string> argv, Options options)
    : socket_(UniqueSocketName()), rows_(options.rows) {
  if (argv.empty()) throw std::invalid_argument("TmuxSession needs a program to run");
  try {
    Start(std::move(argv), options);
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so whatever Start had
    // already made is cleaned up here.
    Cleanup();
    throw;
  }
}

void TmuxSession::Start(std::vector<std::string> argv, const Options& options) {
  stateDir_ = MakeTempDir("varnolix-tmux-");
  if (options.workingDirectory.empty()) {
    workDir_ = MakeTempDir("varnolix-run-");
    // Only a directory made here is removed at the end; one given by the caller stays.
    ownsWorkDir_ = true;
  } else {
    workDir_ = options.workingDirectory;
  }
  // The state directory is written into tmux commands inside quotes.
  if (stateDir_.string().find_first_of("'\"\\ ") != std::string::npos) {
    throw std::runtime_error("temporary directory has an unusable name: " + stateDir_.string());
  }

  const std::string state = stateDir_.string();
  WriteFile(stateDir_ / "run.sh", kWrapper);
  // remain-on-exit keeps a dead pane and its last screen, so its exit status can still be asked
  // for. The bell options make the alert-bell hook run, and the hook adds one to @bells each time,
  // from 2 to 3 for example; Bells reads that value.
  WriteFile(stateDir_ / "tmux.conf", "set -g default-terminal '" + PaneTerm() +
                                         "'\n"
                                         "set -g default-shell /bin/sh\n"
                                         "set -g status off\n"
                                         "set -g remain-on-exit on\n"
                                         "set -g escape-time 0\n"
                                         "set -g monitor-bell on\n"
                                         "set -g bell-action any\n"
                                         "set -g visual-bell off\n"
                                         // Counted inside the server: a shell
                                         // run per bell may start long after
                                         // the bell on a busy machine.
                                         "set -g @bells 0\n"
                                         "set-hook -g alert-bell "
                                         "\"set -gF @bells '#{e|+:#{@bells},1}'\"\n");

  std::vector<std::string> args = {"-f",          (stateDir_ / "tmux.conf").string(),
                                   "new-session", "-d",
                                   "-s",          "main",
                                   "-x",          std::to_string(options.columns),
                                   "-y",          std::to_string(options.rows),
                                   "-c",          workDir_.string()};
  std::vector<std::pair<std::string, std::string>> environment;
  // Comes first, so an LC_ALL among the caller's own variables follows it and takes its place.
  if (std::optional<std::string> locale = Utf8Locale()) environment.emplace_back("LC_ALL", *locale);
  for (auto& pair : options.environment) environment.push_back(pair);
  for (auto& [name, value] : environment) {
    args.push_back("-e");
    args.push_back(name + "=" + value);
  }
  // These become the wrapper's $1 and $2, and the program with its arguments follows. Given as
  // separate arguments, tmux runs them without joining them for a shell, so spaces within an
  // argument survive.
  args.insert(args.end(), {"/bin/sh", (stateDir_ / "run.sh").string(), state,
                           options.stderrToFile ? "file" : "screen"});
  args.insert(args.end(), argv.begin(), argv.end());
  serverStarted_ = true;  // even a failed start may leave a server behind
  TmuxOrThrow(args);
  // Asked for while the server runs, because Cleanup needs the path to remove the socket file once
  // the server is gone.
  socketPath_ = Format("#{socket_path}");
  // Should this process die without running destructors, the server notices
  // and ends itself.
  TmuxOrThrow({"run-shell", "-b",
               "while kill -0 " + std::to_string(::getpid()) +
                   " 2>/dev/null; do sleep 1; done; tmux -L " + socket_ + " kill-server"});
}

TmuxSession::~TmuxSession() {
  Cleanup();
}

// May run more than once: the flags and the state path are reset at the end of each step, so a
// second call finds nothing to do.
void TmuxSession::Cleanup() noexcept {
  if (serverStarted_) {
    // Read first, because the pid file goes away with the state directory below.
    int pid = ProgramPid();
    try {
      Tmux({"kill-server"});
    } catch (const std::exception&) {
      // Out of pipes or processes; the watchdog ends the server later.
    }
    // tmux leaves its socket file behind.
    if (!socketPath_.empty()) ::unlink(socketPath_.c_str());
    // Ending the server hangs up the pane; a program that ignores the
    // hang-up must not outlive the test either.
    if (pid > 0) {
      // Waits up to 50 times 20 ms, about one second, for the program to end by itself before
      // SIGKILL.
      for (int i = 0; i < 50 && ProcessRunning(pid); ++i)
        std::this_thread::sleep_for(kPollInterval);
      if (ProcessRunning(pid)) ::kill(pid, SIGKILL);
    }
    serverStarted_ = false;
  }
  std::error_code ec;
  if (!stateDir_.empty()) fs::remove_all(stateDir_, ec);
  stateDir_.clear();
  if (ownsWorkDir_) fs::remove_all(workDir_, ec);
  ownsWorkDir_ = false;
}

// Runs one tmux client against this session's server and collects its output, error text and exit
// status. A tmux that cannot be started is reported in the result's error text; failing to get a
// pipe throws.
TmuxSession::Result TmuxSession::Tmux(const std::vector<std::string>& args) const {
  std::vector<std::string> full = {"tmux", "-L", socket_};
  full.insert(full.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of full, so full must not change from here until the spawn.
  for (std::string& arg : full) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // Our own tmux, not the one a developer may be running these tests in.
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    // The "=" is part of the comparison, so only these two variables are dropped and others such
    // as TMUX_TMPDIR are passed on.
    if (std::strncmp(*e, "TMUX=", 5) == 0 || std::strncmp(*e, "TMUX_PANE=", 10) == 0) continue;
    envp.push_back(*e);
  }
  envp.push_back(nullptr);

  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps the pipe ends out of other programs started meanwhile; one that held a
  // write end would delay the end of file awaited below. The dup2 actions give the child copies
  // without that flag.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    throw std::system_error(errno, std::generic_category());
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  pid_t pid = 0;
  int spawned = ::posix_spawnp(&pid, "tmux", &actions, nullptr, argv.data(), envp.data());
  // Our copies of the write ends are closed right after this, since the reads below see end of
  // file only when no writer is left.
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  Result result;
  if (spawned != 0) {
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    result.err = "cannot run tmux: " + std::string(std::strerror(spawned));
    return result;
  }
  // Both pipes are read together: draining one to its end first could block for good if the client
  // filled the other and waited for it to be read.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A closed pipe is marked by fd -1, which poll ignores. Any event leads to a read, since a
      // hang-up may come without POLLIN and the read then returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A client ended by a signal is reported the way shells do it: signal 9 gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

void TmuxSession::TmuxOrThrow(const std::vector<std::string>& args) const {
  Result result = Tmux(args);
  if (result.status != 0) {
    throw std::runtime_error("tmux " + (args.empty() ? std::string() : args.front()) +
                             " failed: " + result.err);
  }
}

void TmuxSession::SendKeys(std::string_view text) {
  if (text.empty()) return;
  std::string keys(text);
  // tmux reads an argument ending in ";" as the end of the command.
  if (keys.back() == ';') keys.replace(keys.size() - 1, 1, "\\;");
  // With -l the text is typed letter by letter, so "Enter" is five letters and not the key; "--"
  // lets the text begin with a dash.
  TmuxOrThrow({"send-keys", "-t", "main", "-l", "--", keys});
}

void TmuxSession::SendKey(Key key, int times) {
  for (int i = 0; i < times; ++i) {
    TmuxOrThrow({"send-keys", "-t", "main", TmuxKeyName(key)});
    if (key == Key::kEscape) std::this_thread::sleep_for(kAfterEscape);
  }
}

void TmuxSession::SendKeyName(const std::string& name) {
  TmuxOrThrow({"send-keys", "-t", "main", name});
}

std::vector<std::string> TmuxSession::Capture() const {
  Result result = Tmux({"capture-pane", "-p", "-t", "main"});
  // The status is not looked at: a failed capture has no output and comes back as empty rows.
  return SplitRows(result.out, rows_);
}

std::vector<std::string> TmuxSession::CaptureWithEscapes() const {
  Result result = Tmux({"capture-pane", "-p", "-e", "-t", "main"});
  return SplitRows(result.out, rows_);
}

std::string TmuxSession::ScreenText() const {
  std::string text;
  for (const std::string& row : Capture()) text += row + "\n";
  return text;
}

bool TmuxSession::WaitForText(std::string_view text, milliseconds timeout) const {
  Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    std::vector<std::string> rows = Capture();
    std::string screen;
    // Rows are joined by newlines, so the text sought may run over several rows if it holds the
    // "\n". Trailing blanks are already gone, so blanks at a row's end cannot be matched.
    for (const std::string& row : rows) screen += row + "\n";
    if (screen.find(text) != std::string::npos) {
      Settle(std::move(rows));
      return true;
    }
    // Checked after the capture, so even a timeout of zero looks at the screen once.
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// Returns once two captures in a row are equal, so a caller does not go on with a half-drawn
// screen. It gives up quietly after 25 rounds of 20 ms, half a second plus the time of the
// captures, for a screen that keeps changing.
void TmuxSession::Settle(std::vector<std::string> rows) const {
  for (int i = 0; i < 25; ++i) {
    std::this_thread::sleep_for(kPollInterval);
    std::vector<std::string> now = Capture();
    if (now == rows) return;
    rows = std::move(now);
  }
}

bool TmuxSession::WaitForRow(int row, std::string_view text, milliseconds timeout) const {
  if (row < 1 || row > rows_) return false;
  // Captured rows have lost their trailing blanks, so the wanted text must lose them too or it
  // could never be equal.
  const std::string wanted = TrimRight(text);
  Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    std::vector<std::string> rows = Capture();
    if (rows[static_cast<std::size_t>(row - 1)] == wanted) {
      Settle(std::move(rows));
      return true;
    }
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::string TmuxSession::ReadState(const char* name) const {
  // A file not yet written reads as empty text, which callers take as "not known yet".
  return TrimLineEnd(ReadWhole(stateDir_ / name).value_or(""));
}

bool TmuxSession::Exited() const {
  std::error_code ec;
  // The wrapper sleeps on after the program ends, so the pane normally stays alive and the status
  // file is the sign. A dead pane covers a wrapper that ended without writing it.
  return fs::exists(stateDir_ / "status", ec) || Format("#{pane_dead}") == "1";
}

std::optional<int> TmuxSession::WaitForExit(milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  while (!Exited()) {
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
  // The program's last bytes may still be on their way through tmux.
  Settle(Capture());
  std::string status = ReadState("status");
  if (status.empty()) status = Format("#{pane_dead_status}");  // the wrapper itself was killed
  try {
    // The shell's $? gives 128 plus the signal number for a program ended by a signal, so SIGTERM
    // reads as 143. Text that is no number gives no value, as a timeout does.
    return std::stoi(status);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The pid is written by a shell that then execs the program, so the number stays valid for the
// program itself. 0 means it is not known.
int TmuxSession::ProgramPid() const {
  std::string pid = ReadState("pid");
  try {
    return pid.empty() ? 0 : std::stoi(pid);
  } catch (const std::exception&) {
    return 0;
  }
}

bool TmuxSession::Signal(int signal) const {
  int pid = ProgramPid();
  // The check for a positive pid matters: kill with 0 would signal the test's own process group.
  return pid > 0 && ::kill(pid, signal) == 0;
}

void TmuxSession::HangUp() {
  // The server keeps counting as started, so that the end still makes sure
  // the program is gone.
  Tmux({"kill-server"});
}

void TmuxSession::Resize(int columns, int rows) {
  TmuxOrThrow(
      {"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows)});
  // Changed only after tmux accepted the size; later captures are cut or filled up to this many
  // rows.
  rows_ = rows;
}

std::string TmuxSession::TtyBefore() const {
  return ReadState("tty-before");
}

std::string TmuxSession::TtyAfter() const {
  // Empty until the program has ended, because the wrapper saves these settings only then.
  return ReadState("tty-after");
}

int TmuxSession::Bells() const {
  // Counts from the start of the session, so a test waiting for one more bell must add the bells
  // already rung.
  std::string bells = Format("#{@bells}");
  try {
    return bells.empty() ? 0 : std::stoi(bells);
  } catch (const std::exception&) {
    return 0;
  }
}

bool TmuxSession::WaitForBells(int atLeast, milliseconds timeout) const {
  Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    if (Bells() >= atLeast) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::string TmuxSession::Stderr() const {
  // The text is returned with its line ends. It is empty when standard error goes to the screen,
  // as the wrapper then makes no such file.
  return ReadWhole(stateDir_ / "stderr").value_or("");
}

std::string TmuxSession::Format(const std::string& format) const {
  // Has the server expand the format for the pane; a failed request has no output and so gives an
  // empty string.
  return TrimLineEnd(Tmux({"display-message", "-p", "-t", "main", format}).out);
}

}  // namespace varnolix::testing
