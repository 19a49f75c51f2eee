#include "platform/realtime.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace qm590::platform {
namespace {

// A FIFO thread that stopped sleeping would hold its processor; past this
// much processor time without a blocking call the kernel ends the program
// instead (a sender sleeps after every byte and needs microseconds).
constexpr rlim_t runaway_limit_us = 1'000'000;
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
  int lock_range(const void* start, std::size_t bytes) override { return ::mlock(start, bytes) == 0 ? 0 : errno; }
  void unlock_range(const void* start, std::size_t bytes) override { ::munlock(start, bytes); }
  bool thread_stack(MemoryRange& stack) override {
    pthread_attr_t attr;
    if (::pthread_getattr_np(::pthread_self(), &attr) != 0) return false;
    void* start = nullptr;
    std::size_t bytes = 0;
    const bool known = ::pthread_attr_getstack(&attr, &start, &bytes) == 0;
    ::pthread_attr_destroy(&attr);
    stack = {start, bytes};
    return known && bytes > 0;
  }
  int priority_limit() override {
    rlimit r{};
    if (::getrlimit(RLIMIT_RTPRIO, &r) != 0) return 0;
    return r.rlim_cur == RLIM_INFINITY ? 99 : static_cast<int>(std::min<rlim_t>(r.rlim_cur, 99));
  }

 private:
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

std::string refusal_text(int error_number) {
  if (error_number == EPERM)
    return "real-time scheduling is not allowed for this user (an \"rtprio\" line in "
           "/etc/security/limits.conf allows it)";
  return std::string("real-time scheduling failed: ") + std::strerror(error_number);
}

}  // namespace

void use_pacing_system(PacingSystem* system) { pacing_system = system ? system : &real_pacing; }

std::string lock_refusal_text(int error_number) {
  if (error_number == ENOMEM || error_number == EPERM || error_number == EAGAIN)
    return "the limit of locked memory is too small for it (a \"memlock\" line in "
           "/etc/security/limits.conf raises it)";
  return std::string("locking it failed: ") + std::strerror(error_number);
}

PacingGrant begin_pacing(std::span<const MemoryRange> also) {
  PacingGrant grant;
  pacing_system->set_least_timer_slack();
  // Within the user's limit when there is one; without one only a privileged
  // user gets it, at the usual priority.
  const int limit = pacing_system->priority_limit();
  const int priority = limit >= 1 ? std::min(pacing_priority, limit) : pacing_priority;
  const int error_number = pacing_system->set_fifo(priority);
  grant.real_time = error_number == 0;
  if (!grant.real_time) grant.refusal = refusal_text(error_number);
  // The stack and the frames, whole or not at all: a half-locked sender
  // would be called locked.
  std::vector<MemoryRange> ranges;
  MemoryRange stack;
  if (pacing_system->thread_stack(stack)) ranges.push_back(stack);
  ranges.insert(ranges.end(), also.begin(), also.end());
  int lock_error = 0;
  for (const MemoryRange& r : ranges) {
    if (r.bytes == 0) continue;
    lock_error = pacing_system->lock_range(r.start, r.bytes);
    if (lock_error != 0) break;
    grant.locked.push_back(r);
  }
  if (lock_error != 0) {
    for (const MemoryRange& r : grant.locked) pacing_system->unlock_range(r.start, r.bytes);
    grant.locked.clear();
    grant.lock_refusal = lock_refusal_text(lock_error);
  }
  grant.memory_locked = lock_error == 0 && !grant.locked.empty();
  return grant;
}

void end_pacing(const PacingGrant& grant) {
  if (grant.real_time) pacing_system->set_normal();
  for (const MemoryRange& r : grant.locked) pacing_system->unlock_range(r.start, r.bytes);
}

}  // namespace qm590::platform
