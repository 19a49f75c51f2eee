/*
 * Runs both timer dialogs from constant tables: one TimerField for each time and one TimerDialog
 * for each window, which a single SettingsDialog subclass interprets. Plus, minus and typed digits
 * change a working copy of the common data, and the value is redrawn after each change. OK copies
 * just the times listed in the dialog's table to programming_data.common; closing any other way
 * drops the copy. The step functions for callers outside use the same tables, so they follow the
 * same ranges and wrapping as the windows.
 */
#include "editors/timer_dialogs.h"

#include <span>

#include "dialogs/help.h"
#include "editors/settings_dialog.h"
#include "editors/value_display.h"
#include "model/data_ranges.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {

namespace {

// One time of a dialog. The value is drawn by draw_value_text over an edit field of
// one blank, which only takes the focus and the clicks.
struct TimerField {
  const char* label;  // at column 3 of its row
  int row;
  int kind, col, width;          // the value as draw_value_text draws it
  int length;                    // the edit field
  // One of the two member pointers is set and the other is null; the code tells a whole-number
  // time from a real one by this alone.
  int16_t CommonData::*integer;  // the value, or else
  double CommonData::*real;      // the real one, stepped by step_time_out_time
  ValueRange range;              // the integer's
};

// The position in the table is the field number: entry 0 is field 1. Reordering the rows changes
// what step_battery_save_field and the label lookup mean by a number.
constexpr TimerField battery_save_fields[] = {
    {"ON Time        [+/-] :         msec.", 2, kind_integer_time, 26, 4, 4, &CommonData::battery_save_on_time,
     nullptr, battery_save_on_range},
    {"OFF Time       [+/-] :         msec.", 3, kind_integer_time, 26, 4, 4, &CommonData::battery_save_off_time,
     nullptr, battery_save_off_range},
    {"RESUME Time    [+/-] :         sec.", 4, kind_integer_time, 26, 3, 3, &CommonData::battery_save_resume_time,
     nullptr, battery_save_resume_range},
};

// The first entry is the real one, so its range of zeros is never read; its limits are the
// time_out constants used in type_field and step_time_out_time.
constexpr TimerField time_out_fields[] = {
    {"TX Time-out Time  [+/-] :        min.",
     2,
     kind_minutes,
     29,
     4,
     3,
     nullptr,
     &CommonData::tx_time_out_time,
     {0, 0, 0}},
    {"TX Inhibit  Time  [+/-] :        sec.", 3, kind_integer_time, 29, 3, 3, &CommonData::tx_inhibit_time,
     nullptr, tx_inhibit_range},
};

struct TimerDialog {
  const char* title;
  int title_col;
  int row1, col1, row2, col2;  // interior, screen coordinates
  int separator, button_row, ok_col, cancel_col, help_col;
  int16_t help;
  int label_dialog;  // for show_field_label
  std::span<const TimerField> fields;
  bool enter_draws_normal;  // the current field loses its highlight on Enter
};

constexpr TimerDialog battery_save_dialog = {
    "BATTERY SAVE",      15,  9, 34, 15, 76, 6, 7, 5, 16, 31, help_battery_save, dialog_battery_save,
    battery_save_fields, true};

constexpr TimerDialog time_out_dialog = {
    "TIME-OUT TIMER", 16,   10, 32, 15, 76, 5, 6, 7, 19, 35, help_time_out_timer, dialog_time_out_timer,
    time_out_fields,  false};

// The value typed so far chooses the field's value from its range and step;
// false when the range holds none (refused with a beep).
bool type_field(std::span<const TimerField> fields, int field, CommonData& working) {
  // Field numbers count from 1, so 0 has to be turned away before field - 1 becomes an unsigned
  // index.
  if (field < 1 || field > static_cast<int>(fields.size())) return false;
  const TimerField& f = fields[static_cast<std::size_t>(field - 1)];
  if (f.integer != nullptr) {
    const ValueRange& r = f.range;
    const int n = choose_typed(grid_typed_list(r.minimum, r.maximum, r.step));
    if (n == 0) return false;
    // The typed list is built from the same minimum and step, so entry n turns back into its value
    // without parsing the text.
    working.*f.integer = static_cast<int16_t>(r.minimum + (n - 1) * r.step);
  } else {
    const int n = choose_typed(minutes_typed_list(time_out_minimum, time_out_maximum, time_out_step));
    if (n == 0) return false;
    // With a minimum and a step of 0.5, typing "1" matches entry 2, which gives 0.5 + 1 * 0.5 =
    // 1.0 minute.
    working.*f.real = time_out_minimum + (n - 1) * time_out_step;
  }
  return true;
}

void step_field(std::span<const TimerField> fields, int field, int event, CommonData& working) {
  if (field < 1 || field > static_cast<int>(fields.size())) return;
  const TimerField& f = fields[static_cast<std::size_t>(field - 1)];
  if (f.integer != nullptr) {
    step_value(event, working.*f.integer, f.range.minimum, f.range.maximum, f.range.step);
  } else {
    step_time_out_time(event, working.*f.real);
  }
}

// Holds a reference to its table, which must outlive it; the tables here are constants with static
// storage. The working copy is taken at construction, so each opening starts from the stored
// times.
class TimerDialogRun final : public SettingsDialog {
 public:
  explicit TimerDialogRun(const TimerDialog& dialog) : SettingsDialog(dialog.help), d_(dialog) {}

 private:
  int field_count() const override { return static_cast<int>(d_.fields.size()); }
  // Every time may also be typed.
  int field_type() const override { return field_listed; }
  const TimerField& field(int n) const { return d_.fields[static_cast<std::size_t>(n - 1)]; }

  void open(int handle) override {
    ui_open_dialog_window(handle, d_.row1, d_.col1, d_.row2, d_.col2);
    ui_separator(d_.separator);
    ui_locate(0, d_.title_col);
    ui_print(print_wrap_chars, d_.title);
    for (int n = 1; n <= field_count(); ++n) {
      const TimerField& f = field(n);
      ui_locate(f.row, 3);
      ui_print(print_wrap_chars, f.label);
      ui_open_field(n, " ", f.row, f.col, 0, 0, f.length, f.length);
    }
    open_dialog_buttons(d_.button_row, d_.ok_col, d_.cancel_col, d_.help_col);
    // Label names and values are drawn only after the plain labels and edit fields are in place,
    // since they are printed over them.
    for (int n = 1; n <= field_count(); ++n) draw(n, draw_normal);
    draw(1, draw_highlighted);
  }

  void draw_value(int n, int mode) {
    const TimerField& f = field(n);
    // The kind decides which of the two numbers is shown; the one without a member pointer is
    // passed as zero.
    draw_value_text(mode, f.kind, f.row, f.col, f.width, f.integer ? working_.*f.integer : 0,
                    f.real ? working_.*f.real : 0.0);
  }

  void draw(int n, int mode) override {
    show_field_label(mode, d_.label_dialog, n);
    draw_value(n, mode);
  }

  bool enter_leaves_field() const override { return d_.enter_draws_normal; }

  void other_event(int event) override {
    if (focus_.field == 0) return;
    if (event == event_typed) {
      // A refused text leaves the working value alone, so nothing is redrawn.
      if (type_field(d_.fields, focus_.field, working_)) draw_value(focus_.field, draw_highlighted);
      return;
    }
    // Both stepping functions subtract on an event they do not know, so without this test any
    // stray event would lower the value.
    if (event != event_plus && event != event_minus) return;
    step_field(d_.fields, focus_.field, event, working_);
    draw_value(focus_.field, draw_highlighted);
  }

  bool ok() override {
    // Copying field by field, not the whole record, leaves the rest of the common data untouched.
    for (const TimerField& f : d_.fields) {
      if (f.integer) programming_data.common.*f.integer = working_.*f.integer;
      if (f.real) programming_data.common.*f.real = working_.*f.real;
    }
    return true;
  }

  const TimerDialog& d_;
  CommonData working_ = programming_data.common;
};

}  // namespace

void step_time_out_time(int event, double& minutes) {
  minutes += event == event_plus ? time_out_step : -time_out_step;
  // The limit lies a little under the minimum of 0.5: from 1.0 "-" gives 0.5, which stays, while
  // from 0.5 it gives 0.0 and wraps to 8.5. Going up, 8.2 becomes 8.7 and wraps to 0.5, which puts
  // the time back on the grid.
  if (minutes < 0.4) {
    minutes = time_out_maximum;
  } else if (minutes > time_out_maximum) {
    minutes = time_out_minimum;
  }
}

void step_battery_save_field(int field, int event, CommonData& working) {
  step_field(battery_save_fields, field, event, working);
}

void step_time_out_field(int field, int event, CommonData& working) {
  step_field(time_out_fields, field, event, working);
}

void edit_battery_save() { TimerDialogRun(battery_save_dialog).run(); }

void edit_time_out_timer() { TimerDialogRun(time_out_dialog).run(); }

}  // namespace qm590
