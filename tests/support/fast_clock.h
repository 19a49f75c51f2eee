#pragma once
// A clock for tests that drive a real pseudo-terminal: it runs faster than
// real time, so a transfer of minutes takes seconds, and the simulator at the
// other end still sees bytes in real time. Each sleep picks the pace of the
// time until the next: long pauses (the box commands, a tenth of a second
// and more) go only a little faster, so that the box's line keeps its gaps;
// everything else, the byte pauses and the waits for bytes, goes fast.
// Several threads may use it at once; the pace is the last sleeper's.

#include <mutex>

#include "platform/clock.h"

namespace qm590::testing {

class FastClock final : public platform::ClockSource {
 public:
  // Installs itself as the clock; the destructor puts the steady clock back.
  explicit FastClock(int fast = 50, int slow = 4);
  ~FastClock() override;
  FastClock(const FastClock&) = delete;
  FastClock& operator=(const FastClock&) = delete;

  platform::TimePoint now() override;
  void sleep_until(platform::TimePoint deadline) override;

 private:
  // The pace and its bases; the real clock needs no guard.
  std::mutex mutex_;
  platform::SteadyClock real_;
  int fast_, slow_;
  int rate_;
  platform::TimePoint virtual_base_;
  platform::TimePoint real_base_;
};

}  // namespace qm590::testing
