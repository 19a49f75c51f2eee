/*
 * Asks for a file name in a dialog, checks it and writes the data to that file. save_data runs the
 * event loop and, on OK, puts the trimmed field text into the shared data_file_name;
 * check_file_name completes that name in place and may ask about overwriting. Once the name is
 * accepted, write_data_file sends the lines to a replacement file that takes the name at the
 * commit. Failures are told through report_write_failure, and file_error tells a failure from an
 * Esc abort, since both return false.
 */
#include "file_dialogs/save_dialog.h"

#include "model/entry_rules.h"

#include <string>

#include "dialogs/help.h"
#include "dialogs/wait_box.h"
#include "file_dialogs/file_chooser.h"
#include "files/data_file.h"
#include "platform/dos_files.h"
#include "platform/keys.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {

namespace {

// The keyboard is looked at before lines 4, 11 and 21 and before each channel
// block (lines counted from 0 here).
bool is_key_check_line(int line) {
  if (line == 3 || line == 10 || line == 20) return true;
  // The lower bound is needed: a negative difference can also leave a remainder of 0, which would
  // count settings lines as starts of channel blocks.
  return line >= data_file_settings_lines && (line - data_file_settings_lines) % data_file_channel_lines == 0;
}

// A disk error ends the writing: the wait box goes first, then the message.
bool write_failed(platform::DiskError error) {
  ui_close_window(wait_box_window);
  report_write_failure(error);
  return false;
}

}  // namespace

void report_write_failure(platform::DiskError error) {
  // A true result from report_disk_error ends the matter here; what it does not take gets one of
  // the two messages below.
  if (error == platform::DiskError::none || report_disk_error(error)) return;
  file_error = true;
  if (error == platform::DiskError::broken_link) {
    ui_alert(4, "File " + data_file_name + " links to a missing file.|", 6, 15, 9, 65, "Cancel", "", "");
  } else {
    ui_alert(4, "File " + data_file_name + " cannot be written.|", 6, 15, 9, 65, "Cancel", "", "");
  }
}

bool write_data_file() {
  file_error = false;
  platform::ReplacementFile file;
  // Opened before the wait box is shown, so a failure here has no box to close and does not go
  // through write_failed.
  if (platform::DiskError error = file.open(data_file_name); error != platform::DiskError::none) {
    report_write_failure(error);
    return false;
  }
  show_wait_box("....Saving....", "Please Wait", "< ESC : Abort >");
  std::vector<std::string> lines = data_file_lines(programming_data);
  for (int i = 0; i < data_file_line_count; ++i) {
    if (is_key_check_line(i)) {
      if (ui_inkey() == keys::esc) {
        ui_close_window(wait_box_window);
        return false;  // the file goes away with `file`; an earlier one stays
      }
    }
    if (platform::DiskError error = file.write(lines[static_cast<std::size_t>(i)] + "\r\n");
        error != platform::DiskError::none)
      return write_failed(error);
  }
  // Nothing counts as saved before the commit succeeds, so note_data_kept must stay after it.
  if (platform::DiskError error = file.commit(); error != platform::DiskError::none) return write_failed(error);
  note_data_kept();
  ui_close_window(wait_box_window);
  return true;
}

namespace {

constexpr int name_field = 1;
constexpr int ok_button = 1, cancel_button = 2, help_button = 3;
constexpr std::size_t bare_name_limit = 8;

// The first entry takes 8 characters, every one after a rejection 12.
void open_name_field(int width) {
  // A rejected name is not offered again for editing: the field starts over from this blank.
  data_file_name.assign(1, ' ');  // one blank
  ui_open_field(name_field, data_file_name, 2, 27, 0, 0, width, width);
}

// The existence test: a file of the name, in any case, that can be opened.
int check_existing_file(const std::string& name) {
  if (platform::dos_resolve(name).empty()) return file_name_accepted;
  std::string ignored;
  // Just the error matters here; the text read is thrown away.
  platform::DiskError error = platform::dos_read_file(name, ignored, 0);
  if (error == platform::DiskError::write_protected || error == platform::DiskError::not_ready) {
    report_disk_error(error);
    return file_name_rejected;
  }
  // What no save can replace is said at once, not offered for overwriting.
  if (error == platform::DiskError::not_a_file || error == platform::DiskError::broken_link) {
    report_write_failure(error);
    return file_name_rejected;
  }
  int answer = ui_alert(4, "File " + name + " already exists.|" + "Overwrite or Abandon ?|", 9, 35, 13, 73,
                        "Abandon", "Overwrite", "");
  // 2 is the second button, Overwrite; any other answer keeps the existing file.
  return answer == 2 ? file_name_accepted : file_name_rejected;
}

}  // namespace

int check_file_name() {
  const std::string& name = data_file_name;
  if (name.empty()) {
    ui_alert(4, "Invalid file name|", 9, 35, 12, 57, "OK", "", "");
    return file_name_rejected;
  }
  // The first dot decides: "A.B.DAT" has the extension "B.DAT" and "A." an empty one, and both are
  // refused. The length before a dot is not tested here; the 12 characters of the wider field hold
  // at most 8 plus ".DAT".
  std::size_t dot = name.find('.');
  if (dot != std::string::npos) {
    std::string extension = name.substr(dot + 1);
    if (extension != "DAT") {
      ui_alert(4, "." + extension + " extension is invalid.|" + "Use  .DAT  extension.|", 9, 35, 13, 65, "OK", "",
               "");
      return file_name_rejected;
    }
    // ".DAT" alone would be a hidden file that no directory search shows.
    if (dot == 0) {
      ui_alert(4, "Invalid file name|", 9, 35, 12, 57, "OK", "", "");
      return file_name_rejected;
    }
  } else if (name.size() <= bare_name_limit) {
    // `name` refers to data_file_name, so "RADIO" becomes "RADIO.DAT" for the existence test and
    // the writing alike.
    data_file_name += ".DAT";
  } else {
    ui_alert(4, "File name cannot contain more than 8 characters|", 9, 28, 12, 78, "OK", "", "");
    return file_name_rejected;
  }
  file_error = false;
  return check_existing_file(data_file_name);
}

void save_data() {
  int handle = ui_free_window();
  ui_open_window(handle, 8, 10, 12, 50, 0, 7, 0, 7, 15, false, false, false, true, 1, "");
  ui_separator(4);
  ui_locate(0, 7);
  ui_print(print_wrap_chars, "SAVE DATA UNDER FILE NAME");
  ui_locate(2, 3);
  ui_print(print_wrap_chars, "Enter the file name  :");
  open_name_field(8);
  ui_open_button(ok_button, button_highlighted, "OK", 5, 5, 0, 0, button_push);
  ui_open_button(cancel_button, button_normal, "Cancel", 5, 15, 0, 0, button_push);
  ui_open_button(help_button, button_normal, "Help", 5, 29, 0, 0, button_push);

  // A value of 0 means that the focus is not there; `highlighted` always names a button, the one
  // Enter presses.
  int button = 0, field = name_field;  // exactly one has the focus
  int highlighted = ok_button;
  auto focus_button = [&](int b) {
    ui_set_button_state(highlighted, button_normal);
    highlighted = b;
    ui_set_button_state(highlighted, button_highlighted);
    button = b;
    field = 0;
  };
  auto focus_field = [&] {
    // Highlights OK so that Enter in the field means OK. The call also clears `field`, so the two
    // assignments must follow it.
    focus_button(ok_button);
    button = 0;
    field = name_field;
  };

  for (;;) {
    int event = ui_wait_event(button, field, field ? field_code : field_none, 0);
    int pressed = 0;
    switch (event) {
      case event_field_click:
        focus_field();
        break;
      case event_esc:
        ui_close_window(handle);
        return;
      case event_enter:
        pressed = highlighted;
        break;
      case event_button_click:
        pressed = ui_event_info(1);
        break;
      case event_tab:
        // Tab goes from the field to OK, Cancel, Help and back to the field. Shift+Tab goes the
        // other way but stops at the field, where `button` is 0.
        if (field) focus_button(ok_button);
        else if (button == help_button) focus_field();
        else focus_button(button + 1);
        break;
      case event_shift_tab:
        if (button == ok_button) focus_field();
        else if (button) focus_button(button - 1);
        break;
      default:
        break;
    }
    if (pressed == ok_button) {
      // An untouched field holds one blank, which trims to an empty name and is refused as
      // invalid.
      data_file_name = trim_blanks(ui_field_text(name_field));
      if (check_file_name() == file_name_accepted) {
        // The result is not needed: a failure has shown its message, and the dialog closes after
        // an abort too.
        write_data_file();
        ui_close_window(handle);
        return;
      }
      // The field is closed first because the same number is opened again, now 12 wide.
      ui_close_field(name_field);
      open_name_field(12);
      focus_field();
    } else if (pressed == cancel_button) {
      ui_close_window(handle);
      return;
    } else if (pressed == help_button) {
      focus_button(help_button);
      help_topic = help_save_dialog;
      show_help();
    }
  }
}

}  // namespace qm590
