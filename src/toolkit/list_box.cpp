// The list box: twelve entries of a list at a time, OK and Cancel.
#include <algorithm>

#include "toolkit/general.h"
#include "toolkit/mouse.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

// Runs a modal list and answers the entry chosen, counted from 1, or 0. ui_list_box opens the
// window and then feeds each event code to handle, which moves the selection, shifts the focus or
// returns an answer; -1 keeps the loop going. The list and its scroll bar are buttons too, so
// their clicks arrive as button events and click sorts them out by the pointer's row. move_to
// keeps current_ within the twelve rows from top_ and redraws.
constexpr int list_window = 1;
constexpr int visible_entries = 12;
constexpr int first_entry_row = 2;  // interior rows 2..13
constexpr int ok_button = 1, cancel_button = 2, list_area = 3, scroll_bar = 4;
constexpr int track_length = visible_entries - 2;  // between the arrows

// In Tab order, as handle steps through the values modulo 3.
enum Focus { on_list, on_ok, on_cancel };

class ListBox {
 public:
  // Holds a reference to the items, which must outlive the box; a count above the list's size is
  // cut to it.
  ListBox(const std::vector<std::string>& items, int count, int width)
      : items_(items), count_(std::clamp(count, 0, static_cast<int>(items.size()))), width_(width) {}

  void open() {
    int col = 40 - (width_ + 14) / 2;
    // The window comes first, since ui_open_button ties buttons to the current one. With width_ 14
    // it spans columns 26 to 54.
    ui_open_dialog_window(list_window, 4, col, 20, col + width_ + 14);
    ui_box(1, 6, 14, width_ + 10);
    ui_open_button(ok_button, button_highlighted, "OK", 16, 6, 0, 0, button_push);
    ui_open_button(cancel_button, button_normal, "Cancel", 16, width_ + 1, 0, 0, button_push);
    ui_open_button(list_area, 0, "", first_entry_row, 7, first_entry_row + visible_entries - 1, width_ + 9,
                   button_area);
    ui_open_button(scroll_bar, 1, "", first_entry_row, width_ + 10, first_entry_row + visible_entries - 1,
                   width_ + 10, button_vscroll);
    draw();
  }

  // The answer, or -1 while the operator has not decided.
  int handle(int code) {
    switch (code) {
      case event_up:
      case event_left:
        if (focus_ == on_list) move_to(current_ - 1);
        break;
      case event_down:
      case event_right:
        if (focus_ == on_list) move_to(current_ + 1);
        break;
      case event_page_up:
        page(-visible_entries);
        break;
      case event_page_down:
        page(visible_entries);
        break;
      case event_home:
        move_to(0);
        break;
      case event_end:
        move_to(count_ - 1);
        break;
      case event_tab:
        set_focus(static_cast<Focus>((focus_ + 1) % 3));
        break;
      case event_shift_tab:
        // Adding 2 steps back one place without going negative: from on_list, 0, to on_cancel, 2.
        set_focus(static_cast<Focus>((focus_ + 2) % 3));
        break;
      case event_enter:
      case event_space:
        return focus_ == on_cancel ? 0 : chosen();
      case event_esc:
        return 0;
      case event_button_click:
        return click(ui_event_info(1));
      default:
        break;
    }
    return -1;
  }

  int current_button() const {
    return focus_ == on_list ? list_area : focus_ == on_ok ? ok_button : cancel_button;
  }

 private:
  // An empty list answers 0, the same as cancelling.
  int chosen() const { return count_ > 0 ? current_ + 1 : 0; }

  // The interior row the pointer is on.
  static int pointer_row() {
    const WindowRecord* w = ui_window(list_window);
    return mouse_state().row - w->row1 + 1;
  }

  int click(int button) {
    if (button == ok_button) return chosen();
    if (button == cancel_button) return 0;
    int row = pointer_row();
    if (button == list_area) {
      // Row 4 with top_ at 5 is entry 7; blank rows below the last entry are ignored.
      int entry = top_ + row - first_entry_row;
      if (entry < count_) move_to(entry);
    } else if (button == scroll_bar) {
      // The thumb sits on rows 3 to 12, between the arrows; a click on the thumb itself does
      // nothing.
      int thumb_row = first_entry_row + thumb();
      if (row == first_entry_row) move_to(current_ - 1);
      else if (row == first_entry_row + visible_entries - 1) move_to(current_ + 1);
      else if (row < thumb_row) page(-visible_entries);
      else if (row > thumb_row) page(visible_entries);
    }
    return -1;
  }

  void move_to(int entry) {
    if (count_ == 0) return;
    current_ = std::clamp(entry, 0, count_ - 1);
    if (current_ < top_) top_ = current_;
    // Scrolls no further than needed: entry 12 with top_ at 0 sets top_ to 1.
    if (current_ >= top_ + visible_entries) top_ = current_ - visible_entries + 1;
    draw();
  }

  // Twelve entries on: the view moves as far as the current entry does.
  void page(int delta) {
    // top_ moves first, or move_to would scroll just far enough to show the entry. With 30
    // entries, current_ 3 and top_ 0 become 15 and 12, so the highlight keeps its row.
    top_ = std::clamp(top_ + delta, 0, std::max(0, count_ - visible_entries));
    move_to(current_ + delta);
  }

  void set_focus(Focus focus) {
    focus_ = focus;
    // With the list focused Enter chooses the entry, as OK does.
    ui_set_button_state(ok_button, focus_ == on_cancel ? button_normal : button_highlighted);
    ui_set_button_state(cancel_button, focus_ == on_cancel ? button_highlighted : button_normal);
  }

  // The thumb's place on the track, from 1.
  int thumb() const { return count_ <= 1 ? 1 : 1 + current_ * (track_length - 1) / (count_ - 1); }

  void draw() {
    for (int i = 0; i < visible_entries; ++i) {
      int entry = top_ + i;
      std::string text = entry < count_ ? items_[static_cast<std::size_t>(entry)] : std::string();
      text.resize(static_cast<std::size_t>(width_ + 1), ' ');
      // The second test keeps an empty list, whose current_ is 0, from highlighting a blank row.
      if (entry == current_ && entry < count_) ui_set_text_colours(7, 0);
      else ui_set_text_colours(0, 7);
      ui_locate(first_entry_row + i, 8);
      ui_print(-print_cut, text);
    }
    ui_set_text_colours(0, 7);
    ui_set_button_state(scroll_bar, thumb());
  }

  const std::vector<std::string>& items_;
  int count_;
  int width_;
  int current_ = 0, top_ = 0;
  Focus focus_ = on_list;
};

}  // namespace

int ui_list_box(const std::vector<std::string>& items, int count, int width) {
  ListBox box(items, count, std::clamp(width, 14, 55));
  box.open();
  int answer = -1;
  while (answer < 0) answer = box.handle(ui_wait_event(box.current_button(), 0, field_none, 0));
  // Closing the window also closes its buttons.
  ui_close_window(list_window);
  return answer;
}

}  // namespace qm590
