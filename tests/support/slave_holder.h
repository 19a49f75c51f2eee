#pragma once
// A process that holds a pseudo-terminal's slave open (with a flock on it,
// or only an open descriptor) from its start until its end: another program
// that has the device, as /proc and /proc/locks show it.

#include <string>

namespace qm590::testing {

class SlaveHolder {
 public:
  SlaveHolder(const std::string& slave, bool lock);
  ~SlaveHolder();  // tells the process to go and waits for it
  SlaveHolder(const SlaveHolder&) = delete;
  SlaveHolder& operator=(const SlaveHolder&) = delete;

  bool ok() const { return ok_; }
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
  int go_ = -1;
  bool ok_ = false;
};

// The command name of this process, as /proc shows it to others.
std::string own_command_name();

}  // namespace qm590::testing
