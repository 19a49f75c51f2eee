/*
 * Draws values and labels in the current window and turns typed text into a choice from a list.
 * Highlighting swaps the window's text colours for the life of a small guard object, so later
 * printing gets the normal colours back. The list builders put entries in stepping order, and
 * typed_entry returns a position counted from 1, which lets callers compute the value from the
 * position, with 0 left free for no match.
 */
#include "editors/value_display.h"

#include <cmath>

#include "model/programming_data.h"
#include "toolkit/mouse.h"
#include "toolkit/window.h"

namespace qm590 {

namespace {

// The window's own text colours, swapped, for a highlighted label or value.
class SwappedColours {
 public:
  explicit SwappedColours(bool active) {
    const WindowRecord* w = ui_window(ui_current_window());
    // Without a current window, or in normal mode, swapped_ stays false and the destructor changes
    // no colours.
    if (!active || w == nullptr) return;
    fore_ = w->text_fore;
    back_ = w->text_back;
    swapped_ = true;
    ui_set_text_colours(back_, fore_);
  }
  ~SwappedColours() {
    if (swapped_) ui_set_text_colours(fore_, back_);
  }
  SwappedColours(const SwappedColours&) = delete;
  SwappedColours& operator=(const SwappedColours&) = delete;

 private:
  bool swapped_ = false;
  int fore_ = 0, back_ = 0;
};

}  // namespace

void draw_value_text(int mode, int kind, int row, int col, int width, int value, double real) {
  ui_mouse_hide();
  ui_locate(row, col);
  // Blanking comes before the colour swap, so remains of a longer text vanish and only the new
  // text is highlighted. A width of 4 clears 7 cells; below -3 the sum would be negative and turn
  // into a huge size.
  ui_print(-print_cut, std::string(static_cast<std::size_t>(width < -3 ? 0 : width + 3), ' '));
  ui_locate(row, col);
  {
    SwappedColours colours(mode == draw_highlighted);
    ui_print(-print_cut, value_text(kind, value, real, width));
  }
  ui_mouse_show();
}

void show_field_label(int mode, int dialog, int field, int tone_type) {
  FieldLabel label = field_label(dialog, field, tone_type);
  if (label.text.empty()) return;
  SwappedColours colours(mode == draw_highlighted);
  ui_mouse_hide();
  ui_locate(label.row, label.col);
  ui_print(-print_cut, label.text);
  ui_mouse_show();
}

TypedList tone_typed_list(int16_t tone_type) {
  TypedList list;
  if (tone_type == tone_ctcss) {
    for (int i = 1; i <= ctcss_tone_count; ++i) list.push_back({trimmed_value_text(kind_ctcss_tone, i)});
  } else if (tone_type == tone_dcs_invert || tone_type == tone_dcs_noninvert) {
    for (int i = 1; i <= dcs_code_count; ++i) {
      const std::string code = trimmed_value_text(kind_dcs_code, i);
      // Code "23" lacks one digit and is also listed as "023"; a three-digit code is simply listed
      // twice.
      list.push_back({code, std::string(code.size() < 3 ? 3 - code.size() : 0, '0') + code});
    }
  }
  return list;
}

TypedList grid_typed_list(int minimum, int maximum, int step) {
  TypedList list;
  // A step of zero or less would keep the loop below from reaching the maximum.
  if (step <= 0) return list;
  for (int v = minimum; v <= maximum; v += step) list.push_back({std::to_string(v)});
  return list;
}

TypedList minutes_typed_list(double minimum, double maximum, double step) {
  TypedList list;
  if (step <= 0) return list;
  // From 0.5 to 8.5 by 0.5 this is 16 steps and so 17 entries; rounding keeps a tiny error in the
  // division from losing the last one.
  const auto count = static_cast<int>(std::lround((maximum - minimum) / step)) + 1;
  for (int n = 0; n < count; ++n) {
    const double minutes = minimum + n * step;
    const std::string shown = trimmed_value_text(kind_minutes, 0, minutes);
    if (shown.starts_with('.')) list.push_back({shown, "0" + shown});
    else list.push_back({shown});
  }
  return list;
}

TypedList values_typed_list(std::span<const int16_t> values) {
  TypedList list;
  for (int16_t v : values) list.push_back({std::to_string(v)});
  return list;
}

int typed_entry(const TypedList& list, const std::string& typed) {
  // Every text starts with an empty string, so without this test entry 1 would be chosen before
  // anything is typed.
  if (typed.empty()) return 0;
  for (std::size_t n = 0; n < list.size(); ++n) {
    for (const std::string& text : list[n]) {
      if (text.starts_with(typed)) return static_cast<int>(n + 1);
    }
  }
  return 0;
}

int choose_typed(const TypedList& list) {
  const int entry = typed_entry(list, ui_typed_text());
  if (entry == 0) ui_refuse_typed();
  return entry;
}

}  // namespace qm590
