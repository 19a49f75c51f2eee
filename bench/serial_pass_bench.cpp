// Programming pace through a real pseudo-terminal to qm590-sim, idle and
// with twice as many busy processes as processors: the sequence of Program
// (its sending thread, real-time pacing when the system allows it) sends one
// minute of a pass, and each byte is timed the moment its write returns. A
// bare loop of clock_nanosleep and a one-byte write to the same device,
// measured in the same run, is the reference for the processor time per byte.
// Prints its section of bench/results.md on standard output.
//
// usage: serial_pass_bench [--seconds N] [--reference-seconds N]

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "image/radio_image.h"
#include "link/serial_port.h"
#include "model/defaults.h"
#include "model/programming_data.h"
#include "platform/batch_io.h"
#include "platform/clock.h"
#include "platform/realtime.h"
#include "platform/serial_device.h"
#include "platform/serial_line.h"
#include "transfer/transfer.h"

namespace {

using qm590::platform::clock;
using qm590::platform::Duration;
using qm590::platform::TimePoint;

// Milliseconds from one radio byte to the next. The block count in main, the length of the
// reference loop and the drift and mean goals derive from it, but reference_loop steps by the same
// period written out as 5'492'500 ns and print_report prints 5.4925 as text, so a change here has
// to be made there too.
constexpr double byte_period_ms = 5.4925;
// 0.9 * 5.4925 = 4.94325 ms, the shortest gap the report still counts as met.
constexpr double floor_ms = 0.9 * byte_period_ms;

// Dividing the count by 1e6 gives milliseconds only while Duration counts nanoseconds.
double ms(Duration d) { return static_cast<double>(d.count()) / 1e6; }

double seconds_of(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// User plus system time so far, in seconds. Callers take it before and after a section and
// subtract; who is RUSAGE_SELF for the whole process or RUSAGE_THREAD for the calling thread.
double cpu_seconds(int who) {
  rusage u{};
  ::getrusage(who, &u);
  return seconds_of(u.ru_utime) + seconds_of(u.ru_stime);
}

// The first figure of getloadavg is the one-minute average, so it follows a change of load slowly.
// 0 stands for a failed call.
double load_average() {
  double load[1] = {0};
  return ::getloadavg(load, 1) == 1 ? load[0] : 0.0;
}

// The program's own line with a trace: the moment each write returned.
class TracedLine final : public qm590::platform::SerialLine {
 public:
  // The room is taken up front so that push_back does not reallocate between two timed bytes.
  // 40000 stamps last about 220 s at 5.4925 ms each; a longer run still works but grows the vector
  // while it sends.
  explicit TracedLine(qm590::platform::SerialLine& inner) : inner_(inner) { returns_.reserve(40000); }
  bool configure(const qm590::platform::LineSettings& s) override { return pass(inner_.configure(s)); }
  bool set_modem_lines(bool dtr, bool rts) override { return pass(inner_.set_modem_lines(dtr, rts)); }
  bool flush(qm590::platform::FlushQueue q) override { return pass(inner_.flush(q)); }
  bool write_byte(uint8_t byte) override {
    const bool ok = inner_.write_byte(byte);
    // The clock is read straight after the inner write, before anything else is done. A failed
    // write leaves no stamp, so the number of stamps is the number of bytes the line accepted.
    if (ok && tracing_) returns_.push_back(clock().now());
    return pass(ok);
  }
  int read_byte(TimePoint deadline) override { return inner_.read_byte(deadline); }
  // Called after the box and radio set-up, so that their bytes stay out of the gaps and the mean.
  void trace() { tracing_ = true; }
  const std::vector<TimePoint>& returns() const { return returns_; }

 private:
  // Copies the inner line's reason into this object on failure, because the caller holds the
  // wrapper and asks it for the error.
  bool pass(bool ok) {
    if (!ok) error_ = inner_.error();
    return ok;
  }
  // Not owned: the inner line must outlive this wrapper's last use.
  qm590::platform::SerialLine& inner_;
  std::vector<TimePoint> returns_;
  bool tracing_ = false;
};

// Answers Program as the operator who lets it run, and stops it after a
// number of blocks.
// Answers every instruction, traces the line from the first radio byte on,
// and stops after the block in progress once `blocks` have gone out.
class BenchFace final : public qm590::TransferFace {
 public:
  BenchFace(int blocks, TracedLine& traced) : blocks_(static_cast<std::size_t>(blocks)), traced_(traced) {}
  void no_port() override {}
  void data_checked(const qm590::DataCheck&) override {}
  bool confirm(qm590::Instruction, int) override { return true; }
  void set_up_failed(const std::string& reason) override {
    std::fprintf(stderr, "serial_pass_bench: set-up: %s\n", reason.c_str());
  }
  void programming_started(int) override { traced_.trace(); }
  int poll_stop() override { return sent_ >= blocks_ ? qm590::platform::stop_by_esc : 0; }
  void progress(const std::vector<qm590::PortOutcome>& ports) override { sent_ = ports.front().blocks; }
  void programming_ended(const std::vector<qm590::PortOutcome>& ports) override {
    if (ports.front().result == qm590::TransferResult::failed)
      std::fprintf(stderr, "serial_pass_bench: %s\n", ports.front().reason.c_str());
  }
  void look_at_led() override {}
  void reading_started() override {}
  void image_received() override {}
  bool retry_read(const std::string&) override { return false; }

 private:
  std::size_t blocks_;
  std::size_t sent_ = 0;
  TracedLine& traced_;
};

// Milliseconds between neighbouring stamps. All three stay 0 when there were fewer than two
// stamps.
struct Gaps {
  double min = 0, median = 0, max = 0;
};

// n stamps give n - 1 gaps. The empty case has to return before front() and back(), which need an
// element. For an even number of gaps the median is the upper of the middle two: of 4 sorted gaps,
// the third.
Gaps gaps_of(const std::vector<TimePoint>& t) {
  std::vector<double> g;
  for (std::size_t i = 1; i < t.size(); ++i) g.push_back(ms(t[i] - t[i - 1]));
  if (g.empty()) return {};
  std::sort(g.begin(), g.end());
  return {g.front(), g[g.size() / 2], g.back()};
}

struct Figures {
  double load = 0;      // the load average at the start of the phase
  double load_end = 0;  // and at its end
  std::size_t bytes = 0;
  Gaps gaps;
  double mean_ms = 0;
  // Time taken beyond the ideal schedule; positive when the run was slower than 5.4925 ms per
  // byte, negative when faster.
  double drift_ms = 0;
  double lateness_ms = 0;
  double cpu_us_per_byte = 0;          // the sending thread
  double program_cpu_us_per_byte = 0;  // the whole program: sender, frames, set-up of the pacing
  bool real_time = false;
  bool memory_locked = false;
  std::size_t reference_bytes = 0;
  Gaps reference_gaps;
  double reference_cpu_us_per_byte = 0;
};

// Twice as many busy processes as processors, ended with the phase (and
// with the benchmark, should it die first).
class BusyWorkers {
 public:
  explicit BusyWorkers(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The volatile accesses count as side effects, so the compiler may not drop the endless
        // loop. The child never leaves it, and so never forks workers of its own or reaches the
        // destructor.
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      // A failed fork returns -1 and must stay out of the list: kill(-1, SIGKILL) in the
      // destructor would signal every process the user is allowed to signal.
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~BusyWorkers() {
    // All are killed before the first wait, so they end together; the waits then reap them and
    // leave no zombies.
    for (pid_t p : pids_) ::kill(p, SIGKILL);
    for (pid_t p : pids_) ::waitpid(p, nullptr, 0);
  }
  // A copy would kill and reap the same process ids a second time.
  BusyWorkers(const BusyWorkers&) = delete;
  BusyWorkers& operator=(const BusyWorkers&) = delete;

 private:
  std::vector<pid_t> pids_;
};

// One pass's frames, the bytes the reference loop sends.
std::vector<uint8_t> pass_bytes() {
  std::vector<uint8_t> out;
  for (int k = 1; k <= qm590::block_count; ++k) {
    const qm590::BlockFrame f = qm590::frame_block(qm590::block_address(k), qm590::RadioBlock{});
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

// The bare loop: an absolute sleep to each byte's time, one write, nothing
// else. Its thread's own processor time.
void reference_loop(const std::string& device, std::size_t n, bool fifo, std::vector<TimePoint>& returns,
                    double& cpu) {
  // The same scheduling class as the sender had, so that neither gets the
  // processor more readily.
  if (fifo) {
    // Process id 0 means the calling thread on Linux. run_phase gives this loop a thread of its
    // own, so the class ends with it and the main thread keeps its own.
    sched_param p{};
    p.sched_priority = qm590::platform::pacing_priority;
    ::sched_setscheduler(0, SCHED_FIFO, &p);
  }
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Leaves returns empty, which run_phase reports as a failed phase.
  if (fd < 0) return;
  // The frames and the room for the stamps are made ready before cpu0 is read, so their cost is
  // not charged to the loop.
  const std::vector<uint8_t> bytes = pass_bytes();
  returns.reserve(n);
  const double cpu0 = cpu_seconds(RUSAGE_THREAD);
  timespec next{};
  ::clock_gettime(CLOCK_MONOTONIC, &next);
  for (std::size_t i = 0; i < n; ++i) {
    ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    // The index wraps, so a run longer than one pass starts again at its first byte.
    if (::write(fd, &bytes[i % bytes.size()], 1) != 1) break;
    returns.push_back(clock().now());
    // Steps from the previous target and not from the present time, so one late wake-up does not
    // push back the bytes after it. The carry keeps tv_nsec below a second, as clock_nanosleep
    // requires: 997'000'000 + 5'492'500 becomes 2'492'500 in the next second. One carry is enough,
    // since the step is far below a second.
    next.tv_nsec += 5'492'500;
    if (next.tv_nsec >= 1'000'000'000) {
      next.tv_nsec -= 1'000'000'000;
      ++next.tv_sec;
    }
  }
  cpu = cpu_seconds(RUSAGE_THREAD) - cpu0;
  ::close(fd);
}

bool run_phase(const std::string& device, int blocks, double reference_seconds, Figures& f) {
  f.load = load_average();
  qm590::platform::OpenError why{};
  std::string reason;
  std::unique_ptr<qm590::platform::TtyLine> tty = qm590::platform::TtyLine::open(device, why, reason);
  if (!tty) {
    std::fprintf(stderr, "serial_pass_bench: %s: %s\n", device.c_str(), reason.c_str());
    return false;
  }
  TracedLine traced(*tty);
  BenchFace face(blocks, traced);
  const double cpu0 = cpu_seconds(RUSAGE_SELF);
  const qm590::TransferRun run = qm590::program_sequence({{device, &traced}}, face);
  const double cpu = cpu_seconds(RUSAGE_SELF) - cpu0;
  tty.reset();
  if (run.ports.empty()) return false;

  const std::vector<TimePoint>& t = traced.returns();
  const qm590::link::SendRecord& r = run.ports.front().record;
  f.bytes = t.size();
  f.gaps = gaps_of(t);
  f.mean_ms = t.size() > 1 ? ms(t.back() - t.front()) / static_cast<double>(t.size() - 1) : 0;
  f.drift_ms = t.size() > 1 ? ms(t.back() - t.front()) - static_cast<double>(t.size() - 1) * byte_period_ms : 0;
  f.lateness_ms = ms(r.largest_lateness);
  f.cpu_us_per_byte = f.bytes ? ms(r.sender_cpu) * 1e3 / static_cast<double>(f.bytes) : 0;
  f.program_cpu_us_per_byte = f.bytes ? cpu * 1e6 / static_cast<double>(f.bytes) : 0;
  f.real_time = r.pacing.real_time;
  f.memory_locked = r.pacing.memory_locked;

  std::vector<TimePoint> ref;
  double ref_cpu = 0;
  const auto n = static_cast<std::size_t>(reference_seconds * 1000 / byte_period_ms);
  std::thread reference([&] { reference_loop(device, n, f.real_time, ref, ref_cpu); });
  reference.join();
  f.reference_bytes = ref.size();
  f.reference_gaps = gaps_of(ref);
  f.reference_cpu_us_per_byte = ref.empty() ? 0 : ref_cpu * 1e6 / static_cast<double>(ref.size());
  f.load_end = load_average();
  return f.bytes > 0 && !ref.empty();
}

std::string sim_path() {
  // The benchmark lives in build/bench, the simulator in build.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "qm590-sim").string();
}

std::string fixed(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string gaps_text(const Gaps& g) {
  return fixed(g.min, 3) + " / " + fixed(g.median, 3) + " / " + fixed(g.max, 3);
}

const char* met(bool ok) { return ok ? "met" : "**not met**"; }

// The largest load average at which the idle phase counts as idle: bench/run
// gives it to every benchmark (QM590_BENCH_IDLE_LOAD), else half the processors.
double idle_load_limit() {
  if (const char* text = std::getenv("QM590_BENCH_IDLE_LOAD"); text != nullptr && *text != '\0')
    return std::atof(text);
  return static_cast<double>(std::thread::hardware_concurrency()) / 2;
}

// A goal of the idle phase is judged only when the machine was idle during
// it: on a busy one it is neither met nor missed.
std::string idle_verdict(const Figures& idle, bool ok) {
  const double load = std::max(idle.load, idle.load_end);
  if (load > idle_load_limit()) return "not measurable: load " + fixed(load, 1);
  return met(ok);
}

void print_report(const Figures& idle, const Figures& loaded, int workers, double seconds,
                  double reference_seconds) {
  const double mean_error = (loaded.mean_ms / byte_period_ms - 1) * 100;
  const double ratio_idle = idle.cpu_us_per_byte / idle.reference_cpu_us_per_byte;
  const double ratio_loaded = loaded.cpu_us_per_byte / loaded.reference_cpu_us_per_byte;
  std::printf("## Serial pacing (bench/serial_pass_bench.cpp)\n\n");
  std::printf(
      "The sequence of Program sends %.0f s of a pass (%zu bytes) through a pseudo-terminal to qm590-sim from its\n"
      "sending thread, idle and then with %d busy processes (twice the processors); each byte is timed as its\n"
      "write returns (the program's own trace of its line). The reference, in the same run, is a bare loop of\n"
      "`clock_nanosleep` to each byte's time and a one-byte `write` to the same device for %.0f s, in the\n"
      "sender's scheduling class. Gaps are min / median / max in ms; processor time is user + system per byte sent.\n"
      "A goal of the idle phase counts only when the load average stays at most the idle limit during it;\n"
      "otherwise it says \"not measurable\" with the load seen.\n\n",
      seconds, idle.bytes, workers, reference_seconds);
  std::printf("| figure | idle | loaded | goal | |\n|---|---|---|---|---|\n");
  std::printf("| load average at the start and the end of the phase | %s, %s | %s, %s | idle <= %s | |\n",
              fixed(idle.load, 1).c_str(), fixed(idle.load_end, 1).c_str(), fixed(loaded.load, 1).c_str(),
              fixed(loaded.load_end, 1).c_str(), fixed(idle_load_limit(), 1).c_str());
  std::printf("| real-time pacing granted, memory locked | %s, %s | %s, %s | | |\n", idle.real_time ? "yes" : "no",
              idle.memory_locked ? "yes" : "no", loaded.real_time ? "yes" : "no",
              loaded.memory_locked ? "yes" : "no");
  std::printf("| gap between two radio bytes, min / median / max (ms) | %s | %s | min >= %s | %s |\n",
              gaps_text(idle.gaps).c_str(), gaps_text(loaded.gaps).c_str(), fixed(floor_ms, 2).c_str(),
              met(idle.gaps.min >= floor_ms - 1e-6 && loaded.gaps.min >= floor_ms - 1e-6));
  std::printf("| longest gap, loaded, with real-time pacing (ms) | | %s | <= 11 | %s |\n",
              fixed(loaded.gaps.max, 3).c_str(), met(loaded.real_time && loaded.gaps.max <= 11.0));
  std::printf("| mean byte period (ms) | %s | %s (%+.4f %%) | 5.4925 +- 0.2 %% | %s |\n",
              fixed(idle.mean_ms, 5).c_str(), fixed(loaded.mean_ms, 5).c_str(), mean_error,
              met(std::abs(mean_error) <= 0.2));
  std::printf("| pass-time drift over the run (ms) | %+.3f | %+.3f | < 50 loaded | %s |\n", idle.drift_ms,
              loaded.drift_ms, met(std::abs(loaded.drift_ms) < 50));
  std::printf("| largest lateness of a write on its schedule (ms) | %s | %s | | |\n",
              fixed(idle.lateness_ms, 3).c_str(), fixed(loaded.lateness_ms, 3).c_str());
  std::printf("| reference loop: gaps min / median / max (ms) | %s | %s | | |\n",
              gaps_text(idle.reference_gaps).c_str(), gaps_text(loaded.reference_gaps).c_str());
  std::printf("| processor time per byte, sending thread / reference loop (us) | %s / %s | %s / %s | | |\n",
              fixed(idle.cpu_us_per_byte, 2).c_str(), fixed(idle.reference_cpu_us_per_byte, 2).c_str(),
              fixed(loaded.cpu_us_per_byte, 2).c_str(), fixed(loaded.reference_cpu_us_per_byte, 2).c_str());
  // The idle ratio needs an idle machine; the loaded one has its own load.
  std::printf("| their ratio | %.2f | %.2f | <= 1.2 | idle %s, loaded %s |\n", ratio_idle, ratio_loaded,
              idle_verdict(idle, ratio_idle <= 1.2).c_str(), met(ratio_loaded <= 1.2));
  std::printf(
      "| processor time per byte of the whole program, frames and pacing set-up included (us) | %s | %s | | |\n\n",
      fixed(idle.program_cpu_us_per_byte, 2).c_str(), fixed(loaded.program_cpu_us_per_byte, 2).c_str());
  std::printf("Run: `build/bench/serial_pass_bench` (about %.0f s; `bench/run` runs it with the others).\n",
              2 * (6.2 + seconds + reference_seconds));
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60, reference_seconds = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--reference-seconds") == 0) reference_seconds = std::atof(argv[i + 1]);
  }
  if (seconds <= 0 || reference_seconds <= 0) {
    std::fprintf(stderr, "usage: serial_pass_bench [--seconds N] [--reference-seconds N]\n");
    return 2;
  }
  // A channel that the data check passes.
  qm590::set_defaults();
  qm590::programming_data.band = qm590::band_u;
  qm590::programming_data.channels[1].rx_frequency = 450.0;
  qm590::programming_data.channels[1].tx_frequency = 450.0;
  qm590::update_channel_count();
  // The simulator plays the box and the radio until it is told to stop.
  int out[2];
  if (::pipe(out) != 0) return 1;
  const std::string sim = sim_path();
  const pid_t sim_pid = ::fork();
  if (sim_pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    ::execl(sim.c_str(), sim.c_str(), "--quiet", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  FILE* sim_out = ::fdopen(out[0], "r");
  char line[256] = {};
  if (sim_pid < 0 || !sim_out || !std::fgets(line, sizeof line, sim_out)) {
    std::fprintf(stderr, "serial_pass_bench: qm590-sim did not start\n");
    return 1;
  }
  std::string device = line;
  device.erase(device.find_last_not_of('\n') + 1);
  qm590::link::serial_calibrate();

  const int blocks = static_cast<int>(seconds * 1000 / (36 * byte_period_ms));
  const int workers = 2 * static_cast<int>(std::thread::hardware_concurrency());
  Figures idle, loaded;
  bool ok = run_phase(device, blocks, reference_seconds, idle);
  if (ok) {
    BusyWorkers busy(workers);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the load settles in
    ok = run_phase(device, blocks, reference_seconds, loaded);
  }
  ::kill(sim_pid, SIGTERM);
  ::waitpid(sim_pid, nullptr, 0);
  std::fclose(sim_out);
  if (!ok) return 1;
  print_report(idle, loaded, workers, seconds, reference_seconds);
  return 0;
}
