#include "support/fast_clock.h"

namespace qm590::testing {
namespace {

// Pauses from this long on keep the slow pace: the box's command pause is
// about 124 ms, the byte pause 5.5 ms.
constexpr platform::Duration long_pause{100'000'000};

}  // namespace

FastClock::FastClock(int fast, int slow)
    : fast_(fast), slow_(slow), rate_(fast), virtual_base_(real_.now()), real_base_(virtual_base_) {
  platform::use_clock(this);
}

FastClock::~FastClock() {
  if (&platform::clock() == this) platform::use_clock(nullptr);
}

platform::TimePoint FastClock::now() {
  std::lock_guard<std::mutex> hold(mutex_);
  return virtual_base_ + (real_.now() - real_base_) * rate_;
}

void FastClock::sleep_until(platform::TimePoint deadline) {
  platform::TimePoint wake;
  {
    // A new pace from here on; the time so far is kept, so the clock never
    // jumps or goes back.
    std::lock_guard<std::mutex> hold(mutex_);
    const platform::TimePoint real_now = real_.now();
    virtual_base_ += (real_now - real_base_) * rate_;
    real_base_ = real_now;
    const platform::Duration left = deadline - virtual_base_;
    if (left <= platform::Duration{0}) return;
    rate_ = left >= long_pause ? slow_ : fast_;
    wake = real_base_ + left / rate_;
  }
  real_.sleep_until(wake);
}

}  // namespace qm590::testing
