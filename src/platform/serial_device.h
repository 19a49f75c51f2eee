#pragma once
// The tty devices behind COM1 and COM2, and pseudo-terminals that stand in for
// them. This is the only code that uses termios.

#include <string>
#include <vector>

namespace qm590::platform {

// The ttys that carry the system console, from the kernel's list of active
// consoles (names such as "tty0 ttyS0"); empty when the list cannot be read.
std::vector<std::string> console_ttys(const std::string& list_path);
// True when the device, or the device a link leads to, is one of those names.
bool carries_console(const std::string& device, const std::vector<std::string>& consoles);

// Probes for detection. Each opens the device without becoming its controlling
// terminal and without waiting for carrier, asks the kernel, and closes it;
// neither writes to the device nor changes its settings.
// A built-in port: the kernel reports a real UART behind it.
bool tty_has_uart(const std::string& device);
// A device named by the operator: it is a terminal.
bool tty_is_terminal(const std::string& device);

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

 private:
  int master_ = -1;
  int held_slave_ = -1;
  std::string slave_path_;
};

}  // namespace qm590::platform
