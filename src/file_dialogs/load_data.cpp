#include "file_dialogs/load_data.h"

#include <string>

#include "dialogs/wait_box.h"
#include "file_dialogs/file_chooser.h"
#include "files/data_file.h"
#include "model/defaults.h"
#include "model/programming_data.h"
#include "platform/dos_files.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {

void load_data() {
  if (!pick_data_file("....Loading....")) return;

  file_error = false;
  show_wait_box("....Loading....", "Please Wait", "");
  // The whole file is read before any value changes, so a read error part way
  // leaves the data as it was.
  std::string bytes;
  platform::DiskError error = platform::dos_read_file(data_file_name, bytes, data_file_read_limit);
  if (error == platform::DiskError::write_protected || error == platform::DiskError::not_ready) {
    ui_close_window(wait_box_window);
    report_disk_error(error);
    return;
  }
  // Any other failure reads as a file whose first line is empty: a pipe,
  // device or socket too, which is never opened and so never waited for.
  if (error != platform::DiskError::none) bytes.clear();

  ProgrammingData loaded = programming_data;
  if (!read_data_file(bytes, loaded)) {
    ui_close_window(wait_box_window);
    ui_alert(4, "This is not data file of QM590 radio", 6, 15, 9, 65, "Cancel", "", "");
    return;
  }
  erase_channels(clear_all_silently);  // also the current channel and the channel count
  programming_data = loaded;
  update_channel_count();
  note_data_kept();
  ui_close_window(wait_box_window);
}

}  // namespace qm590
