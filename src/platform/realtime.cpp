#include "platform/realtime.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>

namespace qm590::platform {
namespace {

// A FIFO thread that stopped sleeping would hold its processor; past this
// much processor time without a blocking call the kernel ends the program
// instead (a sender sleeps after every byte and needs microseconds).
constexpr rlim_t runaway_limit_us = 1'000'000;
// The program maps some tens of megabytes, thread stacks included.
constexpr std::size_t most_locked_bytes = std::size_t{256} << 20;

class RealPacing final : public PacingSystem {
 public:
  int set_fifo(int priority) override {
    guard_against_runaway();
    sched_param p{};
    p.sched_priority = priority;
    // Threads and children started from the sender do not inherit the class.
    return ::sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &p) == 0 ? 0 : errno;
  }
  void set_normal() override {
    sched_param p{};
    ::sched_setscheduler(0, SCHED_OTHER, &p);
  }
  int set_least_timer_slack() override { return ::prctl(PR_SET_TIMERSLACK, 1UL) == 0 ? 0 : errno; }
  // The pages mapped now only: locking future ones too would make later
  // allocations fail once they pass the limit. The kernel holds an
  // unprivileged user to RLIMIT_MEMLOCK; a process far larger than this
  // program ever is (a sanitizer's shadow memory) is not locked at all.
  int lock_memory() override {
    if (mapped_bytes() > most_locked_bytes) return ENOMEM;
    return ::mlockall(MCL_CURRENT) == 0 ? 0 : errno;
  }
  void unlock_memory() override { ::munlockall(); }
  int priority_limit() override {
    rlimit r{};
    if (::getrlimit(RLIMIT_RTPRIO, &r) != 0) return 0;
    return r.rlim_cur == RLIM_INFINITY ? 99 : static_cast<int>(std::min<rlim_t>(r.rlim_cur, 99));
  }

 private:
  static std::size_t mapped_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    if (!(statm >> pages)) return SIZE_MAX;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  }

  static void guard_against_runaway() {
    rlimit r{};
    if (::getrlimit(RLIMIT_RTTIME, &r) != 0 || r.rlim_cur != RLIM_INFINITY) return;
    if (r.rlim_max != RLIM_INFINITY && r.rlim_max < runaway_limit_us) return;
    r.rlim_cur = runaway_limit_us;
    ::setrlimit(RLIMIT_RTTIME, &r);
  }
};

RealPacing real_pacing;
PacingSystem* pacing_system = &real_pacing;

std::mutex lock_mutex;
int locking_threads = 0;  // paced threads that hold the memory lock

std::string refusal_text(int error_number) {
  if (error_number == EPERM)
    return "real-time scheduling is not allowed for this user (an \"rtprio\" line in "
           "/etc/security/limits.conf allows it)";
  return std::string("real-time scheduling failed: ") + std::strerror(error_number);
}

}  // namespace

void use_pacing_system(PacingSystem* system) { pacing_system = system ? system : &real_pacing; }

PacingGrant begin_pacing() {
  PacingGrant grant;
  pacing_system->set_least_timer_slack();
  // Within the user's limit when there is one; without one only a privileged
  // user gets it, at the usual priority.
  const int limit = pacing_system->priority_limit();
  const int priority = limit >= 1 ? std::min(pacing_priority, limit) : pacing_priority;
  const int error_number = pacing_system->set_fifo(priority);
  grant.real_time = error_number == 0;
  if (!grant.real_time) grant.refusal = refusal_text(error_number);
  std::lock_guard<std::mutex> hold(lock_mutex);
  if (locking_threads > 0 || pacing_system->lock_memory() == 0) {
    grant.memory_locked = true;
    ++locking_threads;
  }
  return grant;
}

void end_pacing(const PacingGrant& grant) {
  if (grant.real_time) pacing_system->set_normal();
  if (!grant.memory_locked) return;
  std::lock_guard<std::mutex> hold(lock_mutex);
  if (--locking_threads == 0) pacing_system->unlock_memory();
}

}  // namespace qm590::platform
