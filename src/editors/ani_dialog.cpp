/*
 * Runs the DTMF dialog on a working copy of the common data and writes it back only on OK. The
 * base class SettingsDialog calls the overrides here for opening, drawing, events, moves and OK. A
 * stepped or typed tone time goes through pair_tones, which may change the other tone time too.
 * The field for the ANI code exists only while the transmit timing is not off, and field_count_
 * records whether it does. The tone functions at the end work on plain values and need no open
 * dialog.
 */
#include "editors/ani_dialog.h"

#include <limits>
#include <string>

#include "dialogs/help.h"
#include "editors/settings_dialog.h"
#include "editors/value_display.h"
#include "model/data_ranges.h"
#include "model/entry_rules.h"
#include "model/programming_data.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {

namespace {

constexpr int16_t highest_tone = 1200;
// The tone times in the order that "+" steps through them.
constexpr int16_t tone_on_times[] = {80, 160, 300, 600, 1200};
// Tone Off has one more entry at the low end, so the same typed position means different times in
// the two lists: the third is 300 for Tone On and 160 here.
constexpr int16_t tone_off_times[] = {40, 80, 160, 300, 600, 1200};

// When one tone time has `value`, the other must lie in low..high, else it
// becomes `becomes`. A time that is in neither list has no rule.
struct PairRule {
  int16_t value, low, high, becomes;
};
constexpr int16_t no_limit_below = std::numeric_limits<int16_t>::min();
constexpr int16_t no_limit_above = std::numeric_limits<int16_t>::max();

// Read by rows: with Tone On at 600, Tone Off may stay at 300 or 600, and anything else becomes
// 300. The two outer rows are open on one side, since no listed time lies beyond them.
constexpr PairRule tone_off_rules[] = {
    // after a change of tone_on
    {80, no_limit_below, 80, 40},     {160, 80, 160, 80}, {300, 160, 300, 160}, {600, 300, 600, 300},
    {1200, 600, no_limit_above, 600},
};
constexpr PairRule tone_on_rules[] = {
    // after a change of tone_off
    {40, 80, 80, 80},     {80, no_limit_below, 160, 80},   {160, 160, 300, 160},
    {300, 300, 600, 300}, {600, 600, no_limit_above, 600}, {1200, 1200, 1200, 1200},
};

// Applies the one rule whose value equals the changed time. True only when the other time had to
// be replaced, which tells the caller to redraw it. Tone On 600 with Tone Off 160 finds 160 below
// 300, so Tone Off becomes 300; with Tone Off 300 nothing changes.
template <std::size_t N>
bool pair_with(const PairRule (&rules)[N], int16_t changed, int16_t& other) {
  for (const PairRule& r : rules) {
    if (r.value != changed) continue;
    if (other >= r.low && other <= r.high) return false;
    other = r.becomes;
    return true;
  }
  return false;
}

// The option fields; their values are drawn at column 34.
struct AniField {
  const char* label;
  int row;
  int kind, width;
};
constexpr int value_col = 34;
// The entry for field n is option_fields[n - 1], so the order must follow the field numbers. Row 3
// is left free for the heading of the two tone times.
constexpr AniField option_fields[] = {
    {"First Delay          [+/-]   :        msec.", 2, kind_integer_time, 4},
    {"     Tone On         [+/-]   :        msec.", 4, kind_integer_time, 4},
    {"     Tone Off        [+/-]   :        msec.", 5, kind_integer_time, 4},
    {"ANI Transmit Timing  [+/-]   :", 6, kind_ani_timing, 10},
};
constexpr int code_row = 7;
constexpr int code_col = 16;
constexpr int code_length = 32;
const char* const code_label = "ANI code  : ";

class AniDialogRun final : public SettingsDialog {
 public:
  AniDialogRun() : SettingsDialog(help_ani_emergency) {}

 private:
  // 4 while the transmit timing is off and 5 while the code line is shown, so that the code counts
  // as a field only when it is open.
  int field_count() const override { return field_count_; }
  int field_type() const override {
    if (focus_.field == ani_code_field) return field_code;
    // The times may also be typed; the ANI transmit timing is only stepped.
    return focus_.field == ani_timing_field ? field_chosen : field_listed;
  }

  void open(int handle) override {
    ui_open_dialog_window(handle, 12, 25, 20, 78);
    ui_separator(8);
    ui_locate(0, 23);
    ui_print(print_cut, "DTMF");
    for (const AniField& f : option_fields) {
      ui_locate(f.row, 3);
      ui_print(print_cut, f.label);
    }
    ui_locate(3, 3);
    ui_print(print_cut, "DTMF Timing:");
    // Decided before any field is opened, from the stored timing; the code line below is opened by
    // the same count.
    field_count_ = working_.ani_transmit_timing != ani_timing_off ? ani_code_field : ani_timing_field;
    for (int n = 1; n <= ani_timing_field; ++n) {
      const AniField& f = option_fields[n - 1];
      ui_open_field(n, " ", f.row, value_col, 0, 0, f.width, f.width);
    }
    if (field_count_ == ani_code_field) show_code_line();
    open_dialog_buttons(9, 7, 20, 37);
    for (int n = 1; n <= ani_timing_field; ++n) draw(n, draw_normal);
    draw(1, draw_highlighted);
  }

  void show_code_line() {
    ui_locate(code_row, 3);
    ui_print(print_cut, code_label);
    ui_open_field(ani_code_field, code_, code_row, code_col, 0, 0, code_length, code_length);
  }

  void remove_code_line() {
    ui_close_field(ani_code_field);
    ui_locate(code_row, 3);
    // 46 blanks from column 3 reach column 48 and so cover the label and the 32 characters of the
    // code, which end in column 47.
    ui_print(print_wrap_chars, std::string(46, ' '));
  }

  int16_t value(int n) const {
    switch (n) {
      case ani_first_delay_field:
        return working_.first_delay;
      case ani_tone_on_field:
        return working_.tone_on;
      case ani_tone_off_field:
        return working_.tone_off;
      default:
        return working_.ani_transmit_timing;
    }
  }

  void draw_value(int n, int mode) {
    if (n < 1 || n > ani_timing_field) return;  // the code draws itself
    const AniField& f = option_fields[n - 1];
    draw_value_text(mode, f.kind, f.row, value_col, f.width, value(n), 0.0);
  }

  void draw(int n, int mode) override {
    show_field_label(mode, dialog_ani_emergency, n);
    draw_value(n, mode);
  }

  // Takes the typed code as the working code; false, after the message, when
  // it holds a character that no DTMF code may hold.
  bool take_code() {
    // Without a code line there is no field to read; code_ then keeps the code it had, which comes
    // back if the line is shown again and is stored on OK even with the timing off.
    if (field_count_ != ani_code_field) return true;
    code_ = trim_right_blanks(ui_field_text(ani_code_field));
    if (find_bad_code_character(code_) == 0) return true;
    ui_alert(print_centred, bad_ani_code_message, 17, 30, 21, 77, "OK", "", "");
    return false;
  }

  void change(int n, int event) {
    switch (n) {
      case ani_first_delay_field:
        step_value(event, working_.first_delay, first_delay_range.minimum, first_delay_range.maximum,
                   first_delay_range.step);
        break;
      case ani_tone_on_field:
      case ani_tone_off_field:
        if (change_tone(n, event, working_.tone_on, working_.tone_off)) draw_other_tone(n);
        break;
      case ani_timing_field:
        // The line is opened before the step and the test after the step can remove it again. So
        // it is shown exactly when the new timing is not off, whichever way the step went, and
        // field_count_ changes along with it.
        if (working_.ani_transmit_timing == ani_timing_off) {
          show_code_line();
          field_count_ = ani_code_field;
        }
        step_value(event, working_.ani_transmit_timing, ani_timing_off, ani_timing_ptt_on_off, 1);
        if (working_.ani_transmit_timing == ani_timing_off) {
          remove_code_line();
          field_count_ = ani_timing_field;
        }
        break;
      default:
        return;  // nothing is stepped in the code
    }
    draw_value(n, draw_highlighted);
  }

  void draw_other_tone(int n) {
    draw_value(n == ani_tone_on_field ? ani_tone_off_field : ani_tone_on_field, draw_normal);
  }

  // The time typed so far takes the place of the field's value; a tone time
  // then pairs the other one as a step does.
  void type_value(int n) {
    int entry = 0;
    switch (n) {
      case ani_first_delay_field:
        // choose_typed answers a position counted from 1, or 0 when there is nothing to take.
        // Position 1 is the minimum of the range and position 3 the minimum plus two steps.
        entry = choose_typed(
            grid_typed_list(first_delay_range.minimum, first_delay_range.maximum, first_delay_range.step));
        if (entry != 0) {
          working_.first_delay = static_cast<int16_t>(first_delay_range.minimum +
                                                      (entry - 1) * first_delay_range.step);
        }
        break;
      case ani_tone_on_field:
        entry = choose_typed(values_typed_list(tone_on_times));
        if (entry != 0) working_.tone_on = tone_on_times[entry - 1];
        break;
      case ani_tone_off_field:
        entry = choose_typed(values_typed_list(tone_off_times));
        if (entry != 0) working_.tone_off = tone_off_times[entry - 1];
        break;
      default:
        return;
    }
    if (entry == 0) return;
    // Pairing comes after the new time is in working_, because the rule is looked up by that time.
    if (pair_tones(n, working_.tone_on, working_.tone_off)) draw_other_tone(n);
    draw_value(n, draw_highlighted);
  }

  void other_event(int event) override {
    // Field 0 means that no field has the focus, so there is no value to change.
    if (focus_.field == 0) return;
    if (event == event_plus || event == event_minus) change(focus_.field, event);
    if (event == event_typed) type_value(focus_.field);
  }

  // A code with a bad character holds the operator in the dialog's current place until it is
  // corrected.
  bool may_move() override { return take_code(); }

  bool ok() override {
    // A refused code keeps the dialog open with the focus on the code field. That field is sure to
    // be open, since take_code refuses nothing without it.
    if (!take_code()) {
      ui_set_button_state(dialog_ok, button_highlighted);
      leave_field();
      focus_ = {ani_code_field, 0};
      show_field_label(draw_highlighted, dialog_ani_emergency, ani_code_field);
      return false;
    }
    store();
    return true;
  }

  // Writes back just the five settings of this dialog; the rest of the working copy is never
  // stored.
  void store() const {
    CommonData& common = programming_data.common;
    common.first_delay = working_.first_delay;
    common.tone_on = working_.tone_on;
    common.tone_off = working_.tone_off;
    common.ani_transmit_timing = working_.ani_transmit_timing;
    common.ani_code = code_.empty() ? " " : code_;
  }

  CommonData working_ = programming_data.common;
  std::string code_ = programming_data.common.ani_code;  // refreshed by Up, Down and OK
  int field_count_ = ani_timing_field;
};

}  // namespace

// From 80, "+" gives 160, 300, 600, 1200 and then the lowest time again. From 1200, "-" gives 600,
// 300, 160, 80 and, for Tone Off, 40 before it wraps to 1200. Any event other than "+" counts as
// "-".
int16_t stepped_tone(int event, int16_t value, int16_t lowest) {
  int v = value;
  if (event == event_plus) {
    v *= 2;
    // Corrected before the limit test, so that the next doubling continues with 600 and 1200.
    if (v == 320) v = 300;
    if (v > highest_tone) v = lowest;
  } else {
    const int floor_half = v >> 1;
    // An odd value lies halfway between two integers and takes the even one: 75 gives 38 from
    // 37.5, and 77 gives 38 from 38.5.
    v = (v & 1) != 0 && (floor_half & 1) != 0 ? floor_half + 1 : floor_half;  // ties to even
    if (v == 150) v = 160;
    if (v < lowest) v = highest_tone;
  }
  return static_cast<int16_t>(v);
}

bool pair_tones(int field, int16_t& tone_on, int16_t& tone_off) {
  if (field == ani_tone_on_field) return pair_with(tone_off_rules, tone_on, tone_off);
  if (field == ani_tone_off_field) return pair_with(tone_on_rules, tone_off, tone_on);
  return false;
}

// With 600 and 300, "+" on Tone On gives 1200 and lifts Tone Off to 600. One more "+" wraps Tone
// On to 80, and Tone Off drops from 600 to 40.
bool change_tone(int field, int event, int16_t& tone_on, int16_t& tone_off) {
  if (field == ani_tone_on_field) tone_on = stepped_tone(event, tone_on, lowest_tone_on);
  if (field == ani_tone_off_field) tone_off = stepped_tone(event, tone_off, lowest_tone_off);
  return pair_tones(field, tone_on, tone_off);
}

void edit_ani_settings() { AniDialogRun().run(); }

}  // namespace qm590
