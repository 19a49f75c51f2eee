// The memory of Program on 1, 2, 4 and 8 ports at once, each a
// pseudo-terminal held by its own qm590-sim, in real time: the process's
// resident and locked memory once every port's sender has started and sent
// its first blocks, and, as the reference of the same run, its resident
// memory just before the box set-ups. Each run stops after the block then in
// progress; bench/memory_report.sh runs each in a process of its own.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/batch_io.h"
#include "platform/clock.h"
#include "transfer/transfer.h"
#include "whole_run.h"

namespace {

// The blocks every port sends before the figures are taken: the senders run
// by then, with their stacks and frames locked.
constexpr std::size_t blocks_before_figures = 10;

class BenchFace final : public qm590::TransferFace {
 public:
  void no_port() override {}
  void data_checked(const qm590::DataCheck&) override { resident_before = status_kib("VmRSS:"); }
  bool confirm(qm590::Instruction, int) override { return true; }
  void set_up_failed(const std::string& reason) override { failure = reason; }
  void programming_started(int) override {}
  void pacing_refused(const std::string& what) override { refusals += what + "; "; }
  void progress(const std::vector<qm590::PortOutcome>& ports) override {
    if (taken) return;
    for (const qm590::PortOutcome& o : ports)
      if (o.blocks < blocks_before_figures) return;
    resident = status_kib("VmRSS:");
    locked = status_kib("VmLck:");
    taken = true;
    qm590::platform::request_stop(qm590::platform::stop_by_esc);
  }
  void programming_ended(const std::vector<qm590::PortOutcome>&) override {}
  void look_at_led() override {}
  void reading_started() override {}
  void image_received() override {}
  bool retry_read(const std::string&) override { return false; }

  std::string failure, refusals;
  bool taken = false;
  double resident_before = 0, resident = 0, locked = 0;
};

void BM_Memory(benchmark::State& state) {
  const auto ports_wanted = static_cast<std::size_t>(state.range(0));
  set_up_data();
  std::vector<Sim> sims;
  const std::vector<qm590::TransferPort> ports = simulated_ports(ports_wanted, sims);
  BenchFace face;
  for (auto _ : state) qm590::program_sequence(ports, face);
  for (Sim& sim : sims) end_sim(sim);
  if (!face.taken) {
    state.SkipWithError(("no figures: " + face.failure).c_str());
    return;
  }
  state.counters["ports"] = static_cast<double>(ports_wanted);
  state.counters["resident_before_kib"] = face.resident_before;
  state.counters["resident_kib"] = face.resident;
  state.counters["locked_kib"] = face.locked;
  state.SetLabel(face.refusals);
}

BENCHMARK(BM_Memory)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
