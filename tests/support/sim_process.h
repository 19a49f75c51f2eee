#pragma once
// The simulated box and radio (qm590-sim) run beside a test: it prints the
// pseudo-terminal to use, plays its part, and tells at its end whether every
// check passed.

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qm590::testing {

class SimProcess {
 public:
  // Starts the simulator with its options; its report goes to a file in `dir`.
  SimProcess(const std::vector<std::string>& options, const TempDir& dir);
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // The device to give the program; empty when the simulator did not start.
  const std::string& device() const { return device_; }
  // Waits for the simulator to end by itself, at most `seconds`: its exit
  // status (0: every check passed), or -1 when it had to be interrupted.
  int finish(int seconds = 30);
  // Interrupts it now and waits for it to end.
  int stop();
  std::string report() const;

 private:
  const TempDir& dir_;
  pid_t pid_ = -1;
  std::string device_;
};

}  // namespace qm590::testing
