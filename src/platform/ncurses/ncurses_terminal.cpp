#include "platform/ncurses/ncurses_terminal.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "platform/dos_files.h"
#include "platform/keys.h"
#include "platform/ncurses/terminal_type.h"

namespace qm590::platform {
namespace {

// What puts the terminal back, kept where a signal handler can reach it
// without allocating: the settings found at start and the strings that undo
// what ncurses switched on (alternate screen, hidden cursor, keypad, mouse).
struct Restore {
  termios settings{};
  bool have_settings = false;
  char sequence[512]{};
  std::size_t length = 0;
  volatile std::sig_atomic_t armed = 0;
};
Restore restore;

// The signals whose default action ends the program (SIGKILL cannot be
// caught); the real-time signals end it too. The stop signals are left to
// ncurses, which gives the terminal back on a stop and takes it on continuing.
constexpr int ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
struct sigaction previous_actions[NSIG];
bool taken_signals[NSIG];

void put_terminal_back() {
  if (restore.armed && restore.length > 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, restore.sequence, restore.length);
    (void)ignored;
  }
  if (restore.have_settings) ::tcsetattr(STDIN_FILENO, TCSANOW, &restore.settings);
}

// Only async-signal-safe calls: unlink, write, tcsetattr, raise.
extern "C" void on_fatal_signal(int signal_number) {
  remove_temporary_files();
  put_terminal_back();
  restore.armed = 0;
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void take_signal(int signal_number) {
  struct sigaction found {};
  if (signal_number <= 0 || signal_number >= NSIG || ::sigaction(signal_number, nullptr, &found) != 0) return;
  // A signal that is ignored or handled already does not end the program
  // (nohup ignores SIGHUP): leave it as it is.
  if ((found.sa_flags & SA_SIGINFO) || found.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  sigemptyset(&action.sa_mask);
  if (::sigaction(signal_number, &action, &previous_actions[signal_number]) == 0)
    taken_signals[signal_number] = true;
}

// Ours before ncurses starts: ncurses only installs its own handlers (which
// skip the program's clean-up) for signals still at their default.
void take_signals() {
  for (int signal_number : ending_signals) take_signal(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) take_signal(signal_number);
}

void give_back_signals() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (!taken_signals[signal_number]) continue;
    ::sigaction(signal_number, &previous_actions[signal_number], nullptr);
    taken_signals[signal_number] = false;
  }
}

void append_restore(const char* capability) {
  const char* text = tigetstr(capability);
  if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return;
  std::size_t n = std::strlen(text);
  if (restore.length + n >= sizeof restore.sequence) return;
  std::memcpy(restore.sequence + restore.length, text, n);
  restore.length += n;
}

void append_restore_text(const char* text) {
  std::size_t n = std::strlen(text);
  if (restore.length + n >= sizeof restore.sequence) return;
  std::memcpy(restore.sequence + restore.length, text, n);
  restore.length += n;
}

// Colour pairs are made as cells ask for them.
std::map<std::pair<int, int>, short> colour_pairs;

short colour_pair(int fg, int bg) {
  auto found = colour_pairs.find({fg, bg});
  if (found != colour_pairs.end()) return found->second;
  int next = static_cast<int>(colour_pairs.size()) + 1;
  if (next >= COLOR_PAIRS || next > 32767) return 0;
  auto pair = static_cast<short>(next);
  init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
  colour_pairs[{fg, bg}] = pair;
  return pair;
}

attr_t attributes_of(const CellStyle& style) {
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.reverse) attrs |= A_REVERSE;
  if (style.dim) attrs |= A_DIM;
  return attrs;
}

// Line-drawing characters for terminals without Unicode: double lines become single.
chtype line_drawing(char32_t glyph) {
  switch (glyph) {
    case U'─':
    case U'═':
      return ACS_HLINE;
    case U'│':
    case U'║':
      return ACS_VLINE;
    case U'┌':
    case U'╔':
    case U'╒':
    case U'╓':
      return ACS_ULCORNER;
    case U'┐':
    case U'╗':
    case U'╕':
    case U'╖':
      return ACS_URCORNER;
    case U'└':
    case U'╚':
    case U'╘':
    case U'╙':
      return ACS_LLCORNER;
    case U'┘':
    case U'╝':
    case U'╛':
    case U'╜':
      return ACS_LRCORNER;
    case U'├':
    case U'╠':
    case U'╞':
    case U'╟':
      return ACS_LTEE;
    case U'┤':
    case U'╣':
    case U'╡':
    case U'╢':
      return ACS_RTEE;
    case U'┬':
    case U'╦':
    case U'╤':
    case U'╥':
      return ACS_TTEE;
    case U'┴':
    case U'╩':
    case U'╧':
    case U'╨':
      return ACS_BTEE;
    case U'┼':
    case U'╬':
    case U'╪':
    case U'╫':
      return ACS_PLUS;
    case U'░':
    case U'▒':
    case U'▓':
      return ACS_CKBOARD;
    case U'█':
      return ACS_BLOCK;
    case U'♦':
      return ACS_DIAMOND;
    case U'↑':
    case U'▲':
      return ACS_UARROW;
    case U'↓':
    case U'▼':
      return ACS_DARROW;
    case U'→':
    case U'►':
      return ACS_RARROW;
    case U'←':
    case U'◄':
      return ACS_LARROW;
    case U'»':
      return '>';
    case U'«':
      return '<';
    case U'·':
    case U'∙':
      return ACS_BULLET;
    default:
      return glyph < 0x80 ? static_cast<chtype>(glyph) : '?';
  }
}

}  // namespace

int ansi_colour(int pc_colour) {
  static constexpr int ansi_order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return ansi_order[pc_colour & 7] + (pc_colour & 8);
}

CellStyle cell_style(int pc_fg, int pc_bg, int colours) {
  CellStyle style;
  if (colours <= 0) {
    // No colours: light backgrounds become reverse video, bright text bold.
    style.reverse = pc_bg != 0;
    style.bold = pc_fg > 8;
    style.dim = pc_fg == 8;
    return style;
  }
  if (colours >= 16) {
    style.fg = ansi_colour(pc_fg);
    style.bg = ansi_colour(pc_bg);
    return style;
  }
  style.fg = ansi_colour(pc_fg & 7);
  style.bg = ansi_colour(pc_bg & 7);
  style.bold = pc_fg >= 8;
  return style;
}

NcursesTerminal::~NcursesTerminal() { stop(); }

bool NcursesTerminal::start(std::string& error) {
  if (started_) return true;
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    error = "the full-screen program needs a terminal";
    return false;
  }
  if (!terminal_type_usable(error)) return false;
  restore.have_settings = ::tcgetattr(STDIN_FILENO, &restore.settings) == 0;
  take_signals();
  std::setlocale(LC_ALL, "");
  utf8_ = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
  const char* no_colour = std::getenv("NO_COLOR");
  no_colour_asked_ = no_colour != nullptr && *no_colour != '\0';
  set_escdelay(25);  // tells a lone Esc from Alt with a letter
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    give_back_signals();
    error = "the terminal could not be set up (TERM)";
    return false;
  }
  escape_delay_ms_ = get_escdelay();  // ESCDELAY in the environment wins
  started_ = true;
  raw();
  noecho();
  nonl();
  // The bytes of keys are decoded here (key_sequences), not by the terminal
  // description, which need not be that of the terminal in use.
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  if (has_colors()) {
    start_color();
    colours_ = COLORS >= 16 ? 16 : (COLORS >= 8 ? 8 : 0);
  }
  colour_pairs.clear();
  curs_set(0);
  mouseinterval(0);  // presses and releases as they come, never merged into clicks
  mmask_t wanted = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED;
  mouse_ = mousemask(wanted, nullptr) != 0 && has_mouse();

  restore.length = 0;
  if (mouse_) append_restore_text("\033[?1000l\033[?1002l\033[?1003l\033[?1006l");
  append_restore("sgr0");
  append_restore("cnorm");
  append_restore("rmcup");
  restore.armed = 1;
  full_redraw_ = true;
  return true;
}

void NcursesTerminal::stop() {
  if (!started_) return;
  started_ = false;
  if (mouse_) mousemask(0, nullptr);
  curs_set(1);
  endwin();
  restore.armed = 0;
  if (restore.have_settings) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &restore.settings);
  give_back_signals();
  delscreen(static_cast<SCREEN*>(screen_));
  screen_ = nullptr;
}

bool NcursesTerminal::fits() const { return LINES >= screen_rows && COLS >= screen_cols; }

void NcursesTerminal::draw_request_to_enlarge() {
  const std::vector<std::string> request = notice_.lines(COLS, LINES);
  wattrset(stdscr, A_NORMAL);
  werase(stdscr);
  const int count = static_cast<int>(request.size());
  int top = LINES > count ? (LINES - count) / 2 : 0;
  for (int i = 0; i < count; ++i) {
    int length = static_cast<int>(request[static_cast<std::size_t>(i)].size());
    int col = COLS > length ? (COLS - length) / 2 : 0;
    mvwaddnstr(stdscr, top + i, col, request[static_cast<std::size_t>(i)].c_str(), COLS - col);
  }
  curs_set(0);
  wrefresh(stdscr);
}

void NcursesTerminal::draw_cells(const Screen& screen, bool everything) {
  for (int row = 1; row <= screen_rows; ++row) {
    for (int col = 1; col <= screen_cols; ++col) {
      const Cell& cell = screen.at(row, col);
      if (!everything && cell == last_.at(row, col)) continue;
      CellStyle style = cell_style(cell.fg, cell.bg, colours_);
      short pair = colours_ > 0 ? colour_pair(style.fg, style.bg) : 0;
      attr_t attrs = attributes_of(style);
      char32_t glyph = cp437_to_unicode(cell.ch);
      if (utf8_) {
        wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
        cchar_t wide;
        setcchar(&wide, text, attrs, pair, nullptr);
        mvwadd_wch(stdscr, row - 1, col - 1, &wide);
      } else {
        mvwaddch(stdscr, row - 1, col - 1, line_drawing(glyph) | attrs | COLOR_PAIR(pair));
      }
    }
  }
}

void NcursesTerminal::present(const Screen& screen, int cursor_row, int cursor_col, bool cursor_visible) {
  if (!started_) return;
  cursor_row_ = cursor_row;
  cursor_col_ = cursor_col;
  cursor_visible_ = cursor_visible;
  if (!fits()) {
    last_ = screen;
    full_redraw_ = true;
    draw_request_to_enlarge();
    return;
  }
  notice_.screen_shown();
  if (full_redraw_) {
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);  // what lies beyond the 80x25 screen stays blank
  }
  draw_cells(screen, full_redraw_);
  last_ = screen;
  full_redraw_ = false;
  curs_set(cursor_visible ? 1 : 0);
  wmove(stdscr, cursor_row - 1, cursor_col - 1);
  wrefresh(stdscr);
}

void NcursesTerminal::resized() {
  full_redraw_ = true;
  clearok(stdscr, TRUE);
  Screen shown = last_;
  present(shown, cursor_row_, cursor_col_, cursor_visible_);
}

bool NcursesTerminal::next_raw(int timeout_ms, Raw& raw) {
  if (have_pending_event_) {
    have_pending_event_ = false;
    raw = {true, pending_event_};
    return true;
  }
  wtimeout(stdscr, timeout_ms);
  int ch = wgetch(stdscr);
  if (ch == ERR) {
    // A terminal that has gone away answers at once, forever: end as on a
    // hang-up, or, where SIGHUP is ignored (nohup), as on leaving.
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      std::raise(SIGHUP);
      request_leave();
    }
    return false;
  }
  raw.event = ch >= KEY_MIN;
  raw.code = ch;
  return true;
}

Input NcursesTerminal::event_input(int code) {
  Input in;
  if (code == KEY_RESIZE) {
    resized();
    return in;
  }
  if (code != KEY_MOUSE) return in;
  MEVENT event{};
  if (getmouse(&event) != OK || !fits()) return in;
  if (event.bstate & BUTTON1_PRESSED) left_ = true;
  if (event.bstate & BUTTON1_RELEASED) left_ = false;
  if (event.bstate & BUTTON3_PRESSED) right_ = true;
  if (event.bstate & BUTTON3_RELEASED) right_ = false;
  if (event.y >= screen_rows || event.x >= screen_cols) return in;
  in.kind = InputKind::mouse;
  in.mouse = {event.y + 1, event.x + 1, left_, right_};
  return in;
}

Input NcursesTerminal::decoded_input(const DecodedInput& decoded) {
  Input in;
  if (decoded.kind == DecodedKind::mouse) {
    const MouseButtonEvent& m = decoded.mouse;
    if (m.all_released) {
      left_ = right_ = false;
    } else if (m.button == MouseButton::left) {
      left_ = m.pressed;
    } else if (m.button == MouseButton::right) {
      right_ = m.pressed;
    } else {
      return in;  // the middle button has no use
    }
    if (!fits() || m.row > screen_rows || m.col > screen_cols) return in;
    in.kind = InputKind::mouse;
    in.mouse = {m.row, m.col, left_, right_};
    return in;
  }
  if (decoded.kind != DecodedKind::key) return in;
  if (!fits()) {
    // Nothing can be seen, so keys would act blind: the notice takes them.
    switch (notice_.key(decoded.key)) {
      case NoticeKey::ignored:
        return in;
      case NoticeKey::refused:
        beep();
        return in;
      case NoticeKey::redraw:
        draw_request_to_enlarge();
        return in;
      case NoticeKey::leave:
        break;
    }
    request_leave();
    in.key = keys::esc;
  } else {
    in.key = decoded.key;
  }
  in.kind = InputKind::key;
  return in;
}

Input NcursesTerminal::read_input(int timeout_ms) {
  if (!started_) return {};
  for (;;) {
    if (bytes_.empty()) {
      Raw raw;
      if (!next_raw(timeout_ms, raw)) {
        if (timeout_ms < 0 && !leave_requested()) continue;
        return {};
      }
      if (raw.event) {
        Input in = event_input(raw.code);
        if (in.kind != InputKind::none || timeout_ms >= 0) return in;
        continue;
      }
      bytes_ += static_cast<char>(raw.code);
    }
    // The rest of a sequence comes within the Esc delay or not at all.
    DecodedInput decoded = decode_terminal_input(bytes_, false);
    while (decoded.kind == DecodedKind::incomplete) {
      Raw raw;
      bool more = next_raw(escape_delay_ms_, raw);
      if (more && raw.event) {
        have_pending_event_ = true;
        pending_event_ = raw.code;
        more = false;
      }
      if (more) bytes_ += static_cast<char>(raw.code);
      decoded = decode_terminal_input(bytes_, !more);
    }
    bytes_.erase(0, decoded.length);
    Input in = decoded_input(decoded);
    if (in.kind != InputKind::none || timeout_ms >= 0) return in;
  }
}

void NcursesTerminal::discard_input() {
  if (!started_) return;
  // Keys and clicks go; a change of the terminal's size is kept.
  bytes_.clear();
  if (have_pending_event_ && pending_event_ != KEY_RESIZE) have_pending_event_ = false;
  ::flushinp();
}

void NcursesTerminal::beep() {
  if (started_) ::beep();
}

}  // namespace qm590::platform
