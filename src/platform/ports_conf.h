#pragma once
// The serial devices kept for COM1 and COM2 from one run to the next, in
// $XDG_CONFIG_HOME/qm590/ports.conf (~/.config/qm590/ports.conf when it is not
// set): one line "com1 = DEVICE" for each port that has a device kept. DEVICE
// is the path as the user gave it, so a /dev/serial/by-id/ name finds the same
// adapter whatever ttyUSB number it has today, or "none" for a port kept
// absent. display.cfg keeps only the port's number, in its old format; the
// devices are kept here.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace qm590::platform {

// Two short lines; a file that says more is read this far and no further.
inline constexpr std::size_t ports_conf_limit = 4096;

struct KeptPorts {
  std::array<std::string, 2> device;  // COM1, COM2: "" when nothing is kept
};

// Where the file lies; empty when neither XDG_CONFIG_HOME nor a home
// directory gives it a place.
std::string ports_conf_path();

// The ports a text keeps. Lines that are not "comN = DEVICE" (N 1 or 2, the
// device an absolute path or "none") are passed over; a later line for a port
// wins. `warning` tells in one line what was passed over ("" when nothing).
KeptPorts parse_ports_conf(std::string_view text, std::string& warning);
// The file's text for the kept ports.
std::string ports_conf_text(const KeptPorts& kept);
// A device that a ports.conf line can hold.
bool keepable_device(std::string_view device);

// The file at `path`, read at most ports_conf_limit bytes of it. A missing
// file keeps nothing and is no fault; anything else wrong with it (empty,
// unreadable, too long, lines passed over) is said in `warning`, one line
// that names the file.
KeptPorts read_ports_conf(const std::string& path, std::string& warning);
// Replaces the file whole (temporary beside it, synced, renamed), making its
// folders (mode 0700) when they are missing. False with the reason in `error`.
bool write_ports_conf(const std::string& path, const KeptPorts& kept, std::string& error);

}  // namespace qm590::platform
