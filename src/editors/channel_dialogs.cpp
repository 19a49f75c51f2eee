/*
 * Asks for channel numbers in two small dialogs, one that copies a channel and one that goes to a
 * channel. Both build their window from the same helpers and hand run_number_dialog a callback for
 * OK, which checks the numbers and either answers a result or keeps the dialog open. Copying reads
 * the stored table, except when the source is the channel being edited: then the editor's working
 * copy is checked and used. The channel table, the emergency channel and current_channel are
 * shared with the rest of the program and change only after the checks have passed.
 */
#include "editors/channel_dialogs.h"

#include <functional>

#include "dialogs/channel_rules.h"
#include "model/entry_rules.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {

namespace {

constexpr int ok_button = 1;
constexpr int cancel_button = 2;
// No result of an OK callback may have this value, or the dialog would never close on it.
constexpr int keep_open = -1;  // an OK that did not close the dialog

void channel_number_alert(const std::string& text) {
  ui_alert(print_centred, text, 9, 50, 12, 69, "Cancel", "", "");
}

// The channel number typed in a field, or 0 after telling the operator why
// it is refused.
int checked_channel_number(int field, int highest) {
  std::string text = trim_blanks(ui_field_text(field));
  if (text.empty()) {
    channel_number_alert("Invalid Input|");
    return 0;
  }
  const double number = text_number(text);
  // Compared before the conversion to int, so a number out of range is refused as typed.
  if (number < 1 || number > highest) {
    channel_number_alert("Invalid Channel|");
    return 0;
  }
  return static_cast<int>(number);
}

void highlight_only(int button) {
  ui_set_button_state(button == ok_button ? cancel_button : ok_button, button_normal);
  ui_set_button_state(button, button_highlighted);
}

// The event loop the two dialogs share. ok answers the dialog's result, or
// keep_open to go on. With two fields, Up and Down move between them once
// the number in the current one is valid.
int run_number_dialog(int fields, int highest, const std::function<int()>& ok) {
  int button = 0;
  int field = 1;
  for (;;) {
    const int event = ui_wait_event(button, field, field != 0 ? field_digits : field_none, 0);
    switch (event) {
      case event_field_click:
        field = ui_event_info(2);
        button = 0;
        break;
      case event_esc:
        return 0;
      case event_enter:
        // Looks at the button's state and not at the variable, which is 0 while the operator types
        // in a field; OK is highlighted from the start, so Enter there accepts.
        if (ui_button_state(ok_button) != button_highlighted) return 0;
        if (int result = ok(); result != keep_open) return result;
        break;
      case event_button_click:
        button = ui_event_info(1);
        field = 0;
        if (button == cancel_button) return 0;
        if (button == ok_button) {
          if (int result = ok(); result != keep_open) return result;
        }
        break;
      // Tab goes from a field to OK, then Cancel, then back to the first field. The second field
      // is reached with Up, Down or the mouse.
      case event_tab:
        if (field != 0) {
          highlight_only(ok_button);
          button = ok_button;
          field = 0;
        } else if (button == ok_button) {
          highlight_only(cancel_button);
          button = cancel_button;
        } else {
          // OK is highlighted again on the way back to the field, so that Enter in the field
          // accepts and does not cancel.
          highlight_only(ok_button);
          button = 0;
          field = 1;
        }
        break;
      case event_shift_tab:
        if (button == ok_button) {
          button = 0;
          field = 1;
        } else if (button == cancel_button) {
          highlight_only(ok_button);
          button = ok_button;
        }
        break;
      case event_up:
      case event_down:
        // The tests before the check keep a dialog with one field from showing an alert on Up or
        // Down.
        if (fields == 2 && field != 0 && checked_channel_number(field, highest) != 0) {
          field = field == 1 ? 2 : 1;
        }
        break;
      default:
        break;
    }
  }
}

// The window with OK (highlighted) and Cancel under its separator.
void open_number_dialog(int handle, int row1, int col1, int row2, int col2, int separator) {
  ui_open_dialog_window(handle, row1, col1, row2, col2);
  ui_separator(separator);
  ui_open_button(ok_button, button_highlighted, "OK", separator + 1, 10, 0, 0, button_push);
  ui_open_button(cancel_button, button_normal, "Cancel", separator + 1, 21, 0, 0, button_push);
}

// A field for a channel number inside a small box.
void open_number_field(int handle, const std::string& prompt, int row, int box_col) {
  ui_locate(row, 4);
  ui_print(-print_cut, prompt);
  ui_box(row - 1, box_col, row + 1, box_col + 4);
  ui_open_field(handle, "   ", row, box_col + 1, 0, 0, 3, 3);
}

std::string range_text(int highest) { return "[1.." + std::to_string(highest) + "]"; }

// Works on its own copy of the record, so the source channel keeps its emergency setting. Other
// ANI settings pass through unchanged.
ChannelRecord without_emergency(ChannelRecord record) {
  if (record.ani_emergency == ani_emergency_emergency) {
    record.ani_emergency = ani_emergency_off;
    record.emergency_code = fixed_text("", emergency_code_length);
  }
  return record;
}

// The working copy, checked as the editor would store it; 0 when it passes,
// else the failing field.
int refused_working_field(const ChannelWorkingCopy& w) {
  // Stops at the first refusal, so the operator sees one message. Fields 1 and 2 are checked with
  // the receive text and the others with the transmit text.
  for (int field : {1, 3, 2, 4, 5, 6, 7}) {
    const std::string& text = field <= 2 ? w.rx_text : w.tx_text;
    if (check_channel_field(field, w.rx_tone_type, w.tx_tone_type, w.tx_time_out_timer, w.tx_inhibit_timer,
                            w.lock_out, w.ani_emergency, text) != 0) {
      return field;
    }
  }
  return 0;
}

int copy_channel(const ChannelWorkingCopy& working, int from, int to, int& failing_field) {
  ChannelTable& channels = programming_data.channels;
  if (from != current_channel) {
    // A stored channel; the emergency designation stays where it is.
    channels[to] = without_emergency(channels[from]);
    // The result tells the caller whether the channel on the screen has been replaced in the
    // table, in which case its working copy is out of date.
    return to == current_channel ? copy_overwrote_shown_channel : copy_left_shown_channel;
  }
  // Checked before anything is written: a refused copy leaves the table and the emergency channel
  // untouched, and failing_field names the field.
  failing_field = refused_working_field(working);
  if (failing_field != 0) return copy_working_copy_refused;
  // The emergency channel is about to be overwritten with an ordinary record, so the designation
  // is dropped first and the channel count brought up to date.
  if (to == programming_data.emergency_channel) {
    programming_data.emergency_channel = 0;
    update_channel_count();
  }
  ChannelRecord record = record_from_working_copy(working);
  // Emptied here whatever the ANI setting is, as without_emergency empties it only for an
  // emergency channel.
  record.emergency_code = fixed_text("", emergency_code_length);
  channels[to] = without_emergency(record);
  return copy_left_shown_channel;
}

}  // namespace

// Turns the editor's texts into a record: the frequencies become numbers and the code and tag go
// through fixed_text with their own lengths. It checks nothing; copy_channel calls it only after
// refused_working_field has passed the copy.
ChannelRecord record_from_working_copy(const ChannelWorkingCopy& w) {
  ChannelRecord r;
  r.rx_frequency = text_number(w.rx_text);
  r.tx_frequency = text_number(w.tx_text);
  r.rx_tone_type = w.rx_tone_type;
  r.tx_tone_type = w.tx_tone_type;
  r.rx_tone_index = w.rx_tone_index;
  r.tx_tone_index = w.tx_tone_index;
  r.tx_time_out_timer = w.tx_time_out_timer;
  r.tx_inhibit_timer = w.tx_inhibit_timer;
  r.lock_out = w.lock_out;
  r.tx_low_power = w.tx_low_power;
  r.ani_emergency = w.ani_emergency;
  r.emergency_code = fixed_text(w.emergency_code, emergency_code_length);
  r.priority_mark = w.priority_mark;
  r.tag_text = fixed_text(w.tag_text, tag_text_length);
  return r;
}

// Channel 13 is out of reach while one of the channels 1 to 12 is the emergency channel, or is
// about to be because the edited one has the flag on. Emergency channel 5 gives 12; none, with the
// flag off, gives 13.
int highest_channel(int16_t emergency_flag) {
  const int16_t emergency = programming_data.emergency_channel;
  const bool copied_to_channel_a = emergency >= 1 && emergency <= 12;
  const bool will_be = emergency_flag == on && current_channel >= 1 && current_channel <= 12;
  return copied_to_channel_a || will_be ? 12 : 13;
}

int copy_channel_dialog(const ChannelWorkingCopy& working, int& failing_field) {
  failing_field = 0;
  const int handle = ui_free_window();
  if (handle == 0) return copy_left_shown_channel;
  const int highest = highest_channel(working.emergency_flag);
  open_number_dialog(handle, 8, 18, 15, 58, 7);
  open_number_field(1, "Copy from CHANNEL  " + range_text(highest), 2, 34);
  open_number_field(2, "     to   CHANNEL  " + range_text(highest), 5, 34);

  // Both numbers are checked again on OK, since the operator can press it without having left a
  // field. The second is not looked at until the first is valid.
  const int result = run_number_dialog(2, highest, [&] {
    const int from = checked_channel_number(1, highest);
    if (from == 0) return keep_open;
    const int to = checked_channel_number(2, highest);
    if (to == 0) return keep_open;
    return copy_channel(working, from, to, failing_field);
  });
  ui_close_window(handle);
  return result;
}

int go_to_channel_dialog(int16_t emergency_flag) {
  const int handle = ui_free_window();
  if (handle == 0) return 0;
  const int highest = highest_channel(emergency_flag);
  open_number_dialog(handle, 8, 22, 12, 58, 4);
  open_number_field(1, "Go to channel " + range_text(highest), 2, 30);

  const int result = run_number_dialog(1, highest, [&] {
    const int channel = checked_channel_number(1, highest);
    if (channel == 0) return keep_open;
    // Set only once the number has passed, so Cancel leaves the current channel alone. The answer
    // 1 tells the caller that a channel was chosen; 0 also stands for no free window.
    current_channel = static_cast<int16_t>(channel);
    return 1;
  });
  ui_close_window(handle);
  return result;
}

}  // namespace qm590
