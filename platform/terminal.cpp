#include "platform/terminal.h"

// The wide-character half of curses: cchar_t, setcchar, wget_wch.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "platform/fatal_error.h"
#include "platform/key_decoder.h"
#include "platform/screen.h"
#include "platform/terminal_type.h"

namespace varnolix {

namespace {

// Long enough to tell a lone Esc from the start of a key's escape sequence
// even through tmux or ssh, short enough that Esc feels immediate.
constexpr int kEscDelayMilliseconds = 25;
// How long one poll may wait for a key, so polling loops do not spin.
constexpr int kPollMilliseconds = 30;

// ---------------------------------------------------------------------------
// Putting the terminal back from a signal handler.
//
// A signal handler is handed no object, and curses itself is one session per
// process, so what the handlers need lives here at namespace scope: the
// terminal settings from before the session, the bytes that take the
// terminal out of curses' screen (worked out while the session starts, so the
// handler only calls write() and tcsetattr(), which are safe in a handler),
// and the dispositions ours replaced, so the signal can go on to them.
// Nothing else in the program is global.

struct RestoreRecord {
  volatile sig_atomic_t armed = 0;
  int fd = -1;
  termios shellMode{};
  char bytes[512]{};
  std::size_t length = 0;
};
RestoreRecord gRestore;

// Signals that end the program; the crash signals are here because a crash
// should not leave the user's terminal in raw mode on curses' screen either.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                                  SIGSEGV, SIGBUS,  SIGFPE, SIGILL};
constexpr std::size_t kSignalCount = std::size(kEndingSignals);
struct sigaction gPreviousAction[kSignalCount];
volatile sig_atomic_t gInstalled[kSignalCount];
std::terminate_handler gPreviousTerminate = nullptr;
// curses keeps one current screen per process; a second session would
// silently share it.
bool gSessionActive = false;

void RestoreTerminalNow() noexcept {
  if (!gRestore.armed) return;
  gRestore.armed = 0;
  std::size_t done = 0;
  while (done < gRestore.length) {
    ssize_t put = ::write(gRestore.fd, gRestore.bytes + done, gRestore.length - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      break;  // the terminal is gone (SIGHUP); nothing more to do
    }
    done += static_cast<std::size_t>(put);
  }
  ::tcsetattr(gRestore.fd, TCSADRAIN, &gRestore.shellMode);
}

void OnEndingSignal(int sig, siginfo_t* info, void*) {
  int savedErrno = errno;
  RestoreTerminalNow();
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (kEndingSignals[i] == sig && gInstalled[i]) {
      ::sigaction(sig, &gPreviousAction[i], nullptr);
      gInstalled[i] = 0;
    }
  }
  // A fault raised by the kernel happens again when the handler returns, now
  // reaching the previous handler with its real details; a signal sent by a
  // process is sent again. Either way the program ends as the signal means.
  bool fromKernel = info != nullptr && info->si_code > 0;
  bool isFault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
  if (!(fromKernel && isFault)) ::raise(sig);
  errno = savedErrno;
}

[[noreturn]] void OnTerminate() {
  RestoreTerminalNow();
  if (gPreviousTerminate != nullptr) gPreviousTerminate();
  std::abort();
}

void RestoreAtExit() {
  RestoreTerminalNow();
}

void InstallHandlers() {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    gInstalled[i] = 0;
    struct sigaction previous {};
    if (::sigaction(kEndingSignals[i], nullptr, &previous) != 0) continue;
    // An ignored signal (nohup) stays ignored.
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_sigaction = OnEndingSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (::sigaction(kEndingSignals[i], &action, &gPreviousAction[i]) == 0) gInstalled[i] = 1;
  }
  gPreviousTerminate = std::set_terminate(OnTerminate);
  static bool atExitRegistered = false;
  if (!atExitRegistered) atExitRegistered = std::atexit(RestoreAtExit) == 0;
}

void UninstallHandlers() {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (gInstalled[i]) ::sigaction(kEndingSignals[i], &gPreviousAction[i], nullptr);
    gInstalled[i] = 0;
  }
  std::set_terminate(gPreviousTerminate);
  gPreviousTerminate = nullptr;
}

// Appends a terminfo string capability, without its padding ("$<5>"), which
// only matters to hardware terminals.
void AddCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    if (gRestore.length < sizeof(gRestore.bytes)) gRestore.bytes[gRestore.length++] = *p;
  }
}

void PrepareRestoreBytes() {
  gRestore.length = 0;
  AddCapability("sgr0");
  AddCapability("op");
  AddCapability("cnorm");
  AddCapability("rmkx");
  const char* rmcup = tigetstr("rmcup");
  if (rmcup == nullptr || rmcup == reinterpret_cast<const char*>(-1)) {
    // No separate curses screen to leave: at least start the shell on a new line.
    AddCapability("cr");
    AddCapability("nel");
  } else {
    AddCapability("rmcup");
  }
}

// ---------------------------------------------------------------------------
// Keys.

// The escape sequences of the keys the program uses: those the terminal's
// description names, then the ones terminals and tmux send whatever their
// description says (a key has more than one form: the cursor keys are
// ESC [ A or ESC O A as the terminal's mode has them). The first meaning of a
// sequence is the one kept.
std::vector<KeyDecoder::Sequence> KeySequences() {
  std::vector<KeyDecoder::Sequence> table;
  auto add = [&](const char* bytes, const std::string& key) {
    if (bytes == nullptr || bytes == reinterpret_cast<const char*>(-1)) return;
    if (bytes[0] != '\033' || bytes[1] == '\0') return;  // single characters need no table
    for (const KeyDecoder::Sequence& s : table) {
      if (s.bytes == bytes) return;
    }
    table.push_back(KeyDecoder::Sequence{bytes, key});
  };
  struct Capability {
    const char* name;
    const std::string& key;
  };
  const Capability kCapabilities[] = {
      {"khome", keys::kHome},  {"kfnd", keys::kHome},     {"ka1", keys::kHome},
      {"kend", keys::kEnd},    {"kslt", keys::kEnd},      {"kc1", keys::kEnd},
      {"kcuu1", keys::kUp},    {"kcud1", keys::kDown},    {"kcub1", keys::kLeft},
      {"kcuf1", keys::kRight}, {"kpp", keys::kPgUp},      {"ka3", keys::kPgUp},
      {"knp", keys::kPgDn},    {"kc3", keys::kPgDn},      {"kich1", keys::kIns},
      {"kdch1", keys::kDel},   {"kcbt", keys::kShiftTab}, {"kent", keys::kEnter},
  };
  for (const Capability& c : kCapabilities) add(tigetstr(c.name), c.key);
  for (int n = 1; n <= 12; ++n) {
    const std::string name = "kf" + std::to_string(n);
    add(tigetstr(name.c_str()), keys::FunctionKey(n));
  }
  struct Known {
    const char* bytes;
    const std::string& key;
  };
  const Known kKnown[] = {
      {"\033[1~", keys::kHome}, {"\033[7~", keys::kHome}, {"\033[H", keys::kHome},
      {"\033OH", keys::kHome},  {"\033[4~", keys::kEnd},  {"\033[8~", keys::kEnd},
      {"\033[F", keys::kEnd},   {"\033OF", keys::kEnd},   {"\033[2~", keys::kIns},
      {"\033[3~", keys::kDel},  {"\033[5~", keys::kPgUp}, {"\033[6~", keys::kPgDn},
      {"\033[A", keys::kUp},    {"\033[B", keys::kDown},  {"\033[C", keys::kRight},
      {"\033[D", keys::kLeft},  {"\033OA", keys::kUp},    {"\033OB", keys::kDown},
      {"\033OC", keys::kRight}, {"\033OD", keys::kLeft},  {"\033[Z", keys::kShiftTab},
      {"\033OM", keys::kEnter},
  };
  for (const Known& k : kKnown) add(k.bytes, k.key);
  // The function keys as xterm, tmux and the Linux console send them.
  const char* const kFunctionKeys[12][3] = {
      {"\033OP", "\033[11~", "\033[[A"}, {"\033OQ", "\033[12~", "\033[[B"},
      {"\033OR", "\033[13~", "\033[[C"}, {"\033OS", "\033[14~", "\033[[D"},
      {"\033[15~", "\033[[E", nullptr},  {"\033[17~", nullptr, nullptr},
      {"\033[18~", nullptr, nullptr},    {"\033[19~", nullptr, nullptr},
      {"\033[20~", nullptr, nullptr},    {"\033[21~", nullptr, nullptr},
      {"\033[23~", nullptr, nullptr},    {"\033[24~", nullptr, nullptr},
  };
  for (int n = 1; n <= 12; ++n) {
    for (const char* bytes : kFunctionKeys[n - 1]) add(bytes, keys::FunctionKey(n));
  }
  return table;
}

// The terminal is gone (closed, or its connection dropped) while SIGHUP is
// ignored, or it went before the signal came: the program ends as SIGHUP
// ends it, since without a terminal no key can ever come. The terminal is put
// back as far as it still can be; the lock and the files go with the process,
// every completed change being on the disk already.
[[noreturn]] void EndAsOnHangUp() {
  RestoreTerminalNow();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGHUP, &action, nullptr);
  sigset_t hangUp;
  sigemptyset(&hangUp);
  sigaddset(&hangUp, SIGHUP);
  ::sigprocmask(SIG_UNBLOCK, &hangUp, nullptr);
  ::raise(SIGHUP);
  ::_exit(128 + SIGHUP);
}

// What waiting for the terminal's input found.
enum class Input { kNothing, kWaiting, kHungUp };

Input WaitForInput(int milliseconds) {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  const int ready = ::poll(&in, 1, milliseconds);
  // An interrupted wait is most likely a resize, which curses reads next.
  if (ready <= 0) return Input::kNothing;
  if ((in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Input::kHungUp;
  return Input::kWaiting;
}

// ---------------------------------------------------------------------------
// Characters where the locale cannot show Unicode: the ACS line and symbol
// characters of the terminal, which have single lines only.

// The ACS letter for codes 176 to 223.
constexpr char kAcsFrom176[] =
    "aaa"                                       // 176-178 shades
    "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl"  // 179-218 lines
    "00000";                                    // 219-223 blocks
static_assert(sizeof(kAcsFrom176) - 1 == 223 - 176 + 1);

char AcsLetterFor(std::uint8_t code) {
  if (code >= 176 && code <= 223) return kAcsFrom176[code - 176];
  switch (code) {
    case 4: return '`';
    case 7:
    case 249:
    case 250:
    case 254: return '~';
    case 16:
    case 26: return '+';
    case 17:
    case 27: return ',';
    case 24:
    case 30: return '-';
    case 25:
    case 31: return '.';
    case 156: return '}';
    case 227: return '{';
    case 241: return 'g';
    case 242: return 'z';
    case 243: return 'y';
    case 248: return 'f';
    default: return '\0';
  }
}

const cchar_t* AcsCharacter(char letter) {
  switch (letter) {
    case 'a': return WACS_CKBOARD;
    case '0': return WACS_BLOCK;
    case 'x': return WACS_VLINE;
    case 'q': return WACS_HLINE;
    case 'l': return WACS_ULCORNER;
    case 'k': return WACS_URCORNER;
    case 'm': return WACS_LLCORNER;
    case 'j': return WACS_LRCORNER;
    case 't': return WACS_LTEE;
    case 'u': return WACS_RTEE;
    case 'v': return WACS_BTEE;
    case 'w': return WACS_TTEE;
    case 'n': return WACS_PLUS;
    case '`': return WACS_DIAMOND;
    case '~': return WACS_BULLET;
    case '+': return WACS_RARROW;
    case ',': return WACS_LARROW;
    case '-': return WACS_UARROW;
    case '.': return WACS_DARROW;
    case '}': return WACS_STERLING;
    case '{': return WACS_PI;
    case 'g': return WACS_PLMINUS;
    case 'z': return WACS_GEQUAL;
    case 'y': return WACS_LEQUAL;
    case 'f': return WACS_DEGREE;
    default: return nullptr;
  }
}

bool LocaleShows(wchar_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return true;
  char buffer[MB_LEN_MAX];
  std::mbstate_t state{};
  if (std::wcrtomb(buffer, ch, &state) == static_cast<std::size_t>(-1)) return false;
  return ::wcwidth(ch) == 1;  // a wider or zero-width glyph would shift the rest of the row
}

// The standard 16 text colours in their PC order, as the eight curses colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    pos = end + 1;
    while (static_cast<int>(word.size()) > width) {  // a word longer than the terminal
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      lines.push_back(word.substr(0, static_cast<std::size_t>(width)));
      word.erase(0, static_cast<std::size_t>(width));
    }
    if (word.empty()) continue;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line.push_back(' ');
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string UnusableTerminalMessage(const char* term) {
  return std::string("the terminal type \"") + term +
         "\" cannot be used here (no terminfo entry for it, or no cursor addressing)";
}

}  // namespace

// ---------------------------------------------------------------------------

class Terminal::Session {
 public:
  Session();
  ~Session() { Shutdown(); }

  void Shutdown();
  Display& display() { return display_; }
  Keyboard& keyboard() { return keyboard_; }

 private:
  struct Look {
    attr_t attrs = A_NORMAL;
    short pair = 0;
  };
  struct Glyph {
    wchar_t ch = L' ';
    attr_t attrs = A_NORMAL;
  };

  class CursesDisplay : public Display {
   public:
    explicit CursesDisplay(Session& session) : session_(session) {}
    void Present(const Screen& screen) override { session_.Present(screen); }
    void Bell() override { session_.Bell(); }

   private:
    Session& session_;
  };

  class CursesKeyboard : public Keyboard {
   public:
    explicit CursesKeyboard(Session& session) : session_(session) {}
    std::string Poll() override { return session_.Poll(); }
    void Pause(int seconds) override { session_.Pause(seconds); }

   private:
    Session& session_;
  };

  void Present(const Screen& screen);
  void Bell();
  std::string Poll();
  void Pause(int seconds);
  // The next key, waiting up to the given time for one; "" when none came.
  std::string NextKey(int milliseconds);
  // Reads what the terminal has sent into the decoder, waiting up to the
  // given time for it; true when anything came. Ends the program when the
  // terminal has hung up.
  bool ReadBurst(int milliseconds);

  void BuildGlyphs();
  Look LookFor(int fg, int bg);
  short PairFor(short fg, short bg);
  void Render();
  void DrawCells();
  void DrawTooSmall(int width, int height);
  void OnResize();

  SCREEN* curses_ = nullptr;
  CursesDisplay display_{*this};
  CursesKeyboard keyboard_{*this};

  std::array<Glyph, 256> glyphs_{};
  std::array<std::optional<Look>, 256> looks_{};
  std::array<short, 256> pairs_{};  // by curses foreground * 16 + background; 0 = none yet
  int colours_ = 0;
  int nextPair_ = 1;

  // What the terminal should show: a copy of the last screen presented, so
  // that a resize can redraw it while the program waits for a key.
  Screen shown_;
  const Screen* source_ = nullptr;
  std::uint64_t sourceVersion_ = 0;
  bool contentDirty_ = true;
  bool needFullRedraw_ = true;
  bool showingTooSmall_ = false;
  int tooSmallWidth_ = 0;
  int tooSmallHeight_ = 0;
  // What the terminal's cursor is; -1 until first set.
  int cursorRow_ = -1;
  int cursorCol_ = -1;
  int cursorVisible_ = -1;

  std::optional<KeyDecoder> decoder_;
  // Waits in a row that said input was waiting and read none: the end of
  // the terminal's input.
  int emptyReads_ = 0;
};

Terminal::Session::Session() {
  if (gSessionActive) throw FatalError("a terminal session is already active");
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw FatalError("VARNOLIX needs a terminal: its standard input and output are not one");
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    throw FatalError("TERM is not set, so VARNOLIX cannot tell what terminal this is");
  }
  termios shellMode{};
  if (::tcgetattr(STDOUT_FILENO, &shellMode) != 0) {
    throw FatalError(std::string("cannot read the terminal settings: ") + std::strerror(errno));
  }
  // Only the character type: the numeric and time categories stay "C", so
  // that number and date formatting never depend on the user's locale.
  std::setlocale(LC_CTYPE, "");

  gRestore.armed = 0;
  gRestore.fd = STDOUT_FILENO;
  gRestore.shellMode = shellMode;
  // Before curses starts, so that it leaves SIGINT and SIGTERM to us instead
  // of installing handlers of its own that call exit().
  InstallHandlers();
  // A terminal that cannot place the cursor (TERM=dumb) would run the
  // program blind: refused like an unknown one, before anything is drawn.
  if (!TerminalTypeCanAddressCursor(term)) {
    UninstallHandlers();
    throw FatalError(UnusableTerminalMessage(term));
  }
  curses_ = newterm(nullptr, stdout, stdin);
  if (curses_ == nullptr) {
    UninstallHandlers();
    throw FatalError(UnusableTerminalMessage(term));
  }
  set_term(curses_);
  PrepareRestoreBytes();
  gRestore.armed = 1;
  gSessionActive = true;

  // cbreak rather than raw: Ctrl+C still raises SIGINT, while Ctrl+D and the
  // other control keys arrive as characters.
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // The escape sequences of the keys are decoded here (KeyDecoder), not by
  // curses, which hands on the parts of a sequence it does not know as Esc
  // and characters.
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  set_escdelay(kEscDelayMilliseconds);
  wtimeout(stdscr, kPollMilliseconds);
  if (has_colors() && start_color() == OK) colours_ = COLORS;
  decoder_.emplace(KeySequences());
  BuildGlyphs();
}

void Terminal::Session::Shutdown() {
  if (curses_ == nullptr) return;
  endwin();
  gRestore.armed = 0;
  UninstallHandlers();
  delscreen(curses_);
  curses_ = nullptr;
  gSessionActive = false;
}

void Terminal::Session::BuildGlyphs() {
  for (int code = 0; code < 256; ++code) {
    auto ch = static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    Glyph& glyph = glyphs_[static_cast<std::size_t>(code)];
    if (LocaleShows(ch)) {
      glyph = Glyph{ch, A_NORMAL};
      continue;
    }
    glyph = Glyph{L'?', A_NORMAL};
    const cchar_t* acs = AcsCharacter(AcsLetterFor(static_cast<std::uint8_t>(code)));
    if (acs == nullptr) continue;
    wchar_t text[CCHARW_MAX + 1] = {};
    attr_t attrs = A_NORMAL;
    short pair = 0;
    if (getcchar(acs, text, &attrs, &pair, nullptr) == OK && text[0] != L'\0') {
      glyph = Glyph{text[0], attrs & (A_ATTRIBUTES & ~A_COLOR)};
    }
  }
}

short Terminal::Session::PairFor(short fg, short bg) {
  short& pair = pairs_[static_cast<std::size_t>(fg * 16 + bg)];
  if (pair != 0) return pair;
  if (nextPair_ >= COLOR_PAIRS || init_pair(static_cast<short>(nextPair_), fg, bg) != OK) {
    return -1;
  }
  pair = static_cast<short>(nextPair_++);
  return pair;
}

Terminal::Session::Look Terminal::Session::LookFor(int fg, int bg) {
  std::optional<Look>& cached = looks_[static_cast<std::size_t>((fg & 15) * 16 + (bg & 15))];
  if (cached) return *cached;
  Look look;
  bool brightFg = fg >= 8;
  bool brightBg = bg >= 8;
  short pair = -1;
  if (colours_ >= 8) {
    bool sixteen = colours_ >= 16;
    auto fgColour = static_cast<short>(kCursesColour[fg & 7] + (sixteen && brightFg ? 8 : 0));
    auto bgColour = static_cast<short>(kCursesColour[bg & 7] + (sixteen && brightBg ? 8 : 0));
    pair = PairFor(fgColour, bgColour);
    if (pair > 0) look = Look{(!sixteen && brightFg) ? A_BOLD : A_NORMAL, pair};
  }
  if (pair <= 0) {
    // Without colours: light backgrounds (the highlight) become reverse
    // video and bright text (an accepted field) bold.
    look = Look{
        static_cast<attr_t>((bg != 0 ? A_REVERSE : A_NORMAL) | (brightFg ? A_BOLD : A_NORMAL)), 0};
  }
  cached = look;
  return look;
}

void Terminal::Session::Present(const Screen& screen) {
  if (curses_ == nullptr) return;
  if (&screen != source_ || screen.Version() != sourceVersion_ ||
      screen.CursorVisible() != shown_.CursorVisible()) {
    shown_ = screen;
    source_ = &screen;
    sourceVersion_ = screen.Version();
    contentDirty_ = true;
  }
  Render();
}

void Terminal::Session::Render() {
  int height = 0;
  int width = 0;
  getmaxyx(stdscr, height, width);
  if (height < Screen::kRows || width < Screen::kCols) {
    if (!showingTooSmall_ || width != tooSmallWidth_ || height != tooSmallHeight_) {
      DrawTooSmall(width, height);
    }
    return;
  }
  bool changed = false;
  if (showingTooSmall_ || needFullRedraw_) {
    werase(stdscr);
    clearok(stdscr, TRUE);
    showingTooSmall_ = false;
    needFullRedraw_ = false;
    contentDirty_ = true;
  }
  if (contentDirty_) {
    DrawCells();
    contentDirty_ = false;
    changed = true;
  }
  int row = shown_.CursorRow() - 1;
  int col = shown_.CursorCol() - 1;
  int visible = shown_.CursorVisible() ? 1 : 0;
  if (visible != cursorVisible_) {
    curs_set(visible);
    cursorVisible_ = visible;
    changed = true;
  }
  if (changed || row != cursorRow_ || col != cursorCol_) {
    wmove(stdscr, row, col);
    cursorRow_ = row;
    cursorCol_ = col;
    wrefresh(stdscr);
  }
}

void Terminal::Session::DrawCells() {
  std::array<cchar_t, Screen::kCols> line{};
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= Screen::kCols; ++col) {
      const Cell& cell = shown_.At(row, col);
      const Glyph& glyph = glyphs_[cell.ch];
      Look look = LookFor(cell.fg, cell.bg);
      wchar_t text[2] = {glyph.ch, L'\0'};
      setcchar(&line[static_cast<std::size_t>(col - 1)], text, look.attrs | glyph.attrs, look.pair,
               nullptr);
    }
    // Unlike adding characters one by one, this never moves the cursor, so
    // the bottom-right cell can be written without scrolling.
    mvwadd_wchnstr(stdscr, row - 1, 0, line.data(), Screen::kCols);
  }
}

void Terminal::Session::DrawTooSmall(int width, int height) {
  std::string message = "VARNOLIX needs a terminal of at least " + std::to_string(Screen::kCols) +
                        " x " + std::to_string(Screen::kRows) + " characters; this one is " +
                        std::to_string(width) + " x " + std::to_string(height) +
                        ". Please enlarge it.";
  werase(stdscr);
  clearok(stdscr, TRUE);
  Look look = LookFor(7, 0);
  wattr_set(stdscr, look.attrs, look.pair, nullptr);
  if (width > 0 && height > 0) {
    std::vector<std::string> lines = WrapWords(message, width);
    int count = std::min(static_cast<int>(lines.size()), height);
    int top = (height - count) / 2;
    for (int i = 0; i < count; ++i) {
      const std::string& text = lines[static_cast<std::size_t>(i)];
      int left = (width - static_cast<int>(text.size())) / 2;
      mvwaddnstr(stdscr, top + i, left, text.c_str(), width - left);
    }
  }
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
  curs_set(0);
  cursorVisible_ = 0;
  cursorRow_ = -1;
  wrefresh(stdscr);
  showingTooSmall_ = true;
  tooSmallWidth_ = width;
  tooSmallHeight_ = height;
}

void Terminal::Session::OnResize() {
  needFullRedraw_ = true;
  showingTooSmall_ = false;
  Render();
}

void Terminal::Session::Bell() {
  if (curses_ != nullptr) beep();
}

std::string Terminal::Session::Poll() {
  if (curses_ == nullptr) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    return {};
  }
  return NextKey(kPollMilliseconds);
}

std::string Terminal::Session::NextKey(int milliseconds) {
  if (!decoder_->HasKey()) {
    ReadBurst(milliseconds);
    // The rest of an escape sequence may be on its way; a lone Esc waits no
    // longer than that.
    while (decoder_->Pending()) {
      if (!ReadBurst(kEscDelayMilliseconds)) decoder_->Flush();
    }
  }
  while (decoder_->HasKey()) {
    KeyDecoder::Key key = decoder_->TakeKey();
    if (!key.unknown) return std::move(key.key);
    Bell();
  }
  return {};
}

bool Terminal::Session::ReadBurst(int milliseconds) {
  const Input input = WaitForInput(milliseconds);
  if (input == Input::kHungUp) EndAsOnHangUp();
  const bool wasTooSmall = showingTooSmall_;
  bool resized = false;
  std::u32string burst;
  // Everything waiting now, without waiting for more (curses also notices a
  // resize here).
  wtimeout(stdscr, 0);
  for (;;) {
    wint_t key = 0;
    const int status = wget_wch(stdscr, &key);
    if (status == ERR) break;
    if (status == KEY_CODE_YES) {
      if (key == KEY_RESIZE) {
        OnResize();
        resized = true;
      }
      continue;
    }
    burst.push_back(static_cast<char32_t>(key));
  }
  wtimeout(stdscr, kPollMilliseconds);
  if (input == Input::kWaiting && burst.empty() && !resized) {
    // A terminal in this mode reads nothing only when it has hung up; once
    // may be half a character still on its way.
    if (++emptyReads_ >= 2) EndAsOnHangUp();
  } else {
    emptyReads_ = 0;
  }
  decoder_->Feed(burst);
  // Keys typed while the terminal was too small were typed at a screen the
  // user could not see: they are dropped, and so is what was typed before
  // the resize that made it fit was noticed.
  if (showingTooSmall_ || wasTooSmall) {
    decoder_->Clear();
    if (!showingTooSmall_) flushinp();
  }
  return !burst.empty();
}

void Terminal::Session::Pause(int seconds) {
  if (curses_ == nullptr || seconds <= 0) return;
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    if (!NextKey(static_cast<int>(std::min<long long>(left.count(), 250))).empty()) break;
  }
}

// ---------------------------------------------------------------------------

Terminal::Terminal() : session_(std::make_unique<Session>()) {}

Terminal::~Terminal() = default;

Display& Terminal::display() {
  return session_->display();
}

Keyboard& Terminal::keyboard() {
  return session_->keyboard();
}

void Terminal::Shutdown() {
  session_->Shutdown();
}

}  // namespace varnolix
