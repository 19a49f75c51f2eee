// Program on 1, 4 and 8 ports at once, each a pseudo-terminal held by its own
// qm590-sim, in real time: the fleet's own code from the box set-up to the
// passes, each port's sender timing its bytes as every write returns. Idle,
// and with twice as many busy processes as processors. Each run sends for
// QM590_FLEET_SECONDS (default 30) and stops after the block then in progress.
//
// Counters per run: for each line the shortest gap between two returns and
// the mean period (their min, median and max over the lines), the largest
// lateness of any write, the processor time of the whole process over the
// run, and the peak of its resident memory.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/data_check.h"
#include "model/defaults.h"
#include "model/programming_data.h"
#include "platform/batch_io.h"
#include "platform/clock.h"
#include "transfer/transfer.h"
#include "whole_run.h"


namespace {

using qm590::platform::clock;

// Busy processes, ended at the end of the run.
std::vector<pid_t> start_load(int count) {
  std::vector<pid_t> workers;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      volatile unsigned long spin = 0;
      for (;;) spin = spin + 1;
    }
    if (pid > 0) workers.push_back(pid);
  }
  return workers;
}

void end_load(std::vector<pid_t>& workers) {
  for (pid_t pid : workers) ::kill(pid, SIGKILL);
  for (pid_t pid : workers) ::waitpid(pid, nullptr, 0);
  workers.clear();
}

double cpu_seconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ms(qm590::platform::Duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Answers every instruction, stops every port once the run's time is over,
// and takes the figures of the process at the end.
class BenchFace final : public qm590::TransferFace {
 public:
  explicit BenchFace(qm590::platform::Duration run_for) : run_for_(run_for) {}
  void no_port() override {}
  void data_checked(const qm590::DataCheck&) override {}
  bool confirm(qm590::Instruction, int) override { return true; }
  void set_up_failed(const std::string& reason) override { failure = reason; }
  void programming_started(int) override {
    start = clock().now();
    cpu_at_start = cpu_seconds();
  }
  int poll_stop() override { return clock().now() - start >= run_for_ ? qm590::platform::stop_by_esc : 0; }
  void programming_ended(const std::vector<qm590::PortOutcome>&) override {
    cpu = cpu_seconds() - cpu_at_start;
    wall = std::chrono::duration<double>(clock().now() - start).count();
    peak_rss = status_kib("VmHWM:");
  }
  void look_at_led() override {}
  void reading_started() override {}
  void image_received() override {}
  bool retry_read(const std::string&) override { return false; }

  std::string failure;
  qm590::platform::TimePoint start{};
  double cpu_at_start = 0, cpu = 0, wall = 0, peak_rss = 0;

 private:
  qm590::platform::Duration run_for_;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_Fleet(benchmark::State& state) {
  const auto ports_wanted = static_cast<std::size_t>(state.range(0));
  const bool loaded = state.range(1) != 0;
  const char* seconds_text = std::getenv("QM590_FLEET_SECONDS");
  const int seconds = seconds_text ? std::max(1, std::atoi(seconds_text)) : 30;
  set_up_data();

  std::vector<Sim> sims;
  const std::vector<qm590::TransferPort> ports = simulated_ports(ports_wanted, sims);
  std::vector<pid_t> workers;
  BenchFace face{std::chrono::seconds(seconds)};
  qm590::TransferRun run;
  for (auto _ : state) {
    if (loaded) workers = start_load(2 * static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN)));
    run = qm590::program_sequence(ports, face);
    end_load(workers);
  }
  for (Sim& sim : sims) end_sim(sim);

  std::vector<double> shortest, mean_error;
  double lateness = 0;
  for (const qm590::PortOutcome& r : run.ports) {
    if (r.record.bytes < 2) {
      state.SkipWithError(("a port sent nothing: " + r.reason + face.failure).c_str());
      return;
    }
    shortest.push_back(ms(r.record.shortest_gap));
    mean_error.push_back((ms(r.record.mean_period()) / 5.4925 - 1) * 100);
    lateness = std::max(lateness, ms(r.record.largest_lateness));
  }
  state.counters["ports"] = static_cast<double>(ports_wanted);
  state.counters["loaded"] = loaded ? 1 : 0;
  state.counters["shortest_gap_min_ms"] = *std::min_element(shortest.begin(), shortest.end());
  state.counters["shortest_gap_median_ms"] = median(shortest);
  state.counters["shortest_gap_max_ms"] = *std::max_element(shortest.begin(), shortest.end());
  state.counters["mean_error_min_pct"] = *std::min_element(mean_error.begin(), mean_error.end());
  state.counters["mean_error_median_pct"] = median(mean_error);
  state.counters["mean_error_max_pct"] = *std::max_element(mean_error.begin(), mean_error.end());
  state.counters["largest_lateness_ms"] = lateness;
  state.counters["cpu_s"] = face.cpu;
  state.counters["wall_s"] = face.wall;
  // The peak of the whole process: each run is a process of its own
  // (fleet_report.sh), so the runs compare.
  state.counters["peak_rss_kib"] = face.peak_rss;
}

// Ports, then idle (0) or loaded (1); the single port first in each, the
// reference of the others.
BENCHMARK(BM_Fleet)
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({8, 0})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({8, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
