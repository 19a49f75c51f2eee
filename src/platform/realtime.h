#pragma once
// Real-time pacing for a thread that sends bytes on a schedule: the FIFO
// scheduling class at a low priority, the least timer slack, and the
// process's memory locked, each where the system allows it. Only the thread
// that asks is raised; the rest of the program (the screen, the keyboard)
// stays at normal priority.

#include <string>

namespace qm590::platform {

// The FIFO priority asked for: low, below the kernel's interrupt threads (50),
// so a sender never holds up the machine's own work.
inline constexpr int pacing_priority = 10;

struct PacingGrant {
  bool real_time = false;      // the thread runs in the FIFO class
  bool memory_locked = false;  // the process's pages stay in memory
  // Why the thread runs at normal priority ("" when it does not), with what
  // would allow it.
  std::string refusal;
};

// The system calls behind the pacing; tests put a fake in their place.
class PacingSystem {
 public:
  virtual ~PacingSystem() = default;
  // Each returns 0 or an errno value.
  virtual int set_fifo(int priority) = 0;  // the calling thread
  virtual void set_normal() = 0;            // the calling thread
  virtual int set_least_timer_slack() = 0;  // the calling thread
  virtual int lock_memory() = 0;            // the pages mapped now
  virtual void unlock_memory() = 0;
  // The highest FIFO priority that this user may ask for without privilege.
  virtual int priority_limit() = 0;
};

void use_pacing_system(PacingSystem* system);  // nullptr: the real one

// Raises the calling thread for pacing; undone by end_pacing on the same
// thread before it ends. Memory is locked while any paced thread runs.
PacingGrant begin_pacing();
void end_pacing(const PacingGrant& grant);

}  // namespace qm590::platform
