#pragma once
// SerialPort: the serial line to the PB770 box and the radio. COM1 and COM2
// stand for Linux tty devices: the --com1/--com2 devices when given, else the
// built-in UARTs (COM1 /dev/ttyS0 then /dev/ttyS2, COM2 /dev/ttyS1 then
// /dev/ttyS3), never a port that carries the system console. Pauses wait for
// absolute deadlines on the platform clock; time-outs count timer ticks.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "wriread/byte_sender.h"

namespace qm590 {
namespace platform {
class SerialLine;
}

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
// Why the ports that the last detection did not find are absent: for each
// device looked at, why it was not taken ("/dev/ttyS0: system console: never
// used; /dev/ttyUSB0: no permission: ..."). Empty when both were found or
// were given as none.
std::string serial_port_problem();
// The same for COM1 (1) or COM2 (2) alone.
std::string serial_port_problem(int16_t com_port);

// Results of the two line set-ups; serial_error_message says more.
inline constexpr int16_t serial_ok = 0;
inline constexpr int16_t serial_no_device = 1;    // no device stands for the base, or it is gone
inline constexpr int16_t serial_busy = 2;         // another program has the device
inline constexpr int16_t serial_denied = 3;       // no permission to open the device
inline constexpr int16_t serial_not_serial = 4;   // the device is not a serial line
inline constexpr int16_t serial_line_failed = 5;  // the device refused the settings or a byte

// 4800 bit/s 8N1, DTR on and RTS off, then the PB770 set-up commands (about
// 6.2 s). Opens the device that the base stands for, for this program alone.
int16_t serial_open_box(int16_t base);
// 9600 bit/s, 8 data bits, even parity, 2 stop bits, for the radio data.
int16_t serial_open_radio(int16_t base);
// The two set-ups on a line of the caller's own, for a transfer that drives
// several ports at once: serial_ok, or serial_line_failed with line.error()
// saying why. Each line may be set up on a thread of its own.
int16_t serial_set_up_box(platform::SerialLine& line);
int16_t serial_set_up_radio(platform::SerialLine& line);
// Opens a device for this program alone, as the set-ups do, never one that
// carries the system console: serial_ok with the line, else a result above
// and in `message` why, naming the device.
int16_t serial_open_device(const std::string& device, std::unique_ptr<platform::SerialLine>& line,
                           std::string& message);
// Writes the low 8 bits of the value; the bytes of a transfer go out on a
// fixed schedule, one every tenth of a tick from the first.
void serial_send_byte(int16_t value);
// 1 when the bytes 0x60 0x70 0x80 came in a row, 0 after 1501 tick changes,
// or as soon as `abandon` (looked at every few milliseconds) says so.
int16_t serial_wait_sync();
int16_t serial_wait_sync(const std::function<bool()>& abandon);
// The next byte, or 0 after 101 tick changes without one.
int16_t serial_receive_byte();
// True when the last serial_wait_sync or serial_receive_byte ended without
// its byte (a time-out, or a failed line): a received 0x00 and a time-out give
// the same result, and this tells them apart.
bool serial_timed_out();
// What went wrong with the line last, naming the device ("" while all is well).
std::string serial_error_message();
// True while the line is open and has not failed.
bool serial_line_ok();
// Gives the device back to the system: after each transfer, so that another
// program can use the port in between.
void serial_close();
// The line that the last set-up opened, for a sender of its own (nullptr when
// none is open), and the pacing of the radio's bytes on it.
platform::SerialLine* serial_line();
BytePacing serial_radio_pacing();

// Tests: the line the set-ups use instead of opening a device (nullptr: the
// device). The caller keeps it alive while it is in use.
void serial_use_line(platform::SerialLine* line);

// Where detection looks. Tests put pseudo-terminals, missing paths and a
// console list of their own here; the program keeps the defaults.
struct PortProbe {
  // The first and second built-in candidate of COM1 and of COM2.
  std::array<std::string, 2> com1_candidates{"/dev/ttyS0", "/dev/ttyS2"};
  std::array<std::string, 2> com2_candidates{"/dev/ttyS1", "/dev/ttyS3"};
  std::string console_list = "/sys/class/tty/console/active";
  std::function<bool(const std::string&)> has_uart;     // built-in candidates
  std::function<bool(const std::string&)> is_terminal;  // devices given by option
  // Why a device given by option is not taken; may be left empty.
  std::function<std::string(const std::string&)> terminal_problem;
};
// The probe that the program uses: the kernel's names and checks.
PortProbe default_port_probe();
void serial_use_probe(const PortProbe& probe);

}  // namespace qm590
