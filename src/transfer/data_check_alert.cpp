/*
 * Closes the wait box whatever the result, then for a refusal sets current_channel and shows an
 * alert; a passed check shows nothing more.
 */
#include "transfer/data_check_alert.h"

#include <algorithm>
#include <string>

#include "dialogs/wait_box.h"
#include "model/programming_data.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {

void show_data_check_result(const DataCheck& check) {
  ui_close_window(wait_box_window);
  if (check.result == check_no_channel) {
    ui_alert(print_centred, "At least one channel must be programmed|", 10, 17, 13, 62, "OK", "", "");
    current_channel = 1;
  } else if (check.result == check_no_common_step) {
    current_channel = check.channel;
    ui_alert(print_centred, "INVALID frequency|Common Reference Frequency could not be found|", 10, 15, 14, 64,
             "OK", "", "");
  } else if (check.result == check_out_of_range) {
    // Channel 0 names no channel, so the current one stays.
    if (check.channel != 0) current_channel = check.channel;
    // The editor's message, in a box as wide as its longest line.
    std::size_t widest = 0, lines = 0;
    // A closing bar adds no line: "A|BB|" counts two, the widest 2.
    for (std::size_t start = 0; start < check.message.size(); ++lines) {
      std::size_t end = check.message.find('|', start);
      if (end == std::string::npos) end = check.message.size();
      widest = std::max(widest, end - start);
      start = end + 1;
    }
    // A widest line of 41 gives half 23, columns 17 to 63; the cap of 70 holds the box to columns
    // 2 to 78.
    const int half = static_cast<int>(std::min<std::size_t>(widest, 70) / 2) + 3;
    ui_alert(print_centred, check.message, 9, 40 - half, 12 + static_cast<int>(lines), 40 + half, "OK", "", "");
  }
}

}  // namespace qm590
