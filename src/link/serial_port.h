#pragma once
// The serial line to the PB770 box and the radio: RadioPort, one for each
// port of a transfer, and the detection of COM1 and COM2. COM1 and COM2 stand
// for Linux tty devices: the --com1/--com2 devices when given, else the
// built-in UARTs (COM1 /dev/ttyS0 then /dev/ttyS2, COM2 /dev/ttyS1 then
// /dev/ttyS3), never a port that carries the system console. Pauses wait for
// absolute deadlines on the platform clock; time-outs count timer ticks.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "link/byte_sender.h"

namespace qm590::platform {
class SerialLine;
}

namespace qm590::link {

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

// Results of the two line set-ups and of opening a port; the error message
// says more.
inline constexpr int16_t serial_ok = 0;
inline constexpr int16_t serial_no_device = 1;    // no device stands for the base, or it is gone
inline constexpr int16_t serial_busy = 2;         // another program has the device
inline constexpr int16_t serial_denied = 3;       // no permission to open the device
inline constexpr int16_t serial_not_serial = 4;   // the device is not a serial line
inline constexpr int16_t serial_line_failed = 5;  // the device refused the settings or a byte
inline constexpr int16_t serial_stopped = 6;      // the box set-up was asked to stop

// One serial line to a PB770 box and its radio: the opened device (or a line
// that a test gave), its name in every message, the schedule of its radio
// bytes and what went wrong last. A transfer has one per port; each is used
// by one thread at a time, and several may be set up side by side.
class RadioPort {
 public:
  RadioPort() = default;
  RadioPort(const RadioPort&) = delete;
  RadioPort& operator=(const RadioPort&) = delete;
  ~RadioPort();

  // Opens the device for this program alone, never one that carries the
  // system console; the line a test gave for it (serial_use_line) instead.
  // On a refusal the message says who holds the device or which group would
  // let the user in.
  int16_t open(const std::string& device);
  // A line of the caller's own, named `device` in the messages.
  void use(platform::SerialLine& line, const std::string& device);

  // 4800 bit/s 8N1, DTR on and RTS off, then the PB770 set-up commands
  // (about 6.2 s). `stop` is looked at after every command pause: true ends
  // the set-up there with serial_stopped, before any byte of the radio.
  int16_t set_up_box(const std::function<bool()>& stop = {});
  // 9600 bit/s, 8 data bits, even parity, 2 stop bits, for the radio data.
  int16_t set_up_radio();
  // The low 8 bits, on the port's schedule: one byte every byte pause.
  void send_byte(int16_t value);
  // 1 when the bytes 0x60 0x70 0x80 came in a row, 0 after 1501 tick changes,
  // or as soon as `abandon` (looked at every few milliseconds) says so.
  int16_t wait_sync(const std::function<bool()>& abandon = {});
  // The next byte, or 0 after 101 tick changes without one.
  int16_t receive_byte();
  // The last wait or receive ended without its byte (a time-out or a failed
  // line): a received 0x00 and a time-out give the same result.
  bool timed_out() const { return timed_out_; }
  // What went wrong last, "DEVICE: why" ("" while all is well), and the
  // reason alone.
  std::string error_message() const;
  std::string error_reason() const;
  // True while the line is open and has not failed.
  bool line_ok() const;
  // Gives the device back to the system.
  void close();
  platform::SerialLine* line() const { return line_; }
  const std::string& device() const { return device_; }

 private:
  int16_t line_failure();
  std::unique_ptr<platform::SerialLine> opened_;
  platform::SerialLine* line_ = nullptr;
  std::string device_;
  std::string error_;  // the reason, without the device
  ByteSchedule schedule_;
  bool timed_out_ = false;
};

// The pacing of the radio's bytes on every port.
BytePacing serial_radio_pacing();

// Tests: the line that opening a port takes instead of the device: for
// every device, or (with a name) for that device only. nullptr: the devices
// again. The caller keeps the lines alive while they are in use.
void serial_use_line(platform::SerialLine* line);
void serial_use_line(platform::SerialLine* line, const std::string& device);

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

}  // namespace qm590::link
