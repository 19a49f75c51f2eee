/*
 * Finds the machine's serial devices and works out, for one device, whether this process could use
 * it as a radio line and, if not, why. Every path is taken relative to the root of a SystemView,
 * so the same code reads the running machine (machine_view) or a directory tree laid out like one
 * (tree_view). look_at_port runs the checks in a fixed order, from system console to exclusive
 * open, and fills a PortReport; port_state_text turns that report into words and port_problem
 * joins the two. The facts come from sysfs, /proc, the node's stat data and the group database.
 * The device itself is opened only as the last check, and only when the view allows asking
 * devices.
 */
#include "link/port_inventory.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/serial_device.h"
#include "platform/text_escape.h"

namespace qm590::link {
namespace {

namespace fs = std::filesystem;

// The kernel's files read here are small; a tree that says more is not one.
constexpr std::size_t small_file_limit = 64 * 1024;
// /proc/locks has a line for each lock on the whole machine, so it can far outgrow a single
// attribute and gets its own, larger limit.
constexpr std::size_t locks_file_limit = 4 * 1024 * 1024;

// A path of the machine, under the view's root.
std::string at(const SystemView& view, const std::string& path) {
  // An empty root and "/" both mean the running machine and leave the path as it is. Otherwise one
  // trailing slash is dropped before joining: root "/tmp/t/" and "/dev/ttyS0" give
  // "/tmp/t/dev/ttyS0". The path must begin with a slash, as none is added.
  if (view.root.empty() || view.root == "/") return path;
  return (view.root.back() == '/' ? view.root.substr(0, view.root.size() - 1) : view.root) + path;
}

std::string read_small(const std::string& path, std::size_t limit = small_file_limit) {
  std::string text;
  platform::read_file(path, text, limit);
  return text;
}

// The first line of a sysfs or /proc attribute, without its line end.
std::string attribute(const std::string& path) {
  std::string text = read_small(path, 4096);
  // Without a line end, find gives npos and substr keeps the whole text.
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

// Succeeds only when the whole text is one number: "12" passes; "", "12a" and " 12" do not. After
// "12a" the value may already hold 12, so a caller must go by the result and not by the value.
bool parse_number(std::string_view text, long& value, int base = 10) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// Follows every symbolic link. A path that cannot be resolved, such as one that does not exist,
// comes back unchanged, so callers always have a path to work with.
std::string canonical_or_given(const std::string& path) {
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);
  return ec ? path : real.string();
}

// The kernel's name for the device, which is what sysfs is indexed by: a link under
// /dev/serial/by-id that points to /dev/ttyUSB0 gives "ttyUSB0".
std::string tty_name_of(const SystemView& view, const std::string& device) {
  return fs::path(canonical_or_given(at(view, device))).filename().string();
}

std::string sysfs_tty(const SystemView& view, const std::string& name) {
  return at(view, "/sys/class/tty/" + name);
}

// The kernel's numbers for the UART types of the serial core.
std::string uart_type_name(long type) {
  static const char* const names[] = {nullptr,   "8250",  "16450",    "16550",  "16550A", "Cirrus", "16650",
                                      "16650V2", "16750", "Startech", "16C950", "16654",  "16850",  "RSA"};
  // Index 0 holds a null pointer, so the lower bound matters as much as the upper one. Type 4
  // gives "16550A UART"; type 14 is past the table and gives "UART type 14".
  if (type > 0 && type < static_cast<long>(std::size(names))) return std::string(names[type]) + " UART";
  return "UART type " + std::to_string(type);
}

// The type sysfs reports for a serial-core port, -1 when it reports none.
long uart_type(const SystemView& view, const std::string& name) {
  long type = -1;
  // Returns -1 explicitly because a failed parse may have changed type. Callers tell three cases
  // apart: above 0 is a UART, 0 is a port with no UART found, and -1 means there is no such
  // attribute, or none that reads as a number.
  if (!parse_number(attribute(sysfs_tty(view, name) + "/type"), type)) return -1;
  return type;
}

// "FTDI FT232R USB UART, serial A50285BI (0403:6001)": the USB device above
// the tty in sysfs, found by walking up from the tty's device.
std::string usb_description(const SystemView& view, const std::string& name) {
  std::error_code ec;
  fs::path dir = fs::canonical(sysfs_tty(view, name) + "/device", ec);
  if (ec) return {};
  const fs::path top = fs::path(at(view, "/sys")).lexically_normal();
  // Climbs one directory at a time until one has idVendor, which marks the USB device itself
  // rather than one of its interfaces. The climb ends at the view's /sys, at the file system root,
  // or after eight levels, so it stops even if the resolved path never equals top.
  for (int depth = 0; depth < 8 && !dir.empty() && dir != top && dir != dir.root_path(); ++depth) {
    if (fs::exists(dir / "idVendor", ec)) {
      std::string text;
      for (const char* part : {"manufacturer", "product"}) {
        const std::string value = attribute((dir / part).string());
        if (value.empty()) continue;
        if (!text.empty()) text += ' ';
        text += value;
      }
      const std::string serial = attribute((dir / "serial").string());
      if (!serial.empty()) text += (text.empty() ? "serial " : ", serial ") + serial;
      const std::string ids = attribute((dir / "idVendor").string()) + ":" +
                              attribute((dir / "idProduct").string());
      // A device that gives no manufacturer, product or serial is described by its numbers alone,
      // as "USB 0403:6001".
      return text.empty() ? "USB " + ids : text + " (" + ids + ")";
    }
    dir = dir.parent_path();
  }
  return {};
}

// Unix 98 pseudo-terminal slaves have majors 136 to 143.
bool is_pseudo_terminal_number(dev_t rdev) { return major(rdev) >= 136 && major(rdev) <= 143; }

// The stable name under /dev/serial/by-id that leads to the same node, or "" when there is none. A
// device already given by such a name is returned as it stands, without a look at whether it
// exists.
std::string by_id_name(const SystemView& view, const std::string& device) {
  const std::string by_id = "/dev/serial/by-id/";
  if (device.starts_with(by_id)) return device;
  std::error_code ec;
  std::vector<std::string> names;
  for (auto it = fs::directory_iterator(at(view, by_id), ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    names.push_back(it->path().filename().string());
  // A directory is listed in no fixed order. Sorting makes the choice the same each time when
  // several links lead to one device.
  std::sort(names.begin(), names.end());
  for (const auto& name : names)
    if (same_device(view, by_id + name, device)) return by_id + name;
  return {};
}

// The UART type is asked first, then the USB parent, then the node's major number. A caller
// without stat data may pass a zeroed struct: its mode is no character device, so only the
// pseudo-terminal answer is lost.
std::string describe_kind(const SystemView& view, const std::string& name, const struct stat& st) {
  const long type = uart_type(view, name);
  if (type > 0) return uart_type_name(type);
  if (std::string usb = usb_description(view, name); !usb.empty()) return usb;
  if (S_ISCHR(st.st_mode) && is_pseudo_terminal_number(st.st_rdev)) return "pseudo-terminal";
  return {};
}

// The holder of a flock or a lock on the node, from /proc/locks ("1: FLOCK
// ADVISORY WRITE 812 00:05:123 0 EOF"; the device is major:minor in hex, the
// inode in decimal). Waiters ("->") and locks without a process are passed over.
int lock_holder(const SystemView& view, const struct stat& st) {
  std::istringstream lines(read_small(at(view, "/proc/locks"), locks_file_limit));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid_text, node;
    fields >> number >> kind;
    // A waiter's line has "->" where the kind would be, which shifts the later fields, so it must
    // be dropped before they are read.
    if (kind == "->") continue;
    fields >> mode >> access >> pid_text >> node;
    long pid = 0, dev_major = 0, dev_minor = 0, inode = 0;
    const auto first = node.find(':');
    // With no first colon the search starts at npos and finds nothing, so testing second alone
    // covers both missing colons. For "00:05:123" the three parts are major 0, minor 5 and inode
    // 123.
    const auto second = node.find(':', first == std::string::npos ? first : first + 1);
    if (!parse_number(pid_text, pid) || pid <= 0 || second == std::string::npos) continue;
    std::string_view n(node);
    if (!parse_number(n.substr(0, first), dev_major, 16) ||
        !parse_number(n.substr(first + 1, second - first - 1), dev_minor, 16) ||
        !parse_number(n.substr(second + 1), inode))
      continue;
    // Compared with st_dev and st_ino, the file system holding the node and its inode there,
    // because a lock belongs to the file. The tty's own numbers, st_rdev, play no part. This
    // process's own lock is not reported as a holder.
    if (static_cast<unsigned>(dev_major) == major(st.st_dev) &&
        static_cast<unsigned>(dev_minor) == minor(st.st_dev) && static_cast<ino_t>(inode) == st.st_ino &&
        pid != view.self_pid)
      return static_cast<int>(pid);
  }
  // 0 stands for no holder; a real one is always above 0, since smaller numbers were skipped.
  return 0;
}

// The processes of /proc, in number order.
std::vector<int> processes(const SystemView& view) {
  std::vector<int> pids;
  std::error_code ec;
  for (auto it = fs::directory_iterator(at(view, "/proc"), ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    long pid = 0;
    // Entries such as "self" or "meminfo" fail to parse as a number and drop out here.
    if (parse_number(it->path().filename().string(), pid) && pid > 0) pids.push_back(static_cast<int>(pid));
  }
  std::sort(pids.begin(), pids.end());
  return pids;
}

// A process other than this one with a descriptor open on the node, from
// the links in /proc/PID/fd (readable only for one's own processes, unless
// root). The links are read, never followed: a descriptor on a hung file
// system cannot hold the look up.
int descriptor_holder(const SystemView& view, const std::string& node) {
  for (int pid : processes(view)) {
    if (pid == view.self_pid) continue;
    std::error_code ec;
    const std::string fd_dir = at(view, "/proc/" + std::to_string(pid) + "/fd");
    // A process that has ended since the listing, or whose fd directory may not be read, sets ec
    // and is passed over without ending the search.
    for (auto it = fs::directory_iterator(fd_dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::error_code link_ec;
      const fs::path target = fs::read_symlink(it->path(), link_ec);
      // A plain comparison of text, so node must be the resolved path: the kernel shows the real
      // name in these links, not the link a program opened.
      if (!link_ec && target.string() == node) return pid;
    }
  }
  return 0;
}

bool holds(const std::vector<uint32_t>& groups, uint32_t gid) {
  return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// Read and write, by the owner, group and other bits of the node.
bool mode_allows(const struct stat& st, const Identity& who) {
  // Root is not held to the permission bits.
  if (who.uid == 0) return true;
  mode_t need = 0;
  // Only one class of bits counts, the first that fits, as in the kernel. With mode 0060 the owner
  // is refused even when he is also in the group. Both read and write must be there.
  if (st.st_uid == who.uid) need = S_IRUSR | S_IWUSR;
  else if (holds(who.groups, st.st_gid)) need = S_IRGRP | S_IWGRP;
  else need = S_IROTH | S_IWOTH;
  return (st.st_mode & need) == need;
}

// Picks the advice for a refused user. If the group lacks read or write, joining it would not
// help. If the group database already lists the user, the running login lacks the group and a new
// login picks it up. Otherwise the user has to join. Where a name is unknown, the number stands in
// for it.
void explain_denial(const SystemView& view, const struct stat& st, PortReport& report) {
  const GroupFacts facts = view.group ? view.group(st.st_gid) : GroupFacts{};
  report.group = facts.name.empty() ? std::to_string(st.st_gid) : facts.name;
  report.user = view.who.user.empty() ? std::to_string(view.who.uid) : view.who.user;
  const mode_t group_rw = S_IRGRP | S_IWGRP;
  if ((st.st_mode & group_rw) != group_rw) report.state = PortState::owner_only;
  else if (facts.lists_user) report.state = PortState::log_in_again;
  else report.state = PortState::join_group;
}

std::string holder_name(const SystemView& view, int pid) {
  return attribute(at(view, "/proc/" + std::to_string(pid) + "/comm"));
}

// The non-blocking question: whether another program holds the device for
// its exclusive use (which /proc does not show for other users' processes).
// The descriptor is closed at once.
int open_question(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the tty from becoming
  // this process's controlling terminal. The result is the errno value, or 0 when the open
  // succeeded.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

GroupFacts machine_group(uint32_t gid, const Identity& who) {
  GroupFacts facts;
  if (const group* g = ::getgrgid(gid)) facts.name = g->gr_name;
  // The login group comes from the user's passwd entry and need not list him as a member, so it is
  // settled without asking for the list.
  if (gid == who.login_gid) {
    facts.lists_user = true;
    return facts;
  }
  if (who.user.empty()) return facts;
  // Every group the database gives the user, wherever it keeps them.
  int count = 64;
  std::vector<gid_t> list(static_cast<std::size_t>(count));
  // When the list is too short, getgrouplist returns -1 and sets count to the size it needs; the
  // second call uses that size. If that fails too, the user counts as not listed.
  if (::getgrouplist(who.user.c_str(), who.login_gid, list.data(), &count) < 0) {
    list.resize(static_cast<std::size_t>(count));
    if (::getgrouplist(who.user.c_str(), who.login_gid, list.data(), &count) < 0) return facts;
  }
  list.resize(static_cast<std::size_t>(count));
  facts.lists_user = std::find(list.begin(), list.end(), gid) != list.end();
  return facts;
}

// Compares the node's major:minor with the dev attribute of each console's tty, so a console is
// recognised under any file name. The list is taken by value because "console", the tty behind
// /dev/console, is added to it.
bool console_numbers(const SystemView& view, const struct stat& st, std::vector<std::string> consoles) {
  if (!S_ISCHR(st.st_mode)) return false;
  const std::string numbers = std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
  consoles.push_back("console");
  for (const auto& name : consoles)
    if (attribute(sysfs_tty(view, name) + "/dev") == numbers) return true;
  return false;
}

// Which terminal that is no radio's line the device is; "" when none.
std::string not_a_line(const SystemView& view, const std::string& device) {
  // A view without a device_number function, or a device whose numbers are not known, gives "",
  // the same as a device that is no such terminal.
  const auto number = view.device_number ? view.device_number(device) : std::nullopt;
  return number ? platform::not_a_radio_line(*number, view.own_terminals) : std::string();
}

}  // namespace

bool has_console_numbers(const SystemView& view, const std::string& device,
                         const std::vector<std::string>& consoles) {
  struct stat st {};
  return ::stat(at(view, device).c_str(), &st) == 0 && console_numbers(view, st, consoles);
}

std::string path_in(const SystemView& view, const std::string& path) { return at(view, path); }

// Describes the running process by its effective ids, which are the ones the kernel checks when a
// device is opened.
SystemView machine_view() {
  SystemView view;
  view.self_pid = static_cast<int>(::getpid());
  Identity& who = view.who;
  who.uid = ::geteuid();
  // POSIX leaves open whether getgroups includes the effective group, so it is added by hand. A
  // duplicate does no harm, as the list is only searched.
  who.groups.push_back(::getegid());
  const int count = ::getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> list(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, list.data());
    for (int i = 0; i < got; ++i) who.groups.push_back(list[static_cast<std::size_t>(i)]);
  }
  // Stands when the user has no passwd entry; otherwise the entry's group replaces it.
  who.login_gid = ::getegid();
  if (const passwd* pw = ::getpwuid(who.uid)) {
    who.user = pw->pw_name;
    who.login_gid = pw->pw_gid;
  }
  // The lambda outlives this function inside the returned view, so it holds a copy and not the
  // local reference who.
  const Identity copy = who;
  view.group = [copy](uint32_t gid) { return machine_group(gid, copy); };
  view.own_terminals = platform::own_terminals();
  view.device_number = platform::character_device_number;
  return view;
}

SystemView tree_view(const std::string& root, const Identity& who, int self_pid) {
  SystemView view;
  view.root = root;
  view.self_pid = self_pid;
  view.who = who;
  view.ask_devices = false;
  // Read once and kept in the lambda, so later changes to the tree's group file are not seen by
  // this view.
  const std::string groups = read_small(at(view, "/etc/group"));
  view.group = [groups, who](uint32_t gid) { return group_file_facts(groups, gid, who); };
  // The tree's nodes are plain files: sysfs gives the numbers of its ttys.
  view.device_number = [root](const std::string& device) -> std::optional<platform::DeviceNumber> {
    // A small view of its own, since the lambda must not refer to the local view. The root is all
    // that the helpers called here read from it.
    SystemView tree;
    tree.root = root;
    const std::string numbers = attribute(sysfs_tty(tree, tty_name_of(tree, device)) + "/dev");
    long major_number = 0, minor_number = 0;
    const std::size_t colon = numbers.find(':');
    if (colon == std::string::npos || !parse_number(std::string_view(numbers).substr(0, colon), major_number) ||
        !parse_number(std::string_view(numbers).substr(colon + 1), minor_number))
      return std::nullopt;
    return platform::DeviceNumber{static_cast<unsigned>(major_number), static_cast<unsigned>(minor_number)};
  };
  return view;
}

GroupFacts group_file_facts(const std::string& text, uint32_t gid, const Identity& who) {
  GroupFacts facts;
  // True for the login group even when the text has no line for it; the name then stays empty.
  facts.lists_user = gid == who.login_gid;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    std::string field;
    while (fields.size() < 4 && std::getline(parts, field, ':')) fields.push_back(field);
    long number = 0;
    // A line such as "dialout:x:20:op,lab" splits into name, password, number and members. With an
    // empty member list getline yields only three fields, so three are enough here and the fourth
    // is tested for below.
    if (fields.size() < 3 || !parse_number(fields[2], number) || number != static_cast<long>(gid)) continue;
    facts.name = fields[0];
    std::istringstream members(fields.size() > 3 ? fields[3] : "");
    std::string member;
    while (std::getline(members, member, ','))
      if (!who.user.empty() && member == who.user) facts.lists_user = true;
    // The first line with the number decides; later ones with the same number are not read.
    break;
  }
  return facts;
}

namespace {

// "812 (minicom)", the command name escaped.
std::string holder_text(const PortReport& r) {
  return std::to_string(r.holder_pid) +
         (r.holder.empty() ? "" : " (" + platform::escape_control_bytes(r.holder) + ")");
}

}  // namespace

std::string port_state_text(const PortReport& r) {
  switch (r.state) {
    case PortState::free:
      return "free";
    case PortState::console:
      return "system console: never used";
    case PortState::not_a_line:
      return std::string(platform::not_a_radio_line_words) + r.reason;
    case PortState::open_elsewhere:
      return "open in PID " + holder_text(r);
    case PortState::locked:
      // The device refused an exclusive open but no process was found for it, which happens when
      // the holder's descriptors cannot be read.
      if (r.holder_pid <= 0) return "locked by another program";
      return "locked by PID " + holder_text(r);
    case PortState::join_group:
      return "no permission: the device belongs to group " + r.group + "; join it (sudo adduser " + r.user + " " +
             r.group + ") and log in again";
    case PortState::log_in_again:
      return "no permission: " + r.user + " is in group " + r.group +
             ", but this login began before that; log in again";
    case PortState::owner_only:
      return "no permission: group " + r.group + " may not use the device either; only its owner may";
    case PortState::missing:
      return "no such device";
    case PortState::not_terminal:
      return "not a serial device";
    case PortState::no_uart:
      return "no UART behind it";
  }
  return {};
}

// Empty when the port's state does not count as unusable, otherwise the words for it. Each call
// looks at the port afresh.
std::string port_problem(const SystemView& view, const std::string& device) {
  const PortReport report = look_at_port(view, device);
  return port_unusable(report.state) ? port_state_text(report) : std::string();
}

// Compares the paths after following links. Both must resolve, so a missing device is not even the
// same as itself. Two separate nodes with equal numbers count as different.
bool same_device(const SystemView& view, const std::string& a, const std::string& b) {
  std::error_code ec_a, ec_b;
  const fs::path real_a = fs::canonical(at(view, a), ec_a);
  const fs::path real_b = fs::canonical(at(view, b), ec_b);
  return !ec_a && !ec_b && real_a == real_b;
}

bool sysfs_reports_uart(const SystemView& view, const std::string& device) {
  return uart_type(view, tty_name_of(view, device)) > 0;
}

std::vector<std::string> serial_devices(const SystemView& view) {
  std::vector<std::string> uarts, adapters;
  std::error_code ec;
  for (auto it = fs::directory_iterator(at(view, "/sys/class/tty"), ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Adapters are taken by name alone, while a ttyS name needs a UART type above 0: the kernel
    // may register more ttyS ports than the machine has.
    if (name.starts_with("ttyUSB") || name.starts_with("ttyACM")) adapters.push_back(name);
    else if (name.starts_with("ttyS") && uart_type(view, name) > 0) uarts.push_back(name);
  }
  // ttyS2 before ttyS10: by the prefix, then by the number.
  auto by_number = [](const std::string& a, const std::string& b) {
    const auto digits = [](const std::string& s) { return s.find_first_of("0123456789"); };
    const std::string pa = a.substr(0, digits(a)), pb = b.substr(0, digits(b));
    if (pa != pb) return pa < pb;
    // With equal prefixes and no leading zeros, the shorter name has the smaller number: ttyS2 has
    // five characters and ttyS10 six. Plain text order would put ttyS10 first.
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
  };
  std::sort(uarts.begin(), uarts.end(), by_number);
  std::sort(adapters.begin(), adapters.end(), by_number);
  std::vector<std::string> devices;
  // Built-in ports come before adapters, each group in its own order.
  for (const auto* list : {&uarts, &adapters})
    for (const auto& name : *list) devices.push_back("/dev/" + name);
  return devices;
}

// On false, reason says why; on true it is empty. In a view that does not ask devices, a node that
// exists and is none of the excluded terminals is enough.
bool is_terminal_device(const SystemView& view, const std::string& device, std::string& reason) {
  reason.clear();
  struct stat st {};
  if (::stat(at(view, device).c_str(), &st) != 0) {
    // errno is read at once, before another call can change it.
    reason = errno == EACCES ? "permission denied" : "no such device";
    return false;
  }
  if (const std::string which = not_a_line(view, device); !which.empty()) {
    reason = std::string(platform::not_a_radio_line_words) + which;
    return false;
  }
  if (!view.ask_devices) return true;
  if (S_ISCHR(st.st_mode)) {
    // Pseudo-terminal slaves have no entry in /sys/class/tty to compare with, so their major
    // number has to do.
    if (is_pseudo_terminal_number(st.st_rdev)) return true;
    // The kernel's tty of that name, with the node's numbers.
    const std::string numbers = std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    if (attribute(sysfs_tty(view, tty_name_of(view, device)) + "/dev") == numbers) return true;
  }
  reason = "not a serial device";
  return false;
}

// The first check that settles the matter returns, so the order decides which reason is reported
// when several apply. A device open in another process does not return early, because the
// exclusive open may still change its state. When no check sets a state, the one a new PortReport
// starts with remains.
PortReport look_at_port(const SystemView& view, const std::string& device) {
  PortReport report;
  report.device = device;
  const std::string path = at(view, device);
  const std::string name = tty_name_of(view, device);
  report.by_id = by_id_name(view, device);
  // The console first: by its name, before the node is so much as looked
  // at, then by the node's numbers, which also catch /dev/console and any
  // other name for the same tty.
  const auto consoles = platform::console_ttys(at(view, "/sys/class/tty/console/active"));
  const bool named_console = platform::carries_console(path, consoles);
  struct stat st {};
  const bool exists = !named_console && ::stat(path.c_str(), &st) == 0;
  if (named_console || (exists && console_numbers(view, st, consoles))) {
    report.state = PortState::console;
    // A console found by name was never looked up with stat, so an empty struct is passed instead
    // of st.
    report.kind = describe_kind(view, name, {});
    return report;
  }
  if (!exists) {
    report.state = PortState::missing;
    return report;
  }
  // Nor the technician's own terminal or a console under any name.
  if (std::string which = not_a_line(view, device); !which.empty()) {
    report.state = PortState::not_a_line;
    report.reason = std::move(which);
    return report;
  }
  report.kind = describe_kind(view, name, st);
  // On the machine only a terminal device counts; a tree's plain files stand for them.
  const bool ask = view.ask_devices;
  std::string reason;
  if (ask && !is_terminal_device(view, device, reason)) {
    report.state = PortState::not_terminal;
    return report;
  }
  // Only 0 is refused. USB adapters have no type attribute and give -1, which must pass.
  if (uart_type(view, name) == 0) {
    report.state = PortState::no_uart;
    return report;
  }
  // The mode bits know nothing of access lists, so on the machine the kernel is asked as well
  // before access is called denied. AT_EACCESS makes it judge by the effective ids, like a real
  // open.
  if (!mode_allows(st, view.who) && !(ask && ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0)) {
    explain_denial(view, st, report);
    return report;
  }
  // A lock keeps the program out; a descriptor alone does not, unless its
  // holder put the tty in exclusive mode, which only the open question tells.
  report.holder_pid = lock_holder(view, st);
  if (report.holder_pid != 0) {
    report.state = PortState::locked;
    report.holder = holder_name(view, report.holder_pid);
    return report;
  }
  // The resolved path is needed here, since the links under /proc show that one.
  report.holder_pid = descriptor_holder(view, canonical_or_given(path));
  if (report.holder_pid != 0) {
    report.state = PortState::open_elsewhere;
    report.holder = holder_name(view, report.holder_pid);
  }
  if (ask) {
    // EBUSY replaces open_elsewhere with locked but keeps the holder found above, so the text can
    // still name it: "locked by PID 812 (minicom)". The errors that mean no working device behind
    // the node are reported as missing. Any other error leaves the state as it was.
    const int error_number = open_question(path);
    if (error_number == EBUSY) report.state = PortState::locked;
    else if (error_number == EACCES || error_number == EPERM) explain_denial(view, st, report);
    else if (error_number == ENXIO || error_number == ENODEV || error_number == EIO)
      report.state = PortState::missing;
  }
  return report;
}

}  // namespace qm590::link
