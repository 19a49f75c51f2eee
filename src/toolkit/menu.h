#pragma once
// The pull-down menu bar on screen row 1, its short-cut keys, and the key
// reader of the main loop, which turns keys and clicks into menu choices.

#include <string>

namespace qm590 {

inline constexpr int max_menus = 10;
inline constexpr int max_menu_items = 20;

// Entry states.
inline constexpr int menu_empty = -1;
inline constexpr int menu_disabled = 0;
inline constexpr int menu_enabled = 1;
inline constexpr int menu_marked = 2;

// menu_read_key's answer when a choice is pending.
inline const std::string menu_choice_pending = "menu";

void menu_init();
void menu_colours(int text, int background, int access_key, int disabled, int selected_text,
                  int selected_background, int selected_access_key);
void menu_set_entry(int menu, int item, int state, const std::string& text, int access_key);
void menu_set_state(int menu, int item, int state);
void menu_set_shortcut(int menu, int item, const std::string& key);
void menu_enable_shortcuts();
// Lays out the bar. Answers false when the bar is longer than the screen (the
// message has then been shown and the program must end).
bool menu_prepare();
void menu_show();
// Waits for a key (sleeping on the terminal) and answers it, or
// menu_choice_pending when a short-cut, a menu or the mouse chose an item.
// F10 stands in for Alt pressed and released alone; Alt with a letter opens
// the menu of that access letter (a letter of no menu is answered as a key).
// The left button pressed on a title opens its menu; pressed on an item it
// chooses the item; pressed elsewhere it leaves the menu bar.
std::string menu_read_key();
// 0: the pending menu, which becomes the last choice; 1: its item;
// 2: -1 while a choice is pending, else 0.
int menu_check(int n);

// The parts of menu_read_key, for the event loop of windows that are not
// modal: a key read elsewhere (answers it, or menu_choice_pending), and a
// press of the left button (true when it led to a choice).
std::string menu_take_key(const std::string& key);
bool menu_take_press(int row, int col);

// For tests and the dispatch table: an entry's state and text.
int menu_entry_state(int menu, int item);
const std::string& menu_entry_text(int menu, int item);
// The first and last column of a title on row 1 after menu_prepare.
int menu_title_column(int menu);
int menu_title_last_column(int menu);

}  // namespace qm590
