// Buttons and edit fields: their tables, drawing and hit tests.
#include <algorithm>
#include <array>

#include "toolkit/controls.h"
#include "toolkit/screen_cells.h"

namespace qm590 {
namespace {

// Keeps the open buttons and edit fields in two fixed tables, paints them and finds the one at a
// place in a window. Opening a control claims a slot, ties it to the current window and paints it
// at once; lookups then go by window and handle together. Drawing takes position and colours from
// the owning window's record and is skipped when that window is not open. Closing a control frees
// its slot without touching the screen.
constexpr std::size_t button_text_length = 30;
constexpr uint8_t diamond = 4;
constexpr uint8_t scroll_track = 0xB0;
constexpr uint8_t scroll_thumb = 0xDB;
constexpr uint8_t arrow_up = 0x18, arrow_down = 0x19, arrow_right = 0x1A, arrow_left = 0x1B;

// Handle 0 marks a free slot. Pointers from find_button and find_field point into these arrays, so
// closing a control or reusing its slot changes what they show.
std::array<ButtonRecord, max_buttons> buttons;
std::array<FieldRecord, max_fields> fields;

int text_width(const std::string& text) { return static_cast<int>(text.size()); }

// A scroll bar: arrows at both ends, the track between, the thumb at the
// button's state counted from 1 along the track.
void draw_scroll_bar(const WindowRecord& w, const ButtonRecord& b, bool vertical) {
  // Both ends count: rows 2 to 13 give length 12, with the arrows in cells 0 and 11 and the thumb
  // in 1 to 10. The inner max keeps the clamp's bounds in order on very short bars.
  int length = vertical ? b.row2 - b.row1 + 1 : b.col2 - b.col1 + 1;
  int thumb = std::clamp(b.state, 1, std::max(1, length - 2));
  for (int i = 0; i < length; ++i) {
    uint8_t ch = i == 0            ? (vertical ? arrow_up : arrow_left)
                 : i == length - 1 ? (vertical ? arrow_down : arrow_right)
                 : i == thumb      ? scroll_thumb
                                   : scroll_track;
    int row = screen_row(w, vertical ? b.row1 + i : b.row1);
    int col = screen_col(w, vertical ? b.col1 : b.col1 + i);
    put_cell(row, col, ch, w.text_fore, w.text_back);
  }
}

// The window current for a new control, 0 when none takes one: a sizable
// window holds no buttons or fields.
int window_for_controls() {
  const WindowRecord* w = ui_window(ui_current_window());
  if (!w) return 0;
  // A negative kind is tested by its magnitude, so -5 answers 0 just as 5 does, both having bit 4
  // set.
  int kind = w->kind < 0 ? -w->kind : w->kind;
  return kind != 99 && (kind & 4) ? 0 : w->handle;
}

}  // namespace

void reset_controls() {
  buttons.fill(ButtonRecord{});
  fields.fill(FieldRecord{});
  reset_typing();
}

ButtonRecord* find_button(int window, int handle) {
  // Free slots hold handle 0 and window 0, so without this test a lookup of 0 and 0 would answer a
  // free slot.
  if (handle <= 0) return nullptr;
  for (auto& b : buttons)
    if (b.handle == handle && b.window == window) return &b;
  return nullptr;
}

FieldRecord* find_field(int window, int handle) {
  if (handle <= 0) return nullptr;
  for (auto& f : fields)
    if (f.handle == handle && f.window == window) return &f;
  return nullptr;
}

void draw_button(const ButtonRecord& b) {
  const WindowRecord* w = ui_window(b.window);
  if (!w) return;
  MouseHidden hidden;
  int row = screen_row(*w, b.row1), col = screen_col(*w, b.col1);
  int fore = w->text_fore, back = w->text_back;
  switch (b.type) {
    case button_push:
      // All three looks cover the text plus four cells, so a new state overpaints the old one
      // fully: "OK" at column 6 has "<" in 6 and ">" in 11.
      if (b.state == button_highlighted) {
        put_cell(row, col, '<', w->highlight, back);
        put_cells(row, col + 1, " " + b.text + " ", fore, back);
        put_cell(row, col + text_width(b.text) + 3, '>', w->highlight, back);
      } else if (b.state == button_pressed) {
        put_cells(row, col, "< " + b.text + " >", back, fore);
      } else {
        put_cells(row, col, "< " + b.text + " >", fore, back);
      }
      break;
    case button_check_box:
      put_cells(row, col, (b.state == 2 ? "[X] " : "[ ] ") + b.text, fore, back);
      break;
    case button_option:
      put_cells(row, col, b.state == 2 ? std::string("(") + char(diamond) + ") " + b.text : "( ) " + b.text, fore,
                back);
      break;
    case button_vscroll:
    case button_hscroll:
      draw_scroll_bar(*w, b, b.type == button_vscroll);
      break;
    default:  // click areas are not drawn
      break;
  }
}

void draw_field(const FieldRecord& f, int offset) {
  const WindowRecord* w = ui_window(f.window);
  if (!w) return;
  MouseHidden hidden;
  bool own_colours = f.fore != 0 || f.back != 0;
  int fore = own_colours ? f.fore : w->text_fore;
  int back = own_colours ? f.back : w->text_back;
  // The offset must lie between 0 and the text's length, as substr throws past the end.
  put_cells(screen_row(*w, f.row), screen_col(*w, f.col),
            f.text.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(f.visible)), fore, back);
}

int button_at(int window, int row, int col) {
  for (const auto& b : buttons) {
    if (b.handle == 0 || b.window != window) continue;
    bool hit = false;
    switch (b.type) {
      case button_push:
      case button_check_box:
      case button_option:
        // Text buttons take their width from the text and ignore row2 and col2: "OK" at column 6
        // is hit from 6 to 11, the cells draw_button fills.
        hit = row == b.row1 && col >= b.col1 && col <= b.col1 + text_width(b.text) + 3;
        break;
      default:
        hit = row >= b.row1 && row <= b.row2 && col >= b.col1 && col <= b.col2;
        break;
    }
    if (hit) return b.handle;
  }
  return 0;
}

int field_at(int window, int row, int col) {
  for (const auto& f : fields)
    if (f.handle != 0 && f.window == window && row == f.row && col >= f.col && col < f.col + f.visible)
      return f.handle;
  return 0;
}

void ui_open_button(int handle, int state, const std::string& text, int row, int col, int row2, int col2,
                    int type) {
  int window = window_for_controls();
  if (window == 0 || handle <= 0) return;
  // Opening a handle the window already has overwrites that slot, so a handle stays unique in its
  // window.
  ButtonRecord* b = find_button(window, handle);
  if (!b)
    for (auto& slot : buttons)
      if (slot.handle == 0) {
        b = &slot;
        break;
      }
  if (!b) return;  // the table is full
  *b = ButtonRecord{handle, window, state, text.substr(0, button_text_length), row, col, row2, col2, type};
  draw_button(*b);
}

void ui_set_button_state(int handle, int state) {
  if (ButtonRecord* b = find_button(ui_current_window(), handle)) {
    b->state = state;
    draw_button(*b);
  }
}

int ui_button_state(int handle) {
  const ButtonRecord* b = find_button(ui_current_window(), handle);
  return b ? b->state : 0;
}

void ui_open_field(int handle, const std::string& text, int row, int col, int fore, int back, int visible,
                   int maximum) {
  int window = window_for_controls();
  if (window == 0 || handle <= 0 || maximum <= 0) return;
  // Closing first rules out two fields with one handle and lets a field be reopened even when the
  // table was full.
  ui_close_field(handle);
  FieldRecord* f = nullptr;
  for (auto& slot : fields)
    if (slot.handle == 0) {
      f = &slot;
      break;
    }
  if (!f) return;  // the table is full
  std::string padded = text.substr(0, static_cast<std::size_t>(maximum));
  // "AB" with maximum 5 becomes "AB" and three blanks. A maximum of at least 1 also gives the
  // clamp below valid bounds.
  padded.resize(static_cast<std::size_t>(maximum), ' ');
  *f = FieldRecord{handle, window, row, col, fore, back, std::clamp(visible, 1, maximum), maximum, padded};
  draw_field(*f);
}

std::string ui_field_text(int handle) {
  const FieldRecord* f = find_field(ui_current_window(), handle);
  if (!f) return {};
  // Without a zero byte find answers npos and substr keeps the whole text, padding included.
  return f->text.substr(0, f->text.find('\0'));
}

void ui_close_field(int handle) {
  int window = ui_current_window();
  for (auto& f : fields)
    if (f.handle != 0 && f.window == window && (handle == 0 || f.handle == handle)) f = FieldRecord{};
}

bool ui_fields_open() {
  // A slot whose window is no longer open does not count.
  for (const auto& f : fields)
    if (f.handle != 0 && ui_window(f.window) != nullptr) return true;
  return false;
}

void ui_close_window_controls(int window) {
  for (auto& b : buttons)
    if (b.window == window) b = ButtonRecord{};
  for (auto& f : fields)
    if (f.window == window) f = FieldRecord{};
}

}  // namespace qm590
