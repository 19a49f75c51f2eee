#pragma once
// Buttons, edit fields and the dialog event loop, the alert box and the list
// box. A dialog is a loop around ui_wait_event: it reads each event with
// ui_event_info and decides the focus, the highlight and the meaning of keys.

#include <string>
#include <vector>

namespace qm590 {

inline constexpr int max_buttons = 50;
inline constexpr int max_fields = 20;

// Button types and push-button states.
inline constexpr int button_push = 1;
inline constexpr int button_check_box = 2;
inline constexpr int button_option = 3;
inline constexpr int button_area = 4;
inline constexpr int button_area_2 = 5;
inline constexpr int button_vscroll = 6;
inline constexpr int button_hscroll = 7;
inline constexpr int button_normal = 1;
inline constexpr int button_highlighted = 2;
inline constexpr int button_pressed = 3;

// Field types of ui_wait_event.
inline constexpr int field_none = 0;    // a button has the focus
inline constexpr int field_digits = 1;  // 0-9, overwriting
inline constexpr int field_fixed = 3;   // 0-9 with a fixed point, "_" for empty places
inline constexpr int field_code = 4;    // DTMF and name characters, inserted
inline constexpr int field_chosen = 6;  // nothing typed: "+" and "-" choose
// As type 6, and digits and "." choose a value of the dialog's list by its
// text (event_typed); nothing is typed into the field's own text.
inline constexpr int field_listed = 10;

// The character a field type stores for a typed one (letters of a code field
// upper-cased), or 0 when the field refuses it.
char ui_accepted_character(int type, char c);

// Event codes.
inline constexpr int event_button_click = 1;
inline constexpr int event_field_click = 2;
inline constexpr int event_other_window_click = 3;
inline constexpr int event_enter = 6;
inline constexpr int event_tab = 7;
inline constexpr int event_shift_tab = 8;
inline constexpr int event_esc = 9;
inline constexpr int event_up = 10;
inline constexpr int event_down = 11;
inline constexpr int event_left = 12;
inline constexpr int event_right = 13;
inline constexpr int event_space = 14;
inline constexpr int event_home = 16;
inline constexpr int event_end = 17;
inline constexpr int event_page_up = 18;
inline constexpr int event_page_down = 19;
inline constexpr int event_menu = 20;
inline constexpr int event_plus = 21;
inline constexpr int event_minus = 22;
inline constexpr int event_typed = 23;  // a digit or "." in a type 10 field: see ui_typed_text
// A stop signal came while a transfer waits at an alert: the alert answers 0.
inline constexpr int event_stop = 24;

struct ButtonRecord {
  int handle = 0;  // 0 while the slot is free
  int window = 0;
  int state = button_normal;
  std::string text;                            // up to 30 characters
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;  // relative to the window interior
  int type = button_push;
};

struct FieldRecord {
  int handle = 0;  // 0 while the slot is free
  int window = 0;
  int row = 0, col = 0;    // relative to the window interior
  int fore = 0, back = 0;  // 0 and 0: the window's text colours
  int visible = 0, maximum = 0;
  std::string text;  // always blank-padded to maximum
};

// Buttons and fields belong to the window current when they are opened; a
// handle names one within its window (a box over a dialog may reuse the
// dialog's handles), and the calls below act on the current window's.
// Check boxes and option buttons are set in state 2; a scroll bar's state is
// its thumb's place along the track, from 1.
void ui_open_button(int handle, int state, const std::string& text, int row, int col, int row2, int col2,
                    int type);
void ui_set_button_state(int handle, int state);
int ui_button_state(int handle);
void ui_open_field(int handle, const std::string& text, int row, int col, int fore, int back, int visible,
                   int maximum);
// The text as typed, trailing blanks included, cut at the first zero byte.
std::string ui_field_text(int handle);
// Handle 0 closes every field of the current window.
void ui_close_field(int handle);
// Closes the buttons and fields of a window (closing a window calls it).
void ui_close_window_controls(int window);
// True while some open window holds an edit field: a dialog that keeps a
// working copy (an editor, the save dialog) is open.
bool ui_fields_open();

// Waits for one event; the arguments are read, never changed. The cursor
// starts on the field's first place at every call. In a type 3 field the
// text holds "." at the decimal position (counted from 1) and "_" in every
// empty place. A click counts when the left button goes down.
int ui_wait_event(int current_button, int current_field, int field_type, int decimal_position);
// 0: the code of the last event; 1: the button clicked; 2: the field clicked.
int ui_event_info(int n);

// What has been typed into the current type 10 field so far, the key of the
// last event_typed included. It starts afresh when a key comes 1.5 s or more
// after the one before (on the program's clock), after any other key or
// click, and in another field.
std::string ui_typed_text();
// The dialog's list holds no value that the typed text begins: beeps and
// forgets the last key, so that what stays typed is what chose the value.
void ui_refuse_typed();
// The longest pause between two keys of one typed value.
inline constexpr int typing_pause_ms = 1500;

// One key if one is waiting, else the empty string; never waits.
std::string ui_inkey();
void ui_beep();

// Style is the print mode for every line; "|" ends a line. An empty b1 means
// one "OK" button; an empty b2 drops b3 too. Answers 1..3, or 0.
int ui_alert(int style, const std::string& text, int row1, int col1, int row2, int col2, const std::string& b1,
             const std::string& b2, const std::string& b3);
// Answers the entry chosen, 1..count, or 0 when cancelled.
int ui_list_box(const std::vector<std::string>& items, int count, int width);

}  // namespace qm590
