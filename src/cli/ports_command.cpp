/*
 * Shows the serial devices with the COM ports they stand for, and keeps a device for COM1 or COM2
 * in ports.conf. A listing reads ports.conf, runs the start-up's port detection on the given view,
 * and joins both with a report on each device into a PortsListing, which is then printed as a
 * table or as JSON. Setting a port checks the device first and writes the file last. The view, the
 * path of ports.conf and the streams are passed in, and only ports_command binds them to the real
 * machine.
 */
#include "cli/ports_command.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <ostream>

#include "app/startup.h"
#include "cli/command_support.h"
#include "cli/json_output.h"
#include "link/ports_conf.h"
#include "link/serial_port.h"
#include "platform/text_escape.h"

namespace qm590 {
namespace {

constexpr const char* command_name = "ports";
constexpr const char* set_usage = "       qm590 ports --set com1|com2 DEVICE|none\n";

// Adds the --set form below what usage_error writes, since this command has two forms.
int usage(const std::string& message, std::ostream& err) {
  usage_error(command_name, message, err);
  err << set_usage;
  return command_misused;
}

// Indexes count from 0 and port names from 1: index 0 is COM1. The same index selects the port in
// kept.device and in keep_port.
std::string port_name(std::size_t index) { return "COM" + std::to_string(index + 1); }

void warn(const std::string& warning, std::ostream& err) {
  if (!warning.empty()) err << "qm590: " << warning << "\n";
}

// What COM1 and COM2 stand for at the full screen's next start without
// options: the detection of the start-up, asked of sysfs and the device
// nodes only, so that nothing is opened. `problems` say why a port is absent.
std::array<std::string, 2> com_devices(const link::SystemView& view, const link::KeptPorts& kept,
                                       std::array<std::string, 2>& problems) {
  // The two empty strings stand for --com1 and --com2 not given, so the kept ports and the
  // built-in ones decide.
  const auto choices = port_choices("", "", kept);
  link::PortProbe probe = link::default_port_probe();
  probe.console_list = link::path_in(view, "/sys/class/tty/console/active");
  probe.has_uart = [view](const std::string& d) { return link::sysfs_reports_uart(view, d); };
  probe.is_terminal = [view](const std::string& d) {
    std::string reason;
    return link::is_terminal_device(view, d, reason);
  };
  probe.terminal_problem = [view](const std::string& d) { return link::port_problem(view, d); };
  // The probe and the port choices are state shared within the link code. They must be set before
  // the detection, and the problems and device names must be read before that state is put back
  // below.
  link::serial_use_probe(probe);
  link::serial_configure_ports(choices[0], choices[1]);
  int16_t mask = 0, com1 = 0, com2 = 0;
  link::serial_detect_ports(mask, com1, com2);
  problems = {link::serial_port_problem(1), link::serial_port_problem(2)};
  // A base of 0 means the port was not detected; its device stays empty, and ports_listing takes
  // that as absent or none.
  std::array<std::string, 2> devices{com1 != 0 ? link::serial_device_for_base(com1) : "",
                                     com2 != 0 ? link::serial_device_for_base(com2) : ""};
  // Puts back the defaults, not what was set before the call, so a caller with a probe or ports of
  // its own has to set them again.
  link::serial_use_probe(link::default_port_probe());
  link::serial_configure_ports("", "");
  return devices;
}

std::string or_dash(const std::string& text) { return text.empty() ? "-" : text; }

// Columns as wide as their widest entry, two blanks apart; the last one as it is.
void print_table(const std::vector<std::array<std::string, 5>>& rows, std::ostream& out) {
  // The widths are found in a first pass over all rows, the headings included. With "/dev/ttyUSB0"
  // (12) as the widest device, "DEVICE" (6) is followed by 12 - 6 + 2 = 8 blanks.
  std::array<std::size_t, 5> width{};
  for (const auto& row : rows)
    for (std::size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], row[i].size());
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i + 1 < row.size(); ++i)
      line += row[i] + std::string(width[i] - row[i].size() + 2, ' ');
    out << line << row.back() << "\n";
  }
}

struct PortsListing {
  std::vector<PortRow> rows;
  std::vector<ComPortLine> com;
};

// Gathers everything before anything is printed, so the table and the JSON show the same values.
// Trouble with ports.conf is only warned about on `err`, and the listing goes on with what
// read_ports_conf returned.
PortsListing ports_listing(const std::vector<std::string>& named, const link::SystemView& view,
                           const std::string& conf_path, std::ostream& err) {
  std::string warning;
  const link::KeptPorts kept = link::read_ports_conf(conf_path, warning);
  warn(warning, err);
  std::array<std::string, 2> problems;
  const auto com = com_devices(view, kept, problems);
  PortsListing listing;
  // With no device named, those found on the machine are listed; otherwise just the named ones, in
  // the order given.
  for (const auto& device : named.empty() ? link::serial_devices(view) : named) {
    const link::PortReport r = link::look_at_port(view, device);
    PortRow row{.device = platform::escape_control_bytes(r.device),
                .by_id = platform::escape_control_bytes(r.by_id),
                .kind = platform::escape_control_bytes(r.kind),
                .ports = {},
                .state = r.state,
                .state_text = link::port_state_text(r),
                .usable = !link::port_unusable(r.state)};
    // same_device is asked instead of comparing the strings, because the kept name may be a by-id
    // link to the device of this row. A device that both ports stand for gets both names, shown as
    // COM1,COM2.
    for (std::size_t i = 0; i < com.size(); ++i)
      if (!com[i].empty() && link::same_device(view, com[i], device)) row.ports.push_back(port_name(i));
    listing.rows.push_back(std::move(row));
  }
  const std::string conf = platform::escape_control_bytes(conf_path);
  for (std::size_t i = 0; i < com.size(); ++i) {
    ComPortLine line{.port = port_name(i), .device = {}, .source = {}, .text = {}};
    std::string text = line.port + ": ";
    // Tested before the empty device: a port set to none has no device either and would otherwise
    // be reported as absent.
    if (kept.device[i] == "none") {
      line.source = "none";
      text += "none, kept in " + conf;
    } else if (com[i].empty()) {
      line.source = "absent";
      text += "absent" + (problems[i].empty() ? "" : " (" + problems[i] + ")");
    } else {
      line.device = platform::escape_control_bytes(com[i]);
      // The port was detected, so an empty kept entry means that the device is the built-in
      // choice.
      line.source = kept.device[i].empty() ? "built-in" : "kept";
      text += com[i] + (kept.device[i].empty() ? ", the built-in port" : ", kept in " + conf);
    }
    line.text = platform::escape_control_bytes(text);
    listing.com.push_back(std::move(line));
  }
  return listing;
}

// The COM lines are printed even when no device was found, as they also tell why a port is absent.
void print_listing(const PortsListing& listing, std::ostream& out) {
  if (listing.rows.empty()) {
    out << "no serial devices found\n";
  } else {
    std::vector<std::array<std::string, 5>> rows{{"DEVICE", "BY-ID", "WHAT", "PORT", "STATE"}};
    for (const PortRow& r : listing.rows) {
      std::string ports;
      for (const std::string& port : r.ports) ports += (ports.empty() ? "" : ",") + port;
      rows.push_back({r.device, or_dash(r.by_id), or_dash(r.kind), or_dash(ports), r.state_text});
    }
    print_table(rows, out);
  }
  for (const ComPortLine& line : listing.com) out << line.text << "\n";
}

// Answers success even when nothing was found or a named device is unusable: the state is the
// result here, not a failure. Warnings go to `err`, so the JSON on `out` stays a whole document.
int list_ports(const std::vector<std::string>& named, bool json, const link::SystemView& view,
               const std::string& conf_path, std::ostream& out, std::ostream& err) {
  const PortsListing listing = ports_listing(named, view, conf_path, err);
  if (json) out << ports_json(listing.rows, listing.com);
  else print_listing(listing, out);
  return command_succeeded;
}

// Expects args[0] to be --set, which run_ports_command has checked, so three words make a complete
// call.
int set_port(const std::vector<std::string>& args, const link::SystemView& view, const std::string& conf_path,
             std::ostream& out, std::ostream& err) {
  if (args.size() != 3) return usage("--set takes a port (com1 or com2) and a device or none", err);
  std::string port = args[1];
  // The port may be typed in either case, COM1 or com1. The lambda takes an unsigned char because
  // tolower is undefined for negative values other than EOF. The word "none" is not lowered and
  // must be written as it is.
  std::transform(port.begin(), port.end(), port.begin(), [](unsigned char c) { return std::tolower(c); });
  // 2 stands for neither port and is refused on the next line, before it could be used as an
  // index.
  const std::size_t index = port == "com1" ? 0 : port == "com2" ? 1 : 2;
  if (index > 1) return usage("the port is com1 or com2, not " + platform::escape_control_bytes(args[1]), err);
  std::string device = args[2];
  link::PortReport look;
  if (device != "none") {
    // Kept as given, links and all, only made absolute: a by-id name finds
    // the same adapter whatever ttyUSB number it has.
    std::error_code ec;
    // A relative name is resolved against the current directory: ttyS0 given in /dev becomes
    // /dev/ttyS0. lexically_normal only tidies the text and follows no links. An empty name is
    // left empty for keepable_device to judge.
    if (!device.empty() && device[0] != '/')
      device = std::filesystem::absolute(device, ec).lexically_normal().string();
    if (!link::keepable_device(device)) return command_failure(args[2], "cannot be kept in ports.conf", err);
    look = link::look_at_port(view, device);
    // The console and anything that is not a terminal are refused before the file is touched. The
    // other unusable states do not stop the command; they are told after the device is kept.
    if (look.state == link::PortState::console) return command_failure(device, link::port_state_text(look), err);
    std::string reason;
    if (!link::is_terminal_device(view, device, reason)) return command_failure(device, reason, err);
  }
  std::string error;
  if (!link::keep_port(conf_path, index, device, error)) {
    err << "qm590: " << error << "\n";
    return command_failed;
  }
  out << port_name(index) << ": " << platform::escape_control_bytes(device) << ", kept in "
      << platform::escape_control_bytes(conf_path) << "\n";
  // Kept all the same: a group to join or a program to close comes later.
  if (device != "none" && link::port_unusable(look.state))
    err << "qm590: " << platform::escape_control_bytes(device) << ": " << link::port_state_text(look) << "\n";
  return command_succeeded;
}

}  // namespace

int run_ports_command(const std::vector<std::string>& args, const link::SystemView& view,
                      const std::string& conf_path, std::ostream& out, std::ostream& err) {
  // --set is recognised only as the first word; found later among the options, it gets its own
  // usage message below.
  if (!args.empty() && args[0] == "--set") return set_port(args, view, conf_path, out, err);
  std::vector<std::string> listing_args = args;
  // The flag has to be taken out before options_end: that gives an iterator into listing_args,
  // which a later change to the vector could invalidate.
  const bool json = take_flag(listing_args, "--json");
  const auto operands = options_end(listing_args);
  for (auto arg = listing_args.cbegin(); arg != operands; ++arg) {
    if (*arg == "--set") return usage("--set comes first, with a port and a device", err);
    if (is_option_word(*arg)) return usage("unknown option " + platform::escape_control_bytes(*arg), err);
  }
  std::vector<std::string> devices(listing_args.cbegin(), operands);
  // The "--" itself is skipped, and what follows it is a device even with a leading dash:
  // "/dev/ttyS0 -- -x" names the devices /dev/ttyS0 and -x.
  if (operands != listing_args.cend()) devices.insert(devices.end(), operands + 1, listing_args.cend());
  return list_ports(devices, json, view, conf_path, out, err);
}

int ports_command(const std::vector<std::string>& args) {
  return run_ports_command(args, link::machine_view(), link::ports_conf_path(), std::cout, std::cerr);
}

std::string kept_transfer_port(const link::SystemView& view, const std::string& conf_path, std::ostream& err) {
  std::string warning;
  const link::KeptPorts kept = link::read_ports_conf(conf_path, warning);
  warn(warning, err);
  // The order of the loop gives COM1 its precedence. A device only has to pass is_terminal_device
  // here; port_unusable is not asked, so whether it can be used right now is left to the transfer.
  for (std::size_t i = 0; i < kept.device.size(); ++i) {
    const std::string& device = kept.device[i];
    if (device.empty() || device == "none") continue;
    std::string reason;
    if (link::is_terminal_device(view, device, reason)) return device;
    err << "qm590: " << platform::escape_control_bytes(conf_path) << ": " << port_name(i) << " "
        << platform::escape_control_bytes(device) << ": " << reason << ", passed over\n";
  }
  return {};
}

}  // namespace qm590
