/*
 * Time is read through one shared pointer, at first to the monotonic clock, which a manual clock
 * takes over when constructed.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace qm590::platform {
namespace {

SteadyClock steady;
ClockSource* current = &steady;

}  // namespace

TimePoint SteadyClock::now() { return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now()); }

void SteadyClock::sleep_until(TimePoint deadline) {
  // steady_clock is CLOCK_MONOTONIC on Linux; an absolute sleep does not drift.
  auto ns = deadline.time_since_epoch().count();
  // 1,500,000,000 ns becomes 1 s and 500,000,000 ns.
  timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  // A signal ends the sleep early; the deadline is absolute, so the same ts serves again.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

ManualClock::ManualClock() { use_clock(this); }

ManualClock::~ManualClock() {
  // Another clock installed since construction stays in place.
  if (&clock() == this) use_clock(nullptr);
}

void ManualClock::sleep_until(TimePoint deadline) {
  // A deadline already passed must not turn time back.
  if (deadline > now_) now_ = deadline;
}

ClockSource& clock() { return *current; }

void use_clock(ClockSource* source) { current = source ? source : &steady; }

Duration thread_cpu_time() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return Duration{static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec};
}

}  // namespace qm590::platform
