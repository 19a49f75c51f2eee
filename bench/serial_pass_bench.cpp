// One whole programming pass in real time, from the serial driver through a
// pseudo-terminal to qm590-sim, which times every byte as the radio gets it.
// Figures: the byte period (mean, 99th percentile), the drift of the pass
// time from 17424 byte periods, and the sender's processor time over the pass.
// About 102 s: the box set-up (6.2 s), then the pass (95.7 s).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "wriread/radio_image.h"
#include "wriread/serial_port.h"

namespace {

using qm590::platform::clock;

constexpr double byte_period_ms = 5.4925;
constexpr int pass_bytes = 17424;

std::filesystem::path sim_path() {
  // The benchmark lives in build/bench, the simulator in build.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "qm590-sim";
}

// A pass of frames whose data bytes are all zero.
std::vector<uint8_t> zero_pass() {
  std::vector<uint8_t> out;
  for (int k = 1; k <= qm590::block_count; ++k) {
    const qm590::BlockFrame f = qm590::frame_block(qm590::block_address(k), qm590::RadioBlock{});
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

double cpu_seconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_SerialPassThroughSimulator(benchmark::State& state) {
  const std::string times = "/tmp/qm590-bench-times-" + std::to_string(::getpid()) + ".csv";
  const std::string cmd = sim_path().string() + " --quiet --passes 1 --times " + times;
  FILE* sim = ::popen(cmd.c_str(), "r");
  char line[256] = {};
  if (!sim || !std::fgets(line, sizeof line, sim)) {
    state.SkipWithError("qm590-sim did not start");
    return;
  }
  std::string device = line;
  device.erase(device.find_last_not_of("\n") + 1);

  qm590::serial_configure_ports(device, "none");
  int16_t mask = 0, com1 = 0, com2 = 0;
  qm590::serial_detect_ports(mask, com1, com2);
  qm590::serial_calibrate();
  if (mask != 1 || qm590::serial_open_box(com1) != qm590::serial_ok ||
      qm590::serial_open_radio(com1) != qm590::serial_ok) {
    state.SkipWithError(("cannot set up " + device + ": " + qm590::serial_error_message()).c_str());
    ::pclose(sim);
    return;
  }
  const std::vector<uint8_t> bytes = zero_pass();
  double wall = 0, cpu = 0;
  std::vector<double> sent_at;  // when each send began, seconds from the first
  sent_at.reserve(bytes.size());
  for (auto _ : state) {
    const double cpu0 = cpu_seconds();
    const auto t0 = clock().now();
    for (uint8_t b : bytes) {
      sent_at.push_back(std::chrono::duration<double>(clock().now() - t0).count());
      qm590::serial_send_byte(b);
    }
    wall = std::chrono::duration<double>(clock().now() - t0).count();
    cpu = cpu_seconds() - cpu0;
  }
  qm590::serial_close();
  const int status = ::pclose(sim);

  // The radio's view: the arrival time of every byte of the pass.
  std::ifstream in(times);
  std::string row;
  std::getline(in, row);
  std::vector<double> at;
  while (std::getline(in, row)) at.push_back(std::stod(row.substr(row.rfind(',') + 1)));
  std::filesystem::remove(times);
  if (status != 0 || at.size() != static_cast<std::size_t>(pass_bytes)) {
    state.SkipWithError("qm590-sim did not receive a clean pass");
    return;
  }
  const auto sorted_gaps_ms = [](const std::vector<double>& t) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < t.size(); ++i) gaps.push_back((t[i] - t[i - 1]) * 1e3);
    std::sort(gaps.begin(), gaps.end());
    return gaps;
  };
  const std::vector<double> gaps = sorted_gaps_ms(at);
  const std::vector<double> send_gaps = sorted_gaps_ms(sent_at);
  const double mean = (at.back() - at.front()) * 1e3 / static_cast<double>(gaps.size());
  state.counters["mean_period_ms"] = mean;
  state.counters["mean_period_error_pct"] = (mean / byte_period_ms - 1) * 100;
  state.counters["p99_period_ms"] = gaps[gaps.size() * 99 / 100];
  state.counters["max_period_ms"] = gaps.back();
  // The same at the sender, without the simulator's own wake-ups.
  state.counters["send_p99_period_ms"] = send_gaps[send_gaps.size() * 99 / 100];
  state.counters["send_max_period_ms"] = send_gaps.back();
  // The pass as sent: from its first byte to the end of the last byte's pause.
  state.counters["pass_drift_ms"] = wall * 1e3 - pass_bytes * byte_period_ms;
  // The pass as received: from its first byte to its last.
  state.counters["arrival_drift_ms"] =
      (at.back() - at.front()) * 1e3 - (pass_bytes - 1) * byte_period_ms;
  state.counters["cpu_pct_of_wall"] = cpu / wall * 100;
}

BENCHMARK(BM_SerialPassThroughSimulator)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
