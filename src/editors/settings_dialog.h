#pragma once
// What the dialogs of the radio-wide settings share. Either one field (a row)
// or one of the buttons OK, Cancel and Help is current, and exactly one button
// is highlighted: Enter runs that one, whichever has the focus. Tab and
// Shift+Tab move between the fields and the buttons, Up and Down between the
// fields, wrapping; Esc closes without storing.

#include <cstdint>

namespace qm590 {

inline constexpr int dialog_ok = 1;
inline constexpr int dialog_cancel = 2;
inline constexpr int dialog_help = 3;

struct DialogFocus {
  int field = 1;   // 0 while a button is current
  int button = 0;  // 0 while a field is current
};

// OK (highlighted), Cancel and Help on one row of the current window.
void open_dialog_buttons(int row, int ok_col, int cancel_col, int help_col);
// Highlights one of the three buttons and draws the other two normal.
void highlight_button(int button);

// Tab: from a field to OK, along the buttons, and from Help back to field 1
// with OK highlighted again; the highlight goes with the focus.
void tab_focus(DialogFocus& focus);
// Shift+Tab: nothing on a field; from OK to field 1, OK staying highlighted;
// from Cancel or Help the focus and the highlight go to the button before.
void shift_tab_focus(DialogFocus& focus);

// The button an Enter or a click runs: Enter runs the highlighted one, a click
// the clicked one, which takes the focus. The highlighted button is set back
// to normal first (Help highlights itself again); 0 when nothing is to run.
int button_to_run(int event, DialogFocus& focus);

// The event loop of such a dialog, inside the window that the dialog opened.
// The dialog draws its fields and decides what its keys mean.
class SettingsDialog {
 public:
  virtual ~SettingsDialog() = default;
  SettingsDialog(const SettingsDialog&) = delete;
  SettingsDialog& operator=(const SettingsDialog&) = delete;

  // Opens the window on a free handle and runs until OK stores, Cancel or
  // Esc, starting on field 1; closing the window restores the screen beneath.
  void run();

 protected:
  explicit SettingsDialog(int16_t help) : help_(help) {}

  // Draws the window with field 1 highlighted.
  virtual void open(int handle) = 0;

  virtual int field_count() const = 0;
  // The field type ui_wait_event is given while a field is current.
  virtual int field_type() const;
  // The field's label and value in mode draw_normal or draw_highlighted.
  virtual void draw(int field, int mode) = 0;
  // OK: true when the dialog stored its values and closes.
  virtual bool ok() = 0;
  // Up or Down may leave the current field.
  virtual bool may_move();
  // A click on a field: by default it takes the focus and is highlighted.
  virtual void field_clicked(int field);
  // Events beyond the shared ones, "+" and "-" among them.
  virtual void other_event(int event);
  // Enter draws the current field normal before it runs the button.
  virtual bool enter_leaves_field() const;

  // The current field (if any) drawn normal.
  void leave_field();

  DialogFocus focus_;
  bool done_ = false;

 private:
  void handle_event(int event);
  void run_button(int button);

  int16_t help_;
};

}  // namespace qm590
