/*
 * Maps COM1 and COM2 to tty devices and reports each as a base address. The options and the probe
 * are file-level state that detection reads to fill found_ports, and the lookup by base answers
 * from that table alone. Options and probe therefore have to be set before detection, and lookups
 * come after it.
 */
#include "wriread/serial_port.h"

#include <vector>

#include "platform/serial_device.h"

namespace qm590 {

uint32_t loops_per_tick = 0;

namespace {

struct PortOption {
  std::string device;  // "" built-in candidates, "none" absent
};

std::array<PortOption, 2> port_options;
PortProbe probe = default_port_probe();

struct FoundPort {
  // 0 marks a port that was not found; detection and lookup both test for it.
  int16_t base = 0;
  std::string device;
};
// The devices found by the last detection, one per port.
std::array<FoundPort, 2> found_ports;

// Finds one port: the device given by option, else the first built-in
// candidate that is a real UART. Ports that carry the console are passed over
// before anything opens them.
FoundPort find_port(const PortOption& option, const std::array<std::string, 2>& candidates,
                    const std::array<int16_t, 2>& bases,
                    const std::vector<std::string>& consoles) {
  if (option.device == "none") return {};
  if (!option.device.empty()) {
    if (platform::carries_console(option.device, consoles)) return {};
    // A named device takes the first base whatever its path, so /dev/ttyUSB0 given for COM2
    // becomes 0x2F8. If it is refused, the built-in candidates are not tried.
    if (probe.is_terminal(option.device)) return {bases[0], option.device};
    return {};
  }
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (platform::carries_console(candidates[i], consoles)) continue;
    // Candidate and base share an index: COM1 found on /dev/ttyS2 gives 0x3E8.
    if (probe.has_uart(candidates[i])) return {bases[i], candidates[i]};
  }
  return {};
}

}  // namespace

PortProbe default_port_probe() {
  PortProbe p;
  p.has_uart = platform::tty_has_uart;
  p.is_terminal = platform::tty_is_terminal;
  return p;
}

void serial_use_probe(const PortProbe& p) { probe = p; }

void serial_configure_ports(const std::string& com1_option, const std::string& com2_option) {
  port_options = {PortOption{com1_option}, PortOption{com2_option}};
  // Results of an earlier detection no longer match the new options; lookups return "" until the
  // next one.
  found_ports = {};
}

uint32_t serial_calibrate() {
  loops_per_tick = delay_units_per_tick;
  return loops_per_tick;
}

void serial_detect_ports(int16_t& port_mask, int16_t& com1_base, int16_t& com2_base) {
  const auto consoles = platform::console_ttys(probe.console_list);
  found_ports[0] = find_port(port_options[0], probe.com1_candidates,
                             {com1_primary, com1_secondary}, consoles);
  found_ports[1] = find_port(port_options[1], probe.com2_candidates,
                             {com2_primary, com2_secondary}, consoles);
  if (found_ports[0].base != 0) com1_base = found_ports[0].base;
  if (found_ports[1].base != 0) com2_base = found_ports[1].base;
  // Bit 0 is COM1 and bit 1 is COM2: only COM2 found gives 2, both give 3.
  port_mask = static_cast<int16_t>((found_ports[0].base != 0 ? 1 : 0) |
                                   (found_ports[1].base != 0 ? 2 : 0));
}

std::string serial_device_for_base(int16_t base) {
  for (const auto& port : found_ports)
    if (base != 0 && port.base == base) return port.device;
  return "";
}

}  // namespace qm590
