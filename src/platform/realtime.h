#pragma once
// Real-time pacing for a thread that sends bytes on a schedule: the FIFO
// scheduling class at a low priority, the least timer slack, and the memory
// it needs locked (its own stack and the frames it sends, nothing else),
// each where the system allows it. Only the thread that asks is raised; the
// rest of the program (the screen, the keyboard) stays at normal priority.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace qm590::platform {

// The FIFO priority asked for: low, below the kernel's interrupt threads (50),
// so a sender never holds up the machine's own work.
inline constexpr int pacing_priority = 10;

// Memory that a paced thread needs in memory.
struct MemoryRange {
  const void* start = nullptr;
  std::size_t bytes = 0;
};

struct PacingGrant {
  bool real_time = false;      // the thread runs in the FIFO class
  bool memory_locked = false;  // its stack and the ranges given stay in memory
  // Why the thread runs at normal priority ("" when it does not), with what
  // would allow it.
  std::string refusal;
  // Why its memory is not locked ("" when it is), likewise.
  std::string lock_refusal;
  std::vector<MemoryRange> locked;  // what end_pacing unlocks
};

// The system calls behind the pacing; tests put a fake in their place.
class PacingSystem {
 public:
  virtual ~PacingSystem() = default;
  // Each returns 0 or an errno value.
  virtual int set_fifo(int priority) = 0;   // the calling thread
  virtual void set_normal() = 0;            // the calling thread
  virtual int set_least_timer_slack() = 0;  // the calling thread
  virtual int lock_range(const void* start, std::size_t bytes) = 0;
  virtual void unlock_range(const void* start, std::size_t bytes) = 0;
  // The calling thread's stack; false when it cannot be told.
  virtual bool thread_stack(MemoryRange& stack) = 0;
  // The highest FIFO priority that this user may ask for without privilege.
  virtual int priority_limit() = 0;
};

void use_pacing_system(PacingSystem* system);  // nullptr: the real one

// Raises the calling thread for pacing and locks its stack and `also` (the
// frames it sends); undone by end_pacing on the same thread before it ends.
PacingGrant begin_pacing(std::span<const MemoryRange> also = {});
void end_pacing(const PacingGrant& grant);

}  // namespace qm590::platform
