#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnolix::testing {

// Drives a program in a terminal for end-to-end tests: a tmux server of its
// own (its own -L socket, no user configuration), one detached window of
// exactly 80 x 25 with no status line, running the program in a fresh
// temporary directory. The destructor always ends the server and removes the
// temporary directories, whatever state the test left things in; a watchdog
// inside the server ends it too should the test process die without running
// destructors.
//
// The program runs under a small wrapper shell that records the terminal
// settings before and after it, its process id and its exit status, and
// then keeps the pane open so the screen it left behind can be captured.
// Whether the process is alive: an ended one that nothing has reaped yet
// (a zombie) counts as ended.
bool ProcessRunning(int pid);

class TmuxSession {
 public:
  struct Options {
    // Where the program runs; empty: a fresh temporary directory, removed at
    // the end.
    std::filesystem::path workingDirectory;
    int columns = 80;
    int rows = 25;
    // Added to the program's environment (TERM and a UTF-8 LC_ALL are set
    // already; these come after and can override them).
    std::vector<std::pair<std::string, std::string>> environment;
    // Sends the program's standard error to a file (read with Stderr())
    // instead of the screen.
    bool stderrToFile = false;
  };

  enum class Key {
    kEnter,
    kEscape,
    kUp,
    kDown,
    kLeft,
    kRight,
    kHome,
    kEnd,
    kPgUp,
    kPgDn,
    kIns,
    kDel,
    kBackspace,
    kTab,
  };

  // Starts the program: argv[0] is looked up on PATH. Throws
  // std::runtime_error when tmux cannot start it.
  explicit TmuxSession(std::vector<std::string> argv);
  TmuxSession(std::vector<std::string> argv, Options options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Typed as it stands (send-keys -l); control characters such as "\x04"
  // arrive as the matching Ctrl key.
  void SendKeys(std::string_view text);
  void SendKey(Key key, int times = 1);
  // Any key by its tmux name ("C-c", "F1", "M-x").
  void SendKeyName(const std::string& name);

  // The rows of the pane, trailing blanks removed; always `rows` entries.
  std::vector<std::string> Capture() const;
  // The same with the escape sequences for colours and attributes (-e).
  std::vector<std::string> CaptureWithEscapes() const;
  // All rows joined with line ends, for failure messages.
  std::string ScreenText() const;
  // The waits below return once what they wait for shows and the screen has
  // stopped changing (two captures a poll apart agree, for at most half a
  // second): a program draws a screen in more than one write, and the text
  // waited for may show before the rest of the screen has arrived.
  //
  // Polls the screen until the text appears anywhere on it.
  bool WaitForText(std::string_view text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Polls until the row (1-based) reads exactly `text` (trailing blanks ignored).
  bool WaitForRow(int row, std::string_view text,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // Whether the program has ended.
  bool Exited() const;
  // Waits for the program to end and for its last output to settle on the
  // screen; its exit status (128 + n after signal n), or nullopt on timeout.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The program's process id, once it has started (0 before).
  int ProgramPid() const;
  // Sends a signal to the program; false if it has no process id yet.
  bool Signal(int signal) const;
  // Changes the window size (the program sees SIGWINCH).
  void Resize(int columns, int rows);
  // Closes the terminal as closing its window does: the tmux server ends,
  // the pane's terminal hangs up. The program's process id stays readable.
  void HangUp();

  // The terminal settings (`stty -g`) just before the program started and
  // just after it ended; the second is empty until it has ended.
  std::string TtyBefore() const;
  std::string TtyAfter() const;
  // How many bells the program has rung so far. Bells in quick succession
  // may be counted as one. tmux counts a bell a moment after the bytes
  // before it show on the screen, so a bell that must have rung is awaited
  // with WaitForBells rather than read at once.
  int Bells() const;
  // Polls until at least `atLeast` bells have been counted.
  bool WaitForBells(int atLeast,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // The program's standard error when Options::stderrToFile was set.
  std::string Stderr() const;
  // A tmux format (e.g. "#{cursor_x},#{cursor_y}") evaluated for the pane.
  std::string Format(const std::string& format) const;

  const std::filesystem::path& WorkingDirectory() const { return workDir_; }
  const std::string& SocketName() const { return socket_; }

 private:
  struct Result {
    int status = -1;
    std::string out;
    std::string err;
  };
  void Start(std::vector<std::string> argv, const Options& options);
  void Cleanup() noexcept;
  Result Tmux(const std::vector<std::string>& args) const;
  void TmuxOrThrow(const std::vector<std::string>& args) const;
  std::string ReadState(const char* name) const;
  // Captures until two in a row agree, starting from `rows`.
  void Settle(std::vector<std::string> rows) const;

  std::string socket_;
  std::string socketPath_;
  std::filesystem::path stateDir_;
  std::filesystem::path workDir_;
  bool ownsWorkDir_ = false;
  int rows_ = 25;
  bool serverStarted_ = false;
};

}  // namespace varnolix::testing
