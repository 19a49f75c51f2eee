#pragma once
// What the whole-run benchmarks share: qm590-sim processes, each holding a
// pseudo-terminal that plays a PB770 box and its radio until it is ended;
// data that the check passes; the process's own memory figures.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/data_check.h"
#include "model/defaults.h"
#include "model/programming_data.h"
#include "transfer/transfer.h"

extern char** environ;

namespace {

inline std::filesystem::path sim_path() {
  // The benchmark lives in build/bench, the simulator in build.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "qm590-sim";
}

// A qm590-sim on a pseudo-terminal of its own, ended at the end of the run.
struct Sim {
  pid_t pid = -1;
  std::string device;
};

inline Sim start_sim() {
  Sim sim;
  int out[2];
  if (::pipe(out) != 0) return sim;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string path = sim_path().string();
  char quiet[] = "--quiet";
  char* argv[] = {const_cast<char*>(path.c_str()), quiet, nullptr};
  if (posix_spawn(&sim.pid, path.c_str(), &actions, nullptr, argv, environ) != 0) sim.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  FILE* from = ::fdopen(out[0], "r");
  char line[256] = {};
  if (from && std::fgets(line, sizeof line, from)) {
    sim.device = line;
    sim.device.erase(sim.device.find_last_not_of('\n') + 1);
  }
  if (from) std::fclose(from);
  return sim;
}

inline void end_sim(Sim& sim) {
  if (sim.pid <= 0) return;
  ::kill(sim.pid, SIGINT);
  ::waitpid(sim.pid, nullptr, 0);
  sim.pid = -1;
}

// n simulators, and the ports of a transfer on their devices.
inline std::vector<qm590::TransferPort> simulated_ports(std::size_t n, std::vector<Sim>& sims) {
  std::vector<qm590::TransferPort> ports;
  for (std::size_t i = 0; i < n; ++i) {
    sims.push_back(start_sim());
    ports.push_back({sims.back().device, nullptr});
  }
  return ports;
}

// A figure of /proc/self/status in KiB ("VmRSS:", "VmLck:", "VmHWM:").
inline double status_kib(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string word;
  while (in >> word)
    if (word == field) {
      double kib = 0;
      in >> kib;
      return kib;
    }
  return 0;
}

// Channel 1 on 450 MHz both ways, band U: the data check passes.
inline void set_up_data() {
  qm590::set_defaults();
  qm590::programming_data.band = qm590::band_u;
  qm590::programming_data.channels[1].rx_frequency = 450.0;
  qm590::programming_data.channels[1].tx_frequency = 450.0;
  qm590::update_channel_count();
  const qm590::DataCheck check = qm590::find_reference_step(qm590::programming_data.channels,
                                                            qm590::programming_data.band);
  qm590::reference_step = check.step;
}

}  // namespace
