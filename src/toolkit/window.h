#pragma once
// Windows and text output: ten framed windows on a stack, the top one current;
// every write goes into the current window. Rows and columns are screen
// coordinates from 1; a window's interior lies inside its frame.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal.h"

namespace qm590 {

inline constexpr int max_windows = 10;

// Print modes of ui_print; a negative mode leaves the cursor behind the text.
inline constexpr int print_cut = 1;
inline constexpr int print_wrap_chars = 2;
inline constexpr int print_wrap_words = 3;
inline constexpr int print_centred = 4;

struct WindowRecord {
  int handle = -1;                             // -1 while the slot is free
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;  // the interior
  int cursor_row = 1, cursor_col = 1;          // relative to the interior
  int highlight = 15;
  int text_fore = 0, text_back = 7;
  int frame_fore = 0, frame_back = 7;
  int kind = 99;  // 8 single frame, 16 double, +1 movable, +2 closable, +4 sizable; negative: modal
  std::string title;
  int border = 1;
  // The cells under the frame and under the shadow, put back on closing.
  std::vector<platform::Cell> saved_frame;
  std::vector<platform::Cell> saved_shadow;
};

// Empties the window, button and edit field tables.
void ui_init();
// The lowest free handle 1..10, or 0 when all ten are open.
int ui_free_window();
void ui_open_window(int handle, int row1, int col1, int row2, int col2, int text_fore, int text_back,
                    int frame_fore, int frame_back, int highlight, bool movable, bool closable, bool sizable,
                    bool modal, int border_kind, const std::string& title);
// The window every dialog opens: text 0 on 7, frame 0 on 7, highlight 15,
// modal, single frame, no title.
void ui_open_dialog_window(int handle, int row1, int col1, int row2, int col2);
void ui_close_window(int handle);
// The current window's handle, 0 when none is open.
int ui_current_window();
// The record of an open window, or nullptr.
const WindowRecord* ui_window(int handle);

// Row 0 is the top frame line, where dialogs print their headings.
void ui_locate(int row, int col);
void ui_print(int mode, const std::string& text);
void ui_separator(int row);
void ui_box(int row1, int col1, int row2, int col2);
void ui_set_text_colours(int fore, int back);

// Fills the whole screen with blanks in the given colours (no window).
void ui_clear_screen(int fore, int back);
// Writes text straight onto the screen at a cell, outside any window (the menu bar).
void ui_put_text(int row, int col, const std::string& text, int fore, int back);

}  // namespace qm590
