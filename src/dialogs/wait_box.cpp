/*
 * Opens a centred box for work that takes a while, and turns three kinds of disk error into an
 * alert plus the file_error flag. The box stays open after the call; its number in wait_box_window
 * is what the caller closes it by.
 */
#include "dialogs/wait_box.h"

#include <algorithm>

#include "platform/terminal.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {

int wait_box_window = 0;
bool file_error = false;

void show_wait_box(const std::string& line1, const std::string& line2, const std::string& line3) {
  show_wait_box(line1, line2, line3, std::max({line1.size(), line2.size(), line3.size()}));
}

void show_wait_box(const std::string& line1, const std::string& line2, const std::string& line3,
                   std::size_t text_width) {
  const std::string* lines[] = {&line1, &line2, &line3};
  // The last line with text sets the height, so an empty second line before a third keeps its row.
  int n = !line3.empty() ? 3 : !line2.empty() ? 2 : 1;
  int width = static_cast<int>(text_width);
  // Columns left and 80 - left lie evenly about column 40: a text of 20 characters gives 27 to 53.
  int left = 37 - width / 2;
  wait_box_window = ui_free_window();
  if (wait_box_window == 0) return;  // ten windows open: nothing to show it in
  ui_open_window(wait_box_window, 6, left, 8 + n, 80 - left, 0, 7, 0, 7, 15, false, false, false, true, 1, "");
  if (ui_current_window() != wait_box_window) return;  // refused: a text too wide for the screen
  for (int i = 1; i <= n; ++i) {
    ui_locate(1 + i, 2);
    ui_print(print_centred, *lines[i - 1]);
  }
  // The work that follows reads no keys for a while: show the box now.
  platform::refresh();
}

bool report_disk_error(platform::DiskError error) {
  struct Message {
    platform::DiskError error;
    const char* text;
    int col2;
  };
  static constexpr Message messages[] = {
      {platform::DiskError::disk_full, "Disk is full|", 59},
      {platform::DiskError::write_protected, "Disk is write-protected|", 62},
      {platform::DiskError::not_ready, "Disk is not ready|", 55},
  };
  for (const Message& m : messages) {
    if (m.error != error) continue;
    ui_alert(print_centred, m.text, 6, 35, 9, m.col2, "Cancel", "", "");
    file_error = true;
    return true;
  }
  // file_error is left as it was here, not cleared, so an earlier error stays set.
  return false;
}

}  // namespace qm590
