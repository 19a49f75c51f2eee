#pragma once
// The button and field tables as the event loop and the boxes reach them.
// A handle names a button or field within its window, so a box opened over a
// dialog can use the same handles without disturbing the dialog's controls.

#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {

// Empties both tables and forgets what was typed (ui_init).
void reset_controls();
void reset_typing();

ButtonRecord* find_button(int window, int handle);
FieldRecord* find_field(int window, int handle);

void draw_button(const ButtonRecord& button);
// The visible part of the text from offset (0 when not editing).
void draw_field(const FieldRecord& field, int offset = 0);

// The handle of the button or field under a cell of a window's interior, or 0.
int button_at(int window, int row, int col);
int field_at(int window, int row, int col);

// The screen cell of a position relative to a window's interior.
inline int screen_row(const WindowRecord& w, int row) { return w.row1 + row - 1; }
inline int screen_col(const WindowRecord& w, int col) { return w.col1 + col - 1; }

}  // namespace qm590
