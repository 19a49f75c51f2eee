#pragma once
// The tty devices behind COM1 and COM2, and pseudo-terminals that stand in for
// them. This is the only code that uses termios.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial_line.h"

namespace qm590::platform {

// The ttys that carry the system console, from the kernel's list of active
// consoles (names such as "tty0 ttyS0"); empty when the list cannot be read.
std::vector<std::string> console_ttys(const std::string& list_path);
// True when the device, or the device a link leads to, is one of those names.
bool carries_console(const std::string& device, const std::vector<std::string>& consoles);

// Probes for detection. Each opens the device without becoming its controlling
// terminal and without waiting for carrier, asks the kernel, and closes it;
// neither writes to the device nor changes its settings. A terminal that is
// never a radio's line (platform/radio_line) is refused before any open.
// A built-in port: the kernel reports a real UART behind it.
bool tty_has_uart(const std::string& device);
// A device named by the operator: it is a terminal.
bool tty_is_terminal(const std::string& device);
// Why a device named by the operator is not a terminal that can be used
// ("permission denied (...)", "no such device"); empty when it is one.
std::string tty_terminal_problem(const std::string& device);

// Why a tty line did not open.
enum class OpenError : uint8_t {
  none,
  missing,       // no such device
  denied,        // no permission
  busy,          // another program has it
  not_terminal,  // not a serial device
  failed,        // anything else
};

// A tty device as a serial line, held for the exclusive use of this program
// (never a terminal that is no radio's line, see platform/radio_line):
// an advisory lock first (which also stops root), then the tty's exclusive
// mode (which stops other users' programs that take no lock). Raw, with the
// modem status ignored and no flow control, so all 256 byte values pass
// unchanged; closing leaves DTR as it is. On a pseudo-terminal the parity is
// left out: there is no wire for it, and the kernel refuses it.
class TtyLine final : public SerialLine {
 public:
  // The line, or nullptr with the reason in `error` ("permission denied ...").
  static std::unique_ptr<TtyLine> open(const std::string& device, OpenError& why, std::string& error);
  ~TtyLine() override;
  TtyLine(const TtyLine&) = delete;
  TtyLine& operator=(const TtyLine&) = delete;

  bool configure(const LineSettings& settings) override;
  bool set_modem_lines(bool dtr, bool rts) override;
  bool flush(FlushQueue queue) override;
  bool write_byte(uint8_t byte) override;
  int read_byte(TimePoint deadline) override;

 private:
  TtyLine(int fd, bool pseudo) : fd_(fd), pseudo_(pseudo) {}
  bool fail(const std::string& what, int error_number);
  int fd_;
  bool pseudo_;
  std::array<uint8_t, 512> buffer_{};
  std::size_t buffered_ = 0;
  std::size_t next_ = 0;
};

// A pseudo-terminal pair: the program opens the slave as its serial device,
// the holder of the master plays the other end of the line. The master is in
// raw mode, so every byte passes unchanged.
class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return master_ >= 0; }
  int master() const { return master_; }
  const std::string& slave_path() const { return slave_path_; }
  // Keeps the slave open so the master sees no hang-up while no program has
  // it open (a tty whose last user closes it hangs up its master).
  bool hold_slave();
  int held_slave() const { return held_slave_; }
  // What the program on the slave has set, read through the held slave (a
  // pseudo-terminal keeps no parity, so parity always reads as none).
  bool slave_settings(LineSettings& settings) const;
  // Bytes from the master that no program has read yet from the slave.
  std::size_t unread_by_slave() const;

 private:
  int master_ = -1;
  int held_slave_ = -1;
  std::string slave_path_;
};

}  // namespace qm590::platform
