#pragma once
// SerialPort: the serial line to the PB770 box and the radio. COM1 and COM2
// stand for Linux tty devices: the --com1/--com2 devices when given, else the
// built-in UARTs (COM1 /dev/ttyS0 then /dev/ttyS2, COM2 /dev/ttyS1 then
// /dev/ttyS3), never a port that carries the system console. Pauses wait for
// absolute deadlines on the platform clock; time-outs count timer ticks.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace qm590 {

// The base addresses stand for the devices: 0x3F8 and 0x2F8 for the first
// candidate of a port (or the device given by option), 0x3E8 and 0x2E8 for
// the second.
inline constexpr int16_t com1_primary = 0x3F8;
inline constexpr int16_t com1_secondary = 0x3E8;
inline constexpr int16_t com2_primary = 0x2F8;
inline constexpr int16_t com2_secondary = 0x2E8;

// What the command line says of a port: "" use the built-in candidates,
// "none" the port is absent, anything else the device to use.
void serial_configure_ports(const std::string& com1_option, const std::string& com2_option);

// The pauses wait for deadlines instead of counting loops, so calibration
// measures nothing: it fixes the delay unit at a thousandth of a tick, and the
// pauses keep their shape in that unit (a short pause is loops_per_tick steps
// of 1/8 unit, the byte pause loops_per_tick div 10 whole units).
inline constexpr uint32_t delay_units_per_tick = 1000;
extern uint32_t loops_per_tick;

// Measures the delay unit against one timer tick (at least 1); once at start-up.
uint32_t serial_calibrate();
// Looks for the two ports without writing to them or changing their settings.
// A base is written only when its port is found.
void serial_detect_ports(int16_t& port_mask, int16_t& com1_base, int16_t& com2_base);
// The device that a base found by detection stands for ("" when unknown).
std::string serial_device_for_base(int16_t base);

// Where detection looks. Tests put pseudo-terminals, missing paths and a
// console list of their own here; the program keeps the defaults.
struct PortProbe {
  // The first and second built-in candidate of COM1 and of COM2.
  std::array<std::string, 2> com1_candidates{"/dev/ttyS0", "/dev/ttyS2"};
  std::array<std::string, 2> com2_candidates{"/dev/ttyS1", "/dev/ttyS3"};
  std::string console_list = "/sys/class/tty/console/active";
  std::function<bool(const std::string&)> has_uart;     // built-in candidates
  std::function<bool(const std::string&)> is_terminal;  // devices given by option
};
// The probe that the program uses: the kernel's names and checks.
PortProbe default_port_probe();
void serial_use_probe(const PortProbe& probe);

}  // namespace qm590
