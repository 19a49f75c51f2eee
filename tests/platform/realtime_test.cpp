/*
 * Tests begin_pacing and end_pacing, first against fakes that note the calls made, then against
 * the real system. A fake is put in place with use_pacing_system and must be taken out, by passing
 * nullptr, before it is destroyed. The grant from begin_pacing is handed to end_pacing, so the
 * noted calls cover both the asking and the undoing. The tests on the real system run in a thread
 * of their own and accept a refusal, since the rights of the user running them decide what is
 * granted.
 */
#include "platform/realtime.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/small_thread.h"

namespace qm590::platform {
namespace {

// Answers as a system with the given limit and rules would, and notes what
// was asked.
class FakePacing final : public PacingSystem {
 public:
  // Returned by priority_limit(); the first case uses 0 for no limit.
  int limit = 0;
  int fifo_error = 0;
  int lock_error = 0;
  std::vector<std::string> calls;
  // Stays -1 when set_fifo is not called, which no expected priority equals.
  int priority_asked = -1;

  // Notes the priority before answering, so a refused request can be checked too.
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
  int lock_range(const void*, std::size_t bytes) override {
    calls.push_back("lock " + std::to_string(bytes));
    return lock_error;
  }
  void unlock_range(const void*, std::size_t bytes) override {
    calls.push_back("unlock " + std::to_string(bytes));
  }
  // The address merely gives the range a start, as the fake does not touch the memory. The size is
  // what shows up in the calls: 256 * 1024 is "lock 262144".
  bool thread_stack(MemoryRange& stack) override {
    stack = {&limit, 256 * 1024};
    return true;
  }
  int priority_limit() override { return limit; }
};

// Must be declared after the fake it installs: locals are destroyed in reverse order, so the
// pointer is withdrawn while the fake still exists.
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
  // The thread's stack (256 KiB here) and the frames (17424 bytes) are
  // locked, and nothing else.
  const Case cases[] = {
      {"no limit: a privileged user gets the usual priority",
       0,
       0,
       0,
       pacing_priority,
       true,
       true,
       {"slack", "fifo", "lock 262144", "lock 17424", "normal", "unlock 262144", "unlock 17424"}},
      {"a limit below it: the limit",
       5,
       0,
       0,
       5,
       true,
       true,
       {"slack", "fifo", "lock 262144", "lock 17424", "normal", "unlock 262144", "unlock 17424"}},
      {"a limit above it: the usual priority",
       99,
       0,
       0,
       pacing_priority,
       true,
       true,
       {"slack", "fifo", "lock 262144", "lock 17424", "normal", "unlock 262144", "unlock 17424"}},
      {"refused: normal priority, memory still locked",
       0,
       EPERM,
       0,
       pacing_priority,
       false,
       true,
       {"slack", "fifo", "lock 262144", "lock 17424", "unlock 262144", "unlock 17424"}},
      {"refused, and the memory too",
       0,
       EPERM,
       ENOMEM,
       pacing_priority,
       false,
       false,
       {"slack", "fifo", "lock 262144"}},
  };
  // A fresh fake for each case, so the noted calls start empty.
  for (const auto& c : cases) {
    FakePacing fake;
    fake.limit = c.limit;
    fake.fifo_error = c.fifo_error;
    fake.lock_error = c.lock_error;
    FakeInstalled installed(fake);
    const uint8_t frames[17424] = {};
    const MemoryRange also[] = {{frames, sizeof frames}};
    const PacingGrant grant = begin_pacing(also);
    EXPECT_EQ(fake.priority_asked, c.priority) << c.what;
    EXPECT_EQ(grant.real_time, c.real_time) << c.what;
    EXPECT_EQ(grant.memory_locked, c.locked) << c.what;
    if (c.real_time) {
      EXPECT_EQ(grant.refusal, "") << c.what;
    } else {
      // The refusal has to name both the cause and the setting that would help; the rest of the
      // wording is left free.
      EXPECT_NE(grant.refusal.find("not allowed"), std::string::npos) << c.what << ": " << grant.refusal;
      EXPECT_NE(grant.refusal.find("rtprio"), std::string::npos) << c.what << ": " << grant.refusal;
    }
    // A refused lock is said, with what raises the limit.
    EXPECT_EQ(grant.lock_refusal.find("memlock") != std::string::npos, !c.locked)
        << c.what << ": " << grant.lock_refusal;
    // Runs before the calls are compared, because the expected lists include the undoing. That
    // part mirrors what was granted: with fifo refused there is no "normal", and with the first
    // lock refused there is no "unlock".
    end_pacing(grant);
    EXPECT_EQ(fake.calls, c.calls) << c.what;
  }
}

TEST(Pacing, APartLockedIsGivenBackAndSaid) {
  struct SecondRefused final : PacingSystem {
    std::vector<std::string> calls;
    int set_fifo(int) override { return 0; }
    void set_normal() override {}
    int set_least_timer_slack() override { return 0; }
    int lock_range(const void*, std::size_t bytes) override {
      calls.push_back("lock " + std::to_string(bytes));
      // The call is noted before it is counted: the stack's lock makes the size 1 and succeeds,
      // the frames' lock makes it 2 and is refused.
      return calls.size() == 2 ? ENOMEM : 0;
    }
    void unlock_range(const void*, std::size_t bytes) override {
      calls.push_back("unlock " + std::to_string(bytes));
    }
    bool thread_stack(MemoryRange& stack) override {
      stack = {this, 4096};
      return true;
    }
    int priority_limit() override { return 0; }
  } fake;
  use_pacing_system(&fake);
  const uint8_t frames[100] = {};
  const MemoryRange also[] = {{frames, sizeof frames}};
  const PacingGrant grant = begin_pacing(also);
  end_pacing(grant);
  use_pacing_system(nullptr);
  EXPECT_FALSE(grant.memory_locked);
  EXPECT_FALSE(grant.lock_refusal.empty());
  // The stack is unlocked exactly once over begin and end together, and the 100 bytes that were
  // not locked are not unlocked.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"lock 4096", "lock 100", "unlock 4096"}));
}

// The real system: only the thread that asks changes class, and it changes
// back at the end.
TEST(Pacing, OnlyTheAskingThreadIsRaised) {
  int during = -1, after = -1;
  bool granted = false;
  // A separate thread asks, so that the main thread's class can be checked afterwards as
  // untouched.
  std::thread sender([&] {
    const PacingGrant grant = begin_pacing();
    granted = grant.real_time;
    during = ::sched_getscheduler(0);
    end_pacing(grant);
    after = ::sched_getscheduler(0);
  });
  sender.join();
  if (granted) {
    // The kernel reports SCHED_RESET_ON_FORK as a bit added to the policy, so it is masked off
    // before comparing.
    EXPECT_EQ(during & ~SCHED_RESET_ON_FORK, SCHED_FIFO);
  }
  EXPECT_EQ(after, SCHED_OTHER);
  EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER);
}

// The real system: a sender on a small stack locks that stack and its frames
// and nothing else of the process, however large the process is.
TEST(Pacing, TheRealLockHoldsTheStackAndTheFramesOnly) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer answers mlock without locking anything";
#endif
  // Static, so that the frames lie outside the small stack and the two locked ranges do not
  // overlap.
  static uint8_t frames[17424];
  long locked_kib = -1;
  bool locked = false;
  SmallThread sender([&] {
    const MemoryRange also[] = {{frames, sizeof frames}};
    const PacingGrant grant = begin_pacing(also);
    locked = grant.memory_locked;
    std::ifstream status("/proc/self/status");
    // Reads the status word by word; the word after "VmLck:" is the process's locked memory in
    // KiB. It must be read before end_pacing gives the memory back.
    for (std::string word; status >> word;)
      if (word == "VmLck:") status >> locked_kib;
    end_pacing(grant);
  });
  sender.join();
  // Skipping returns from the current function, so it is done here after the join; inside the
  // lambda it would leave just the lambda.
  if (!locked) GTEST_SKIP() << "the system allows no lock here";
  // Locks cover whole pages. The frames count as 17424 / 1024 = 17 KiB, but unaligned they can
  // touch six 4 KiB pages, 24 KiB, which the extra 8 leaves room for.
  const long most_kib = static_cast<long>(SmallThread::stack_size / 1024) + sizeof frames / 1024 + 8;
  EXPECT_GT(locked_kib, 0);
  EXPECT_LE(locked_kib, most_kib);
}

}  // namespace
}  // namespace qm590::platform
