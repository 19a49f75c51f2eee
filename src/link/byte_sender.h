#pragma once
// The radio's bytes on their schedule. The radio acknowledges nothing: the
// bytes, their order and their spacing are the whole contract, so each byte
// is due at a fixed place on one absolute schedule, and no two bytes ever
// leave closer than a floor, measured from the return of one write to the
// return of the next.
//
// ByteSchedule paces bytes on the calling thread. PacedSender owns a thread
// of its own, one line and one schedule, and sends whole frames that its
// caller queues; the caller watches the keyboard and the screen meanwhile.
// Each port of a transfer gets its own sender.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/realtime.h"
#include "platform/small_thread.h"

namespace qm590::platform {
class SerialLine;
}

namespace qm590::link {

struct BytePacing {
  platform::Duration period{};  // byte k of a run is due k periods after the first
  platform::Duration floor{};   // the least time from one write's return to the next's
  // A byte later than this on its schedule starts the schedule afresh: the
  // transfer was held up (a dialog, a stopped process), and catching up would
  // be a burst.
  platform::Duration slack{};
};

// What a run of bytes was like, as the sender saw each write return.
struct SendRecord {
  std::size_t bytes = 0;
  std::size_t frames = 0;  // whole frames (PacedSender)
  platform::TimePoint first_return{};
  platform::TimePoint last_return{};
  platform::Duration shortest_gap{};  // between the returns of two writes in a row
  platform::Duration longest_gap{};
  platform::Duration largest_lateness{};  // of a write's start after its due time
  bool line_failed = false;
  platform::PacingGrant pacing;  // PacedSender: what the system allowed its thread
  // PacedSender: the processor time of its thread from its first frame on.
  platform::Duration sender_cpu{};

  // From the first return to the last, over the gaps between.
  platform::Duration mean_period() const;
};

class ByteSchedule {
 public:
  ByteSchedule() = default;
  explicit ByteSchedule(const BytePacing& pacing) : pacing_(pacing) {}

  // Writes the byte now (it is called at its time) and waits out its pause;
  // false when the line failed.
  bool send(platform::SerialLine& line, uint8_t byte);
  // The two halves of send, for a caller that acts between them.
  bool write(platform::SerialLine& line, uint8_t byte);
  void pause();
  // The next byte starts a new schedule.
  void restart() { running_ = false; }
  const SendRecord& record() const { return record_; }

 private:
  BytePacing pacing_{};
  bool running_ = false;
  platform::TimePoint next_due_{};
  SendRecord record_{};
};

class PacedSender {
 public:
  struct Options {
    // Frames queued or on their way at once. With 1 a frame counts as sent
    // only once its last pause is over and the sender waits for the next, so
    // the sender and its caller never run at the same time: a clock that
    // tests move is safe then.
    std::size_t frames_ahead = 3;
    bool real_time = true;  // ask the system for real-time pacing
    // Asked on the sender's thread before each frame begins: true ends the
    // sending there, so a stop asked at any moment of a frame lets that frame
    // go out whole and nothing after it. It must be quick and thread-safe
    // (a lock-free flag).
    std::function<bool()> stop_before_frame{};
    // Called on the sender's thread, outside its lock, whenever a wait() or
    // poll() would see something new (and, with frames ahead, every
    // `wake_every` bytes besides), so that one thread may watch many senders.
    std::function<void()> on_change{};
    std::size_t wake_every = 4;
    // What the frames are made from, kept in memory with the thread's stack
    // while real-time pacing is granted.
    platform::MemoryRange frames{};
  };
  // What a clock calls for: real-time pacing and frames ahead on the real
  // clock, lockstep on any other.
  static Options options_for_clock();

  // Starts the thread, which asks for its pacing before this returns.
  PacedSender(platform::SerialLine& line, const BytePacing& pacing, const Options& options);
  ~PacedSender();
  PacedSender(const PacedSender&) = delete;
  PacedSender& operator=(const PacedSender&) = delete;

  const platform::PacingGrant& pacing() const { return pacing_; }
  // False when the system gave no thread to send from.
  bool started() const { return thread_ && thread_->running(); }

  struct Progress {
    std::size_t sent = 0;  // whole frames
    bool room = false;     // another frame may be queued
    bool failed = false;   // the line failed; nothing more goes out
    bool ended = false;    // the thread has ended: stopped, failed, or finished
  };
  // Waits until more than `handled` frames are sent, there is room for a
  // frame (when `want_room`), or the line failed.
  Progress wait(std::size_t handled, bool want_room);
  // The same without waiting.
  Progress poll();
  void queue(std::vector<uint8_t> frame);
  // Ends after the frame on its way; frames not begun are dropped.
  void stop();
  // Sends what is queued (all of it unless stopped), ends the thread.
  SendRecord finish();

 private:
  void run(platform::SerialLine& line);
  bool room() const { return queue_.size() + (in_progress_ ? 1 : 0) < options_.frames_ahead; }
  Progress progress() const;
  void changed();

  Options options_;
  ByteSchedule schedule_;
  platform::PacingGrant pacing_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<uint8_t>> queue_;
  bool in_progress_ = false;
  bool ready_ = false;      // the thread has its pacing
  bool stopping_ = false;   // stop(): no new frame begins
  bool finishing_ = false;  // finish(): no frame comes after the queued ones
  bool failed_ = false;
  bool ended_ = false;
  std::size_t sent_ = 0;
  SendRecord record_;
  std::unique_ptr<platform::SmallThread> thread_;
};

}  // namespace qm590::link
