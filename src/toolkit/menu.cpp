// The menu bar on row 1, its pull-downs, and the short-cut keys.
//
// A title's text starts at its first column; the title owns the two columns
// after its text too, and a selected title is drawn in the selected colours
// over all of them. A pull-down is a window of its own, one column left of
// its title: frame, a column for the mark, the item texts, frame.
//
// The mouse: pressing the left button on a title opens its pull-down;
// pressing it on an item chooses that item (a disabled one beeps); on the
// pull-down's frame or a separator it does nothing; anywhere else it leaves
// the menu bar. Releases do nothing.
#include "toolkit/menu.h"

#include <array>
#include <cctype>

#include "platform/keys.h"
#include "platform/terminal.h"
#include "toolkit/mouse.h"
#include "toolkit/screen_cells.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

// Keeps the menu tables, lays out and draws the bar, and turns keys and mouse presses into a
// pending choice. Entries are set first, then menu_prepare works out the columns and row counts
// that drawing, hit tests and title_enabled depend on, then menu_show paints the bar.
// menu_take_key can record a short-cut's item directly; otherwise it and menu_take_press start a
// MenuInteraction, which reads input itself until an item is chosen or the bar is left. choose
// stores the result in both cases, and menu_check hands it out once.
constexpr uint8_t mark = 175;              // "»"
constexpr int last_pull_down_column = 78;  // leaves room for the shadow
constexpr std::size_t title_length = 15, item_length = 30;
const std::string too_long_message = "Menu bar longer than screen!  Cannot function!";

struct Entry {
  int state = menu_empty;
  std::string text;
  int access_key = 0;
  std::string shortcut;
};

// Everything but the entries is worked out by menu_prepare; until then rows is 0 and the title
// counts as disabled.
struct Menu {
  std::array<Entry, max_menu_items + 1> entries;  // 0 is the title
  int first = 0, last = 0;                        // the title's columns on row 1
  int left = 0, right = 0;                        // the pull-down's frame columns
  int rows = 0;                                   // the last item that is not empty
};

struct Colours {
  int text = 0, background = 7, access_key = 15, disabled = 8;
  int selected_text = 7, selected_background = 0, selected_access_key = 15;
};

std::array<Menu, max_menus + 1> menus;  // slot 0 unused
Colours colours;
bool shortcuts_enabled = false;
// A choice waits in the pending pair until menu_check(0) moves it to the last pair.
bool choice_pending = false;
int pending_menu = 0, pending_item = 0;
int last_menu = 0, last_item = 0;

bool valid(int menu, int item) { return menu >= 1 && menu <= max_menus && item >= 0 && item <= max_menu_items; }

Entry& entry(int menu, int item) { return menus[menu].entries[item]; }

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// For a text that is empty or all blanks find_last_not_of gives npos, and npos + 1 wraps to 0,
// leaving an empty result.
std::string trimmed(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

// access_key counts from 1, so 1 in "File" gives "F". A place outside the text gives 0, which
// matches no typed letter.
char access_letter(const Entry& e) {
  if (e.access_key < 1 || e.access_key > static_cast<int>(e.text.size())) return 0;
  return upper(e.text[static_cast<std::size_t>(e.access_key - 1)]);
}

bool title_enabled(int menu) { return menus[menu].entries[0].state >= menu_enabled && menus[menu].rows > 0; }

bool is_separator(const Entry& e) { return e.text == "-"; }
// A disabled item is selectable, so the highlight can rest on it and choosing it beeps; separators
// and empty entries are passed over.
bool selectable(const Entry& e) { return e.state != menu_empty && !is_separator(e); }
bool enabled(const Entry& e) { return e.state >= menu_enabled && !is_separator(e); }

// The next enabled title from a menu in a direction, wrapping; the menu
// itself when there is no other.
int next_title(int menu, int direction) {
  // Adding 2 * max_menus keeps the dividend from going negative: menu 1 with direction -1 gives
  // max_menus. The last round comes back to the menu itself.
  for (int i = 1; i <= max_menus; ++i) {
    int m = (menu - 1 + direction * i + 2 * max_menus) % max_menus + 1;
    if (title_enabled(m)) return m;
  }
  return menu;
}

// item may be 0, meaning before the first: direction 1 then starts at item 1. With no rows the
// loop is skipped, and with it a division by zero.
int next_item(int menu, int item, int direction) {
  int rows = menus[menu].rows;
  for (int i = 1; i <= rows; ++i) {
    int k = (item - 1 + direction * i + 2 * rows) % rows + 1;
    if (selectable(entry(menu, k))) return k;
  }
  return item;
}

int title_at(int col) {
  for (int m = 1; m <= max_menus; ++m)
    if (entry(m, 0).state != menu_empty && col >= menus[m].first && col <= menus[m].last) return m;
  return 0;
}

// A text with its access letter picked out, in the given colours.
void draw_entry_text(int row, int col, const Entry& e, int fore, int access_fore, int back) {
  for (std::size_t i = 0; i < e.text.size(); ++i) {
    bool is_access = static_cast<int>(i) + 1 == e.access_key;
    put_cell(row, col + static_cast<int>(i), static_cast<uint8_t>(e.text[i]), is_access ? access_fore : fore,
             back);
  }
}

void draw_title(int menu, bool selected) {
  const Entry& e = entry(menu, 0);
  const Menu& m = menus[menu];
  int back = selected ? colours.selected_background : colours.background;
  for (int col = m.first; col <= m.last; ++col) put_cell(1, col, ' ', colours.text, back);
  if (!title_enabled(menu)) draw_entry_text(1, m.first, e, colours.disabled, colours.disabled, back);
  else if (selected) draw_entry_text(1, m.first, e, colours.selected_text, colours.selected_access_key, back);
  else draw_entry_text(1, m.first, e, colours.text, colours.access_key, back);
}

// The name a short-cut key carries at the end of its item's text.
std::string key_label(const std::string& key) {
  if (key == keys::ctrl_x) return "Ctrl-X";
  for (int n = 1; n <= 9; ++n)
    if (key == keys::f(n)) return "F" + std::to_string(n);
  return {};
}

char alt_letter(const std::string& key) {
  if (key.size() != 2 || key[0] != '\0') return 0;
  for (char c = 'A'; c <= 'Z'; ++c)
    if (keys::alt(c) == key) return c;
  return 0;
}

void choose(int menu, int item) {
  choice_pending = true;
  pending_menu = menu;
  pending_item = item;
}

// One run of the menu bar, from a selected title to a choice or to leaving.
class MenuInteraction {
 public:
  explicit MenuInteraction(int title) : title_(title) {}

  // True when an item was chosen.
  bool run(bool open_now) {
    platform::set_cursor(1, 1, false);
    draw_title(title_, true);
    if (open_now) open();
    while (!done_) {
      platform::Input in = platform::read_input(-1);
      if (in.kind == platform::InputKind::mouse) {
        if (mouse_pressed({in.mouse.row, in.mouse.col, in.mouse.left, in.mouse.right}))
          press(in.mouse.row, in.mouse.col);
      } else if (in.kind == platform::InputKind::key) {
        key(in.key);
      }
    }
    close();
    menu_show();
    return chosen_;
  }

 private:
  void key(const std::string& k) {
    if (k == keys::esc) {
      done_ = true;
    } else if (k == keys::f(10)) {  // stands in for Alt pressed and released alone
      // The first F10 closes the pull-down and leaves the title selected; the next one leaves the
      // bar.
      if (window_) close();
      else done_ = true;
    } else if (k == keys::left || k == keys::right) {
      // window_ is read before select_title closes the pull-down, so moving with one open opens
      // the neighbouring title's.
      select_title(next_title(title_, k == keys::left ? -1 : 1), window_ != 0);
    } else if (k == keys::down && !window_) {
      open();
    } else if ((k == keys::up || k == keys::down) && window_) {
      select_item(next_item(title_, item_, k == keys::up ? -1 : 1));
    } else if (k == keys::enter) {
      if (!window_) title_enabled(title_) ? open() : platform::beep();
      else try_choose(item_);
    } else if (!key_label(k).empty()) {
      if (!window_) return platform::beep();
      for (int i = 1; i <= menus[title_].rows; ++i) {
        // The item is found by the end of its text, not by its shortcut field: "Save F2" matches
        // F2. The size test comes first because the start position would wrap around for a shorter
        // text.
        const Entry& e = entry(title_, i);
        std::string text = trimmed(e.text);
        const std::string label = key_label(k);
        if (selectable(e) && text.size() >= label.size() &&
            text.compare(text.size() - label.size(), label.size(), label) == 0)
          return try_choose(i);
      }
    } else if (char alt = alt_letter(k)) {
      // As Alt and then the letter: the open pull-down gives way to that letter's menu.
      open_title_of(alt);
    } else if (char letter = k.size() == 1 ? upper(k[0]) : 0; letter > ' ') {
      // this-> is needed as the local char hides the method of the same name.
      this->letter(letter);
    }
  }

  void letter(char letter) {
    if (!window_) return open_title_of(letter);
    for (int i = 1; i <= menus[title_].rows; ++i)
      if (selectable(entry(title_, i)) && access_letter(entry(title_, i)) == letter) return try_choose(i);
  }

  void open_title_of(char letter) {
    for (int m = 1; m <= max_menus; ++m)
      if (title_enabled(m) && access_letter(entry(m, 0)) == letter) return select_title(m, true);
  }

  void press(int row, int col) {
    if (row == 1) {
      int m = title_at(col);
      // A press on the title already open, on a disabled one or beside the titles does nothing;
      // row 1 does not leave the bar.
      if (m && title_enabled(m) && (m != title_ || !window_)) select_title(m, true);
      return;
    }
    const Menu& m = menus[title_];
    // With 4 items the frame is on rows 2 and 7 and the items on rows 3 to 6, so row - 2 gives 0
    // and 5 on the frame, which the range test drops.
    if (window_ && row >= 2 && row <= 3 + m.rows && col >= m.left && col <= m.right) {
      int item = row - 2;  // the frame and the separators take no click
      if (item >= 1 && item <= m.rows && col > m.left && col < m.right && selectable(entry(title_, item)))
        try_choose(item);
      return;
    }
    done_ = true;
  }

  void select_title(int menu, bool open_pull_down) {
    close();
    // The old title is redrawn before title_ changes, or its highlight would stay on the bar.
    draw_title(title_, false);
    title_ = menu;
    draw_title(title_, true);
    if (open_pull_down) open();
  }

  void select_item(int item) {
    int previous = item_;
    // item_ changes before the drawing because draw_item highlights the item equal to it; the
    // previous one is thus repainted plain.
    item_ = item;
    draw_item(previous);
    draw_item(item_);
  }

  void try_choose(int item) {
    select_item(item);
    if (!enabled(entry(title_, item))) return platform::beep();
    choose(title_, item);
    chosen_ = done_ = true;
  }

  void open() {
    if (window_ || !title_enabled(title_)) return;
    window_ = ui_free_window();
    if (window_ == 0) return platform::beep();
    const Menu& m = menus[title_];
    // These are the interior's corners; the frame lies one cell outside, on m.left, m.right and
    // rows 2 and 3 + m.rows.
    ui_open_window(window_, 3, m.left + 1, 2 + m.rows, m.right - 1, colours.text, colours.background, colours.text,
                   colours.background, colours.access_key, false, false, false, false, 1, "");
    item_ = next_item(title_, 0, 1);
    for (int i = 1; i <= m.rows; ++i) draw_item(i);
  }

  void close() {
    if (window_) ui_close_window(window_);
    window_ = 0;
  }

  void draw_item(int item) {
    if (!window_ || item < 1) return;
    const Entry& e = entry(title_, item);
    const Menu& m = menus[title_];
    int row = 2 + item;
    if (is_separator(e)) return ui_separator(item);
    bool selected = item == item_;
    int back = selected ? colours.selected_background : colours.background;
    int fore = selected ? colours.selected_text : colours.text;
    MouseHidden hidden;
    for (int col = m.left + 1; col < m.right; ++col) put_cell(row, col, ' ', fore, back);
    if (e.state == menu_empty) return;
    if (e.state == menu_marked) put_cell(row, m.left + 1, mark, fore, back);
    if (e.state == menu_disabled) draw_entry_text(row, m.left + 2, e, colours.disabled, colours.disabled, back);
    else
      draw_entry_text(row, m.left + 2, e, fore, selected ? colours.selected_access_key : colours.access_key, back);
  }

  int title_;
  int window_ = 0;
  int item_ = 0;
  bool done_ = false;
  bool chosen_ = false;
};

}  // namespace

void menu_init() {
  // Colours set by menu_colours are kept.
  for (auto& m : menus) m = Menu{};
  shortcuts_enabled = false;
  choice_pending = false;
  pending_menu = pending_item = last_menu = last_item = 0;
}

void menu_colours(int text, int background, int access_key, int disabled, int selected_text,
                  int selected_background, int selected_access_key) {
  colours = {text, background, access_key, disabled, selected_text, selected_background, selected_access_key};
}

void menu_set_entry(int menu, int item, int state, const std::string& text, int access_key) {
  if (!valid(menu, item)) return;
  Entry& e = entry(menu, item);
  e.state = state;
  e.text = text.substr(0, item == 0 ? title_length : item_length);
  e.access_key = access_key;
}

void menu_set_state(int menu, int item, int state) {
  // Draws nothing and leaves rows alone: filling an empty entry or emptying one needs menu_prepare
  // again.
  if (valid(menu, item)) entry(menu, item).state = state;
}

void menu_set_shortcut(int menu, int item, const std::string& key) {
  if (valid(menu, item)) entry(menu, item).shortcut = key;
}

void menu_enable_shortcuts() { shortcuts_enabled = true; }

bool menu_prepare() {
  int col = 2;
  for (int menu = 1; menu <= max_menus; ++menu) {
    Menu& m = menus[menu];
    Entry& title = m.entries[0];
    if (title.state == menu_empty) continue;
    int length = static_cast<int>(trimmed(title.text).size());
    // The last column a title takes is col + length + 1. "File" at column 2 takes 2 to 7, and the
    // next title starts at 8.
    if (col + length + 1 > platform::screen_cols) {
      platform::beep();
      ui_clear_screen(7, 0);
      ui_put_text(1, 1, too_long_message, 7, 0);
      platform::refresh();
      return false;
    }
    m.first = col;
    m.last = col + length + 1;
    col += length + 2;

    m.rows = 0;
    int widest = 0;
    for (int item = 1; item <= max_menu_items; ++item) {
      const Entry& e = m.entries[item];
      if (e.state == menu_empty) continue;
      // Ends as the number of the last filled item, so an empty one before it keeps a blank row.
      m.rows = item;
      widest = std::max(widest, static_cast<int>(e.text.size()));
    }
    // The stored state changes, so adding items later does not enable the title until its state is
    // set again.
    if (m.rows == 0) title.state = menu_disabled;
    // Two frame columns and the mark's column join the text. Widest 10 gives width 13; for a title
    // at column 70 the right edge would be 81, so the pull-down is shifted to columns 66 to 78.
    int width = widest + 3;
    m.left = m.first - 1;
    m.right = m.left + width - 1;
    if (m.right > last_pull_down_column) {
      m.right = last_pull_down_column;
      m.left = m.right - width + 1;
    }
  }
  return true;
}

void menu_show() {
  MouseHidden hidden;
  for (int col = 1; col <= platform::screen_cols; ++col) put_cell(1, col, ' ', colours.text, colours.background);
  for (int menu = 1; menu <= max_menus; ++menu)
    if (entry(menu, 0).state != menu_empty) draw_title(menu, false);
}

bool menu_take_press(int row, int col) {
  // False means either that the press was not on an enabled title or that the bar was left without
  // a choice.
  if (row != 1) return false;
  int menu = title_at(col);
  if (!menu || !title_enabled(menu)) return false;
  return MenuInteraction(menu).run(true);
}

std::string menu_take_key(const std::string& key) {
  // Entries without a short-cut hold an empty string, which an empty key would match.
  if (shortcuts_enabled && !key.empty())
    for (int menu = 1; menu <= max_menus; ++menu)
      for (int item = 1; item <= max_menu_items; ++item) {
        const Entry& e = entry(menu, item);
        if (e.shortcut == key && enabled(e)) {
          choose(menu, item);
          return menu_choice_pending;
        }
      }
  if (key == keys::f(10)) {
    // Starting from max_menus, the search begins at menu 1. With no enabled title it answers
    // max_menus, hence the test after it.
    int first = next_title(max_menus, 1);
    if (!title_enabled(first)) return {};
    return MenuInteraction(first).run(false) ? menu_choice_pending : std::string();
  }
  // F10 just selects the first title, while Alt with a letter opens the pull-down at once. A key
  // that fits nothing is returned unchanged.
  if (char letter = alt_letter(key))
    for (int menu = 1; menu <= max_menus; ++menu)
      if (title_enabled(menu) && access_letter(entry(menu, 0)) == letter)
        return MenuInteraction(menu).run(true) ? menu_choice_pending : std::string();
  return key;
}

// Waits for one input. An empty answer means it was used up without a choice or was no key.
std::string menu_read_key() {
  platform::Input in = platform::read_input(-1);
  if (in.kind == platform::InputKind::mouse) {
    bool pressed = mouse_pressed({in.mouse.row, in.mouse.col, in.mouse.left, in.mouse.right});
    return pressed && menu_take_press(in.mouse.row, in.mouse.col) ? menu_choice_pending : std::string();
  }
  if (in.kind != platform::InputKind::key) return {};
  return menu_take_key(in.key);
}

int menu_check(int n) {
  switch (n) {
    case 0:
      // Collects the choice once: a second call answers 0 until there is a new one. menu_check(1)
      // gives the item of the choice last collected, so 0 has to be asked first.
      if (!choice_pending) return 0;
      choice_pending = false;
      last_menu = pending_menu;
      last_item = pending_item;
      return last_menu;
    case 1:
      return last_item;
    case 2:
      return choice_pending ? -1 : 0;
    default:
      return 0;
  }
}

int menu_entry_state(int menu, int item) { return valid(menu, item) ? entry(menu, item).state : menu_empty; }

const std::string& menu_entry_text(int menu, int item) {
  // Static, so the reference returned for an invalid entry stays valid after the call.
  static const std::string none;
  return valid(menu, item) ? entry(menu, item).text : none;
}

// 0 also for a title menu_prepare has not laid out.
int menu_title_column(int menu) { return valid(menu, 0) ? menus[menu].first : 0; }

int menu_title_last_column(int menu) { return valid(menu, 0) ? menus[menu].last : 0; }

}  // namespace qm590
