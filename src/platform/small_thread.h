#pragma once
// A thread with a small stack, for work that only sets up a line or waits and
// queues. A sender's memory lock takes in every stack mapped at that moment,
// and the stacks of ended threads stay mapped for reuse: at the default size
// each such thread would hold 8 MiB of memory for the rest of the transfer.

#include <pthread.h>

#include <functional>
#include <memory>

namespace qm590::platform {

class SmallThread {
 public:
  static constexpr std::size_t stack_size = 256 * 1024;

  // Starts the work at once; when no thread can be made it runs here
  // instead, before the constructor returns, or (give_up) not at all: running() tells.
  enum class NoThread : bool { run_here, give_up };
  explicit SmallThread(std::function<void()> work, NoThread no_thread = NoThread::run_here);
  ~SmallThread() { join(); }
  SmallThread(SmallThread&& other) noexcept;
  SmallThread(const SmallThread&) = delete;
  SmallThread& operator=(const SmallThread&) = delete;
  SmallThread& operator=(SmallThread&&) = delete;

  void join();
  bool running() const { return running_; }

 private:
  std::unique_ptr<std::function<void()>> work_;  // where the thread finds it, whatever moves
  pthread_t thread_{};
  bool running_ = false;
};

}  // namespace qm590::platform
