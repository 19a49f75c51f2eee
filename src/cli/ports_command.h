#pragma once
// qm590 ports [DEVICE...]: the serial devices of the machine, or the devices
// named, a line each: the device, its /dev/serial/by-id/ name, what it is,
// the COM port it stands for now and whether the program can use it.
// qm590 ports --set com1|com2 DEVICE|none: keeps the device in ports.conf for
// the full screen (when --com1/--com2 are not given) and for the transfer
// commands (when --port is not given).

#include <iosfwd>
#include <string>
#include <vector>

#include "link/port_inventory.h"

namespace qm590 {

// A device of the listing, its values as the table shows them (without the
// table's "-" for nothing).
struct PortRow {
  std::string device;
  std::string by_id;
  std::string kind;
  std::vector<std::string> ports;  // "COM1", "COM2": what it stands for now
  link::PortState state = link::PortState::free;
  std::string state_text;  // "free", "locked by PID 812 (minicom)", ...
  bool usable = true;      // the program may use it
};
// What COM1 or COM2 stands for, and where that comes from.
struct ComPortLine {
  std::string port;    // "COM1"
  std::string device;  // "" when absent or none
  std::string source;  // "kept", "built-in", "none", "absent"
  std::string text;    // the listing's line: "COM1: /dev/pts/3, kept in PATH"
};

// The arguments after the command's name. 0 after a listing or a kept
// device, 1 when the device cannot be kept or the file not written, 2 on a
// usage error.
int ports_command(const std::vector<std::string>& args);
// The same on a view of the machine and a ports.conf of its own.
int run_ports_command(const std::vector<std::string>& args, const link::SystemView& view,
                      const std::string& conf_path, std::ostream& out, std::ostream& err);

// The device the transfer commands use when no --port is given: the device
// kept for COM1, else the one kept for COM2; "" when neither is kept (or
// both are none). A kept device that is not there is passed over with a
// line on `err`, as is what is wrong with the file.
std::string kept_transfer_port(const link::SystemView& view, const std::string& conf_path, std::ostream& err);
// How to keep one, for the message that says none is kept.
inline constexpr const char* keep_a_port_hint = "keep one with: qm590 ports --set com1 DEVICE";

}  // namespace qm590
