/*
 * Makes a FIFO and, if that worked, starts a thread that waits out the patience, then tries the
 * write end about every 50 ms until the destructor sets the stop flag, wakes the thread and joins
 * it.
 */
#include "support/fifo_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm590::testing {

FifoGuard::FifoGuard(std::filesystem::path path, std::chrono::milliseconds patience) : path_(std::move(path)) {
  made_ = ::mkfifo(path_.c_str(), 0644) == 0;
  if (made_) watcher_ = std::thread([this, patience] { watch(patience); });
}

FifoGuard::~FifoGuard() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

bool FifoGuard::released_a_reader() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return released_;
}

// A write end opened without waiting succeeds only while a reader is there.
void FifoGuard::watch(std::chrono::milliseconds patience) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (stop_.wait_for(lock, patience, [this] { return stopping_; })) return;
  while (!stopping_) {
    // A blocking open would wait here with the mutex held, and the destructor could then never set
    // stopping_.
    int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      released_ = true;
    }
    stop_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; });
  }
}

}  // namespace qm590::testing
