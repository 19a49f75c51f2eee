// The dialog event loop: one event per call, typing into the current field
// on the way. Clicks count when the left button goes down.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "platform/code_characters.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "toolkit/controls.h"
#include "toolkit/menu.h"
#include "toolkit/mouse.h"

namespace qm590 {
namespace {

int last_code = 0;
int last_button = 0;
int last_field = 0;

// The keys typed so far into one type 10 field, and when the last came.
struct Typing {
  std::string text;
  platform::TimePoint last{};
  int window = 0, field = 0;
};
Typing typing;

// Types whose value the dialog draws and "+" and "-" step.
bool chosen_type(int type) { return type == field_chosen || type == field_listed; }

bool typed_value_key(const std::string& k) {
  return k.size() == 1 && ((k[0] >= '0' && k[0] <= '9') || k[0] == '.');
}

void take_typed(char c, int window, int field) {
  const platform::TimePoint now = platform::clock().now();
  if (typing.window != window || typing.field != field ||
      now - typing.last >= std::chrono::milliseconds(typing_pause_ms)) {
    typing.text.clear();
  }
  typing.text += c;
  typing.last = now;
  typing.window = window;
  typing.field = field;
}

}  // namespace

void reset_typing() { typing = Typing{}; }

char ui_accepted_character(int type, char c) {
  auto upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool digit = c >= '0' && c <= '9';
  switch (type) {
    case field_digits:
    case field_fixed:
      return digit ? c : 0;
    case 2:  // hexadecimal digits
      return digit || (upper >= 'A' && upper <= 'F') ? upper : 0;
    case field_code:
      return platform::code_character(c);
    case 5:
      return upper == 'Y' || upper == 'N' ? upper : 0;
    case 7:
      return upper == 'C' || upper == 'T' ? upper : 0;
    case 8:
      return upper == 'U' || upper == 'V' ? upper : 0;
    case 9:
      return c == '0' || c == '1' ? c : 0;
    default:
      return 0;
  }
}

namespace {

// Typing in one field during one call of the event loop. Positions count
// from 0; a type-3 field's point position is never the cursor's.
class FieldEditor {
 public:
  FieldEditor(FieldRecord& field, int type, int decimal_position)
      : f_(field), type_(type), point_(type == field_fixed ? decimal_position - 1 : -1) {
    if (type_ == field_fixed) {
      // Empty places show as "_", the point stands at its position.
      for (int i = 0; i < size(); ++i) {
        char& c = f_.text[static_cast<std::size_t>(i)];
        if (i == point_) c = '.';
        else if (c == ' ') c = '_';
      }
    }
    first_ = std::clamp(step(-1, 1), 0, size() - 1);
    last_ = std::clamp(step(size(), -1), 0, size() - 1);
    cursor_ = first_;
    draw();
  }

  int screen_column(const WindowRecord& w) const { return screen_col(w, f_.col + cursor_ - offset()); }

  void key(const std::string& k) {
    if (type_ == field_none || chosen_type(type_)) {
      if (k.size() == 1) platform::beep();  // nothing is typed here
      return;
    }
    if (k == keys::left) {
      move(cursor_ == first_, step(cursor_, -1));
    } else if (k == keys::right) {
      move(cursor_ == last_, step(cursor_, 1));
    } else if (k == keys::backspace) {
      if (cursor_ == first_) return platform::beep();
      cursor_ = step(cursor_, -1);
      erase(cursor_);
    } else if (k == keys::del) {
      erase(cursor_);
    } else if (k.size() == 1) {
      type(k[0]);
    }
    draw();
  }

  // The field as dialogs draw it, from its first character.
  void finish() const {
    if (draws_text()) draw_field(f_);
  }

 private:
  int size() const { return f_.maximum; }
  char& at(int i) { return f_.text[static_cast<std::size_t>(i)]; }
  bool blank(char c) const { return c == ' ' || (type_ == field_fixed && c == '_'); }
  char empty() const { return type_ == field_fixed ? '_' : ' '; }

  // The next position from i in a direction, skipping the point; i itself
  // when there is none.
  int step(int i, int direction) const {
    for (int j = i + direction; j >= 0 && j < size(); j += direction)
      if (j != point_) return j;
    return i;
  }

  int offset() const { return std::clamp(cursor_ - f_.visible + 1, 0, size() - f_.visible); }

  void move(bool at_end, int to) {
    if (at_end) return platform::beep();
    cursor_ = to;
  }

  // Types 1 and 4 close the gap and pad with a blank; type 3 leaves "_".
  void erase(int i) {
    if (type_ == field_fixed) {
      at(i) = '_';
      return;
    }
    f_.text.erase(static_cast<std::size_t>(i), 1);
    f_.text.push_back(' ');
  }

  void type(char c) {
    if (type_ == field_fixed && c == '.') {
      if (point_ >= 0 && cursor_ == point_ - 1 && step(point_, 1) != point_) cursor_ = step(point_, 1);
      else platform::beep();
      return;
    }
    char stored = ui_accepted_character(type_, c);
    if (!stored) return platform::beep();
    if (type_ == field_code) {
      if (!blank(at(size() - 1))) platform::beep();  // the last character falls off
      f_.text.insert(static_cast<std::size_t>(cursor_), 1, stored);
      f_.text.resize(static_cast<std::size_t>(size()));
      cursor_ = step(cursor_, 1);
      return;
    }
    if (cursor_ == last_) {
      if (!blank(at(cursor_))) platform::beep();
      at(cursor_) = stored;
      return;
    }
    at(cursor_) = stored;
    cursor_ = step(cursor_, 1);
  }

  // A type 6 or 10 field only takes the focus: the dialog draws its value over it.
  bool draws_text() const { return type_ != field_none && !chosen_type(type_); }
  void draw() const {
    if (draws_text()) draw_field(f_, offset());
  }

  FieldRecord& f_;
  int type_;
  int point_;
  int first_ = 0, last_ = 0, cursor_ = 0;
};

// The event code of a key, 0 when the key has none here.
int key_code(const std::string& k, bool edit_mode, int field_type) {
  bool moves_choose = !edit_mode || chosen_type(field_type);
  struct Binding {
    const std::string& key;
    int code;
    bool always;
  };
  static const std::string plus = "+", minus = "-";
  const Binding bindings[] = {
      {keys::enter, event_enter, true},
      {keys::tab, event_tab, true},
      {keys::shift_tab, event_shift_tab, true},
      {keys::esc, event_esc, true},
      {keys::up, event_up, true},
      {keys::down, event_down, true},
      {keys::left, event_left, false},
      {keys::right, event_right, false},
      {keys::space, event_space, true},
      {keys::home, event_home, true},
      {keys::end, event_end, true},
      {keys::page_up, event_page_up, true},
      {keys::page_down, event_page_down, true},
      {plus, event_plus, false},
      {minus, event_minus, false},
  };
  for (const auto& b : bindings)
    if (k == b.key) return b.always || moves_choose ? b.code : 0;
  return 0;
}

// The event code of a press of the left button at a screen cell, 0 when it
// falls on the current window's frame or interior but on no control.
int click_code(int row, int col) {
  last_button = last_field = 0;
  const WindowRecord* w = ui_window(ui_current_window());
  if (!w || row < w->row1 - 1 || row > w->row2 + 1 || col < w->col1 - 1 || col > w->col2 + 1)
    return event_other_window_click;
  int r = row - w->row1 + 1, c = col - w->col1 + 1;
  if ((last_button = button_at(w->handle, r, c))) return event_button_click;
  if ((last_field = field_at(w->handle, r, c))) return event_field_click;
  return 0;
}

void show_cursor(const FieldEditor* editor, const FieldRecord* field, int current_button) {
  const WindowRecord* w = ui_window(ui_current_window());
  if (w && editor) {
    platform::set_cursor(screen_row(*w, field->row), editor->screen_column(*w), true);
    return;
  }
  const ButtonRecord* b = w ? find_button(w->handle, current_button) : nullptr;
  if (b && b->type == button_push)
    platform::set_cursor(screen_row(*w, b->row1), screen_col(*w, b->col1 + 2), true);
  else platform::set_cursor(1, 1, false);
}

}  // namespace

int ui_wait_event(int current_button, int current_field, int field_type, int decimal_position) {
  int window = ui_current_window();
  FieldRecord* field = current_field > 0 ? find_field(window, current_field) : nullptr;
  std::optional<FieldEditor> editor;
  // Keys reach a window that is not modal through the menu bar.
  const WindowRecord* w = ui_window(window);
  bool through_menu = !w || w->kind > 0;
  if (field) editor.emplace(*field, field_type, decimal_position);
  int code = 0;
  while (code == 0) {
    show_cursor(editor ? &*editor : nullptr, field, current_button);
    platform::Input in = platform::read_input(-1);
    if (in.kind == platform::InputKind::mouse) {
      if (!mouse_pressed({in.mouse.row, in.mouse.col, in.mouse.left, in.mouse.right})) continue;
      typing.text.clear();
      if (through_menu && in.mouse.row == 1) {
        if (menu_take_press(in.mouse.row, in.mouse.col)) code = event_menu;
        continue;
      }
      code = click_code(in.mouse.row, in.mouse.col);
      continue;
    }
    if (in.kind == platform::InputKind::stop) {
      code = event_stop;
      continue;
    }
    if (in.kind != platform::InputKind::key) continue;
    std::string key = through_menu ? menu_take_key(in.key) : in.key;
    if (key == menu_choice_pending) {
      typing.text.clear();
      code = event_menu;
      continue;
    }
    code = key_code(key, editor.has_value(), field_type);
    if (code == 0 && editor && field_type == field_listed && typed_value_key(key)) {
      take_typed(key[0], window, current_field);
      code = event_typed;
      continue;
    }
    typing.text.clear();  // any other key starts the typed value afresh
    if (code == 0 && editor) editor->key(key);
  }
  if (code != event_button_click && code != event_field_click) last_button = last_field = 0;
  last_code = code;
  if (editor) editor->finish();
  platform::set_cursor(1, 1, false);
  return code;
}

int ui_event_info(int n) {
  if (n == 1) return last_button;
  if (n == 2) return last_field;
  return last_code;
}

std::string ui_typed_text() { return typing.text; }

void ui_refuse_typed() {
  platform::beep();
  if (!typing.text.empty()) typing.text.pop_back();
}

std::string ui_inkey() {
  platform::Input in = platform::read_input(0);
  if (in.kind == platform::InputKind::mouse)
    mouse_update({in.mouse.row, in.mouse.col, in.mouse.left, in.mouse.right});
  return in.kind == platform::InputKind::key ? in.key : std::string();
}

void ui_beep() { platform::beep(); }

}  // namespace qm590
