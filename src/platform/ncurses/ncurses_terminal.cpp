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
#include <cstring>
#include <iterator>
#include <map>
#include <utility>

#include "platform/keys.h"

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

constexpr int fatal_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction previous_actions[std::size(fatal_signals)];

void put_terminal_back() {
  if (restore.armed && restore.length > 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, restore.sequence, restore.length);
    (void)ignored;
  }
  if (restore.have_settings) ::tcsetattr(STDIN_FILENO, TCSANOW, &restore.settings);
}

// Only async-signal-safe calls: write, tcsetattr, raise.
extern "C" void on_fatal_signal(int signal_number) {
  put_terminal_back();
  restore.armed = 0;
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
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
    case U'─': case U'═': return ACS_HLINE;
    case U'│': case U'║': return ACS_VLINE;
    case U'┌': case U'╔': case U'╒': case U'╓': return ACS_ULCORNER;
    case U'┐': case U'╗': case U'╕': case U'╖': return ACS_URCORNER;
    case U'└': case U'╚': case U'╘': case U'╙': return ACS_LLCORNER;
    case U'┘': case U'╝': case U'╛': case U'╜': return ACS_LRCORNER;
    case U'├': case U'╠': case U'╞': case U'╟': return ACS_LTEE;
    case U'┤': case U'╣': case U'╡': case U'╢': return ACS_RTEE;
    case U'┬': case U'╦': case U'╤': case U'╥': return ACS_TTEE;
    case U'┴': case U'╩': case U'╧': case U'╨': return ACS_BTEE;
    case U'┼': case U'╬': case U'╪': case U'╫': return ACS_PLUS;
    case U'░': case U'▒': case U'▓': return ACS_CKBOARD;
    case U'█': return ACS_BLOCK;
    case U'♦': return ACS_DIAMOND;
    case U'↑': case U'▲': return ACS_UARROW;
    case U'↓': case U'▼': return ACS_DARROW;
    case U'→': case U'►': return ACS_RARROW;
    case U'←': case U'◄': return ACS_LARROW;
    case U'»': return '>';
    case U'«': return '<';
    case U'·': case U'∙': return ACS_BULLET;
    default: return glyph < 0x80 ? static_cast<chtype>(glyph) : '?';
  }
}

}  // namespace

std::string translate_key(TerminalKey key) {
  if (key.function_key) {
    for (int n = 1; n <= 10; ++n)
      if (key.code == KEY_F(n)) return keys::f(n);
    switch (key.code) {
      case KEY_UP: return keys::up;
      case KEY_DOWN: return keys::down;
      case KEY_LEFT: return keys::left;
      case KEY_RIGHT: return keys::right;
      case KEY_HOME: case KEY_A1: return keys::home;
      case KEY_END: case KEY_C1: return keys::end;
      case KEY_PPAGE: case KEY_A3: return keys::page_up;
      case KEY_NPAGE: case KEY_C3: return keys::page_down;
      case KEY_DC: return keys::del;
      case KEY_BTAB: return keys::shift_tab;
      case KEY_BACKSPACE: return keys::backspace;
      case KEY_ENTER: return keys::enter;
      default: return {};
    }
  }
  switch (key.code) {
    case '\r': case '\n': return keys::enter;
    case 127: case '\b': return keys::backspace;
    default: break;
  }
  // A zero byte would read as the start of an extended key; characters
  // beyond ASCII have no place in any field of the system.
  if (key.code >= 1 && key.code <= 126) return std::string(1, static_cast<char>(key.code));
  return {};
}

std::string translate_alt(TerminalKey key) {
  if (key.function_key) return {};
  bool letter = (key.code >= 'a' && key.code <= 'z') || (key.code >= 'A' && key.code <= 'Z');
  return letter ? keys::alt(static_cast<char>(key.code)) : std::string();
}

int curses_key_code(const std::string& name) {
  for (int code = KEY_MIN; code <= KEY_MAX; ++code) {
    const char* known = keyname(code);
    if (known != nullptr && name == known) return code;
  }
  return -1;
}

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
  restore.have_settings = ::tcgetattr(STDIN_FILENO, &restore.settings) == 0;
  // Ours before ncurses starts: ncurses only installs its own handlers (which
  // skip the program's clean-up) for signals still at their default.
  for (std::size_t i = 0; i < std::size(fatal_signals); ++i) {
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(fatal_signals[i], &action, &previous_actions[i]);
  }
  std::setlocale(LC_ALL, "");
  utf8_ = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
  set_escdelay(25);  // tells a lone Esc from Alt with a letter
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    for (std::size_t i = 0; i < std::size(fatal_signals); ++i)
      ::sigaction(fatal_signals[i], &previous_actions[i], nullptr);
    error = "this terminal type is not known (TERM)";
    return false;
  }
  started_ = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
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
  append_restore("rmkx");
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
  for (std::size_t i = 0; i < std::size(fatal_signals); ++i)
    ::sigaction(fatal_signals[i], &previous_actions[i], nullptr);
  delscreen(static_cast<SCREEN*>(screen_));
  screen_ = nullptr;
}

bool NcursesTerminal::fits() const { return LINES >= screen_rows && COLS >= screen_cols; }

void NcursesTerminal::draw_request_to_enlarge() {
  static const char* const request[] = {"Please enlarge this terminal", "to 80 x 25 characters."};
  wattrset(stdscr, A_NORMAL);
  werase(stdscr);
  int top = LINES / 2 - 1;
  for (int i = 0; i < 2; ++i) {
    int length = static_cast<int>(std::strlen(request[i]));
    int col = COLS > length ? (COLS - length) / 2 : 0;
    mvwaddnstr(stdscr, top + i, col, request[i], COLS - col);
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

bool NcursesTerminal::next_key(int timeout_ms, TerminalKey& key) {
  wtimeout(stdscr, timeout_ms);
  wint_t ch = 0;
  int result = wget_wch(stdscr, &ch);
  if (result == ERR) {
    // A terminal that has gone away answers at once, forever: end as on a hang-up.
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL))) std::raise(SIGHUP);
    return false;
  }
  key.function_key = result == KEY_CODE_YES;
  key.code = static_cast<int>(ch);
  return true;
}

Input NcursesTerminal::input_from(TerminalKey key) {
  Input in;
  if (key.function_key && key.code == KEY_RESIZE) {
    resized();
    return in;
  }
  if (key.function_key && key.code == KEY_MOUSE) {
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
  if (!fits()) return in;  // nothing can be seen: keys would act blind
  std::string text;
  if (!key.function_key && key.code == 27) {
    TerminalKey after;
    text = keys::esc;
    if (next_key(0, after)) {
      std::string alt = translate_alt(after);
      if (!alt.empty()) {
        text = alt;
      } else {
        pending_ = after;
        have_pending_ = true;
      }
    }
  } else {
    text = translate_key(key);
  }
  if (text.empty()) return in;
  in.kind = InputKind::key;
  in.key = text;
  return in;
}

Input NcursesTerminal::read_input(int timeout_ms) {
  if (!started_) return {};
  for (;;) {
    TerminalKey key;
    if (have_pending_) {
      key = pending_;
      have_pending_ = false;
    } else if (!next_key(timeout_ms, key)) {
      if (timeout_ms < 0) continue;
      return {};
    }
    Input in = input_from(key);
    if (in.kind != InputKind::none || timeout_ms >= 0) return in;
  }
}

void NcursesTerminal::discard_input() {
  if (!started_) return;
  have_pending_ = false;
  ::flushinp();
}

void NcursesTerminal::beep() {
  if (started_) ::beep();
}

}  // namespace qm590::platform
