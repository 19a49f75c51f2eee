#include "app/main_screen.h"

#include "app/startup.h"
#include "dialogs/channel_rules.h"
#include "dialogs/help.h"
#include "dialogs/wait_box.h"
#include "editors/channel_editor.h"
#include "editors/common_editor.h"
#include "file_dialogs/file_chooser.h"
#include "file_dialogs/load_data.h"
#include "file_dialogs/print_dialog.h"
#include "file_dialogs/save_dialog.h"
#include "files/data_file.h"
#include "files/data_sheet.h"
#include "journal/journal.h"
#include "model/app_config.h"
#include "model/defaults.h"
#include "platform/dos_files.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "toolkit/general.h"
#include "toolkit/menu.h"
#include "toolkit/mouse.h"
#include "toolkit/window.h"
#include "transfer/transfer.h"
#include "transfer/transfer_record.h"

namespace qm590 {
namespace {

constexpr int menu_file = 1;
constexpr int menu_data = 2;
constexpr int menu_transfer = 3;
constexpr int menu_setup = 4;

constexpr int setup_colour = 1;
constexpr int setup_monochrome = 2;
// Positions in the menu, not port numbers: when COM2 is the sole port found, it stands at
// setup_first_port.
constexpr int setup_first_port = 3;
constexpr int setup_second_port = 4;

// Item 0 is the title of its menu. access_key counts characters from 1, blanks included: 5 in "
// COM2" is the digit 2. Changing the leading blanks of a text therefore means changing this number
// too.
struct MenuEntry {
  int menu, item;
  const char* text;
  int access_key;
};

// Menus 1 to 4 in their order; the SetUp port entries follow the detection.
constexpr MenuEntry command_entries[] = {
    {1, 0, "File", 1},
    {1, 1, "Load      F4", 1},
    {1, 2, "Save      F2", 1},
    {1, 3, "Delete      ", 1},
    {1, 4, "Print     F5", 1},
    {1, 5, "-", 1},
    {1, 6, "Help      F1", 1},
    {1, 7, "Exit      Ctrl-X", 2},
    {2, 0, " Data", 2},
    {2, 1, "Clear          F3", 1},
    {2, 2, "Common Data    F9", 3},
    {2, 3, "Channel Data   F8", 2},
    {3, 0, " Transfer", 2},
    {3, 1, "Program      F6", 1},
    {3, 2, "Read         F7", 1},
    {4, 0, " SetUp", 2},
    {4, 1, " Color Monitor      ", 2},
    {4, 2, " Monochrome Monitor ", 2},
};

// The hint and the system's name and version: titles without items, so the
// layout shows them disabled.
constexpr MenuEntry name_entries[] = {
    {5, 0, "      Alt= Menu", 1},
    {6, 0, " ** QM590", 1},
    {7, 0, "V.1.1 **", 1},
};

constexpr const char* com1_entry = " COM1               ";
constexpr const char* com2_entry = " COM2               ";

// The key that works is the one given here; the "F4" in an entry's text is just a label. A changed
// key has to be changed in both tables.
struct Shortcut {
  int menu, item;
  std::string key;
};

const Shortcut shortcuts[] = {
    {1, 1, keys::f(4)}, {1, 2, keys::f(2)}, {1, 4, keys::f(5)}, {1, 6, keys::f(1)}, {1, 7, keys::ctrl_x},
    {2, 1, keys::f(3)}, {2, 2, keys::f(9)}, {2, 3, keys::f(8)}, {3, 1, keys::f(6)}, {3, 2, keys::f(7)},
};

// Every entry is set to menu_enabled, which wipes an earlier mark, so marks have to be set after
// this call.
void set_entries(const auto& entries) {
  for (const MenuEntry& e : entries) menu_set_entry(e.menu, e.item, menu_enabled, e.text, e.access_key);
}

void file_help() {
  help_topic = help_main_menu;
  show_help();
}

// Only raises the flag. The question is asked by main_loop once the pending choices have been run.
void request_exit() { exit_requested = true; }

void clear_all_channels() { clear_channels(clear_all_asking); }

// Channel Data always opens on channel 1.
void edit_channels_from_start() {
  current_channel = 1;
  edit_channels();
}

// Every transfer that reached the line leaves its entry in the journal. A
// journal that cannot be written does not trouble the full screen. A signal
// that stopped the transfer (SIGTERM, SIGHUP) ends the program once the
// entry is kept.
void keep_transfer(JournalWhat what, const TransferRun& run) {
  const bool named = !data_file_name.empty() && data_file_name != no_data_file;
  for (const PortOutcome& o : run.ports)
    keep_in_journal(what, o, what == JournalWhat::program && named ? data_file_name : "");
  if (run.stop_cause > 0) ended_by_signal = run.stop_cause;
}

// A refused data check opens the editor on what it refused.
void program_radio_from_menu() { keep_transfer(JournalWhat::program, program_command(edit_refused_data)); }

void read_radio_from_menu() { keep_transfer(JournalWhat::read, read_command()); }

// The colour monitor of display.cfg while NO_COLOR alone shows monochrome.
bool colour_kept_for_file = false;

void choose_colour_monitor() {
  colour_kept_for_file = false;
  menu_set_state(menu_setup, setup_colour, menu_marked);
  menu_set_state(menu_setup, setup_monochrome, menu_enabled);
  build_main_screen(true);
}

void choose_monochrome_monitor() {
  colour_kept_for_file = false;
  menu_set_state(menu_setup, setup_monochrome, menu_marked);
  menu_set_state(menu_setup, setup_colour, menu_enabled);
  build_main_screen(false);
}

// With one port the first entry is that port, already in use.
void choose_first_port() {
  menu_set_state(menu_setup, setup_first_port, menu_marked);
  // With port_mask 2 this entry is COM2 and com_port is already 2 from the start-up; setting it to
  // 1 would select a port that was not found.
  if (port_mask == 3) {
    menu_set_state(menu_setup, setup_second_port, menu_enabled);
    app_config.com_port = 1;
  }
}

void choose_second_port() {
  if (port_mask != 3) return;  // the entry exists only with both ports
  menu_set_state(menu_setup, setup_second_port, menu_marked);
  menu_set_state(menu_setup, setup_first_port, menu_enabled);
  app_config.com_port = 2;
}

// The functions take no arguments, so a command that needs one, or a value set beforehand, gets a
// small wrapper above.
struct MenuCommand {
  int menu, item;
  void (*run)();
};

// The command of each menu choice. Choices without a row (the separator, the
// hint and name titles) do nothing.
constexpr MenuCommand menu_commands[] = {
    {menu_file, 1, load_data},
    {menu_file, 2, save_data},
    {menu_file, 3, delete_data_file},
    {menu_file, 4, print_data_sheet},
    {menu_file, 6, file_help},
    {menu_file, 7, request_exit},
    {menu_data, 1, clear_all_channels},
    {menu_data, 2, edit_common_data},
    {menu_data, 3, edit_channels_from_start},
    {menu_transfer, 1, program_radio_from_menu},
    {menu_transfer, 2, read_radio_from_menu},
    {menu_setup, setup_colour, choose_colour_monitor},
    {menu_setup, setup_monochrome, choose_monochrome_monitor},
    {menu_setup, setup_first_port, choose_first_port},
    {menu_setup, setup_second_port, choose_second_port},
};

// Answer 1 is the first button, OK. With any other answer main_loop starts another round.
bool exit_confirmed() {
  return ui_alert(print_cut, "   Do you really want to go back to DOS ?|", 8, 18, 11, 62, "OK", "Cancel", "") == 1;
}

}  // namespace

bool exit_requested = false;
int ended_by_signal = 0;

void build_menu_bar(bool colour) {
  set_entries(command_entries);
  if (port_mask == 1 || port_mask == 3) menu_set_entry(menu_setup, setup_first_port, menu_enabled, com1_entry, 5);
  else if (port_mask == 2) menu_set_entry(menu_setup, setup_first_port, menu_enabled, com2_entry, 5);
  if (port_mask == 3) menu_set_entry(menu_setup, setup_second_port, menu_enabled, com2_entry, 5);

  menu_set_state(menu_setup, app_config.monitor == monitor_monochrome ? setup_monochrome : setup_colour,
                 menu_marked);
  if (port_mask == 1 || port_mask == 2) menu_set_state(menu_setup, setup_first_port, menu_marked);
  if (port_mask == 3)
    menu_set_state(menu_setup, app_config.com_port == 1 ? setup_first_port : setup_second_port, menu_marked);

  set_entries(name_entries);
  for (const Shortcut& s : shortcuts) menu_set_shortcut(s.menu, s.item, s.key);
  menu_enable_shortcuts();
  const MenuColours& c = colour_set(colour).menu;
  menu_colours(c.text, c.background, c.access_key, c.disabled, c.selected_text, c.selected_background,
               c.selected_access_key);
  menu_prepare();  // the last title ends at column 71: the bar always fits
}

void build_main_screen(bool colour) {
  // Set before build_menu_bar, which reads it for the mark. It also brings odd values into range:
  // a 7 from display.cfg arrives as true and is stored as monitor_colour.
  app_config.monitor = colour ? monitor_colour : monitor_monochrome;
  ui_mouse_hide();
  build_menu_bar(colour);
  const ColourSet& set = colour_set(colour);
  ui_clear_screen(set.screen_fore, set.screen_back);
  menu_show();
  ui_mouse_show();
}

void build_first_main_screen() {
  const bool colour = app_config.monitor != 0;
  const bool no_colour = platform::backend().no_colour_asked();
  colour_kept_for_file = colour && no_colour;
  build_main_screen(colour && !no_colour);
}

// Menu 2 with item 3, for example, runs edit_channels_from_start. A pair without a row falls
// through the loop and nothing is run.
void dispatch_command() {
  int menu = menu_check(0);
  int item = menu_check(1);
  for (const MenuCommand& command : menu_commands) {
    if (command.menu == menu && command.item == item) {
      command.run();
      return;
    }
  }
}

void write_config() {
  platform::ReplacementFile file;
  platform::DiskError error = file.open(config_file_name);
  AppConfig kept = app_config;
  if (colour_kept_for_file) kept.monitor = monitor_colour;
  if (error == platform::DiskError::none) error = file.write(config_text(kept));
  if (error == platform::DiskError::none) error = file.commit();
  report_disk_error(error);
}

void main_loop() {
  for (;;) {
    exit_requested = false;
    while (!exit_requested && !platform::leave_requested() && ended_by_signal == 0) {
      menu_read_key();  // short-cut keys and the menu bar turn keys into choices
      while (menu_check(2) == -1 && ended_by_signal == 0) dispatch_command();
    }
    // Leaving from a terminal too small to show the question needs none, nor
    // does a signal that stopped a transfer.
    if (platform::leave_requested() || ended_by_signal != 0 || exit_confirmed()) break;
  }
  write_config();
  ui_mouse_hide();
  ui_clear_screen(15, 0);
  platform::refresh();
}

}  // namespace qm590
