#pragma once
// The text screen and the keyboard, as the toolkit sees them: an 80x25 grid of
// cells that the toolkit draws into, and one backend that presents the grid and
// delivers keys and mouse events. The ncurses backend serves a real terminal;
// the headless backend serves the tests.

#include <array>
#include <cstdint>
#include <string>

namespace qm590::platform {

inline constexpr int screen_rows = 25;
inline constexpr int screen_cols = 80;

// One character cell: a code page 437 character and two PC colours (0..15).
struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

// Rows and columns count from 1, as on the PC screen.
class Screen {
 public:
  Cell& at(int row, int col) { return cells_[index(row, col)]; }
  const Cell& at(int row, int col) const { return cells_[index(row, col)]; }
  void fill(Cell cell) { cells_.fill(cell); }
  // The characters of columns col1..col2 of a row, as UTF-8.
  std::string text(int row, int col1 = 1, int col2 = screen_cols) const;
  bool operator==(const Screen&) const = default;

 private:
  static int index(int row, int col) { return (row - 1) * screen_cols + (col - 1); }
  std::array<Cell, screen_rows * screen_cols> cells_{};
};

// The Unicode form of a code page 437 character (frames, "»", the diamond...).
char32_t cp437_to_unicode(uint8_t ch);
// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

// stop: a stop signal came while a transfer has the stop signals caught
// (see platform/batch_io.h); a wait for input ends on it.
enum class InputKind { none, key, mouse, stop };

// A mouse report in text cells: where the pointer is and which buttons are
// held after this event (a press sets left, a release clears it).
struct MouseReport {
  int row = 1;
  int col = 1;
  bool left = false;
  bool right = false;
};

// One thing the operator did. Keys are the toolkit's key strings: one
// character, or a zero byte followed by the PC scan code (see keys.h).
struct Input {
  InputKind kind = InputKind::none;
  std::string key;
  MouseReport mouse;
};

class TerminalBackend {
 public:
  virtual ~TerminalBackend() = default;
  // Shows the screen and the text cursor.
  virtual void present(const Screen& screen, int cursor_row, int cursor_col, bool cursor_visible) = 0;
  // Waits up to timeout_ms for input: 0 does not wait, a negative value waits
  // until something arrives (sleeping, never spinning).
  virtual Input read_input(int timeout_ms) = 0;
  // Throws away what was typed and not read yet.
  virtual void discard_input() {}
  virtual void beep() = 0;
  virtual bool mouse_available() const = 0;
  // True when the operator asked for no colours (NO_COLOR): the main screen
  // starts with the monochrome set, whatever display.cfg says.
  virtual bool no_colour_asked() const { return false; }
};

// The terminal module: the one screen and the backend in use. Until a backend
// is installed a do-nothing one stands in, so early drawing breaks nothing.
Screen& screen();
void use_backend(TerminalBackend* backend);  // nullptr: the do-nothing backend
TerminalBackend& backend();
void set_cursor(int row, int col, bool visible);
// Presents the screen now.
void refresh();
// Presents the screen, then reads input as TerminalBackend::read_input.
// Once leaving is requested, every read answers Esc at once. While a
// transfer has the stop signals caught, a wait ends on a stop signal
// (InputKind::stop), within a tenth of a second.
Input read_input(int timeout_ms);
void beep();
// Keys typed ahead are thrown away, so that the next key read was pressed
// after what is on the screen now.
void discard_input();

// The operator ends the program from a screen that cannot show it (the
// request to enlarge the terminal): the backend requests leaving, every read
// from then on answers Esc, so each dialog and long operation closes as on
// Esc, and the main loop ends as File, Exit does after its question.
void request_leave();
bool leave_requested();

}  // namespace qm590::platform
