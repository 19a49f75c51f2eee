/*
 * Runs a modal window on one channel at a time: run() waits for an event, and the handlers change
 * the working copy w_, redraw the value and move the focus. Typed frequencies and the emergency
 * code stay in the toolkit's edit fields until a check, copy or store reads them. show_channel()
 * reloads w_ from the record of current_channel, so edits that are to be kept must pass through
 * store_channel() first. That function runs the checks, and a refusal keeps the editor on the
 * channel. button_ and field_ say where the focus is, while highlighted_ is the button that Enter
 * runs.
 */
#include "editors/channel_editor.h"

#include <cstdint>

#include "dialogs/channel_rules.h"
#include "dialogs/help.h"
#include "editors/channel_dialogs.h"
#include "editors/common_editor.h"
#include "editors/value_display.h"
#include "model/channel_field.h"
#include "model/defaults.h"
#include "model/entry_rules.h"
#include "model/number_text.h"
#include "model/programming_data.h"
#include "model/value_text.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {

namespace {

// Buttons.
constexpr int ok_button = 1;
constexpr int cancel_button = 2;
constexpr int help_button = 3;
constexpr int clear_button = 4;
constexpr int go_to_button = 5;
constexpr int previous_button = 6;
constexpr int next_button = 7;
constexpr int copy_button = 8;
// Also the number of the last button, where on_tab() leaves the buttons for the fields. The
// numbers run from 1 without gaps, since Tab and Shift+Tab add or subtract 1.
constexpr int button_total = 8;

struct ButtonPlace {
  const char* text;
  int row, col;
};
// In the order of the button numbers: open_window() takes entry b - 1 for button b, so Copy,
// button 8, is entry 7.
constexpr ButtonPlace button_places[button_total] = {
    {"OK", 16, 6},
    {"Cancel", 16, 16},
    {"Help", 16, 30},
    {"Clear", 16, 42},
    {"Home: Goto Ch.", 16, 55},
    {"Page Up: Previous Ch.", 17, 6},
    {"Page Down: Next Ch.", 17, 34},
    {"End: Copy", 17, 60},
};

// Fields, by the numbers the editor opens them under.
constexpr int rx_frequency_field = field_number(ChannelField::rx_frequency);
constexpr int rx_tone_type_field = field_number(ChannelField::rx_tone_type);
constexpr int tx_frequency_field = field_number(ChannelField::tx_frequency);
constexpr int tx_tone_type_field = field_number(ChannelField::tx_tone_type);
constexpr int time_out_field = field_number(ChannelField::time_out);
constexpr int inhibit_field = field_number(ChannelField::inhibit);
constexpr int lock_out_field = field_number(ChannelField::lock_out);
constexpr int emergency_flag_field = field_number(ChannelField::emergency_flag);
constexpr int low_power_field = field_number(ChannelField::low_power);
constexpr int ani_emergency_field = field_number(ChannelField::ani_emergency);
constexpr int emergency_code_field = field_number(ChannelField::emergency_code);
constexpr int rx_tone_field = field_number(ChannelField::rx_tone);
constexpr int tx_tone_field = field_number(ChannelField::tx_tone);

// Entry f - 1 labels field f on window row f + 2: field 1 is on row 3, field 10 on row 12. The
// rows in field_places and value_place() have to agree with this.
constexpr const char* field_labels[] = {
    "RX Frequency                :", "RX Tone Type       [+/-]    :", "TX Frequency                :",
    "TX Tone Type       [+/-]    :", "TX Time-out Timer  [space]  :", "TX Inhibit Timer   [space]  :",
    "LockOut            [+/-]    :", "Emergency Channel  [space]  :", "TX Low Power       [space]  :",
    "ANI/Emergency      [+/-]    :",
};
constexpr const char* emergency_code_label = "Emergency Code              :";

// The edit field under each field's text or value: row, column, length.
struct FieldPlace {
  int field, row, col, length;
};
constexpr FieldPlace field_places[] = {
    {rx_frequency_field, 3, 34, 8},   {rx_tone_type_field, 4, 34, 12},    {tx_frequency_field, 5, 34, 8},
    {tx_tone_type_field, 6, 34, 12},  {time_out_field, 7, 34, 5},         {inhibit_field, 8, 34, 5},
    {lock_out_field, 9, 34, 12},      {emergency_flag_field, 10, 34, 5},  {low_power_field, 11, 34, 5},
    {ani_emergency_field, 12, 34, 9}, {emergency_code_field, 13, 34, 32}, {rx_tone_field, 4, 68, 3},
    {tx_tone_field, 6, 68, 3},
};

const char* tone_label(bool rx, int16_t tone_type) {
  if (tone_type == tone_ctcss) return rx ? "RX Tone  [+/-] :" : "TX Tone  [+/-] :";
  return "DCS Code [+/-] :";
}

void print_at(int row, int col, const std::string& text) {
  ui_locate(row, col);
  ui_print(-print_cut, text);
}

void blank_at(int row, int col, int count) {
  print_at(row, col, std::string(static_cast<std::size_t>(count), ' '));
}

// Rests on the order of the tone types: the DCS types are numbered above tone_ctcss, just as the
// tests against tone_none take a type with a tone to be above it.
bool is_tone_type_dcs(int16_t tone_type) { return tone_type > tone_ctcss; }

// The last tone index of a tone field: the CTCSS tones, else the DCS codes.
int16_t tone_index_limit(int16_t tone_type) {
  // tone_none would get the DCS count too, so the limit is asked for only on a tone field, which
  // exists just for types above tone_none.
  return tone_type == tone_ctcss ? int16_t{ctcss_tone_count} : int16_t{dcs_code_count};
}

class ChannelEditor {
 public:
  explicit ChannelEditor(int first_field) : first_field_(first_field) {}
  void run();

 private:
  // Drawing.
  void open_window();
  void show_channel();
  void load_working_copy();
  void open_field(int field, const std::string& text);
  bool field_exists(int field) const;
  void display_field(int field, int mode);
  void highlight_value(int field);
  void enter_field(int field);

  // Events.
  void on_field_event(int event);
  void on_tab();
  void on_shift_tab();
  void move_up_down(int event);
  void copy_rx_frequency_to_tx();
  void copy_rx_tone_to_tx();
  void step_field(int event);
  void type_tone();
  void step_rx_tone_type(int event);
  void step_tx_tone_type(int event);
  void step_ani_emergency(int event);
  void toggle_field();
  void toggle_emergency_flag();
  void remove_emergency_code_field();

  // Buttons.
  void run_button(int button);
  void go_to_channel();
  void page(int event);
  void copy_channel();
  void clear_channel();
  bool channel_passes_checks();
  void make_working_copy_empty();
  bool store_channel(int channel);

  // The option values here follow each key, but rx_text, tx_text and emergency_code do not follow
  // the typing. Code that needs what the operator typed must ask ui_field_text().
  ChannelWorkingCopy w_;
  double tx_value_ = 0.0;  // the TX frequency as loaded, or as copied from RX
  int field_count_ = 10;   // 11 while the Emergency Code field exists
  // 0 while the first receive tone may still be copied to the transmit side. Loading a channel
  // that has a tone either way sets it to 1, and so does the copy itself, which therefore happens
  // at most once per load.
  int tone_copy_latch_ = 0;
  // The button last run by Home, End, Page Up or Page Down, or 0 if there was none since the last
  // Tab.
  int last_shortcut_ = 0;
  bool exit_ = false;
  int button_ = 0;  // the current button; 0 while a field has the focus
  int field_ = 0;   // the current field
  int highlighted_ = ok_button;
  int handle_ = 0;
  int first_field_ = 0;  // the first channel shown opens on it, when it has it
};

void ChannelEditor::open_window() {
  ui_open_dialog_window(handle_, 6, 2, 22, 77);
  ui_separator(15);
  for (int b = 1; b <= button_total; ++b) {
    const ButtonPlace& p = button_places[b - 1];
    ui_open_button(b, b == ok_button ? button_highlighted : button_normal, p.text, p.row, p.col, 0, 0,
                   button_push);
  }
  highlighted_ = ok_button;
  print_at(0, 30, " CHANNEL DATA ");
  for (int f = 1; f <= 10; ++f) print_at(f + 2, 3, field_labels[f - 1]);
}

void ChannelEditor::load_working_copy() {
  const ChannelRecord& r = programming_data.channels[current_channel];
  // Drops the padding but keeps one blank for an empty text: "AB   " becomes "AB", and a text of
  // blanks becomes " ".
  auto shown_text = [](const std::string& text) {
    std::string trimmed = trim_right_blanks(text);
    return trimmed.empty() ? std::string(" ") : trimmed;
  };
  w_.rx_text = frequency_text(r.rx_frequency);
  w_.tx_text = frequency_text(r.tx_frequency);
  tx_value_ = r.tx_frequency;
  w_.rx_tone_type = r.rx_tone_type;
  w_.tx_tone_type = r.tx_tone_type;
  w_.rx_tone_index = r.rx_tone_index;
  w_.tx_tone_index = r.tx_tone_index;
  w_.tx_time_out_timer = r.tx_time_out_timer;
  w_.tx_inhibit_timer = r.tx_inhibit_timer;
  w_.lock_out = r.lock_out;
  w_.tx_low_power = r.tx_low_power;
  w_.ani_emergency = r.ani_emergency;
  w_.priority_mark = r.priority_mark;
  w_.tag_text = shown_text(r.tag_text);
  w_.emergency_code = shown_text(r.emergency_code);
  // The flag is derived: programming_data names one emergency channel by number, so at most one
  // channel loads with it on.
  w_.emergency_flag = current_channel == programming_data.emergency_channel ? on : off;
  tone_copy_latch_ = (w_.rx_tone_type == tone_none && w_.tx_tone_type == tone_none) ? 0 : 1;
}

// A number without an entry in field_places opens nothing. Fields with a chosen value are opened
// with a blank text, because display_field() draws the value at their place.
void ChannelEditor::open_field(int field, const std::string& text) {
  for (const FieldPlace& p : field_places) {
    if (p.field == field) ui_open_field(field, text, p.row, p.col, 0, 0, p.length, p.length);
  }
}

// The tone fields come first because they exist by their tone type and not by field_count_. Field
// 0 gives false, which show_channel() uses when no first field is asked for.
bool ChannelEditor::field_exists(int field) const {
  if (field == rx_tone_field) return w_.rx_tone_type > tone_none;
  if (field == tx_tone_field) return w_.tx_tone_type > tone_none;
  return field >= 1 && field <= field_count_;
}

// Rebuilds the window from the record, so changes in w_ that were not stored are lost. The old
// labels and fields go first, since the next channel may have no tone or code field. The load must
// precede the labels, because the tone types and the ANI/Emergency value decide which of them
// appear.
void ChannelEditor::show_channel() {
  blank_at(4, 51, 25);
  blank_at(6, 51, 25);
  blank_at(13, 3, 68);
  for (int row = 3; row <= 12; ++row) blank_at(row, 33, 20);
  ui_close_field(0);  // every field of the previous channel

  load_working_copy();
  if (w_.rx_tone_type > tone_none) print_at(4, 51, tone_label(true, w_.rx_tone_type));
  if (w_.tx_tone_type > tone_none) print_at(6, 51, tone_label(false, w_.tx_tone_type));
  field_count_ = 10;
  if (w_.ani_emergency == ani_emergency_emergency) {
    print_at(13, 3, emergency_code_label);
    field_count_ = 11;
  }

  open_field(rx_frequency_field, w_.rx_text);
  open_field(rx_tone_type_field, " ");
  if (w_.rx_tone_type > tone_none) open_field(rx_tone_field, " ");
  open_field(tx_frequency_field, w_.tx_text);
  open_field(tx_tone_type_field, " ");
  if (w_.tx_tone_type > tone_none) open_field(tx_tone_field, " ");
  for (int f = time_out_field; f <= ani_emergency_field; ++f) open_field(f, " ");
  if (field_count_ == 11) open_field(emergency_code_field, w_.emergency_code);

  blank_at(1, 58, 12);
  if (current_channel == channel_a) {
    print_at(1, 58, "CHANNEL A");
  } else {
    print_at(1, 58, "CHANNEL");
    print_at(1, 65, number_text(current_channel));
  }

  for (int f = 1; f <= field_count_; ++f) display_field(f, draw_normal);
  if (field_exists(rx_tone_field)) display_field(rx_tone_field, draw_normal);
  if (field_exists(tx_tone_field)) display_field(tx_tone_field, draw_normal);

  // first_field_ works once: it is cleared here, so after Page Down the next channel opens on the
  // RX frequency. A tone field asked for on a channel without that tone also falls back to the RX
  // frequency.
  field_ = field_exists(first_field_) ? first_field_ : rx_frequency_field;
  first_field_ = 0;
  button_ = 0;
  display_field(field_, draw_highlighted);
}

// The value display of a field: kind, place and the working value. Fields
// 1, 3 and 11 show their edit field's text instead.
struct ValuePlace {
  int kind = 0, row = 0, col = 0, width = 0, value = 0;
};

// The main column's values start at 33, one column left of their edit fields, and the tones at 68,
// level with theirs. The default result has kind 0, on which the callers draw no value.
ValuePlace value_place(const ChannelWorkingCopy& w, int field) {
  auto tone_kind = [](int16_t type) { return type == tone_ctcss ? kind_ctcss_tone : kind_dcs_code; };
  switch (field) {
    case rx_tone_type_field:
      return {kind_tone_type, 4, 33, 13, w.rx_tone_type};
    case tx_tone_type_field:
      return {kind_tone_type, 6, 33, 13, w.tx_tone_type};
    case time_out_field:
      return {kind_on_off, 7, 33, 3, w.tx_time_out_timer};
    case inhibit_field:
      return {kind_on_off, 8, 33, 3, w.tx_inhibit_timer};
    case lock_out_field:
      return {kind_lock_out, 9, 33, 18, w.lock_out};
    case emergency_flag_field:
      return {kind_no_yes, 10, 33, 3, w.emergency_flag};
    case low_power_field:
      return {kind_on_off, 11, 33, 3, w.tx_low_power};
    case ani_emergency_field:
      return {kind_ani_emergency, 12, 33, 9, w.ani_emergency};
    case rx_tone_field:
      return {tone_kind(w.rx_tone_type), 4, 68, 7, w.rx_tone_index};
    case tx_tone_field:
      return {tone_kind(w.tx_tone_type), 6, 68, 7, w.tx_tone_index};
    default:
      return {};
  }
}

void ChannelEditor::display_field(int field, int mode) {
  int16_t tone_type = field == rx_tone_field ? w_.rx_tone_type : w_.tx_tone_type;
  show_field_label(mode, dialog_channel_data, field, tone_type);
  ValuePlace v = value_place(w_, field);
  if (v.kind != 0) draw_value_text(mode, v.kind, v.row, v.col, v.width, v.value, 0);
}

void ChannelEditor::highlight_value(int field) {
  ValuePlace v = value_place(w_, field);
  if (v.kind != 0) draw_value_text(draw_highlighted, v.kind, v.row, v.col, v.width, v.value, 0);
}

// The field focus moves (from a button or another field) to a field.
void ChannelEditor::enter_field(int field) {
  // With a button in focus no field is highlighted, so there is nothing to restore. highlighted_
  // stays as it is, and Enter in the new field still runs that button.
  if (button_ == 0 && field_ != 0) display_field(field_, draw_normal);
  button_ = 0;
  field_ = field;
  display_field(field_, draw_highlighted);
}

void ChannelEditor::run() {
  handle_ = ui_free_window();
  if (handle_ == 0) return;
  open_window();
  show_channel();
  last_shortcut_ = 0;
  exit_ = false;

  while (!exit_) {
    // These defaults serve the two frequency fields: fixed-point input with 4 decimals. The
    // branches below replace them for a button and for the other kinds of field.
    int type = field_fixed, decimal = 4;
    if (button_ != 0) {
      type = field_none;
      decimal = 0;
    } else if (field_ == emergency_code_field) {
      type = field_code;
      decimal = 0;
    } else if (field_ == rx_tone_field || field_ == tx_tone_field) {
      type = field_listed;  // a tone or code may also be typed
      decimal = 0;
    } else if (field_ != rx_frequency_field && field_ != tx_frequency_field) {
      type = field_chosen;
      decimal = 0;
    }
    const int event = ui_wait_event(button_, button_ != 0 ? 0 : field_, type, decimal);
    switch (event) {
      case event_field_click:
        enter_field(ui_event_info(2));
        break;
      case event_esc:
        exit_ = true;
        break;
      // Enter runs the highlighted button from within a field as well: OK after opening, but Next
      // again after a Page Down.
      case event_enter:
        run_button(highlighted_);
        break;
      case event_button_click:
        run_button(ui_event_info(1));
        break;
      case event_tab:
        on_tab();
        break;
      case event_shift_tab:
        on_shift_tab();
        break;
      case event_home:
      case event_end:
      case event_page_up:
      case event_page_down: {
        const int shortcut = event == event_home      ? go_to_button
                             : event == event_end     ? copy_button
                             : event == event_page_up ? previous_button
                                                      : next_button;
        // Kept even if the action is cancelled or refused, so that the next Tab starts from this
        // button.
        last_shortcut_ = shortcut;
        run_button(shortcut);
        break;
      }
      default:
        // Arrows, plus, minus, space and typing act on a field, so they are dropped while a button
        // has the focus.
        if (button_ == 0) on_field_event(event);
        break;
    }
  }
  ui_close_window(handle_);
}

void ChannelEditor::on_field_event(int event) {
  switch (event) {
    case event_up:
    case event_down:
      move_up_down(event);
      break;
    case event_right:
      if (field_ == rx_tone_type_field && field_exists(rx_tone_field)) enter_field(rx_tone_field);
      if (field_ == tx_tone_type_field && field_exists(tx_tone_field)) enter_field(tx_tone_field);
      break;
    case event_left:
      if (field_ == rx_tone_field) enter_field(rx_tone_type_field);
      if (field_ == tx_tone_field) enter_field(tx_tone_type_field);
      break;
    case event_plus:
    case event_minus:
      step_field(event);
      break;
    case event_space:
      toggle_field();
      break;
    case event_typed:
      type_tone();
      break;
    default:
      break;
  }
}

// The highlighted button moves with the focus, so that Enter runs the button
// that has it.
void ChannelEditor::on_tab() {
  if (button_ != 0) {
    // A shortcut highlights its button without moving button_, so Tab catches up first. With the
    // focus on Cancel (2), a Home whose dialog is cancelled leaves 5 here, and Tab goes on to 6.
    if (last_shortcut_ != 0) button_ = last_shortcut_;
    // After the last button the focus returns to the fields, and OK is highlighted again so that
    // Enter stores the channel instead of opening the copy dialog.
    if (button_ == button_total) {
      ui_set_button_state(highlighted_, button_normal);
      highlighted_ = ok_button;
      ui_set_button_state(highlighted_, button_highlighted);
      enter_field(rx_frequency_field);
    } else {
      ui_set_button_state(highlighted_, button_normal);
      button_ = button_ + 1;
      highlighted_ = button_;
      ui_set_button_state(highlighted_, button_highlighted);
    }
  } else {
    display_field(field_, draw_normal);
    field_ = 0;
    // Coming from a field, Tab lands on the shortcut's own button and not on the one after it: 7
    // after a Page Down, OK when no shortcut was used.
    button_ = last_shortcut_ != 0 ? last_shortcut_ : ok_button;
    ui_set_button_state(highlighted_, button_normal);
    highlighted_ = button_;
    ui_set_button_state(highlighted_, button_highlighted);
  }
  last_shortcut_ = 0;
}

void ChannelEditor::on_shift_tab() {
  // Shift+Tab does nothing inside the fields. From OK it leads back to the RX frequency, with OK
  // still highlighted.
  if (button_ == 0) return;
  if (button_ == ok_button) {
    enter_field(rx_frequency_field);
    return;
  }
  ui_set_button_state(highlighted_, button_normal);
  button_ = button_ - 1;
  highlighted_ = button_;
  ui_set_button_state(highlighted_, button_highlighted);
}

void ChannelEditor::copy_rx_frequency_to_tx() {
  const std::string rx_text = ui_field_text(rx_frequency_field);
  // Keeps later arrow keys from copying again: with 151.25 the value is no longer below 1, while
  // an RX text of 0 leaves the next copy possible.
  tx_value_ = text_number(rx_text);
  // The edit field holds its own text, so it is closed and opened again with the new one. Place
  // and length repeat the entry in field_places and must change with it.
  ui_close_field(tx_frequency_field);
  ui_open_field(tx_frequency_field, rx_text, 5, 34, 0, 0, 8, 8);
  print_at(5, 34, rx_text);
}

// The first tone chosen on a channel shown without tones serves both ways.
void ChannelEditor::copy_rx_tone_to_tx() {
  tone_copy_latch_ = 1;
  w_.tx_tone_type = w_.rx_tone_type;
  w_.tx_tone_index = w_.rx_tone_index;
  display_field(tx_tone_type_field, draw_normal);
  open_field(tx_tone_field, " ");
  print_at(6, 51, tone_label(false, w_.tx_tone_type));
  display_field(tx_tone_field, draw_normal);
}

void ChannelEditor::move_up_down(int event) {
  const int from = field_;
  // Up and Down both trigger the copies, before the focus moves; Tab and a click do not. A TX
  // frequency below 1 counts as not set: with 0 loaded and 151.25 typed for RX, Down puts 151.25
  // into TX too.
  if (from == rx_frequency_field && tx_value_ < 1.0) copy_rx_frequency_to_tx();
  if (tone_copy_latch_ == 0 && ((from == rx_tone_type_field && w_.rx_tone_type > tone_none) ||
                                (from == rx_tone_field && w_.tx_tone_type == tone_none))) {
    copy_rx_tone_to_tx();
  }
  int to = from;
  // The tone fields are not part of the sequence 1 to field_count_, so their neighbours are named:
  // the fields on the rows above and below.
  if (from == rx_tone_field) {
    to = event == event_up ? rx_frequency_field : tx_frequency_field;
  } else if (from == tx_tone_field) {
    to = event == event_up ? tx_frequency_field : time_out_field;
  } else {
    // field_count_ as the upper limit keeps the arrows away from field 11 while the Emergency Code
    // field is not open.
    step_value(event, to, 1, field_count_, 1);
  }
  enter_field(to);
}

void ChannelEditor::step_field(int event) {
  switch (field_) {
    case rx_tone_type_field:
      step_rx_tone_type(event);
      break;
    case tx_tone_type_field:
      step_tx_tone_type(event);
      break;
    case lock_out_field:
      step_value(event, w_.lock_out, lock_out_off, tone_busy_lock_out, 1);
      break;
    case ani_emergency_field:
      step_ani_emergency(event);
      break;
    case rx_tone_field:
      step_value(event, w_.rx_tone_index, 1, tone_index_limit(w_.rx_tone_type), 1);
      break;
    case tx_tone_field:
      step_value(event, w_.tx_tone_index, 1, tone_index_limit(w_.tx_tone_type), 1);
      break;
    default:
      return;
  }
  highlight_value(field_);
}

// A typed tone or code takes the place of the stepped one; the tone type, its
// label and the index range stay as they are.
void ChannelEditor::type_tone() {
  if (field_ != rx_tone_field && field_ != tx_tone_field) return;
  const bool rx = field_ == rx_tone_field;
  // The list belongs to the tone type of the focused side, so the index counts in the same list as
  // the stepped one. 0 means that nothing was chosen, and the old index stays.
  const int index = choose_typed(tone_typed_list(rx ? w_.rx_tone_type : w_.tx_tone_type));
  if (index == 0) return;
  (rx ? w_.rx_tone_index : w_.tx_tone_index) = static_cast<int16_t>(index);
  highlight_value(field_);
}

void ChannelEditor::step_rx_tone_type(int event) {
  const int16_t before = w_.rx_tone_type;
  int16_t& rx = w_.rx_tone_type;
  step_value(event, rx, tone_none, tone_dcs_noninvert, 1);
  // Without a tone there is nothing to pick, so the field and its label go. From here on
  // field_exists() reports the tone field as missing, and the right arrow no longer leads to it.
  if (rx == tone_none && before > tone_none) {
    ui_close_field(rx_tone_field);
    blank_at(4, 51, 25);
    w_.rx_tone_index = 1;
  }
  // The receive side decides: a transmit type that does not combine with the new receive type
  // falls back to none and loses its label and field, while the receive step stands.
  if (!tone_types_combine(rx, w_.tx_tone_type)) {
    w_.tx_tone_type = tone_none;
    print_at(6, 33, " NO TONE          ");
    blank_at(6, 51, 25);
    ui_close_field(tx_tone_field);
  }
  if (before == tone_none && rx > tone_none) open_field(rx_tone_field, " ");
  // The index starts at 1 again when the list it counts in changes, that is, on reaching CTCSS or
  // on coming to DCS from another kind. Between the two DCS types the list is the same, so index
  // 40 stays 40 and the label still fits.
  if (rx == tone_ctcss || (is_tone_type_dcs(rx) && !is_tone_type_dcs(before))) {
    w_.rx_tone_index = 1;
    print_at(4, 51, tone_label(true, rx));
    display_field(rx_tone_field, draw_normal);
  }
}

void ChannelEditor::step_tx_tone_type(int event) {
  const int16_t before = w_.tx_tone_type;
  int16_t& tx = w_.tx_tone_type;
  step_value(event, tx, tone_none, tone_dcs_noninvert, 1);
  // Past a type that the receive tone does not combine with: CTCSS after
  // DCS, DCS INVERT after CTCSS.
  if (!tone_types_combine(w_.rx_tone_type, tx)) tx = w_.rx_tone_type == tone_ctcss ? tone_none : tone_dcs_invert;
  // Tests the type after the correction above, not the raw step. With CTCSS on both sides, a plus
  // that reaches DCS INVERT is turned into no tone, and the tone field has to close.
  if (tx == tone_none && before > tone_none) {
    ui_close_field(tx_tone_field);
    blank_at(6, 51, 25);
    w_.tx_tone_index = 1;
  }
  if (before == tone_none && tx > tone_none) {
    open_field(tx_tone_field, " ");
    w_.tx_tone_index = 1;
  }
  if (tx == tone_ctcss || (is_tone_type_dcs(tx) && !is_tone_type_dcs(before))) {
    w_.tx_tone_index = 1;
    print_at(6, 51, tone_label(false, tx));
    display_field(tx_tone_field, draw_normal);
  }
}

// Lowering field_count_ takes field 11 out of the arrow keys, the checks and field_exists(). The
// ANI/Emergency value is left to the callers, which change it right after the call.
void ChannelEditor::remove_emergency_code_field() {
  ui_close_field(emergency_code_field);
  field_count_ = 10;
  blank_at(13, 3, 68);
}

void ChannelEditor::step_ani_emergency(int event) {
  int16_t& ani = w_.ani_emergency;
  // The code field is removed before the step in either direction. The end of the method opens it
  // again if the step leads back to EMERGENCY.
  if (ani == ani_emergency_emergency) remove_emergency_code_field();
  if (w_.emergency_flag == on) {
    step_value(event, ani, ani_emergency_off, ani_emergency_emergency, 1);
  } else {
    // EMERGENCY belongs to the emergency channel only.
    ani = ani == ani_emergency_off ? ani_emergency_ani : ani_emergency_off;
  }
  if (ani == ani_emergency_emergency) {
    print_at(13, 3, emergency_code_label);
    ui_open_field(emergency_code_field, w_.emergency_code, 13, 34, 0, 0, 32, 32);
    field_count_ = 11;
  }
}

void ChannelEditor::toggle_field() {
  auto toggle = [](int16_t& v) { v = v == off ? on : off; };
  switch (field_) {
    case time_out_field:
      toggle(w_.tx_time_out_timer);
      break;
    case inhibit_field:
      toggle(w_.tx_inhibit_timer);
      break;
    case low_power_field:
      toggle(w_.tx_low_power);
      break;
    case emergency_flag_field:
      toggle_emergency_flag();
      break;
    default:
      return;
  }
  highlight_value(field_);
}

void ChannelEditor::toggle_emergency_flag() {
  if (w_.emergency_flag == on) {
    w_.emergency_flag = off;
    // Turning the flag off takes EMERGENCY signalling with it, since step_ani_emergency() offers
    // that value only while the flag is on. The text on row 12 is printed here because
    // toggle_field() redraws only the focused field, which is the flag.
    if (w_.ani_emergency == ani_emergency_emergency) {
      remove_emergency_code_field();
      print_at(12, 33, " OFF        ");
      w_.ani_emergency = ani_emergency_off;
    }
  } else {
    w_.emergency_flag = on;
  }
  // This only informs: the flag is already on, and no answer is read. Channel A is not touched at
  // this point, as the change is still confined to w_.
  if (w_.emergency_flag == on && current_channel >= 1 && current_channel <= 12) {
    ui_beep();
    ui_alert(print_cut,
             "  By selecting this channel as an|  emergency channel, channel A will|"
             "  automatically be a duplicate of|  this channel|",
             9, 21, 15, 58, "OK", "", "");
  }
}

void ChannelEditor::run_button(int button) {
  if (button < 1 || button > button_total) return;
  // The highlight moves before the action, so the button is marked while its dialog is open.
  // button_ keeps its value, so a click or shortcut by itself does not take the focus away from a
  // field.
  if (highlighted_ != button) ui_set_button_state(highlighted_, button_normal);
  highlighted_ = button;
  ui_set_button_state(highlighted_, button_highlighted);
  switch (button) {
    case ok_button:
      // A refused channel keeps the window open. Cancel and Esc leave without storing the shown
      // channel, but channels left earlier by paging have already been stored.
      if (store_channel(current_channel)) exit_ = true;
      break;
    case cancel_button:
      exit_ = true;
      break;
    case help_button:
      help_topic = help_channel_editor;
      show_help();
      break;
    case clear_button:
      clear_channel();
      break;
    case go_to_button:
      go_to_channel();
      break;
    case previous_button:
      page(event_minus);
      break;
    case next_button:
      page(event_plus);
      break;
    case copy_button:
      copy_channel();
      break;
    default:
      break;
  }
}

void ChannelEditor::clear_channel() {
  // Result 1 reloads the channel, and unsaved edits go with it. On any other result w_ and the
  // typed texts stay as they are.
  if (clear_channels(clear_current_asking) == 1) {
    update_channel_count();
    show_channel();
  } else {
    enter_field(rx_frequency_field);
  }
}

void ChannelEditor::go_to_channel() {
  const int16_t edited = current_channel;
  // Checked before the dialog, so that the operator does not choose a channel only to be refused
  // afterwards. store_channel() repeats the checks on its own.
  if (!channel_passes_checks()) return;
  if (go_to_channel_dialog(w_.emergency_flag) != 1) return;
  const int16_t chosen = current_channel;
  // The dialog has already changed current_channel. It is set back for the store, so that a
  // refusal leaves the editor on the channel it still shows. Going from 3 to 7, the variable runs
  // 3, 7, 3, 7.
  current_channel = edited;
  if (!store_channel(edited)) return;
  current_channel = chosen;
  show_channel();
}

void ChannelEditor::page(int event) {
  const int16_t edited = current_channel;
  // Paging stores the channel even if nothing was changed, and a refusal stops the move. The
  // number is stepped only afterwards, within 1 to channel_count.
  if (!store_channel(edited)) return;
  int16_t next = edited;
  step_value(event, next, 1, channel_count, 1);
  current_channel = next;
  show_channel();
}

void ChannelEditor::copy_channel() {
  // A separate copy receives the typed texts, so w_ is unchanged if the dialog is cancelled. The
  // code field exists only with EMERGENCY chosen; otherwise a blank is passed.
  ChannelWorkingCopy working = w_;
  working.rx_text = ui_field_text(rx_frequency_field);
  working.tx_text = ui_field_text(tx_frequency_field);
  working.emergency_code = w_.ani_emergency == ani_emergency_emergency ? ui_field_text(emergency_code_field)
                                                                       : std::string(" ");
  int failing_field = 0;
  const int result = copy_channel_dialog(working, failing_field);
  // Only a copy onto the shown channel makes the window out of date. After a copy to another
  // channel, editing goes on with nothing redrawn.
  if (result == copy_overwrote_shown_channel) {
    show_channel();
  } else if (result == copy_working_copy_refused) {
    enter_field(failing_field);
  }
}

// The checks of a channel that has a receive frequency, in field order, then
// the codes its signalling needs. On a refusal the failing field gets the focus.
bool ChannelEditor::channel_passes_checks() {
  const std::string rx_text = ui_field_text(rx_frequency_field);
  if (text_number(rx_text) <= 0) return true;  // stored as the empty channel
  const std::string tx_text = ui_field_text(tx_frequency_field);
  const std::string code = field_count_ == 11 ? ui_field_text(emergency_code_field) : w_.emergency_code;
  for (int f = 1; f <= field_count_; ++f) {
    // Fields 1 and 2 are checked with the RX text, 3 to 6 with the TX text, and 11 with the code;
    // the Time-out Timer, field 5, thus goes with the TX frequency. The first refusal ends the
    // loop.
    const std::string text = f <= 2 ? rx_text : f <= 6 ? tx_text : f == 11 ? code : "";
    if (check_channel_field(f, w_.rx_tone_type, w_.tx_tone_type, w_.tx_time_out_timer, w_.tx_inhibit_timer,
                            w_.lock_out, w_.ani_emergency, text) != 0) {
      enter_field(f);
      return false;
    }
  }
  const FieldRefusal refusal = signalling_refusal(w_.ani_emergency, code);
  if (refusal.refused()) {
    ui_alert(print_centred, refusal.text, refusal.row1, refusal.col1, refusal.row2, refusal.col2, "OK", "", "");
    enter_field(ani_emergency_field);
    return false;
  }
  return true;
}

void ChannelEditor::make_working_copy_empty() {
  blank_at(4, 50, 26);
  blank_at(6, 50, 26);
  // These tests need the old tone types, so they come before the reset. After it both are
  // tone_none, and the tone fields would stay open.
  if (w_.rx_tone_type > tone_none) ui_close_field(rx_tone_field);
  if (w_.tx_tone_type > tone_none) ui_close_field(tx_tone_field);
  if (w_.ani_emergency == ani_emergency_emergency) blank_at(13, 3, 68);
  // The defaults also turn the emergency flag off, and store_channel() passes that on with the
  // empty record.
  w_ = ChannelWorkingCopy{};
  w_.rx_text = "0.0";
  w_.tx_text = "0.0";
}

bool ChannelEditor::store_channel(int channel) {
  if (!channel_passes_checks()) return false;
  if (text_number(ui_field_text(rx_frequency_field)) <= 0) {
    // Without a receive frequency the channel is empty, whatever else was set.
    // The designation goes only if this channel holds it (below).
    make_working_copy_empty();
  } else {
    w_.rx_text = ui_field_text(rx_frequency_field);
    w_.tx_text = ui_field_text(tx_frequency_field);
    // Only with EMERGENCY is there an edit field to read. Otherwise the code goes into the record
    // as it was loaded.
    if (w_.ani_emergency == ani_emergency_emergency) {
      std::string code = trim_right_blanks(ui_field_text(emergency_code_field));
      w_.emergency_code = code.empty() ? " " : code;
    }
  }
  store_channel_record(record_from_working_copy(w_), channel, w_.emergency_flag);
  return true;
}

}  // namespace

void edit_channels(int first_field) {
  ChannelEditor editor(first_field);
  editor.run();
}

void edit_refused_data(int16_t channel, int field) {
  if (channel == 0) {
    edit_common_data();
    return;
  }
  // load_working_copy() finds its record through this variable, so it must be set before the
  // editor opens. It is not restored afterwards.
  current_channel = channel;
  edit_channels(field);
}

}  // namespace qm590
