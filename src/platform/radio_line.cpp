/*
 * Tells, from device numbers alone, whether a terminal must be refused as a radio's line. A path
 * is turned into its node's numbers, which are compared first with the process's own terminals and
 * then with the fixed console numbers; an empty reason means no objection. The own terminals are
 * gathered afresh on each call unless a list set for tests replaces them, and a mutex guards that
 * list.
 */
#include "platform/radio_line.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

namespace qm590::platform {
namespace {

// The kernel's numbers: the virtual consoles are tty0 to tty63 on major 4
// (the serial ports start at minor 64); /dev/tty is 5:0, /dev/console 5:1.
constexpr unsigned tty_major = 4;
constexpr unsigned last_virtual_console = 63;
constexpr DeviceNumber dev_tty{5, 0};
constexpr DeviceNumber dev_console{5, 1};

std::mutex own_mutex;
std::optional<std::vector<DeviceNumber>> own_for_tests;

DeviceNumber number_of(dev_t rdev) { return {major(rdev), minor(rdev)}; }

// The tty_nr of /proc/self/stat: the seventh field, after the command name
// in parentheses (which may hold blanks and parentheses of its own).
std::optional<DeviceNumber> controlling_terminal() {
  std::ifstream in("/proc/self/stat");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The last parenthesis ends the name, so a name such as "a) b" cannot shift the fields.
  const std::size_t end_of_name = text.rfind(')');
  if (end_of_name == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(end_of_name + 1));
  std::string state;
  long parent = 0, group = 0, session = 0, tty = 0;
  // A tty of 0 means that the process has no controlling terminal.
  if (!(fields >> state >> parent >> group >> session >> tty) || tty == 0) return std::nullopt;
  const auto nr = static_cast<unsigned long>(tty);
  // The major is in bits 8 to 19; the minor is split over bits 0 to 7 and 20 to 31. So 0x108800
  // gives major 136 and minor 256.
  return DeviceNumber{static_cast<unsigned>((nr >> 8) & 0xFFF),
                      static_cast<unsigned>((nr & 0xFF) | ((nr >> 12) & 0xFFF00))};
}

}  // namespace

std::vector<DeviceNumber> own_terminals() {
  {
    const std::lock_guard<std::mutex> lock(own_mutex);
    if (own_for_tests) return *own_for_tests;
  }
  std::vector<DeviceNumber> own;
  if (const auto tty = controlling_terminal()) own.push_back(*tty);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat st {};
    // The terminal check also keeps out character devices such as /dev/null. Duplicates do no
    // harm, since the list is only searched.
    if (::isatty(fd) && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) own.push_back(number_of(st.st_rdev));
  }
  return own;
}

void use_own_terminals(std::optional<std::vector<DeviceNumber>> numbers) {
  const std::lock_guard<std::mutex> lock(own_mutex);
  own_for_tests = std::move(numbers);
}

std::string not_a_radio_line(DeviceNumber n, const std::vector<DeviceNumber>& own) {
  // Checked first, so a program running on 4:1 gets this reason and not "a virtual console".
  if (std::find(own.begin(), own.end(), n) != own.end()) return "the terminal this program runs in";
  if (n == dev_tty) return "the controlling terminal (/dev/tty)";
  if (n == dev_console) return "the system console (/dev/console)";
  if (n.major == tty_major && n.minor <= last_virtual_console) return "a virtual console";
  return {};
}

std::optional<DeviceNumber> character_device_number(const std::string& device) {
  struct stat st {};
  if (::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return std::nullopt;
  return number_of(st.st_rdev);
}

std::string device_not_a_radio_line(const std::string& device) {
  const auto number = character_device_number(device);
  // A missing node gives no reason here, which leaves TtyLine::open to report the error of its own
  // open.
  return number ? not_a_radio_line(*number, own_terminals()) : std::string();
}

}  // namespace qm590::platform
