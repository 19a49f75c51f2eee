#include "platform/serial_device.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qm590::platform {
namespace {

// O_NONBLOCK: a port without carrier would otherwise hold the open.
int open_to_look(const std::string& device) {
  return ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

std::string base_name(const std::filesystem::path& p) { return p.filename().string(); }

}  // namespace

std::vector<std::string> console_ttys(const std::string& list_path) {
  std::ifstream in(list_path);
  std::vector<std::string> names{std::istream_iterator<std::string>(in),
                                 std::istream_iterator<std::string>()};
  return names;
}

bool carries_console(const std::string& device, const std::vector<std::string>& consoles) {
  std::error_code ec;
  std::filesystem::path given(device);
  std::filesystem::path real = std::filesystem::canonical(given, ec);
  for (const auto& name : consoles) {
    if (name == base_name(given)) return true;
    if (!ec && name == base_name(real)) return true;
  }
  return false;
}

bool tty_has_uart(const std::string& device) {
  int fd = open_to_look(device);
  if (fd < 0) return false;
  serial_struct info{};
  bool uart = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
  ::close(fd);
  return uart;
}

bool tty_is_terminal(const std::string& device) {
  int fd = open_to_look(device);
  if (fd < 0) return false;
  termios settings{};
  bool terminal = ::tcgetattr(fd, &settings) == 0;
  ::close(fd);
  return terminal;
}

PseudoTerminal::PseudoTerminal() {
  int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  const char* name = nullptr;
  termios raw{};
  if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || (name = ::ptsname(fd)) == nullptr ||
      ::tcgetattr(fd, &raw) != 0) {
    ::close(fd);
    return;
  }
  ::cfmakeraw(&raw);
  ::tcsetattr(fd, TCSANOW, &raw);
  slave_path_ = name;
  master_ = fd;
}

PseudoTerminal::~PseudoTerminal() {
  if (held_slave_ >= 0) ::close(held_slave_);
  if (master_ >= 0) ::close(master_);
}

bool PseudoTerminal::hold_slave() {
  if (held_slave_ >= 0) return true;
  if (!ok()) return false;
  held_slave_ = ::open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (held_slave_ < 0) return false;
  // A fresh slave echoes and translates line ends until a program sets it up.
  termios raw{};
  if (::tcgetattr(held_slave_, &raw) == 0) {
    ::cfmakeraw(&raw);
    ::tcsetattr(held_slave_, TCSANOW, &raw);
  }
  return true;
}

}  // namespace qm590::platform
