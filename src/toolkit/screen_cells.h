#pragma once
// Cell writing shared by the toolkit modules. Every write goes through these,
// clipped to the screen, with the mouse cursor hidden for its duration.

#include <cstdint>
#include <string>

#include "platform/terminal.h"
#include "toolkit/mouse.h"

namespace qm590 {

// Hides the mouse cursor while the screen is written, so it leaves no marks.
class MouseHidden {
 public:
  MouseHidden() { ui_mouse_hide(); }
  ~MouseHidden() { ui_mouse_show(); }
  MouseHidden(const MouseHidden&) = delete;
  MouseHidden& operator=(const MouseHidden&) = delete;
};

inline bool on_screen(int row, int col) {
  return row >= 1 && row <= platform::screen_rows && col >= 1 && col <= platform::screen_cols;
}

inline void put_cell(int row, int col, uint8_t ch, int fore, int back) {
  if (!on_screen(row, col)) return;
  platform::screen().at(row, col) = {ch, static_cast<uint8_t>(fore), static_cast<uint8_t>(back)};
}

// Writes the characters of text from a cell rightwards, stopping after col_max.
inline void put_cells(int row, int col, const std::string& text, int fore, int back,
                      int col_max = platform::screen_cols) {
  for (char c : text) {
    if (col > col_max) break;
    put_cell(row, col++, static_cast<uint8_t>(c), fore, back);
  }
}

}  // namespace qm590
