#pragma once
// A manual clock for several threads at once. A thread that reads it or
// sleeps on it joins it, all but the thread that made it; time moves on only
// when every thread that has joined is asleep (or has ended), and then
// straight to the earliest deadline. Each thread
// therefore wakes exactly at its own deadline, whatever the others do, and
// the times a test records are the same at every run.
//
// A thread that waits for something other than the clock (a queue, a lock)
// holds the time where it is until it sleeps again or ends: that is what
// keeps a sender that waits for its next frame on its schedule. The thread
// that made the clock only reads it (it drives the others and waits for them);
// it must not sleep on it while others run.

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "platform/clock.h"

namespace qm590::testing {

class SteppedClock final : public platform::ClockSource {
 public:
  // Installs itself as the clock; the destructor puts the steady clock back.
  SteppedClock();
  ~SteppedClock() override;
  SteppedClock(const SteppedClock&) = delete;
  SteppedClock& operator=(const SteppedClock&) = delete;

  platform::TimePoint now() override;
  void sleep_until(platform::TimePoint deadline) override;
  // A thread that has joined ends.
  void leave();
  // The threads that have joined and not ended.
  int members();

 private:
  // Under the lock: the calling thread joins, unless it is the owner.
  void join();
  // Time moves on when no member is awake.
  void step();

  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable moved_;
  platform::TimePoint now_{std::chrono::seconds(1000)};
  int members_ = 0;
  std::multiset<platform::TimePoint> sleeping_;
};

}  // namespace qm590::testing
