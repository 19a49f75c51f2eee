#pragma once
// The serial devices kept for COM1 and COM2 from one run to the next, in
// $XDG_CONFIG_HOME/qm590/ports.conf (~/.config/qm590/ports.conf when it is not
// set): one line "com1 = DEVICE" for each port that has a device kept. DEVICE
// is the path as the user gave it, so a /dev/serial/by-id/ name finds the same
// adapter whatever ttyUSB number it has today, or "none" for a port kept
// absent. Lines starting with "#" are comments, kept as they are when a port
// is set. display.cfg keeps only the port's number, in its old format; the
// devices are kept here. The file and its folder are the program's own
// (platform/own_files): never read or written through a link, never a pipe,
// never one that others may write.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace qm590::link {

// Two short lines; a file that says more is read this far and no further.
inline constexpr std::size_t ports_conf_limit = 4096;

struct KeptPorts {
  std::array<std::string, 2> device;  // COM1, COM2: "" when nothing is kept
};

// Where the file lies; empty when neither XDG_CONFIG_HOME nor a home
// directory gives it a place.
std::string ports_conf_path();

// The ports a text keeps. Lines that are not "comN = DEVICE" (N 1 or 2, the
// device an absolute path or "none"), comments or blank are passed over; a
// later line for a port wins. `warning` tells in one line what was passed
// over ("" when nothing).
KeptPorts parse_ports_conf(std::string_view text, std::string& warning);
// The text with the port's line set to the device (index 0 COM1, 1 COM2):
// the port's first line replaced and any later ones for it dropped, or a
// line added at the end; comments and the other port's lines stay as they
// are.
std::string ports_conf_with(std::string_view text, std::size_t index, const std::string& device);
// A device that a ports.conf line can hold.
bool keepable_device(std::string_view device);

// The file at `path`, read at most ports_conf_limit bytes of it. A missing
// file keeps nothing and is no fault; anything else wrong with it (empty,
// unreadable, too long, lines passed over) is said in `warning`, one line
// that names the file.
KeptPorts read_ports_conf(const std::string& path, std::string& warning);
// Keeps the device for the port in the file, replacing it whole (a
// temporary beside it, synced, renamed), and making its folders (mode 0700)
// when they are missing. A file that cannot be read, is too long or holds
// lines that are not its own is never replaced: false with the reason in
// `error`, one line that names the file, as for any other failure.
bool keep_port(const std::string& path, std::size_t index, const std::string& device, std::string& error);

}  // namespace qm590::link
