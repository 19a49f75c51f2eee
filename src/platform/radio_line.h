#pragma once
// Terminals that are never a radio's line, whatever name they are given:
// the terminal this program runs in (its controlling terminal, or the one
// its standard input or output is), /dev/tty (the controlling terminal of
// whoever opens it), the virtual consoles (/dev/tty0, /dev/tty1 ...) and
// /dev/console. Box commands written to one of them would reach the
// technician's own screen, or re-set a console's line. They are told by the
// device numbers of the node, which is looked at, never opened.

#include <optional>
#include <string>
#include <vector>

namespace qm590::platform {

struct DeviceNumber {
  unsigned major = 0;
  unsigned minor = 0;
  bool operator==(const DeviceNumber&) const = default;
};

// The terminals of this process: its controlling terminal and the
// terminals of its standard input, output and error. Tests put their own
// in place with use_own_terminals; std::nullopt goes back to the process's.
std::vector<DeviceNumber> own_terminals();
void use_own_terminals(std::optional<std::vector<DeviceNumber>> numbers);

// Why a character device of these numbers is not a radio's line ("the
// terminal this program runs in", "a virtual console", ...); "" when it may
// be one.
std::string not_a_radio_line(DeviceNumber number, const std::vector<DeviceNumber>& own);
// The same for a device path on this machine: its node's numbers, through
// any link, against own_terminals(). "" also when it is no character device.
std::string device_not_a_radio_line(const std::string& device);
// How messages and the listing begin the refusal: "not a radio's line: "
// and then the reason above.
inline constexpr const char* not_a_radio_line_words = "not a radio's line: ";

// The numbers of a character device's node, through any link.
std::optional<DeviceNumber> character_device_number(const std::string& device);

}  // namespace qm590::platform
