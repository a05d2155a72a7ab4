#include "platform/terminal.h"

// The wide-character half of curses: cchar_t, setcchar, wget_wch.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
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

std::string TranslateKey(bool functionKey, wint_t key) {
  if (functionKey) {
    switch (key) {
      case KEY_HOME:
      case KEY_FIND:  // what "ESC [ 1 ~" is called in the VT220-style entries
      case KEY_A1: return keys::kHome;
      case KEY_END:
      case KEY_SELECT:  // "ESC [ 4 ~" likewise
      case KEY_C1: return keys::kEnd;
      case KEY_UP: return keys::kUp;
      case KEY_DOWN: return keys::kDown;
      case KEY_LEFT: return keys::kLeft;
      case KEY_RIGHT: return keys::kRight;
      case KEY_PPAGE:
      case KEY_A3: return keys::kPgUp;
      case KEY_NPAGE:
      case KEY_C3: return keys::kPgDn;
      case KEY_IC: return keys::kIns;
      case KEY_DC: return keys::kDel;
      case KEY_BACKSPACE: return keys::kBackspace;
      case KEY_ENTER: return keys::kEnter;
      case KEY_BTAB: return keys::kShiftTab;
      default: break;
    }
    // F1 to F12 reach the program as keys of their own, so that a prompt
    // waiting for any key takes them; the other function keys are dropped.
    for (int n = 1; n <= 12; ++n) {
      if (key == static_cast<wint_t>(KEY_F(n))) return keys::FunctionKey(n);
    }
    return {};
  }
  switch (key) {
    case 8:
    case 127: return keys::kBackspace;
    case 10:
    case 13: return keys::kEnter;
    case 0: return {};  // would read as the start of an extended key
    default: break;
  }
  if (key < 0x80) return std::string(1, static_cast<char>(key));
  std::optional<std::uint8_t> code = UnicodeToCp437(static_cast<char32_t>(key));
  // The symbols code page 437 shows for codes below 32 and for 127 (the card
  // suits, the house) would arrive as control keys; they count as characters
  // the code page cannot hold, like the euro sign.
  if (!code || *code < 0x80) return keys::kUnknownChar;
  return std::string(1, static_cast<char>(*code));
}

// Sequences terminals and tmux send for the editing keys, for terminal
// descriptions that leave some of them out. Ones already known are kept.
void DefineExtraKeys() {
  struct Sequence {
    const char* bytes;
    int key;
  };
  static const Sequence kSequences[] = {
      {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME}, {"\033[H", KEY_HOME},   {"\033OH", KEY_HOME},
      {"\033[4~", KEY_END},  {"\033[8~", KEY_END},  {"\033[F", KEY_END},    {"\033OF", KEY_END},
      {"\033[2~", KEY_IC},   {"\033[3~", KEY_DC},   {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
      {"\033[A", KEY_UP},    {"\033[B", KEY_DOWN},  {"\033[C", KEY_RIGHT},  {"\033[D", KEY_LEFT},
      {"\033OA", KEY_UP},    {"\033OB", KEY_DOWN},  {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},
  };
  for (const Sequence& s : kSequences) {
    if (key_defined(s.bytes) == 0) define_key(s.bytes, s.key);
  }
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
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  set_escdelay(kEscDelayMilliseconds);
  wtimeout(stdscr, kPollMilliseconds);
  if (has_colors() && start_color() == OK) colours_ = COLORS;
  DefineExtraKeys();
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
  wint_t key = 0;
  int status = wget_wch(stdscr, &key);
  if (status == ERR) return {};
  if (status == KEY_CODE_YES && key == KEY_RESIZE) {
    OnResize();
    return {};
  }
  return TranslateKey(status == KEY_CODE_YES, key);
}

void Terminal::Session::Pause(int seconds) {
  if (curses_ == nullptr || seconds <= 0) return;
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    wtimeout(stdscr, static_cast<int>(std::min<long long>(left.count(), 250)));
    wint_t key = 0;
    int status = wget_wch(stdscr, &key);
    if (status == ERR) continue;
    if (status == KEY_CODE_YES && key == KEY_RESIZE) {
      OnResize();
      continue;
    }
    break;
  }
  wtimeout(stdscr, kPollMilliseconds);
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
