// The alert box: lines of text over a separator and up to three buttons.
#include <algorithm>
#include <array>
#include <cctype>

#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

bool is_cancel(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "CANCEL";
}

void print_lines(int style, std::string text) {
  // The loop prints only what stands before a bar, so the last line needs one too: "A|B" becomes
  // "A|B|" and prints A and B. Empty text prints one blank line.
  if (text.empty() || text.back() != '|') text += '|';
  ui_locate(1, 1);
  std::size_t start = 0;
  for (std::size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
    ui_print(style, text.substr(start, bar - start));
}

}  // namespace

// Returns the number of the button chosen, counted from 1, or 0 when the box is refused, stopped,
// or left by Esc without a Cancel button.
int ui_alert(int style, const std::string& text, int row1, int col1, int row2, int col2, const std::string& b1,
             const std::string& b2, const std::string& b3) {
  if (row1 <= 1 || row2 >= 26 || col1 <= 0 || col2 >= 81) return 0;
  int handle = ui_free_window();
  if (handle == 0) return 0;

  // The labels stay without gaps: a third one counts only after a second, and without a first the
  // box has OK alone.
  std::array<std::string, 3> labels = {b1, b2, b2.empty() ? std::string() : b3};
  if (b1.empty()) labels = {"OK", "", ""};
  int count = 0, lengths = 0, needed = 3;
  for (const auto& label : labels) {
    if (label.empty()) break;
    ++count;
    lengths += static_cast<int>(label.size());
    // Four cells beside each label plus a gap of at least 3 on either side: "Yes" and "No" need 3
    // + 10 + 9 = 22, and at that width gap comes out as (22 - 5 - 8) / 3 = 3.
    needed += static_cast<int>(label.size()) + 7;
  }
  int width = col2 - col1 + 1, height = row2 - row1 + 1;
  if (width < needed || height < 3) return 0;

  ui_open_dialog_window(handle, row1, col1, row2, col2);
  // Rows 2 and 25 and columns 1 and 80 pass the checks above but hold no
  // window: such a box is refused like the others.
  if (ui_current_window() != handle) return 0;
  ui_separator(height - 1);
  print_lines(style, text);

  int gap = (width - lengths - 4 * count) / (count + 1);
  int col = gap + 1;
  for (int i = 0; i < count; ++i) {
    ui_open_button(i + 1, i == 0 ? button_highlighted : button_normal, labels[i], height, col, 0, 0, button_push);
    col += gap + static_cast<int>(labels[i].size()) + 4;
  }

  int highlighted = 1, answer = -1;
  while (answer < 0) {
    int next = highlighted;
    switch (ui_wait_event(highlighted, 0, field_none, 0)) {
      case event_enter:
      case event_space:
        answer = highlighted;
        break;
      case event_button_click:
        answer = ui_event_info(1);
        break;
      case event_tab:
        next = highlighted % count + 1;
        break;
      case event_shift_tab:
        // Adding count - 2 before the remainder steps back one without going below zero: of three
        // buttons, 1 leads to (1 + 3 - 2) % 3 + 1 = 3.
        next = (highlighted + count - 2) % count + 1;
        break;
      case event_stop:  // the transfer that waits here stops: as no button
        answer = 0;
        break;
      case event_esc:
        answer = 0;
        for (int i = 0; i < count; ++i)
          if (is_cancel(labels[i])) answer = i + 1;
        break;
      default:
        break;
    }
    if (next != highlighted) {
      ui_set_button_state(highlighted, button_normal);
      ui_set_button_state(next, button_highlighted);
      highlighted = next;
    }
  }
  ui_close_window(handle);
  return answer;
}

}  // namespace qm590
