#pragma once
// The machine's serial devices and what stands in the way of using one, from
// the kernel's own views (sysfs, /proc), the device nodes and the group
// database. Everything is read under a root directory: "/" on the machine, a
// tree laid out the same way in tests.
//
// Looking only looks. The port that carries the system console is never
// opened; another device is opened only when it is a character device that
// the kernel calls a terminal, for a non-blocking question (is it held for
// exclusive use?), and closed at once: nothing is written, no setting and no
// modem line is changed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/radio_line.h"

namespace qm590::link {

// Who is asking: the user and the groups this login carries.
struct Identity {
  uint32_t uid = 0;
  uint32_t login_gid = 0;        // the user's primary group in the user database
  std::vector<uint32_t> groups;  // of this process: effective and supplementary
  std::string user;
};

// What the group database says of one group.
struct GroupFacts {
  std::string name;         // empty when the group has no name
  bool lists_user = false;  // the user is a member, or it is the user's primary group
};

struct SystemView {
  std::string root = "/";
  int self_pid = 0;  // this process: what it holds itself does not count
  Identity who;
  std::function<GroupFacts(uint32_t gid)> group;
  // Whether devices may be asked (opened for the non-blocking question and
  // checked by the kernel's access rule); false for a tree of plain files.
  bool ask_devices = true;
  // The terminals of this process (platform/radio_line), and the numbers of
  // a device's node: on the machine the node's own, in a tree those sysfs
  // gives for the tty of that name (sys/class/tty/NAME/dev).
  std::vector<platform::DeviceNumber> own_terminals;
  std::function<std::optional<platform::DeviceNumber>(const std::string& device)> device_number;
};

// The machine as this process sees it.
SystemView machine_view();
// A path of the machine ("/sys/class/tty/console/active") in the view.
std::string path_in(const SystemView& view, const std::string& path);
// A tree under `root` (sys/, proc/, dev/, etc/group) for a made-up user; the
// group facts come from root/etc/group and the devices are never asked.
SystemView tree_view(const std::string& root, const Identity& who, int self_pid);

// The members of a group file (name:password:gid:members).
GroupFacts group_file_facts(const std::string& group_file_text, uint32_t gid, const Identity& who);

enum class PortState : uint8_t {
  free,
  console,         // carries the system console: never used, never opened
  not_a_line,      // a terminal that is no radio's line (`reason` says which): never opened
  open_elsewhere,  // another process has it open, without a lock: the program may still use it
  locked,          // another process holds it for its own use (holder_pid 0 when it cannot be seen)
  join_group,      // no permission: the user is not in the device's group
  log_in_again,    // no permission: the user joined the group after this login began
  owner_only,      // no permission, and the device's group gives none either
  missing,         // no such device
  not_terminal,    // not a terminal device
  no_uart,         // a built-in port with no UART behind it
};

struct PortReport {
  std::string device;  // as listed or as named
  std::string by_id;   // a /dev/serial/by-id/ name leading to it, or ""
  std::string kind;    // "16550A UART", the USB vendor, product and serial, or ""
  PortState state = PortState::free;
  int holder_pid = 0;
  std::string holder;  // the holder's command name
  std::string group;   // the device's group (a number when it has no name)
  std::string user;
  std::string reason;  // not_a_line: which terminal it is
};

// The state in plain words: "free", "open in PID 812 (screen)", "locked by
// PID 812 (minicom)", "no permission: ...", "system console: never used",
// "not a radio's line: a virtual console", "no such device", "not a serial
// device", "no UART behind it". Control bytes of names are escaped.
std::string port_state_text(const PortReport& report);
// True when the state keeps the program from using the device.
inline bool port_unusable(PortState state) {
  return state != PortState::free && state != PortState::open_elsewhere;
}

// True when the device is a character device with the numbers of one of the
// console ttys named, or of /dev/console, as sysfs gives them: another name
// for the console. Looks at the node, never opens it.
bool has_console_numbers(const SystemView& view, const std::string& device,
                         const std::vector<std::string>& consoles);

// The ttys that stand for serial ports: built-in ports with a UART behind
// them, then USB adapters (ttyUSB*, ttyACM*), as /dev paths in name order.
std::vector<std::string> serial_devices(const SystemView& view);
// Everything the view says about one device. The console check comes first:
// a console port is reported without any further look at the node.
PortReport look_at_port(const SystemView& view, const std::string& device);
// A terminal device that may be a radio's line: a character device that the
// kernel lists among its ttys, or a pseudo-terminal's slave (in a tree, any
// file stands for one), and none of the terminals of platform/radio_line.
// Found without opening it. When it is not one, `reason` says why ("no such
// device", "not a serial device", "not a radio's line: a virtual console").
bool is_terminal_device(const SystemView& view, const std::string& device, std::string& reason);
// Why the device cannot be used, in the words of port_state_text; "" when
// the program may use it.
std::string port_problem(const SystemView& view, const std::string& device);
// True when sysfs reports a UART of a known type behind a built-in port.
bool sysfs_reports_uart(const SystemView& view, const std::string& device);
// The device's node and the node another path leads to are the same file.
bool same_device(const SystemView& view, const std::string& a, const std::string& b);

}  // namespace qm590::link
