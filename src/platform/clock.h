#pragma once
// Time for the serial driver and the dialogs: a monotonic clock with sleeps to
// absolute deadlines, and a manual clock that tests move by hand. Nothing else
// in the program reads the time.

#include <chrono>
#include <cstdint>

namespace qm590::platform {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

// The PC timer tick: 18.2065 ticks a second.
inline constexpr Duration bios_tick_length{54'925'000};

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual TimePoint now() = 0;
  // Returns at the deadline, or at once when it has passed.
  virtual void sleep_until(TimePoint deadline) = 0;
  // True when the clock keeps the kernel's pace and may be read from several
  // threads at once; a clock that tests move (or speed up) is used by one
  // thread at a time.
  virtual bool follows_real_time() const { return false; }
};

class SteadyClock final : public ClockSource {
 public:
  TimePoint now() override;
  void sleep_until(TimePoint deadline) override;
  bool follows_real_time() const override { return true; }
};

// Starts at a fixed time point; sleeping moves it to the deadline at once.
class ManualClock final : public ClockSource {
 public:
  // Installs itself as the clock; the destructor puts the steady clock back.
  ManualClock();
  ~ManualClock() override;
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  TimePoint now() override { return now_; }
  void sleep_until(TimePoint deadline) override;
  void advance(Duration d) { now_ += d; }

 private:
  TimePoint now_{std::chrono::seconds(1000)};
};

ClockSource& clock();
void use_clock(ClockSource* source);  // nullptr: the steady clock

// The processor time that the calling thread has used so far.
Duration thread_cpu_time();

}  // namespace qm590::platform
