/*
 * Drives time from the sleepers' deadlines under one mutex. now and sleep_until enrol the calling
 * thread through the thread-local membership, whose destructor calls leave when the thread ends.
 * Both sleep_until and leave call step, since either can leave no member awake.
 */
#include "support/stepped_clock.h"

namespace qm590::testing {
namespace {

// A thread's membership ends with the thread.
struct Membership {
  SteppedClock* clock = nullptr;
  ~Membership() {
    if (clock) clock->leave();
  }
};
thread_local Membership membership;

}  // namespace

SteppedClock::SteppedClock() : owner_(std::this_thread::get_id()) { platform::use_clock(this); }

SteppedClock::~SteppedClock() {
  if (&platform::clock() == this) platform::use_clock(nullptr);
}

void SteppedClock::join() {
  if (membership.clock == this || std::this_thread::get_id() == owner_) return;
  membership.clock = this;
  ++members_;
}

platform::TimePoint SteppedClock::now() {
  std::lock_guard<std::mutex> hold(mutex_);
  join();
  return now_;
}

void SteppedClock::sleep_until(platform::TimePoint deadline) {
  std::unique_lock<std::mutex> hold(mutex_);
  join();
  if (deadline <= now_) return;
  sleeping_.insert(deadline);
  step();
  moved_.wait(hold, [&] { return now_ >= deadline; });
}

void SteppedClock::leave() {
  std::lock_guard<std::mutex> hold(mutex_);
  --members_;
  membership.clock = nullptr;
  step();
}

int SteppedClock::members() {
  std::lock_guard<std::mutex> hold(mutex_);
  return members_;
}

void SteppedClock::step() {
  // With 3 members and deadlines 1005, 1005 and 1010, time goes to 1005 and both equal entries are
  // erased; the one left is fewer than 3, so time then stands until the woken threads sleep or
  // end.
  if (sleeping_.empty() || static_cast<int>(sleeping_.size()) < members_) return;
  now_ = *sleeping_.begin();
  // The sleepers woken now are awake from here on, before they run again.
  sleeping_.erase(sleeping_.begin(), sleeping_.upper_bound(now_));
  moved_.notify_all();
}

}  // namespace qm590::testing
