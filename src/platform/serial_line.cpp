/*
 * Plays a serial line in memory, on the platform clock. Configuring, modem changes, flushes and
 * writes go through one recorder, which stamps them in call order, while fed bytes wait in a queue
 * until their arrival time. A hang-up makes later operations fail but keeps the events recorded so
 * far.
 */
#include "platform/serial_line.h"

#include <algorithm>

namespace qm590::platform {

bool MemoryLine::record(LineEvent event) {
  if (hung_up_) return false;
  event.time = clock().now();
  events_.push_back(event);
  return true;
}

bool MemoryLine::configure(const LineSettings& settings) {
  return record({.kind = LineEvent::Kind::configure, .time = {}, .settings = settings});
}

bool MemoryLine::set_modem_lines(bool dtr, bool rts) {
  return record({.kind = LineEvent::Kind::modem, .time = {}, .dtr = dtr, .rts = rts});
}

bool MemoryLine::flush(FlushQueue queue) {
  // Recorded even for an output flush, which leaves the incoming queue alone.
  if (!record({.kind = LineEvent::Kind::flush, .time = {}, .queue = queue})) return false;
  // Only what has arrived by now is discarded; later bytes are still on their way.
  if (queue != FlushQueue::output) {
    const TimePoint now = clock().now();
    while (!incoming_.empty() && incoming_.front().time <= now) incoming_.pop_front();
  }
  return true;
}

bool MemoryLine::write_byte(uint8_t byte) {
  // The hang-up comes before the recording, so the byte that meets it fails and is missing from
  // written().
  if (writes_ == hang_up_after_) hang_up();
  if (!record({.kind = LineEvent::Kind::write, .time = {}, .byte = byte})) return false;
  // The durations repeat in turn: with two of them, index 2 takes the first again.
  const Duration takes = write_durations_.empty() ? Duration{0}
                                                  : write_durations_[writes_++ % write_durations_.size()];
  clock().sleep_until(clock().now() + takes);
  // The last event is still this write, recorded above.
  events_.back().returned = clock().now();
  return true;
}

int MemoryLine::read_byte(TimePoint deadline) {
  if (hung_up_) return -1;
  // A byte due exactly at the deadline is still returned; a later one stays queued for another
  // read.
  if (incoming_.empty() || incoming_.front().time > deadline) {
    clock().sleep_until(deadline);
    return -1;
  }
  clock().sleep_until(incoming_.front().time);
  uint8_t byte = incoming_.front().byte;
  incoming_.pop_front();
  return byte;
}

void MemoryLine::feed(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) feed_at(clock().now(), b);
}

void MemoryLine::feed_at(TimePoint arrival, uint8_t byte) {
  // Bytes arrive in order: one fed for an earlier time than the last waits behind it.
  if (!incoming_.empty()) arrival = std::max(arrival, incoming_.back().time);
  // After a byte due at 10 ms, one fed for 4 ms is stored as 10 ms. The front is thus the
  // earliest, as read_byte and flush need.
  incoming_.push_back({arrival, byte});
}

void MemoryLine::hang_up() {
  hung_up_ = true;
  error_ = "the line was hung up";
}

std::vector<LineEvent> MemoryLine::events_of(LineEvent::Kind kind) const {
  std::vector<LineEvent> out;
  std::copy_if(events_.begin(), events_.end(), std::back_inserter(out),
               [kind](const LineEvent& e) { return e.kind == kind; });
  return out;
}

std::vector<uint8_t> MemoryLine::written() const {
  std::vector<uint8_t> out;
  for (const auto& e : events_)
    if (e.kind == LineEvent::Kind::write) out.push_back(e.byte);
  return out;
}

}  // namespace qm590::platform
