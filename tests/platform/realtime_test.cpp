/*
 * Checks how a thread gets real-time scheduling and locked memory for pacing, and how both are
 * given back. Most tests install a fake system that returns chosen errors and records the calls in
 * order, so they need no privileges. The last one runs on the real system and accepts either
 * answer to the request. Each begin_pacing is paired with an end_pacing that takes its grant,
 * because the grant tells what has to be undone.
 */
#include "platform/realtime.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace qm590::platform {
namespace {

// Answers as a system with the given limit and rules would, and notes what
// was asked.
class FakePacing final : public PacingSystem {
 public:
  // Zero stands for no limit here, and zero in the two errors below means success; otherwise they
  // hold errno values.
  int limit = 0;
  int fifo_error = 0;
  int lock_error = 0;
  std::vector<std::string> calls;
  // Stays -1 if set_fifo is never called.
  int priority_asked = -1;

  int set_fifo(int priority) override {
    priority_asked = priority;
    calls.push_back("fifo");
    return fifo_error;
  }
  void set_normal() override { calls.push_back("normal"); }
  int set_least_timer_slack() override {
    calls.push_back("slack");
    return 0;
  }
  int lock_memory() override {
    calls.push_back("lock");
    return lock_error;
  }
  void unlock_memory() override { calls.push_back("unlock"); }
  int priority_limit() override { return limit; }
};

// Declare it after the fake, so that it is destroyed first and the fake is no longer installed
// when its own life ends.
struct FakeInstalled {
  explicit FakeInstalled(FakePacing& f) { use_pacing_system(&f); }
  ~FakeInstalled() { use_pacing_system(nullptr); }
};

TEST(Pacing, AsksWithinTheLimitAndSaysWhyWhenRefused) {
  using Calls = std::vector<std::string>;
  struct Case {
    const char* what;
    int limit, fifo_error, lock_error;
    int priority;
    bool real_time, locked;
    Calls calls;
  };
  // Only what was granted is undone: "normal" appears when the priority was given, "unlock" when
  // the lock succeeded. With both refused, the list ends at "lock".
  const Case cases[] = {
      {"no limit: a privileged user gets the usual priority", 0, 0, 0, pacing_priority, true, true,
       {"slack", "fifo", "lock", "normal", "unlock"}},
      {"a limit below it: the limit", 5, 0, 0, 5, true, true, {"slack", "fifo", "lock", "normal", "unlock"}},
      {"a limit above it: the usual priority", 99, 0, 0, pacing_priority, true, true,
       {"slack", "fifo", "lock", "normal", "unlock"}},
      {"refused: normal priority, memory still locked", 0, EPERM, 0, pacing_priority, false, true,
       {"slack", "fifo", "lock", "unlock"}},
      {"refused, and the memory too", 0, EPERM, ENOMEM, pacing_priority, false, false, {"slack", "fifo", "lock"}},
  };
  for (const auto& c : cases) {
    FakePacing fake;
    fake.limit = c.limit;
    fake.fifo_error = c.fifo_error;
    fake.lock_error = c.lock_error;
    FakeInstalled installed(fake);
    const PacingGrant grant = begin_pacing();
    EXPECT_EQ(fake.priority_asked, c.priority) << c.what;
    EXPECT_EQ(grant.real_time, c.real_time) << c.what;
    EXPECT_EQ(grant.memory_locked, c.locked) << c.what;
    if (c.real_time) {
      EXPECT_EQ(grant.refusal, "") << c.what;
    } else {
      EXPECT_NE(grant.refusal.find("not allowed"), std::string::npos) << c.what << ": " << grant.refusal;
      EXPECT_NE(grant.refusal.find("rtprio"), std::string::npos) << c.what << ": " << grant.refusal;
    }
    // Has to come before the comparison, as the expected calls include the undoing.
    end_pacing(grant);
    EXPECT_EQ(fake.calls, c.calls) << c.what;
  }
}

// Two grants on one thread stand in for two paced threads. The second begin must not lock again,
// and only the second end may unlock.
TEST(Pacing, MemoryStaysLockedUntilTheLastPacedThreadEnds) {
  FakePacing fake;
  FakeInstalled installed(fake);
  const PacingGrant first = begin_pacing();
  const PacingGrant second = begin_pacing();
  end_pacing(first);
  EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "unlock"), 0);
  end_pacing(second);
  EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "lock"), 1);
  EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "unlock"), 1);
}

// The real system: only the thread that asks changes class, and it changes
// back at the end.
TEST(Pacing, OnlyTheAskingThreadIsRaised) {
  int during = -1, after = -1;
  bool granted = false;
  // A thread of its own, so that the test runner's thread can be checked as unchanged.
  std::thread sender([&] {
    const PacingGrant grant = begin_pacing();
    granted = grant.real_time;
    during = ::sched_getscheduler(0);
    end_pacing(grant);
    after = ::sched_getscheduler(0);
  });
  // The join also makes the thread's writes to the three variables visible here.
  sender.join();
  // Whether the request is granted depends on the rights of the user running the test.
  if (granted) {
    // The kernel reports the reset-on-fork flag in the same value, so it is masked off before
    // comparing.
    EXPECT_EQ(during & ~SCHED_RESET_ON_FORK, SCHED_FIFO);
  }
  EXPECT_EQ(after, SCHED_OTHER);
  EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER);
}

}  // namespace
}  // namespace qm590::platform
