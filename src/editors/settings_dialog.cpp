/*
 * Runs one modal dialog as an event loop: each event goes to handle_event, which either moves the
 * focus, runs a button or passes the event on to the derived dialog. The focus record says whether
 * a field or a button is current, while the highlight is kept in the toolkit's button states and
 * read back from there, so Enter can run a button that does not have the focus. The free functions
 * change both together. The loop ends once done_ is set, by Esc, by Cancel or by an ok() that
 * returns true.
 */
#include "editors/settings_dialog.h"

#include "dialogs/help.h"
#include "editors/value_display.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {

void open_dialog_buttons(int row, int ok_col, int cancel_col, int help_col) {
  ui_open_button(dialog_ok, button_highlighted, "OK", row, ok_col, 0, 0, button_push);
  ui_open_button(dialog_cancel, button_normal, "Cancel", row, cancel_col, 0, 0, button_push);
  ui_open_button(dialog_help, button_normal, "Help", row, help_col, 0, 0, button_push);
}

void highlight_button(int button) {
  for (int b = dialog_ok; b <= dialog_help; ++b) {
    const int state = b == button ? button_highlighted : button_normal;
    if (ui_button_state(b) != state) ui_set_button_state(b, state);
  }
}

void tab_focus(DialogFocus& focus) {
  // With two fields, Tab from field 2 gives {0, 1}, then {0, 2}, {0, 3} and back to {1, 0}; the
  // other fields are reached with Up, Down or a click.
  if (focus.field != 0) {
    focus = {0, dialog_ok};
  } else if (focus.button < dialog_help) {
    ++focus.button;
  } else {
    focus = {1, 0};
  }
  highlight_button(focus.button != 0 ? focus.button : dialog_ok);
}

void shift_tab_focus(DialogFocus& focus) {
  if (focus.field != 0) return;
  if (focus.button <= dialog_ok) {
    focus = {1, 0};
    return;
  }
  --focus.button;
  highlight_button(focus.button);
}

int button_to_run(int event, DialogFocus& focus) {
  int highlighted = 0;
  for (int b = dialog_ok; b <= dialog_help && highlighted == 0; ++b) {
    if (ui_button_state(b) == button_highlighted) highlighted = b;
  }
  // The highlight has to be found before this reset, because the button states are the only record
  // of what Enter runs.
  if (highlighted != 0) ui_set_button_state(highlighted, button_normal);
  if (event != event_button_click) return highlighted;
  focus = {0, ui_event_info(1)};
  return focus.button;
}

void SettingsDialog::run() {
  const int handle = ui_free_window();
  if (handle == 0) return;
  open(handle);
  // Both are set on each run, before the first wait, so an object that is run again starts afresh.
  focus_ = {1, 0};
  done_ = false;
  while (!done_) {
    handle_event(ui_wait_event(focus_.button, focus_.field, focus_.field != 0 ? field_type() : field_none, 0));
  }
  ui_close_window(handle);
}

int SettingsDialog::field_type() const { return field_chosen; }
bool SettingsDialog::may_move() { return true; }
void SettingsDialog::other_event(int) {}
bool SettingsDialog::enter_leaves_field() const { return false; }

void SettingsDialog::field_clicked(int field) {
  leave_field();
  focus_ = {field, 0};
  draw(field, draw_highlighted);
}

void SettingsDialog::leave_field() {
  if (focus_.field != 0) draw(focus_.field, draw_normal);
}

void SettingsDialog::handle_event(int event) {
  switch (event) {
    case event_field_click:
      field_clicked(ui_event_info(2));
      break;
    case event_esc:
      done_ = true;
      break;
    case event_enter:
      if (enter_leaves_field()) leave_field();
      run_button(button_to_run(event, focus_));
      break;
    case event_button_click:
      leave_field();  // the clicked button takes the focus
      run_button(button_to_run(event, focus_));
      break;
    case event_tab:
      leave_field();
      tab_focus(focus_);
      if (focus_.field != 0) draw(focus_.field, draw_highlighted);
      break;
    case event_shift_tab:
      shift_tab_focus(focus_);
      if (focus_.field != 0) draw(focus_.field, draw_highlighted);
      break;
    case event_up:
    case event_down:
      if (focus_.field == 0 || !may_move()) break;
      draw(focus_.field, draw_normal);
      // With two fields, Down on field 2 steps to 3, past the maximum, and wraps to 1.
      step_value(event, focus_.field, 1, field_count(), 1);
      draw(focus_.field, draw_highlighted);
      break;
    default:
      other_event(event);
      break;
  }
}

void SettingsDialog::run_button(int button) {
  switch (button) {
    case dialog_ok:
      // An ok() that returns false keeps the window open and the loop waiting.
      done_ = ok();
      break;
    case dialog_cancel:
      done_ = true;
      break;
    case dialog_help:
      ui_set_button_state(dialog_help, button_highlighted);
      help_topic = help_;
      show_help();
      break;
    default:
      break;
  }
}

}  // namespace qm590
