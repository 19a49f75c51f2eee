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
