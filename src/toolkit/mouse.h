#pragma once
// The mouse, when the terminal reports one. Positions are text cells.

namespace qm590 {

struct MouseState {
  int row = 1;
  int col = 1;
  bool left = false;
  bool right = false;
};

// True when the terminal delivers mouse events; every call below does
// nothing without one.
bool mouse_present();
void ui_mouse_show();
void ui_mouse_hide();
// The last position and buttons reported.
MouseState mouse_state();
// Takes a mouse report from the terminal (the event readers call it).
void mouse_update(const MouseState& state);
// True while the mouse cursor is shown (never without a mouse).
bool mouse_visible();
// The state after start-up: cursor hidden, no buttons held (ui_init calls it).
void mouse_reset();

}  // namespace qm590
