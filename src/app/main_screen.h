#pragma once
// The main screen: the menu bar on row 1 over an empty screen, the main loop
// that runs each chosen command to its end, the SetUp choices and the exit.

namespace qm590 {

// Set by File, Exit; the loop then asks before the program ends.
extern bool exit_requested;
// The signal (SIGTERM, SIGHUP) that stopped a transfer, 0 when none did: the
// loop then ends without asking, and the program with status 128 + n once
// the terminal is restored.
extern int ended_by_signal;

// Sets the monitor type, builds and draws the menu bar over a cleared screen
// in the colours of that monitor type.
void build_main_screen(bool colour);
// The entries, marks, short-cut keys and colours of the menu bar, laid out.
void build_menu_bar(bool colour);
// Runs the command of the pending menu choice.
void dispatch_command();
// Reads keys through the menu bar and runs the chosen commands until the
// operator confirms Exit or leaves from the request to enlarge the terminal;
// then writes display.cfg and clears the screen.
void main_loop();
// Writes the start-up settings to display.cfg, reporting a disk error.
void write_config();

}  // namespace qm590
