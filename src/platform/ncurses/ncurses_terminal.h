#pragma once
// The real terminal: the 80x25 screen presented through ncurses (wide
// characters), the bytes of keys and mouse reports read as they come and
// decoded by key_sequences, and the terminal restored on every way out,
// signals included.
// This header does not include ncurses, so its pure parts can be tested alone.

#include <string>

#include "platform/enlarge_notice.h"
#include "platform/key_sequences.h"
#include "platform/terminal.h"

namespace qm590::platform {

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
  // input and output are not a terminal that can show the screen. A refused
  // terminal is left untouched.
  bool start(std::string& error);
  // Gives the terminal back as it was found. The destructor calls it.
  void stop();

  void present(const Screen& screen, int cursor_row, int cursor_col, bool cursor_visible) override;
  Input read_input(int timeout_ms) override;
  void beep() override;
  void discard_input() override;
  bool mouse_available() const override { return mouse_; }
  bool no_colour_asked() const override { return no_colour_asked_; }

 private:
  bool fits() const;
  void draw_request_to_enlarge();
  void draw_cells(const Screen& screen, bool everything);
  void resized();
  // One byte of input or the code of an event that ncurses reports itself
  // (a resize, a mouse event of the console's mouse server).
  struct Raw {
    bool event = false;
    int code = 0;
  };
  // False when nothing came in time.
  bool next_raw(int timeout_ms, Raw& raw);
  Input event_input(int code);
  Input decoded_input(const DecodedInput& decoded);

  void* screen_ = nullptr;  // the ncurses SCREEN
  bool started_ = false;
  bool mouse_ = false;
  bool utf8_ = false;
  bool full_redraw_ = true;
  int colours_ = 0;
  bool left_ = false;
  bool right_ = false;
  bool no_colour_asked_ = false;
  int escape_delay_ms_ = 25;
  std::string bytes_;  // read, not yet decoded
  bool have_pending_event_ = false;
  int pending_event_ = 0;
  EnlargeNotice notice_;
  Screen last_;
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_visible_ = false;
};

}  // namespace qm590::platform
