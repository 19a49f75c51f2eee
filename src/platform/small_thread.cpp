/*
 * Runs one function on a pthread with a reduced stack, or in the constructor itself when no thread
 * starts and the caller allows it; running_ records whether a join is still owed.
 */
#include "platform/small_thread.h"

#include <utility>

namespace qm590::platform {
namespace {

extern "C" void* run_work(void* work) {
  (*static_cast<std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace

SmallThread::SmallThread(std::function<void()> work, NoThread no_thread)
    : work_(std::make_unique<std::function<void()>>(std::move(work))) {
  pthread_attr_t attr;
  bool started = false;
  if (pthread_attr_init(&attr) == 0) {
    pthread_attr_setstacksize(&attr, stack_size);
    started = pthread_create(&thread_, &attr, run_work, work_.get()) == 0;
    pthread_attr_destroy(&attr);
  }
  if (started) {
    running_ = true;
  } else if (no_thread == NoThread::run_here) {
    (*work_)();
  }
}

SmallThread::SmallThread(SmallThread&& other) noexcept
    : work_(std::move(other.work_)), thread_(other.thread_), running_(other.running_) {
  // The moved-from object must not join: two joins of one pthread are undefined behaviour.
  other.running_ = false;
}

void SmallThread::join() {
  if (!running_) return;
  pthread_join(thread_, nullptr);
  running_ = false;
}

}  // namespace qm590::platform
