#pragma once
// The real terminal: the 80x25 screen presented through ncurses (wide
// characters), keys translated into the toolkit's key strings, mouse reports
// in text cells, and the terminal restored on every way out, signals included.
// This header does not include ncurses, so its pure parts can be tested alone.

#include <string>

#include "platform/terminal.h"

namespace qm590::platform {

// A key as ncurses reports it: a character, or the code of a function key.
struct TerminalKey {
  bool function_key = false;
  int code = 0;
};

// The key string of a terminal key (see keys.h); empty for keys the system
// has no use for.
std::string translate_key(TerminalKey key);
// The key that follows Esc within the short delay: a letter makes Alt with
// that letter; for anything else the answer is empty and the two keys count
// on their own.
std::string translate_alt(TerminalKey key);
// The ncurses code of a function key by its ncurses name ("KEY_F(1)",
// "KEY_BTAB"), -1 when there is none; lets tests name keys without ncurses.
int curses_key_code(const std::string& name);

// How a cell's PC colours appear on a terminal that has `colours` colours
// (0 for none): colour indices in the ANSI order, with attributes standing in
// for what the terminal lacks.
struct CellStyle {
  int fg = 7;
  int bg = 0;
  bool bold = false;
  bool reverse = false;
  bool dim = false;
  bool operator==(const CellStyle&) const = default;
};
int ansi_colour(int pc_colour);
CellStyle cell_style(int pc_fg, int pc_bg, int colours);

class NcursesTerminal final : public TerminalBackend {
 public:
  NcursesTerminal() = default;
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  // Takes over the terminal; false (with the reason in `error`) when standard
  // input and output are not a terminal ncurses can drive.
  bool start(std::string& error);
  // Gives the terminal back as it was found. The destructor calls it.
  void stop();

  void present(const Screen& screen, int cursor_row, int cursor_col, bool cursor_visible) override;
  Input read_input(int timeout_ms) override;
  void beep() override;
  void discard_input() override;
  bool mouse_available() const override { return mouse_; }

 private:
  bool fits() const;
  void draw_request_to_enlarge();
  void draw_cells(const Screen& screen, bool everything);
  void resized();
  Input input_from(TerminalKey key);
  // Reads one terminal key; false when none came in time.
  bool next_key(int timeout_ms, TerminalKey& key);

  void* screen_ = nullptr;  // the ncurses SCREEN
  bool started_ = false;
  bool mouse_ = false;
  bool utf8_ = false;
  bool full_redraw_ = true;
  int colours_ = 0;
  bool left_ = false;
  bool right_ = false;
  bool have_pending_ = false;
  TerminalKey pending_;
  Screen shown_;
  Screen last_;
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_visible_ = false;
};

}  // namespace qm590::platform
