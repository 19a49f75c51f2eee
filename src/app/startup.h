#pragma once
// From the command line to the main loop: the start-up sequence, display.cfg,
// the choice of the serial port and the two colour sets of the main screen.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "link/ports_conf.h"
#include "model/app_config.h"

namespace qm590 {

inline constexpr const char* config_file_name = "display.cfg";

// The first two numbers of a display.cfg. False when the text does not hold
// two numbers of 16 bits (then nothing is set).
bool parse_config(std::string_view text, int16_t& monitor, int16_t& com_port);
// The two lines of display.cfg, each ending in CR LF.
std::string config_text(const AppConfig& config);
// Fills app_config from display.cfg; a missing or unreadable file gives a
// monochrome monitor on COM1.
void read_config();
// The port for Program and Read: COM1 whenever it is there.
int16_t choose_port(int16_t mask);

// What stands for COM1 and COM2 before detection: the --com1/--com2 option
// when given, else the device kept in ports.conf, else "" (the built-in
// candidates). A kept device that is absent makes its port absent, as an
// option's device does.
std::array<std::string, 2> port_choices(const std::string& com1_option, const std::string& com2_option,
                                        const link::KeptPorts& kept);
// The same with ports.conf read from its place, handed to the serial driver
// for the detection of the start-up. What is wrong with the file goes
// unsaid here: the full screen has nowhere to say it before it starts, and
// an unusable device is named when Program or Read finds no port.
void configure_ports(const std::string& com1_option, const std::string& com2_option);

// The colours of the main screen and of the seven menu roles, in the order
// menu_colours takes them.
struct MenuColours {
  int text, background, access_key, disabled, selected_text, selected_background, selected_access_key;
};
struct ColourSet {
  int screen_fore, screen_back;
  MenuColours menu;
};
const ColourSet& colour_set(bool colour);

// The whole run of the full-screen tool on the terminal installed: the
// start-up sequence, then the main loop until the operator confirms Exit.
void run_program();

}  // namespace qm590
