/*
 * Lets the operator change three switches common to all channels and opens the dialogs behind
 * them. SettingsDialog supplies the running of the window, and the overrides here draw the rows
 * and handle clicks and keys. The switches are changed in working_, a copy taken when the dialog
 * is created, and ok() writes them back. Two rows have an "EDIT" marker just while their switch is
 * on, so the marker has to follow each change of the switch.
 */
#include "editors/common_editor.h"

#include "dialogs/help.h"
#include "editors/ani_dialog.h"
#include "editors/settings_dialog.h"
#include "editors/timer_dialogs.h"
#include "editors/value_display.h"
#include "model/programming_data.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {

namespace {

// Row numbers serve as field numbers too, which is why the markers are numbered from 10, clear of
// 1 to 4.
constexpr int battery_save_row = 1;
constexpr int time_out_row = 2;
constexpr int reverse_burst_row = 3;
constexpr int ani_row = 4;

// The "EDIT" markers are fields too, so that a click on one is a field click.
constexpr int battery_save_marker = 10;
constexpr int time_out_marker = 11;
constexpr int ani_marker = 12;
constexpr int marker_col = 41;  // the markers of the two switches
constexpr int value_col = 33;

constexpr const char* row_labels[] = {
    "Battery Save Timer  [space] :",
    "Time-out Timer      [space] :",
    "CTCSS Reverse Burst [space] :",
    "ANI/EMERGENCY",
};

int window_row(int row) { return row + 1; }

class CommonEditor final : public SettingsDialog {
 public:
  CommonEditor() : SettingsDialog(help_common_data) {}

 private:
  int field_count() const override { return ani_row; }

  // Any row other than the first two gives the reverse burst switch, even ani_row, which has no
  // switch. Callers therefore rule out ani_row first.
  int16_t& switch_of(int row) {
    if (row == battery_save_row) return working_.battery_save;
    if (row == time_out_row) return working_.time_out_timer;
    return working_.ctcss_reverse_burst;
  }

  void open(int handle) override {
    ui_open_dialog_window(handle, 7, 3, 14, 50);
    ui_separator(7);
    ui_locate(0, 18);
    ui_print(print_cut, "COMMON DATA");
    for (int row = battery_save_row; row <= ani_row; ++row) {
      ui_locate(window_row(row), 3);
      ui_print(print_cut, row_labels[row - 1]);
      if (row != ani_row) ui_open_field(row, " ", window_row(row), value_col, 0, 0, 5, 5);
    }
    if (working_.battery_save == on) open_marker(battery_save_row);
    if (working_.time_out_timer == on) open_marker(time_out_row);
    ui_open_field(ani_marker, "EDIT", window_row(ani_row), 34, 0, 0, 4, 4);
    open_dialog_buttons(8, 7, 18, 33);
    for (int row = battery_save_row; row <= ani_row; ++row) draw(row, draw_normal);
    draw(battery_save_row, draw_highlighted);
  }

  // Meant for the two rows with a switchable marker; any other row would give the time-out marker.
  static int marker_of(int row) { return row == battery_save_row ? battery_save_marker : time_out_marker; }

  static void open_marker(int row) {
    ui_locate(window_row(row), marker_col);
    ui_print(-print_cut, "EDIT");
    ui_open_field(marker_of(row), "EDIT", window_row(row), marker_col, 0, 0, 4, 4);
  }

  // Closing the field matters as much as blanking the text: an open one would still take clicks
  // and start the details of a switch that is off.
  static void remove_marker(int row) {
    ui_locate(window_row(row), marker_col);
    ui_print(-print_cut, "     ");
    ui_close_field(marker_of(row));
  }

  // The detail dialog behind a switch that is on.
  static void run_details(int row) {
    if (row == battery_save_row) edit_battery_save();
    if (row == time_out_row) edit_time_out_timer();
    if (row == ani_row) edit_ani_settings();
  }

  void draw_value(int row, int mode) {
    if (row == ani_row) return;  // the row has no value
    draw_value_text(mode, kind_on_off, window_row(row), value_col, 3, switch_of(row), 0.0);
  }

  void draw(int row, int mode) override {
    show_field_label(mode, dialog_common_data, row);
    draw_value(row, mode);
  }

  void field_clicked(int field) override {
    leave_field();
    focus_.button = 0;
    switch (field) {
      case battery_save_marker:
      case time_out_marker: {
        // The marker exists only while its switch is on, so the details open without a test. The
        // focus then goes to the row, since markers are never focused themselves.
        const int row = field == battery_save_marker ? battery_save_row : time_out_row;
        run_details(row);
        focus_.field = row;
        draw_value(row, draw_highlighted);
        break;
      }
      case ani_marker:
        edit_ani_settings();
        focus_.field = ani_row;
        draw(ani_row, draw_highlighted);
        break;
      default:
        focus_.field = field;
        draw(field, draw_highlighted);
        break;
    }
  }

  void other_event(int event) override {
    const int row = focus_.field;
    if (row == 0) return;
    if (event == event_right) {
      // ani_row is tested first because it has no switch to look at, and the reverse burst is
      // excluded because it has no details.
      if (row == ani_row || (row != reverse_burst_row && switch_of(row) == on)) run_details(row);
    } else if (event == event_space) {
      toggle(row);
    }
  }

  // Turning the battery saver or the time-out timer on goes straight into
  // the dialog of its times.
  void toggle(int row) {
    if (row == ani_row) return;
    int16_t& value = switch_of(row);
    if (row == reverse_burst_row) {
      value = value == off ? on : off;
    } else if (value == off) {
      // Set before the details open, and run_details() returns no result, so the switch stays on
      // however that dialog ends. Meanwhile the highlight moves from the value to the marker, and
      // back afterwards.
      value = on;
      open_marker(row);
      draw_value(row, draw_highlighted);
      draw_value(row, draw_normal);
      show_field_label(draw_highlighted, dialog_common_data, marker_of(row));
      run_details(row);
      show_field_label(draw_normal, dialog_common_data, marker_of(row));
    } else {
      value = off;
      remove_marker(row);
    }
    draw_value(row, draw_highlighted);
  }

  bool ok() override {
    CommonData& common = programming_data.common;
    // Copies the switches one by one. Assigning the whole of working_ would put back the old state
    // of any other common value changed since the dialog was created.
    common.battery_save = working_.battery_save;
    common.time_out_timer = working_.time_out_timer;
    common.ctcss_reverse_burst = working_.ctcss_reverse_burst;
    return true;
  }

  // Only the three switches of this copy change here.
  CommonData working_ = programming_data.common;
};

}  // namespace

void edit_common_data() { CommonEditor().run(); }

}  // namespace qm590
