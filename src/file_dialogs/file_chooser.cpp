#include "file_dialogs/file_chooser.h"

#include <algorithm>
#include <vector>

#include "dialogs/wait_box.h"
#include "platform/dos_files.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {

namespace {

// The directory search compares without regard to case and answers in
// capitals, in the file system's own order (on Linux a hash order that differs
// from one directory to the next): the list is sorted by those capitals, byte
// by byte, so that the same files always list the same way.
std::vector<std::string> find_data_files() {
  std::vector<std::string> names = platform::dos_find("*.dat");
  std::sort(names.begin(), names.end());
  return names;
}

constexpr int list_box_width = 14;

// Why a chosen file could not be deleted, in words the operator can act on:
// a read-only directory is a write-protected disk.
void report_delete_failure(platform::DiskError error, const std::string& name) {
  if (report_disk_error(error)) return;
  if (platform::dos_resolve(name).empty()) {
    ui_alert(4, "File " + name + " no longer exists.|", 6, 15, 9, 65, "Cancel", "", "");
  } else {
    ui_alert(4, "File " + name + " cannot be deleted.|", 6, 15, 9, 65, "Cancel", "", "");
  }
}

}  // namespace

int count_data_files() { return std::min(static_cast<int>(find_data_files().size()), data_file_list_limit); }

void choose_data_file() {
  int n = count_data_files();
  if (n == 0) {
    data_file_name = no_data_file;
    return;
  }
  // The directory may change between the two searches: positions that the
  // second one does not fill stay empty.
  std::vector<std::string> list = find_data_files();
  list.resize(static_cast<std::size_t>(n));
  int chosen = ui_list_box(list, n, list_box_width);
  data_file_name = chosen == 0 ? std::string() : list[static_cast<std::size_t>(chosen - 1)];
}

bool pick_data_file(const std::string& wait_line) {
  show_wait_box(wait_line, "Please Wait", "");
  choose_data_file();
  ui_close_window(wait_box_window);
  if (data_file_name == no_data_file) {
    ui_alert(4, "No data file exist", 6, 18, 9, 62, "Cancel", "", "");
    return false;
  }
  return !data_file_name.empty();
}

void delete_data_file() {
  if (!pick_data_file("....Loading file names....")) return;
  if (ui_alert(4, "Do you really want to delete " + data_file_name + " ?|", 6, 15, 9, 65, "OK", "Cancel", "") != 1)
    return;
  platform::DiskError error = platform::dos_delete(data_file_name);
  if (error != platform::DiskError::none) report_delete_failure(error, data_file_name);
}

}  // namespace qm590
