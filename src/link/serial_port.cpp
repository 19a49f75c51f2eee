#include "link/serial_port.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "link/port_inventory.h"
#include "platform/clock.h"
#include "platform/serial_device.h"

namespace qm590::link {

uint32_t loops_per_tick = 0;

namespace {

struct PortOption {
  std::string device;  // "" built-in candidates, "none" absent
};

std::array<PortOption, 2> port_options;
PortProbe probe = default_port_probe();

struct FoundPort {
  int16_t base = 0;
  std::string device;
};
// The devices found by the last detection, one per port.
std::array<FoundPort, 2> found_ports;
// Why a device given by option was not taken, per port.
std::array<std::string, 2> port_problems;

const char* const console_problem = "system console: never used";

// By its name or, for another name of the same tty (/dev/console), by the
// node's numbers; the node is not opened.
bool carries_console(const std::string& device, const std::vector<std::string>& consoles) {
  return platform::carries_console(device, consoles) || has_console_numbers({}, device, consoles);
}

// "DEVICE: why", the probe's reason or the one the caller knows.
std::string device_problem(const std::string& device, const std::string& otherwise) {
  const std::string reason = probe.terminal_problem ? probe.terminal_problem(device) : "";
  return device + ": " + (reason.empty() ? otherwise : reason);
}

// Finds one port: the device given by option, else the first built-in
// candidate that is a real UART. Ports that carry the console are passed over
// before anything opens them. When none is found, `problem` says of each
// device looked at why it was not taken.
FoundPort find_port(const PortOption& option, const std::array<std::string, 2>& candidates,
                    const std::array<int16_t, 2>& bases, const std::vector<std::string>& consoles,
                    std::string& problem) {
  problem.clear();
  if (option.device == "none") return {};
  if (!option.device.empty()) {
    if (carries_console(option.device, consoles)) {
      problem = option.device + ": " + console_problem;
      return {};
    }
    if (probe.is_terminal(option.device)) return {bases[0], option.device};
    problem = device_problem(option.device, "not a serial device");
    return {};
  }
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::string why = carries_console(candidates[i], consoles) ? candidates[i] + ": " + console_problem
                            : probe.has_uart(candidates[i])          ? std::string()
                                                            : device_problem(candidates[i], "no UART behind it");
    if (why.empty()) {
      problem.clear();
      return {bases[i], candidates[i]};
    }
    problem += (problem.empty() ? "" : "; ") + why;
  }
  return {};
}

using platform::bios_tick_length;
using platform::clock;
using platform::Duration;
using platform::TimePoint;

// The lines that tests give in place of devices: one for every device
// (device ""), or one for a device of that name.
std::vector<std::pair<std::string, platform::SerialLine*>> test_lines;

platform::SerialLine* test_line_for(const std::string& device) {
  platform::SerialLine* any = nullptr;
  for (const auto& [name, l] : test_lines) {
    if (name == device) return l;
    if (name.empty()) any = l;
  }
  return any;
}

const platform::LineSettings box_format{4800, 8, platform::Parity::none, 1};
const platform::LineSettings radio_format{9600, 8, platform::Parity::even, 2};

// A step is an eighth of a delay unit, so loops_per_tick steps make an eighth
// of a tick whatever the count.
Duration short_pause() { return bios_tick_length / 8; }
Duration command_pause() { return 18 * short_pause(); }
// loops_per_tick div 10 delay units, the integer division kept.
Duration byte_pause() { return bios_tick_length * (loops_per_tick / 10) / loops_per_tick; }

// A late byte still goes out on its own schedule, but never closer than nine
// tenths of a byte pause to the byte before it; a byte later than a tick
// starts the schedule afresh.
BytePacing radio_pacing() {
  return {.period = byte_pause(), .floor = byte_pause() * 9 / 10, .slack = bios_tick_length};
}

// How often a sync wait that may be abandoned asks.
constexpr Duration abandon_slice{20'000'000};

// The moment of the n-th change of the tick from now.
TimePoint after_tick_changes(int n) {
  const auto ticks = clock().now().time_since_epoch() / bios_tick_length;
  return TimePoint(bios_tick_length * (ticks + n));
}

// DTR on and RTS off, as every operation on the port leaves them.
bool assert_modem_lines(platform::SerialLine& l) { return l.set_modem_lines(true, false); }

// Opens the device for this program alone; `reason` says why when it does
// not open.
int16_t open_device(const std::string& device, std::unique_ptr<platform::SerialLine>& opened,
                    std::string& reason) {
  platform::OpenError why{};
  opened = platform::TtyLine::open(device, why, reason);
  if (opened) return serial_ok;
  switch (why) {
    case platform::OpenError::busy:
      return serial_busy;
    case platform::OpenError::denied:
      return serial_denied;
    case platform::OpenError::not_terminal:
      return serial_not_serial;
    case platform::OpenError::missing:
      return serial_no_device;
    default:
      return serial_line_failed;
  }
}

// Sets the format, DTR on and RTS off, and clears what the line holds.
bool set_up(platform::SerialLine& l, const platform::LineSettings& format) {
  return l.configure(format) && assert_modem_lines(l) && l.flush(platform::FlushQueue::input);
}

// Each character of a command line is followed by command pauses, counted
// from a deadline that moves on by whole pauses; `stop` is asked after each.
int16_t send_command(platform::SerialLine& l, TimePoint& deadline, const std::string& text, int pauses_after_last,
                     const std::function<bool()>& stop) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!l.write_byte(static_cast<uint8_t>(text[i]))) return serial_line_failed;
    const int pauses = i + 1 == text.size() ? pauses_after_last : 1;
    for (int p = 0; p < pauses; ++p) {
      deadline += command_pause();
      clock().sleep_until(deadline);
      if (stop && stop()) return serial_stopped;
    }
  }
  return serial_ok;
}

}  // namespace

RadioPort::~RadioPort() { close(); }

int16_t RadioPort::open(const std::string& device) {
  close();
  device_ = device;
  error_.clear();
  if (loops_per_tick == 0) serial_calibrate();
  if (device.empty()) {
    error_ = "no serial device stands for this port";
    return serial_no_device;
  }
  if (platform::SerialLine* given = test_line_for(device)) {
    line_ = given;
    return serial_ok;
  }
  if (platform::carries_console(device, platform::console_ttys(probe.console_list))) {
    error_ = "the device carries the system console";
    return serial_not_serial;
  }
  const int16_t r = open_device(device, opened_, error_);
  if (r == serial_ok) {
    line_ = opened_.get();
    return r;
  }
  // Who holds the device, or which group would let the user in, says more
  // than the refused open.
  if (r == serial_busy || r == serial_denied) {
    const std::string why = port_problem(machine_view(), device);
    if (!why.empty()) error_ = why;
  }
  return r;
}

void RadioPort::use(platform::SerialLine& l, const std::string& device) {
  close();
  line_ = &l;
  device_ = device;
  error_.clear();
}

int16_t RadioPort::line_failure() {
  error_ = line_ && !line_->error().empty() ? line_->error() : "the line failed";
  return serial_line_failed;
}

int16_t RadioPort::set_up_box(const std::function<bool()>& stop) {
  schedule_ = ByteSchedule(serial_radio_pacing());
  if (!line_) return serial_no_device;
  if (!set_up(*line_, box_format)) return line_failure();
  TimePoint deadline = clock().now();
  int16_t r = send_command(*line_, deadline, "X\r", 4, stop);
  if (r == serial_ok) r = send_command(*line_, deadline, "L:05000000658A80040385\r", 10, stop);
  // Whatever the box said so far is not read.
  if (r == serial_ok && !line_->flush(platform::FlushQueue::input)) r = serial_line_failed;
  if (r == serial_ok) r = send_command(*line_, deadline, "R:0000000000\r", 1, stop);
  if (r == serial_line_failed) return line_failure();
  return r;
}

int16_t RadioPort::set_up_radio() {
  schedule_ = ByteSchedule(serial_radio_pacing());
  if (!line_) return serial_no_device;
  if (!set_up(*line_, radio_format)) return line_failure();
  clock().sleep_until(clock().now() + short_pause());
  return serial_ok;
}

void RadioPort::send_byte(int16_t value) {
  if (!line_) return;
  if (!schedule_.send(*line_, static_cast<uint8_t>(value & 0xFF))) line_failure();
}

int16_t RadioPort::wait_sync(const std::function<bool()>& abandon) {
  timed_out_ = true;
  if (!line_) return 0;
  schedule_.restart();
  if (!assert_modem_lines(*line_)) {
    line_failure();
    return 0;
  }
  // One time-out for the whole wait, bytes that do not match included.
  const TimePoint deadline = after_tick_changes(1501);
  enum { want_60, want_70, want_80 } state = want_60;
  for (;;) {
    // With someone to ask, the wait goes in slices, asking between them.
    const TimePoint until = abandon ? std::min(deadline, clock().now() + abandon_slice) : deadline;
    const int b = line_->read_byte(until);
    if (b < 0 && line_->error().empty() && until < deadline) {
      if (abandon()) return 0;
      continue;
    }
    if (b < 0) {
      if (!line_->error().empty()) line_failure();
      return 0;
    }
    switch (state) {
      case want_60:
        state = b == 0x60 ? want_70 : want_60;
        break;
      // A mismatch starts over without testing the byte again as a 0x60.
      case want_70:
        state = b == 0x70 ? want_80 : want_60;
        break;
      case want_80:
        if (b == 0x80) {
          timed_out_ = false;
          return 1;
        }
        state = want_60;
        break;
    }
  }
}

int16_t RadioPort::receive_byte() {
  timed_out_ = true;
  if (!line_) return 0;
  const int b = line_->read_byte(after_tick_changes(101));
  if (b < 0) {
    if (!line_->error().empty()) line_failure();
    return 0;
  }
  timed_out_ = false;
  return static_cast<int16_t>(b);
}

std::string RadioPort::error_reason() const {
  // A line that failed under a sender of its own has not been through line_failure.
  if (error_.empty() && line_ && !line_->error().empty()) return line_->error();
  return error_;
}

std::string RadioPort::error_message() const {
  const std::string reason = error_reason();
  return reason.empty() ? reason : device_.empty() ? reason : device_ + ": " + reason;
}

bool RadioPort::line_ok() const { return line_ && line_->error().empty(); }

void RadioPort::close() {
  line_ = nullptr;
  opened_.reset();
  schedule_.restart();
}

BytePacing serial_radio_pacing() {
  if (loops_per_tick == 0) serial_calibrate();
  return radio_pacing();
}

void serial_use_line(platform::SerialLine* l) { serial_use_line(l, ""); }

void serial_use_line(platform::SerialLine* l, const std::string& device) {
  std::erase_if(test_lines, [&](const auto& entry) { return entry.first == device; });
  if (l) test_lines.emplace_back(device, l);
}

PortProbe default_port_probe() {
  PortProbe p;
  p.has_uart = platform::tty_has_uart;
  p.is_terminal = platform::tty_is_terminal;
  p.terminal_problem = [](const std::string& device) { return port_problem(machine_view(), device); };
  return p;
}

void serial_use_probe(const PortProbe& p) { probe = p; }

void serial_configure_ports(const std::string& com1_option, const std::string& com2_option) {
  port_options = {PortOption{com1_option}, PortOption{com2_option}};
  found_ports = {};
  port_problems = {};
}

uint32_t serial_calibrate() {
  loops_per_tick = delay_units_per_tick;
  return loops_per_tick;
}

void serial_detect_ports(int16_t& port_mask, int16_t& com1_base, int16_t& com2_base) {
  const auto consoles = platform::console_ttys(probe.console_list);
  found_ports[0] = find_port(port_options[0], probe.com1_candidates, {com1_primary, com1_secondary}, consoles,
                             port_problems[0]);
  found_ports[1] = find_port(port_options[1], probe.com2_candidates, {com2_primary, com2_secondary}, consoles,
                             port_problems[1]);
  if (found_ports[0].base != 0) com1_base = found_ports[0].base;
  if (found_ports[1].base != 0) com2_base = found_ports[1].base;
  port_mask = static_cast<int16_t>((found_ports[0].base != 0 ? 1 : 0) | (found_ports[1].base != 0 ? 2 : 0));
}

std::string serial_port_problem() {
  if (port_problems[0].empty() || port_problems[1].empty()) return port_problems[0] + port_problems[1];
  return port_problems[0] + "; " + port_problems[1];
}

std::string serial_port_problem(int16_t com_port) {
  return com_port == 1 || com_port == 2 ? port_problems[static_cast<std::size_t>(com_port - 1)] : "";
}

std::string serial_device_for_base(int16_t base) {
  for (const auto& port : found_ports)
    if (base != 0 && port.base == base) return port.device;
  return "";
}

}  // namespace qm590::link
