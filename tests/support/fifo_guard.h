#pragma once
// A FIFO for tests of code that must not wait on one. Should the code under
// test open it for reading and wait for a writer, the guard opens and closes
// its write end after a while: the wait ends in an end of file, and the test
// fails on what it then finds instead of hanging.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace qm590::testing {

class FifoGuard {
 public:
  explicit FifoGuard(std::filesystem::path path,
                     std::chrono::milliseconds patience = std::chrono::milliseconds(1500));
  ~FifoGuard();
  FifoGuard(const FifoGuard&) = delete;
  FifoGuard& operator=(const FifoGuard&) = delete;

  bool made() const { return made_; }
  // True once the guard has had to release a reader that waited.
  bool released_a_reader() const;

 private:
  void watch(std::chrono::milliseconds patience);

  std::filesystem::path path_;
  bool made_ = false;
  mutable std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  bool released_ = false;
  std::thread watcher_;
};

}  // namespace qm590::testing
