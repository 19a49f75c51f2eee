/*
 * Draws framed windows straight into the screen's cells and prints text into the topmost one. A
 * handle indexes a fixed table of records, and a stack holds the open handles, its back being the
 * current window. Opening saves the cells to be covered, draws over them and pushes the handle;
 * closing puts the cells back and erases the handle. Only the current window carries a shadow, so
 * opening and closing pass it between neighbours on the stack. Printing starts at the cursor kept
 * in the current record, relative to the interior, and does nothing when no window is open.
 */
#include "toolkit/window.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "toolkit/controls.h"
#include "toolkit/general.h"
#include "toolkit/screen_cells.h"

namespace qm590 {
namespace {

using platform::Cell;

// Frame templates: top-left, top, top-right, left, interior, right,
// bottom-left, bottom, bottom-right, left tee, separator line, right tee.
using FrameTemplate = std::array<uint8_t, 12>;
constexpr FrameTemplate single_frame = {0xDA, 0xC4, 0xBF, 0xB3, ' ', 0xB3, 0xC0, 0xC4, 0xD9, 0xC3, 0xC4, 0xB4};
constexpr FrameTemplate double_frame = {0xC9, 0xCD, 0xBB, 0xBA, ' ', 0xBA, 0xC8, 0xCD, 0xBC, 0xCC, 0xCD, 0xB9};
constexpr FrameTemplate blank_frame = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
// The order counts: draw_frame adds 1 and 2 to a row's leftmost part to reach its middle and right
// parts.
enum FramePart {
  top_left,
  top,
  top_right,
  left,
  interior,
  right,
  bottom_left,
  bottom,
  bottom_right,
  left_tee,
  separator_line,
  right_tee
};

constexpr int shadow_fore = 8;
constexpr int shadow_back = 0;
constexpr std::size_t title_length = 15;

std::array<WindowRecord, max_windows + 1> windows;  // slot 0 unused
// Holds a handle once at most, since opening a handle in use closes it first. Table slots do not
// move, so a pointer from current() outlives changes to the stack.
std::vector<int> stack;                             // handles, bottom first

// Any border number but 1 and 2 gets blanks, which still take up the one-cell rim.
const FrameTemplate& frame_of(int border) {
  if (border == 1) return single_frame;
  if (border == 2) return double_frame;
  return blank_frame;
}

bool valid_handle(int handle) { return handle >= 1 && handle <= max_windows; }

WindowRecord* current() { return stack.empty() ? nullptr : &windows[stack.back()]; }

int interior_width(const WindowRecord& w) { return w.col2 - w.col1 + 1; }
int interior_height(const WindowRecord& w) { return w.row2 - w.row1 + 1; }

// The cells whose colours the shadow darkens: two columns right of the frame
// from the second frame row down, and the row below the frame, shifted right
// by two, each clipped to the screen.
std::vector<std::pair<int, int>> shadow_cells(const WindowRecord& w) {
  std::vector<std::pair<int, int>> cells;
  int right_col = std::min(w.col2 + 3, platform::screen_cols);
  // An interior of rows 10 to 13 and columns 17 to 62 has its frame on rows 9 to 14, columns 16 to
  // 63. Its shadow is columns 64 and 65 on rows 10 to 14, then columns 18 to 65 on row 15.
  for (int row = w.row1; row <= w.row2 + 1; ++row)
    for (int col = w.col2 + 2; col <= right_col; ++col) cells.emplace_back(row, col);
  if (w.row2 + 2 <= platform::screen_rows)
    for (int col = w.col1 + 1; col <= right_col; ++col) cells.emplace_back(w.row2 + 2, col);
  return cells;
}

void draw_shadow(WindowRecord& w) {
  // Saved cells carry no position: remove_shadow matches them by index, so the window's
  // coordinates must not change between the two calls.
  w.saved_shadow.clear();
  for (auto [row, col] : shadow_cells(w)) {
    Cell& cell = platform::screen().at(row, col);
    w.saved_shadow.push_back(cell);
    cell.fg = shadow_fore;
    cell.bg = shadow_back;
  }
}

void remove_shadow(WindowRecord& w) {
  auto cells = shadow_cells(w);
  for (std::size_t i = 0; i < w.saved_shadow.size() && i < cells.size(); ++i)
    platform::screen().at(cells[i].first, cells[i].second) = w.saved_shadow[i];
  w.saved_shadow.clear();
}

// The frame and the interior: rows row1-1..row2+1, columns col1-1..col2+1.
void save_frame(WindowRecord& w) {
  // Row by row, the order in which restore_frame reads them back. A 4 by 46 interior saves 6 x 48
  // = 288 cells.
  w.saved_frame.clear();
  for (int row = w.row1 - 1; row <= w.row2 + 1; ++row)
    for (int col = w.col1 - 1; col <= w.col2 + 1; ++col) w.saved_frame.push_back(platform::screen().at(row, col));
}

void restore_frame(WindowRecord& w) {
  std::size_t i = 0;
  for (int row = w.row1 - 1; row <= w.row2 + 1; ++row)
    for (int col = w.col1 - 1; col <= w.col2 + 1; ++col)
      if (i < w.saved_frame.size()) platform::screen().at(row, col) = w.saved_frame[i++];
  w.saved_frame.clear();
}

void draw_frame(const WindowRecord& w) {
  const FrameTemplate& t = frame_of(w.border);
  int fore = w.frame_fore, back = w.frame_back;
  for (int row = w.row1 - 1; row <= w.row2 + 1; ++row) {
    // The interior is drawn as part of the frame, so this also blanks it.
    int part = row == w.row1 - 1 ? top_left : row == w.row2 + 1 ? bottom_left : left;
    put_cell(row, w.col1 - 1, t[part], fore, back);
    for (int col = w.col1; col <= w.col2; ++col) put_cell(row, col, t[part + 1], fore, back);
    put_cell(row, w.col2 + 1, t[part + 2], fore, back);
  }
  int kind = std::abs(w.kind);
  // 99 stands for no flags at all, yet its bits include 1 and 2, so it would draw both top marks
  // if tested below.
  if (kind != 99) {
    if (kind & 2) put_cell(w.row1 - 1, w.col1 - 1, '=', fore, back);
    if (kind & 1) put_cell(w.row1 - 1, w.col1, 0xB0, fore, back);
    if (kind & 4) put_cell(w.row2 + 1, w.col2 + 1, '+', fore, back);
  }
  // For an empty or all-blank title the search gives npos, and npos + 1 wraps to 0, which leaves
  // an empty string.
  std::string title = w.title.substr(0, w.title.find_last_not_of(' ') + 1);
  int width = interior_width(w);
  if (static_cast<int>(title.size()) > width) title.resize(static_cast<std::size_t>(width));
  int col = w.col1 + (width - static_cast<int>(title.size())) / 2;
  put_cells(w.row1 - 1, col, title, fore, back);
}

// Scrolls the interior up by one row; the new last row is blank in the fill colours.
void scroll_up(const WindowRecord& w) {
  auto& s = platform::screen();
  // Top to bottom, so that each row is copied upwards before it is overwritten.
  for (int row = w.row1; row < w.row2; ++row)
    for (int col = w.col1; col <= w.col2; ++col) s.at(row, col) = s.at(row + 1, col);
  for (int col = w.col1; col <= w.col2; ++col) put_cell(w.row2, col, ' ', w.frame_fore, w.frame_back);
}

// Moves the print position to column 1 of the next row, scrolling at the bottom.
void next_row(WindowRecord& w) {
  w.cursor_col = 1;
  if (w.cursor_row + 1 > interior_height(w)) {
    scroll_up(w);
    w.cursor_row = interior_height(w);
  } else {
    ++w.cursor_row;
  }
}

// One character at the print position; rows 0 (the top frame line) to the
// last interior row and the interior columns can be written.
void print_char(const WindowRecord& w, char c) {
  // Characters outside are dropped, but callers still advance the column, so text running past the
  // edge keeps its count.
  if (w.cursor_row < 0 || w.cursor_row > interior_height(w)) return;
  if (w.cursor_col < 1 || w.cursor_col > interior_width(w)) return;
  put_cell(w.row1 + w.cursor_row - 1, w.col1 + w.cursor_col - 1, static_cast<uint8_t>(c), w.text_fore,
           w.text_back);
}

void print_wrapping_chars(WindowRecord& w, const std::string& text) {
  for (char c : text) {
    // Wrapping waits for the next character: text that exactly fills a row leaves the cursor one
    // column past it, and the last row does not scroll early.
    if (w.cursor_col > interior_width(w)) next_row(w);
    print_char(w, c);
    ++w.cursor_col;
  }
}

// A word that does not fit the rest of the row starts the next one (and is
// broken by characters when it is wider than the interior); a blank that
// would start a new row is dropped.
void print_wrapping_words(WindowRecord& w, const std::string& text) {
  int width = interior_width(w);
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      if (w.cursor_col > width) {
        next_row(w);
      } else {
        print_char(w, ' ');
        ++w.cursor_col;
      }
      ++i;
      continue;
    }
    std::size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    int length = static_cast<int>(end - i);
    // In a width of 10 from column 7, four letters end at column 10 and stay, while five would end
    // at 11 and move down. At column 1 even an overlong word stays, or it would leave an empty
    // row.
    if (w.cursor_col > 1 && w.cursor_col + length - 1 > width) next_row(w);
    print_wrapping_chars(w, text.substr(i, end - i));
    i = end;
  }
}

}  // namespace

void ui_init() {
  // Forgets open windows without restoring the cells they covered.
  for (auto& w : windows) w = WindowRecord{};
  stack.clear();
  reset_controls();
  mouse_reset();
}

int ui_free_window() {
  // Reserves nothing: the same handle is answered until a window is opened on it.
  for (int handle = 1; handle <= max_windows; ++handle)
    if (windows[handle].handle == -1) return handle;
  return 0;
}

void ui_open_window(int handle, int row1, int col1, int row2, int col2, int text_fore, int text_back,
                    int frame_fore, int frame_back, int highlight, bool movable, bool closable, bool sizable,
                    bool modal, int border_kind, const std::string& title) {
  if (!valid_handle(handle)) return;
  if (row1 > row2) std::swap(row1, row2);
  if (col1 > col2) std::swap(col1, col2);
  // Leaves room for the frame, which reaches one cell further out, and keeps it off row 1, the
  // menu bar's. A refused call leaves a window already open on this handle as it was.
  if (row1 < 3 || col1 < 2 || row2 > 24 || col2 > 79) return;
  if (windows[handle].handle != -1) ui_close_window(handle);

  MouseHidden hidden;
  // Must come before save_frame: otherwise darkened cells would be saved and come back on closing
  // as a shadow nobody removes.
  if (WindowRecord* below = current()) remove_shadow(*below);

  WindowRecord& w = windows[handle];
  w = WindowRecord{};
  w.handle = handle;
  w.row1 = row1, w.col1 = col1, w.row2 = row2, w.col2 = col2;
  w.highlight = highlight;
  w.text_fore = text_fore, w.text_back = text_back;
  w.frame_fore = frame_fore, w.frame_back = frame_back;
  int kind = (movable ? 1 : 0) + (closable ? 2 : 0) + (sizable ? 4 : 0) +
             (border_kind == 1   ? 8
              : border_kind == 2 ? 16
                                 : 0);
  // Zero has no negative, so without 99 a plain modal window could not be told from a plain one
  // that is not modal. The dialog window's kind is -8.
  if (kind == 0) kind = 99;
  w.kind = modal ? -kind : kind;
  w.title = title.substr(0, title_length);
  w.border = border_kind;

  save_frame(w);
  draw_frame(w);
  draw_shadow(w);
  stack.push_back(handle);
}

void ui_open_dialog_window(int handle, int row1, int col1, int row2, int col2) {
  ui_open_window(handle, row1, col1, row2, col2, 0, 7, 0, 7, 15, false, false, false, true, 1, "");
}

void ui_close_window(int handle) {
  if (!valid_handle(handle) || windows[handle].handle == -1) return;
  MouseHidden hidden;
  WindowRecord& w = windows[handle];
  // Uses the record's coordinates and saved cells, so it and restore_frame have to run before the
  // record is cleared.
  remove_shadow(w);
  ui_close_window_controls(handle);
  restore_frame(w);
  w = WindowRecord{};
  // Taken before the erase, which changes the back of the stack. Closing a window further down
  // leaves the top one's shadow alone.
  bool was_current = !stack.empty() && stack.back() == handle;
  stack.erase(std::remove(stack.begin(), stack.end(), handle), stack.end());
  if (was_current)
    if (WindowRecord* below = current()) draw_shadow(*below);
}

int ui_current_window() { return stack.empty() ? 0 : stack.back(); }

const WindowRecord* ui_window(int handle) {
  if (!valid_handle(handle) || windows[handle].handle == -1) return nullptr;
  return &windows[handle];
}

void ui_locate(int row, int col) {
  // Takes any position unchecked; print_char drops what falls outside.
  if (WindowRecord* w = current()) {
    w->cursor_row = row;
    w->cursor_col = col;
  }
}

void ui_print(int mode, const std::string& text) {
  WindowRecord* w = current();
  if (!w) return;
  MouseHidden hidden;
  // The size of the mode picks the layout and its sign the ending. Mode 0 cuts like mode 1 but
  // stays on the row.
  switch (std::abs(mode)) {
    case print_wrap_chars:
      print_wrapping_chars(*w, text);
      break;
    case print_wrap_words:
      print_wrapping_words(*w, text);
      break;
    case print_centred:
      // Ignores the column set before. With 38 characters in a width of 46 the text starts at
      // column 5; text wider than the interior starts at column 1 and loses its end.
      w->cursor_col = std::max(1, (interior_width(*w) - static_cast<int>(text.size())) / 2 + 1);
      [[fallthrough]];
    default:  // cut at the right edge
      for (char c : text) {
        print_char(*w, c);
        ++w->cursor_col;
      }
      break;
  }
  if (mode > 0) next_row(*w);
}

void ui_separator(int row) {
  WindowRecord* w = current();
  if (!w) return;
  MouseHidden hidden;
  const FrameTemplate& t = frame_of(w->border);
  // Interior row 1 is screen row row1; the tees replace the side frame cells on that row.
  int screen_row = w->row1 + row - 1;
  put_cell(screen_row, w->col1 - 1, t[left_tee], w->frame_fore, w->frame_back);
  for (int col = w->col1; col <= w->col2; ++col)
    put_cell(screen_row, col, t[separator_line], w->frame_fore, w->frame_back);
  put_cell(screen_row, w->col2 + 1, t[right_tee], w->frame_fore, w->frame_back);
}

void ui_box(int row1, int col1, int row2, int col2) {
  WindowRecord* w = current();
  if (!w) return;
  if (row1 > row2) std::swap(row1, row2);
  if (col1 > col2) std::swap(col1, col2);
  MouseHidden hidden;
  // Single lines whatever the window's border. The cells inside the box are kept, and put_cell
  // clips to the screen only, not to the window.
  const FrameTemplate& t = single_frame;
  int fore = w->frame_fore, back = w->frame_back;
  int r1 = w->row1 + row1 - 1, r2 = w->row1 + row2 - 1;
  int c1 = w->col1 + col1 - 1, c2 = w->col1 + col2 - 1;
  for (int col = c1 + 1; col < c2; ++col) {
    put_cell(r1, col, t[top], fore, back);
    put_cell(r2, col, t[bottom], fore, back);
  }
  for (int row = r1 + 1; row < r2; ++row) {
    put_cell(row, c1, t[left], fore, back);
    put_cell(row, c2, t[right], fore, back);
  }
  put_cell(r1, c1, t[top_left], fore, back);
  put_cell(r1, c2, t[top_right], fore, back);
  put_cell(r2, c1, t[bottom_left], fore, back);
  put_cell(r2, c2, t[bottom_right], fore, back);
}

void ui_set_text_colours(int fore, int back) {
  if (WindowRecord* w = current()) {
    w->text_fore = fore;
    w->text_back = back;
  }
}

void ui_clear_screen(int fore, int back) {
  MouseHidden hidden;
  // Window records and their saved cells are untouched, so closing a window afterwards still puts
  // back what it covered.
  platform::screen().fill({' ', static_cast<uint8_t>(fore), static_cast<uint8_t>(back)});
}

void ui_put_text(int row, int col, const std::string& text, int fore, int back) {
  MouseHidden hidden;
  put_cells(row, col, text, fore, back);
}

}  // namespace qm590
