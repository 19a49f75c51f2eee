#include "link/byte_sender.h"

#include <algorithm>
#include <utility>

#include "platform/serial_line.h"

namespace qm590::link {

using platform::clock;
using platform::Duration;
using platform::TimePoint;

Duration SendRecord::mean_period() const {
  if (bytes < 2) return Duration{0};
  return (last_return - first_return) / static_cast<int64_t>(bytes - 1);
}

bool ByteSchedule::write(platform::SerialLine& line, uint8_t byte) {
  const TimePoint start = clock().now();
  // The byte's place on the schedule: where the last pause ended, unless the
  // run was held up for longer than the slack.
  const bool on_schedule = running_ && start - next_due_ <= pacing_.slack;
  const TimePoint due = on_schedule ? next_due_ : start;
  if (!line.write_byte(byte)) {
    record_.line_failed = true;
    return false;
  }
  const TimePoint returned = clock().now();
  SendRecord& r = record_;
  if (r.bytes == 0) {
    r.first_return = returned;
  } else {
    const Duration gap = returned - r.last_return;
    r.shortest_gap = r.bytes == 1 ? gap : std::min(r.shortest_gap, gap);
    r.longest_gap = std::max(r.longest_gap, gap);
  }
  r.largest_lateness = std::max(r.largest_lateness, start - due);
  r.last_return = returned;
  ++r.bytes;
  running_ = true;
  next_due_ = due + pacing_.period;
  return true;
}

void ByteSchedule::pause() {
  // The floor counts from the moment the write came back, not from a reading
  // before it: a hold-up inside the write must not shorten the next gap. A
  // late byte keeps the floor, and the schedule catches up over the next few.
  clock().sleep_until(std::max(next_due_, record_.last_return + pacing_.floor));
}

bool ByteSchedule::send(platform::SerialLine& line, uint8_t byte) {
  if (!write(line, byte)) return false;
  pause();
  return true;
}

PacedSender::Options PacedSender::options_for_clock() {
  const bool real = clock().follows_real_time();
  return Options{.frames_ahead = real ? std::size_t{3} : std::size_t{1}, .real_time = real};
}

PacedSender::PacedSender(platform::SerialLine& line, const BytePacing& pacing, const Options& options)
    : options_(options), schedule_(pacing) {
  options_.frames_ahead = std::max<std::size_t>(options_.frames_ahead, 1);
  // A small stack: it is locked in memory with the frames.
  thread_ = std::make_unique<platform::SmallThread>([this, &line] { run(line); },
                                                    platform::SmallThread::NoThread::give_up);
  if (!thread_->running()) {
    // No thread to be had (the system's limit): nothing goes out.
    ready_ = ended_ = failed_ = true;
    record_.line_failed = true;
    return;
  }
  std::unique_lock<std::mutex> hold(mutex_);
  changed_.wait(hold, [this] { return ready_; });
}

PacedSender::~PacedSender() {
  if (started()) {
    stop();
    finish();
  }
}

void PacedSender::run(platform::SerialLine& line) {
  const platform::MemoryRange frames[] = {options_.frames};
  const platform::PacingGrant grant = options_.real_time ? platform::begin_pacing(frames)
                                                         : platform::PacingGrant{};
  // Read once before the thread says it is ready: a clock that steps for
  // several senders at once then holds its time for this one from the start.
  (void)clock().now();
  {
    std::lock_guard<std::mutex> hold(mutex_);
    pacing_ = grant;
    ready_ = true;
  }
  changed_.notify_all();
  const bool hand_back_after_pause = options_.frames_ahead == 1;
  bool failed = false;
  const Duration cpu_before = platform::thread_cpu_time();
  for (;;) {
    std::vector<uint8_t> frame;
    {
      std::unique_lock<std::mutex> hold(mutex_);
      changed_.wait(hold, [this] { return stopping_ || finishing_ || !queue_.empty(); });
      if (stopping_ || queue_.empty()) break;
      if (options_.stop_before_frame && options_.stop_before_frame()) {
        stopping_ = true;
        queue_.clear();
        break;
      }
      frame = std::move(queue_.front());
      queue_.pop_front();
      in_progress_ = true;
    }
    for (std::size_t i = 0; i < frame.size() && !failed; ++i) {
      failed = !schedule_.write(line, frame[i]);
      const bool last = i + 1 == frame.size();
      // The caller hears of a whole frame while its last pause runs, so that
      // a stop it decides on comes before the next frame begins.
      if (failed || (last && !hand_back_after_pause)) {
        {
          std::lock_guard<std::mutex> hold(mutex_);
          sent_ += failed ? 0 : 1;
          failed_ = failed;
          in_progress_ = false;
        }
        changed();
      } else if (options_.on_change && !hand_back_after_pause && options_.wake_every > 0 &&
                 (i + 1) % options_.wake_every == 0) {
        options_.on_change();
      }
      if (failed) break;
      schedule_.pause();
    }
    if (failed) break;
    if (hand_back_after_pause) {
      {
        std::lock_guard<std::mutex> hold(mutex_);
        ++sent_;
        in_progress_ = false;
      }
      changed();
    }
  }
  const Duration cpu = platform::thread_cpu_time() - cpu_before;
  if (grant.real_time || grant.memory_locked) platform::end_pacing(grant);
  {
    std::lock_guard<std::mutex> hold(mutex_);
    record_ = schedule_.record();
    record_.sender_cpu = cpu;
    record_.frames = sent_;
    record_.pacing = grant;
    ended_ = true;
  }
  changed();
}

void PacedSender::changed() {
  changed_.notify_all();
  if (options_.on_change) options_.on_change();
}

PacedSender::Progress PacedSender::progress() const {
  return {.sent = sent_, .room = room() && !failed_ && !ended_ && !stopping_, .failed = failed_, .ended = ended_};
}

PacedSender::Progress PacedSender::poll() {
  std::lock_guard<std::mutex> hold(mutex_);
  return progress();
}

PacedSender::Progress PacedSender::wait(std::size_t handled, bool want_room) {
  std::unique_lock<std::mutex> hold(mutex_);
  changed_.wait(hold, [&] { return sent_ > handled || (want_room && room()) || failed_ || ended_; });
  return progress();
}

void PacedSender::queue(std::vector<uint8_t> frame) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    queue_.push_back(std::move(frame));
  }
  changed_.notify_all();
}

void PacedSender::stop() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  changed_.notify_all();
}

SendRecord PacedSender::finish() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    finishing_ = true;
  }
  changed_.notify_all();
  if (thread_) thread_->join();
  return record_;
}

}  // namespace qm590::link
