#include "platform/serial_device.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/radio_line.h"

namespace qm590::platform {
namespace {

// O_NONBLOCK: a port without carrier would otherwise hold the open.
int open_to_look(const std::string& device) {
  return ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

std::string base_name(const std::filesystem::path& p) { return p.filename().string(); }

// A byte written to a full output queue waits this long for room; a line
// without flow control drains at its speed, so only a stuck device takes it.
constexpr int write_wait_ms = 2000;
// The longest single wait of a read for a byte.
constexpr int64_t poll_slice_ns = 50'000'000;

std::string group_of(const std::string& device) {
  struct stat st {};
  if (::stat(device.c_str(), &st) != 0) return "dialout";
  const group* g = ::getgrgid(st.st_gid);
  return g ? g->gr_name : "dialout";
}

std::string open_reason(const std::string& device, int error_number, OpenError& why) {
  switch (error_number) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      why = OpenError::missing;
      return "no such device";
    case EACCES:
    case EPERM:
      why = OpenError::denied;
      return "permission denied (the device belongs to group " + group_of(device) +
             "; add the user to it and log in again)";
    case EBUSY:
    case EWOULDBLOCK:
      why = OpenError::busy;
      return "the device is in use by another program";
    case ENOTTY:
      why = OpenError::not_terminal;
      return "not a serial device";
    default:
      why = OpenError::failed;
      return std::strerror(error_number);
  }
}

speed_t speed_code(uint32_t speed) {
  switch (speed) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    default:
      return B0;
  }
}

uint32_t speed_value(speed_t code) {
  switch (code) {
    case B1200:
      return 1200;
    case B2400:
      return 2400;
    case B4800:
      return 4800;
    case B9600:
      return 9600;
    case B19200:
      return 19200;
    case B38400:
      return 38400;
    default:
      return 0;
  }
}

tcflag_t size_flag(uint8_t data_bits) {
  switch (data_bits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

std::string describe(const LineSettings& s) {
  const char* parity = s.parity == Parity::none ? "no" : s.parity == Parity::even ? "even" : "odd";
  return std::to_string(s.speed) + " bit/s, " + std::to_string(s.data_bits) + " data bits, " + parity +
         " parity, " + std::to_string(s.stop_bits) + " stop bit" + (s.stop_bits == 1 ? "" : "s");
}

constexpr tcflag_t format_flags = CSIZE | PARENB | PARODD | CSTOPB;

// The slaves of Unix 98 pseudo-terminals have majors 136 to 143.
bool is_pseudo_terminal(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned m = major(st.st_rdev);
  return m >= 136 && m <= 143;
}

}  // namespace

std::unique_ptr<TtyLine> TtyLine::open(const std::string& device, OpenError& why, std::string& error) {
  why = OpenError::none;
  error.clear();
  // Told by the node alone: such a terminal is never opened as a port.
  if (const std::string not_a_line = device_not_a_radio_line(device); !not_a_line.empty()) {
    why = OpenError::not_terminal;
    error = std::string(not_a_radio_line_words) + not_a_line;
    return nullptr;
  }
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  termios settings{};
  int e = 0;
  if (fd < 0) {
    e = errno;
  } else if (::tcgetattr(fd, &settings) != 0) {
    e = errno == EINVAL ? ENOTTY : errno;
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    e = errno;
  } else if (::ioctl(fd, TIOCEXCL) != 0) {
    e = errno;
  }
  if (e != 0) {
    if (fd >= 0) ::close(fd);
    error = open_reason(device, e, why);
    return nullptr;
  }
  return std::unique_ptr<TtyLine>(new TtyLine(fd, is_pseudo_terminal(fd)));
}

TtyLine::~TtyLine() {
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);  // the lock goes with the descriptor
}

bool TtyLine::fail(const std::string& what, int error_number) {
  // A device that went away is what the operator needs to hear, not the call.
  error_ = error_number == EIO ? "the device is gone" : what + ": " + std::strerror(error_number);
  return false;
}

bool TtyLine::configure(const LineSettings& s) {
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return fail("line settings", errno);
  ::cfmakeraw(&t);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP | IGNBRK | BRKINT | PARMRK | INLCR |
                                      IGNCR | ICRNL);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  // No modem status, no hardware flow control; closing must not drop DTR.
  t.c_cflag &= ~static_cast<tcflag_t>(format_flags | CRTSCTS | HUPCL);
  t.c_cflag |= CLOCAL | CREAD | size_flag(s.data_bits);
  // A pseudo-terminal has no wire to put parity bits on; the kernel refuses them.
  if (s.parity != Parity::none && !pseudo_) t.c_cflag |= PARENB;
  if (s.parity == Parity::odd && !pseudo_) t.c_cflag |= PARODD;
  if (s.stop_bits == 2) t.c_cflag |= CSTOPB;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  const speed_t speed = speed_code(s.speed);
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  // Drain first: a set-up must not cut off the last character of the old format.
  if (::tcsetattr(fd_, TCSADRAIN, &t) != 0) return fail("line settings", errno);
  termios got{};
  if (::tcgetattr(fd_, &got) != 0) return fail("line settings", errno);
  if ((got.c_cflag & format_flags) != (t.c_cflag & format_flags) || ::cfgetospeed(&got) != speed ||
      (got.c_cflag & CRTSCTS) != 0) {
    error_ = "the device does not take " + describe(s);
    return false;
  }
  return true;
}

bool TtyLine::set_modem_lines(bool dtr, bool rts) {
  int dtr_bit = TIOCM_DTR;
  int rts_bit = TIOCM_RTS;
  for (auto [request, bit] :
       {std::pair{dtr ? TIOCMBIS : TIOCMBIC, &dtr_bit}, std::pair{rts ? TIOCMBIS : TIOCMBIC, &rts_bit}}) {
    // A pseudo-terminal and some adapters have no modem lines to set.
    if (::ioctl(fd_, request, bit) != 0 && errno != ENOTTY && errno != EINVAL) return fail("modem lines", errno);
  }
  return true;
}

bool TtyLine::flush(FlushQueue queue) {
  const int which = queue == FlushQueue::input ? TCIFLUSH : queue == FlushQueue::output ? TCOFLUSH : TCIOFLUSH;
  if (queue != FlushQueue::output) buffered_ = next_ = 0;
  if (::tcflush(fd_, which) != 0) return fail("flush", errno);
  return true;
}

bool TtyLine::write_byte(uint8_t byte) {
  for (;;) {
    ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return fail("write", errno);
    pollfd p{fd_, POLLOUT, 0};
    int r = ::poll(&p, 1, write_wait_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      error_ = "write: the device takes no data";
      return false;
    }
    if (p.revents & (POLLERR | POLLHUP)) return fail("write", EIO);
  }
}

int TtyLine::read_byte(TimePoint deadline) {
  while (next_ == buffered_) {
    const auto left = deadline - clock().now();
    // The wait goes in slices, the platform clock looked at after each, so it
    // ends when that clock says, also a clock that does not keep the kernel's
    // pace (tests run the transfer faster than real time).
    const auto ns = std::clamp<int64_t>(left.count(), 0, poll_slice_ns);
    timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    pollfd p{fd_, POLLIN, 0};
    int r = ::ppoll(&p, 1, &ts, nullptr);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      fail("read", errno);
      return -1;
    }
    if (r == 0 && left.count() > ns) continue;  // a slice is over, not the wait
    if (r == 0) {
      // The wait is over by the kernel's clock; make it over by ours as well.
      clock().sleep_until(deadline);
      return -1;
    }
    ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      buffered_ = static_cast<std::size_t>(n);
      next_ = 0;
      break;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // A hang-up: the other end of a pseudo-terminal closed, an adapter was unplugged.
    fail("read", EIO);
    return -1;
  }
  return buffer_[next_++];
}

std::vector<std::string> console_ttys(const std::string& list_path) {
  std::ifstream in(list_path);
  std::vector<std::string> names{std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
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
  if (!device_not_a_radio_line(device).empty()) return false;
  int fd = open_to_look(device);
  if (fd < 0) return false;
  serial_struct info{};
  bool uart = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
  ::close(fd);
  return uart;
}

bool tty_is_terminal(const std::string& device) { return tty_terminal_problem(device).empty(); }

std::string tty_terminal_problem(const std::string& device) {
  OpenError why = OpenError::failed;
  if (const std::string not_a_line = device_not_a_radio_line(device); !not_a_line.empty())
    return std::string(not_a_radio_line_words) + not_a_line;
  int fd = open_to_look(device);
  if (fd < 0) return open_reason(device, errno, why);
  termios settings{};
  const bool terminal = ::tcgetattr(fd, &settings) == 0;
  const int error_number = errno;
  ::close(fd);
  return terminal ? std::string() : open_reason(device, error_number == 0 ? ENOTTY : error_number, why);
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

bool PseudoTerminal::slave_settings(LineSettings& settings) const {
  termios t{};
  if (held_slave_ < 0 || ::tcgetattr(held_slave_, &t) != 0) return false;
  settings.speed = speed_value(::cfgetospeed(&t));
  const tcflag_t size = t.c_cflag & CSIZE;
  settings.data_bits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
  settings.parity = !(t.c_cflag & PARENB) ? Parity::none : (t.c_cflag & PARODD) ? Parity::odd : Parity::even;
  settings.stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1;
  return true;
}

std::size_t PseudoTerminal::unread_by_slave() const {
  int n = 0;
  if (held_slave_ < 0 || ::ioctl(held_slave_, FIONREAD, &n) != 0 || n < 0) return 0;
  return static_cast<std::size_t>(n);
}

}  // namespace qm590::platform
